// The code page table against the C library's own CP866 converter, and the
// compile-time encoder built on it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/screen/cp866.h"

namespace {

// RAII around one iconv conversion descriptor.
class Converter {
public:
    // iconv_open signals failure with the value -1, not null, which is what ok() compares against.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The converted bytes, or nothing when iconv refuses the input.
    std::string operator()(std::string_view in) {
        // The call without buffers puts the descriptor back in its initial state, so a refused
        // input cannot affect the next one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv wants a pointer to non-const bytes and moves it forward, hence the copy.
        std::string source(in);
        std::array<char, 64> buffer{};
        char* inPtr = source.data();
        std::size_t inLeft = source.size();
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
        // outLeft counts down as iconv writes, so the difference is the length of the result.
        // Output beyond 64 bytes makes iconv fail and returns nothing.
        return std::string(buffer.data(), buffer.size() - outLeft);
    }

private:
    iconv_t cd_;
};

// Puts four little-endian bytes together from the highest down: 10 04 00 00 gives 0x410. Any other
// length, such as the empty result of a refused conversion, gives a value that is no code point.
char32_t codePoint(std::string_view utf32le) {
    if (utf32le.size() != 4) return 0xFFFFFFFF;
    char32_t cp = 0;
    for (int i = 3; i >= 0; --i)
        cp = (cp << 8) | static_cast<unsigned char>(utf32le[static_cast<std::size_t>(i)]);
    return cp;
}

TEST(Cp866, EveryByteMatchesTheSystemConverter) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would make the
    // result eight bytes long.
    Converter decode("UTF-32LE", "CP866");
    Converter encode("CP866", "UTF-32LE");
    ASSERT_TRUE(decode.ok() && encode.ok()) << "iconv has no CP866";
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::string in(1, static_cast<char>(byte));
        const char32_t expected = codePoint(decode(in));
        EXPECT_EQ(cp866::toUnicode(byte), expected) << "byte " << b;
        // Checked for each of the 256 bytes, this also shows that no two of them share a
        // character.
        EXPECT_EQ(cp866::fromUnicode(expected), b) << "byte " << b;

        // The way back through the system's encoder: the code point is split lowest byte first,
        // the reverse of codePoint().
        std::string utf32(4, '\0');
        for (int i = 0; i < 4; ++i)
            utf32[static_cast<std::size_t>(i)] = static_cast<char>((expected >> (8 * i)) & 0xFF);
        EXPECT_EQ(encode(utf32), in) << "byte " << b;
    }
}

TEST(Cp866, CharactersOutsideTheCodePageHaveNoByte) {
    // Several resemble a character the page does have, such as the heavy ━ beside the light ─, so
    // an encoder that picked the nearest match would fail here. The result is -1 because 0 is the
    // byte of U+0000.
    for (char32_t cp : {U'Ґ', U'ј', U'€', U'é', U'━', U'\U0001F600'}) {
        EXPECT_EQ(cp866::fromUnicode(cp), -1) << static_cast<unsigned>(cp);
    }
}

TEST(Cp866, ScreenCellsShowControlBytesAsPcGlyphs) {
    EXPECT_EQ(cp866::displayedCharacter(0), U' ');  // a zero byte is a blank cell
    // Differs from toUnicode(), which the first test holds to the system converter's answer for
    // the same byte.
    EXPECT_EQ(cp866::displayedCharacter(1), U'☺');
    EXPECT_EQ(cp866::displayedCharacter(0x7F), U'⌂');
    EXPECT_EQ(cp866::displayedCharacter('A'), U'A');
    EXPECT_EQ(cp866::displayedCharacter(0xF8), U'°');
}

// The screen as text (what the plain display prints) is these characters
// cell by cell, so no screen can print a control character or an escape.
TEST(Cp866, EveryScreenCellShowsAsAPrintableCharacter) {
    for (int b = 0; b < 256; ++b) {
        const char32_t shown = cp866::displayedCharacter(static_cast<std::uint8_t>(b));
        // The three control ranges: below 0x20, then 0x7F, then the C1 codes up to 0x9F.
        EXPECT_FALSE(shown < 0x20 || (shown >= 0x7F && shown < 0xA0)) << "byte " << b;
        EXPECT_FALSE((shown >= 0xD800 && shown <= 0xDFFF) || shown > 0x10FFFF) << "byte " << b;
    }
}

TEST(Cp866, TextsAreEncodedAtCompileTime) {
    constexpr auto type = cp866text<"ТИП ЗАДАЧИ">;
    // Counts code page bytes, one per character; the same text takes 19 bytes in UTF-8.
    static_assert(type.size() == 10);
    EXPECT_EQ(std::string_view(type), "\x92\x88\x8F \x87\x80\x84\x80\x97\x88");

    // Five characters and two zero bytes. The expected view states its length because a plain
    // literal would end at the first zero, and it is split after \xF8 because C would be read as
    // one more hex digit.
    constexpr auto unit = cp866::join(cp866text<"t °C ">, cp866::zeros<2>());
    static_assert(unit.size() == 7);
    EXPECT_EQ(std::string_view(unit), std::string_view("t \xF8"
                                                       "C \0\0",
                                                       7));

    constexpr auto banner = cp866text<"█▄▀ ░▒▓│ёЁ№">;
    EXPECT_EQ(std::string_view(banner), "\xDB\xDC\xDF \xB0\xB1\xB2\xB3\xF1\xF0\xFC");
    static_assert(cp866text<"">.size() == 0);
}

