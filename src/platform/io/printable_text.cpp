/*
 * Decodes the text one UTF-8 sequence at a time and chooses by code point whether its bytes are
 * kept or spelt out.
 */
#include "platform/io/printable_text.h"

#include "platform/io/hex_bytes.h"
#include "platform/screen/cp866.h"

namespace {

void appendHex(std::string& out, std::string_view bytes) {
    for (char c : bytes) {
        out += "\\x";
        hex::appendByte(out, static_cast<std::uint8_t>(c));
    }
}

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string printable(std::string_view utf8) {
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
            // Malformed input also decodes to U+FFFD, so the raw bytes decide: a real EF BF BD is
            // kept, a stray FF becomes \xFF. A C1 control such as U+0085 gives both its bytes,
            // \xC2\x85.
            out += "\\n";
        } else if (isControl(sequence.cp) || (sequence.cp == 0xFFFD && bytes != "\xEF\xBF\xBD")) {
            appendHex(out, bytes);
        } else {
            out += bytes;
        }
    }
    return out;
}
