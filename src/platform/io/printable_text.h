// Text that came from outside (the command line, a file name, the
// environment) made safe to repeat in a message on a terminal. Header only,
// so that the display modules spell out what they repeat too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/hex_bytes.h"
#include "platform/screen/cp866.h"

// `utf8` with what a terminal would act on spelt out: control characters
// (C0, DEL, C1) as \t, \r, \n or \xNN per byte, bytes that are not UTF-8 as
// \xNN, and the backslash doubled so that the spelling is unambiguous.
// Everything else is kept as it is.
inline std::string printable(std::string_view utf8) {
    const auto isControl = [](char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const cp866::Utf8Sequence sequence = cp866::nextUtf8(utf8.substr(i));
        const std::string_view bytes = utf8.substr(i, sequence.length);
        i += sequence.length;
        if (sequence.cp == '\\') {
            out += "\\\\";
        } else if (sequence.cp == '\t') {
            out += "\\t";
        } else if (sequence.cp == '\r') {
            out += "\\r";
        } else if (sequence.cp == '\n') {
            out += "\\n";
        } else if (isControl(sequence.cp) || (sequence.cp == 0xFFFD && bytes != "\xEF\xBF\xBD")) {
            for (char c : bytes) {
                out += "\\x";
                hex::appendByte(out, static_cast<std::uint8_t>(c));
            }
        } else {
            out += bytes;
        }
    }
    return out;
}