TEST(Cp866, MalformedUtf8DecodesToReplacementAndAlwaysAdvances) {
    struct Case {
        std::string_view in;
        char32_t cp;
        std::size_t used;
    };
    // E2 41 41 uses up one byte, which leaves both letters to be read as themselves. F0 9F 98 uses
    // up three, because together they could still have begun a character.
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xD0\x90", U'А', 2},
        {"\xE2\x96\x88", U'█', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\x80", 0xFFFD, 1},          // stray continuation byte
        {"\xD0", 0xFFFD, 1},          // cut short at the end
        {"\xE2\x41\x41", 0xFFFD, 1},  // not a continuation
        {"\xFF", 0xFFFD, 1},
        {"\xC0\xB1", 0xFFFD, 1},      // overlong: C0 starts no sequence
        {"\xE0\x80\xB1", 0xFFFD, 1},  // overlong: E0 needs A0..BF next
        {"\xF0\x9F\x98", 0xFFFD, 3},  // cut short: one maximal subpart
        {"\xF0\x9F\x98"
         "A",
         0xFFFD, 3},
    };
    for (const Case& c : cases) {
        std::size_t i = 0;
        EXPECT_EQ(cp866::decodeUtf8(c.in, i), c.cp) << c.in;
        EXPECT_EQ(i, c.used) << c.in;
    }
}

// Unicode's recommended practice: one U+FFFD for each maximal subpart of
// malformed input, so that no malformed form reads as another character.
struct DecodeCase {
    const char* name;
    std::string_view utf8;
    std::u32string decoded;
};
// GoogleTest finds this through the argument's namespace and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8Decoding : public testing::TestWithParam<DecodeCase> {};

std::u32string decodeAll(std::string_view utf8) {
    std::u32string out;
    // The loop has no step of its own: decodeUtf8 moves `i`, and would hang the loop if it ever
    // stood still.
    for (std::size_t i = 0; i < utf8.size();) out.push_back(cp866::decodeUtf8(utf8, i));
    return out;
}

TEST_P(Utf8Decoding, OneReplacementPerMaximalSubpart) {
    EXPECT_EQ(decodeAll(GetParam().utf8), GetParam().decoded);
}

constexpr char32_t R = 0xFFFD;
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cp866, Utf8Decoding,
    testing::Values(
        DecodeCase{"well-formed at every length", "1\xD0\x96\xE2\x94\x80\xF0\x9F\x98\x80",
                   {U'1', U'Ж', U'─', U'\U0001F600'}},
        DecodeCase{"the edges of the ranges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80"
                                              "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                   {0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0x10000, 0x10FFFF}},
        DecodeCase{"overlong digit in two bytes", "\xC0\xB1", {R, R}},
        DecodeCase{"overlong digit in three bytes", "\xE0\x80\xB1", {R, R, R}},
        DecodeCase{"overlong digit in four bytes", "\xF0\x80\x80\xB1", {R, R, R, R}},
        DecodeCase{"overlong Cyrillic letter", "\xE0\x90\x96", {R, R, R}},
        DecodeCase{"surrogates", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
        DecodeCase{"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        DecodeCase{"leads that start nothing", "\xC1\xF5\xF8\xFC\xFE\xFF", {R, R, R, R, R, R}},
        DecodeCase{"stray continuation bytes", "\x80\xBF" "5", {R, R, U'5'}},
        DecodeCase{"truncated sequences", "\xE2\x94" "7\xF0\x9F\x98" "8\xD0", {R, U'7', R, U'8', R}},
        // The example of the Unicode Standard, chapter 3 (U+FFFD substitution).
        DecodeCase{"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                   {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}}),
    [](const testing::TestParamInfo<DecodeCase>& info) {
        // Test names may hold only letters, digits and underscores, so "past U+10FFFF" becomes
        // past_U_10FFFF. Two names that become equal would clash. The cast is needed because
        // isalnum is undefined for negative values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });
// clang-format on

TEST(Cp866, AWellFormedBeginningCutShortIsToldApart) {
    // cutShort means that more bytes could still complete the character. E2 94 lacks one byte,
    // whereas nothing that follows E0 80 could make it valid.
    EXPECT_TRUE(cp866::nextUtf8("\xE2\x94").cutShort);
    EXPECT_TRUE(cp866::nextUtf8("\xF0").cutShort);
    EXPECT_FALSE(cp866::nextUtf8("\xE0\x80").cutShort) << "no sequence starts E0 80";
    EXPECT_FALSE(cp866::nextUtf8("\xED\xA0").cutShort) << "a surrogate";
    EXPECT_FALSE(cp866::nextUtf8("\xF4\x90").cutShort) << "past U+10FFFF";
    EXPECT_FALSE(cp866::nextUtf8("\xC0").cutShort);
}

}  // namespace
