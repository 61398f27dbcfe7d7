// Typed text as the keyboard bytes of the program.
//
// The window receives what the keyboard layout made of the keys, as UTF-8,
// so a Russian layout types Cyrillic letters directly. The program reads
// CP866 bytes: characters the code page cannot hold, and control characters
// (which no key of a text line produces), are dropped rather than guessed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/cp866.h"

namespace window {

inline std::string typedBytes(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = cp866::decodeUtf8(utf8, i);
        if (cp < 0x20 || cp == 0x7F) continue;
        const int byte = cp866::fromUnicode(cp);
        if (byte >= 0) bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

}  // namespace window
