// What a typed character gives the program: one rule for every display.
//
// The program reads CP866 bytes, and what the user sees echoed must be what
// it reads. So a character that the code page lacks is dropped, not stood in
// for: neither echoed nor read, as a PC keyboard could not have typed it. A
// stand-in would be echoed and read as part of the answer ("é1" as "?1", no
// integer) where nothing on the screen had asked for it. Malformed UTF-8 is
// one U+FFFD per maximal malformed part (cp866::nextUtf8), which the code page
// lacks too, so it is dropped as well and never becomes a digit. Control
// characters are dropped (no key of a text line types one), but for the tab,
// which the console reads as a blank between values.
//
// Header only: the display modules use it without linking the core.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/line_editor.h"
#include "platform/screen/cp866.h"

// The CP866 byte a typed character gives, or -1 for none.
constexpr int typedByte(char32_t character) {
    if (character == U'\t') return '\t';
    if (character < 0x20 || character == 0x7F) return -1;
    return cp866::fromUnicode(character);
}

// The bytes that typed UTF-8 text gives, character by character. A sequence
// cut off at the end is malformed: text that comes in pieces is decoded by
// its reader, which waits for the rest (see cp866::Utf8Sequence::cutShort).
inline std::string typedBytes(std::string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();)
        if (const int byte = typedByte(cp866::decodeUtf8(utf8, i)); byte >= 0)
            bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// The same as the keys that type them, for the displays that receive text.
inline std::vector<LineKey> typedKeys(std::string_view utf8) {
    std::vector<LineKey> keys;
    for (const char byte : typedBytes(utf8))
        keys.push_back(LineKey{LineKey::Kind::Typed, static_cast<std::uint8_t>(byte)});
    return keys;
}
