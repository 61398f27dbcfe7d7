/*
 * Runs one table of UTF-8 inputs through both typedBytes and typedKeys and expects the same code
 * page 866 bytes from each. Whatever has no place in the result is dropped without a substitute,
 * and the characters around it are kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/io/typed_characters.h"

namespace {

// The strings carry their own length, so an input can hold a zero byte in its middle.
struct InputCase {
    const char* name;
    std::string utf8;
    std::string bytes;
};

TEST(TypedCharacters, BecomeCp866BytesAndWhatTheCodePageLacksIsDropped) {
    // clang-format off
    const InputCase cases[] = {
        {"digits and signs", "-12, 0/", "-12, 0/"},
        {"Cyrillic capitals and small letters", "ЖЁжё", "\x86\xF0\xA6\xF1"},
        {"the Latin H is not the Cyrillic one", "H\xD0\x9D", "H\x8D"},
        {"box drawing and the no-break space", "\xE2\x94\x82\xC2\xA0", "\xB3\xFF"},
        {"characters the code page lacks", "\xC3\xA9" "1a\xE2\x82\xAC" "b\xF0\x9F\x98\x80" "c", "1abc"},
        {"control characters but the tab", std::string("1\t2\r\n3\x7F\x1B\x01", 9), "1\t23"},
        {"C1 controls", "4\xC2\x85" "5\xC2\x9B", "45"},
        {"a zero byte", std::string("4\0" "5", 3), "45"},
        {"malformed UTF-8", "7\xD0" "8\xFF\x80" "9", "789"},
        {"overlong digits are no digits", "\xC0\xB1" "\xE0\x80\xB2" "\xF0\x80\x80\xB3", ""},
        {"an overlong letter is no letter", "\xE0\x90\x96", ""},
        {"surrogates and past U+10FFFF", "\xED\xA0\x80" "4\xF4\x90\x80\x80", "4"},
        {"a sequence cut at the end", "0\xE2\x94", "0"},
        {"nothing", "", ""},
    };
    // clang-format on
    for (const InputCase& c : cases) {
        EXPECT_EQ(typedBytes(c.utf8), c.bytes) << c.name;
        // Joining the key bytes again shows that typedKeys drops the same input as typedBytes and
        // keeps the order; a dropped character must not leave a key of another kind behind.
        std::string keyed;
        for (const LineKey& key : typedKeys(c.utf8)) {
            EXPECT_EQ(key.kind, LineKey::Kind::Typed) << c.name;
            keyed.push_back(static_cast<char>(key.byte));
        }
        EXPECT_EQ(keyed, c.bytes) << c.name;
    }
}

}  // namespace
