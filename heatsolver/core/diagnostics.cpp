/*
 * Builds the exceptions for faulty descriptions and files, and puts arbitrary characters into
 * plain ASCII for their messages. Both constructors pass the message through Printable, so a
 * caller may quote raw input in it. DescribeCodePoint and AsciiLookAlike draw on the same two
 * tables: one indexed by position for the main Cyrillic letters, and one searched by code for
 * other characters.
 */
#include "heatsolver/core/diagnostics.h"

#include <array>
#include <cstdio>
#include <utility>

namespace heatsolver {

DescriptionError::DescriptionError(Location where, const std::string& message)
    : std::runtime_error(Printable(message)), where_(where) {}

// Only the message is filtered; the file name is kept byte for byte, so file() may return
// characters that are not printable.
FileError::FileError(std::string file, const std::string& message)
    : std::runtime_error(Printable(message)), file_(std::move(file)) {}

namespace {

// The letters of the Russian alphabet in Unicode order, U+0410 to U+042F
// (capitals) and U+0430 to U+044F (small), with the Latin letter each looks
// like where it looks like one. These are what a Russian keyboard layout
// left switched on types into a description.
struct CyrillicLetter {
    // Just the letter's own part of the name; DescribeCodePoint puts the capital or small prefix
    // before it.
    const char* name;
    // 0 means no look-alike. The two cases are kept apart because they can differ: VE resembles B
    // only as a capital, U resembles y only as a small letter.
    char capitalLike;
    char smallLike;
};

// The position of a row is its meaning, so rows must stay in Unicode order without gaps. U+0412
// gives 2 and U+0432 gives 34 % 32 = 2, both the row of VE.
constexpr std::array<CyrillicLetter, 32> kCyrillic = {{
    {"A", 'A', 'a'},  {"BE", 0, 0},        {"VE", 'B', 0},   {"GHE", 0, 0},       {"DE", 0, 0},
    {"IE", 'E', 'e'}, {"ZHE", 0, 0},       {"ZE", 0, 0},     {"I", 0, 0},         {"SHORT I", 0, 0},
    {"KA", 'K', 0},   {"EL", 0, 0},        {"EM", 'M', 0},   {"EN", 'H', 0},      {"O", 'O', 'o'},
    {"PE", 0, 0},     {"ER", 'P', 'p'},    {"ES", 'C', 'c'}, {"TE", 'T', 0},      {"U", 0, 'y'},
    {"EF", 0, 0},     {"HA", 'X', 'x'},    {"TSE", 0, 0},    {"CHE", 0, 0},       {"SHA", 0, 0},
    {"SHCHA", 0, 0},  {"HARD SIGN", 0, 0}, {"YERU", 0, 0},   {"SOFT SIGN", 0, 0}, {"E", 0, 0},
    {"YU", 0, 0},     {"YA", 0, 0},
}};

struct NamedCharacter {
    char32_t code;
    const char* name;
    char like;
};

// Others that come into text files from word processors, web pages and
// other keyboard layouts.
constexpr NamedCharacter kOthers[] = {
    {0x00A0, "NO-BREAK SPACE", ' '},
    {0x00B0, "DEGREE SIGN", 0},
    {0x00B2, "SUPERSCRIPT TWO", '2'},
    {0x00B5, "MICRO SIGN", 0},
    {0x00B7, "MIDDLE DOT", 0},
    {0x00D7, "MULTIPLICATION SIGN", 'x'},
    {0x0401, "CYRILLIC CAPITAL LETTER IO", 'E'},
    {0x0405, "CYRILLIC CAPITAL LETTER DZE", 'S'},
    {0x0406, "CYRILLIC CAPITAL LETTER BYELORUSSIAN-UKRAINIAN I", 'I'},
    {0x0408, "CYRILLIC CAPITAL LETTER JE", 'J'},
    {0x0451, "CYRILLIC SMALL LETTER IO", 'e'},
    {0x0455, "CYRILLIC SMALL LETTER DZE", 's'},
    {0x0456, "CYRILLIC SMALL LETTER BYELORUSSIAN-UKRAINIAN I", 'i'},
    {0x0458, "CYRILLIC SMALL LETTER JE", 'j'},
    {0x0391, "GREEK CAPITAL LETTER ALPHA", 'A'},
    {0x0392, "GREEK CAPITAL LETTER BETA", 'B'},
    {0x0395, "GREEK CAPITAL LETTER EPSILON", 'E'},
    {0x0397, "GREEK CAPITAL LETTER ETA", 'H'},
    {0x039A, "GREEK CAPITAL LETTER KAPPA", 'K'},
    {0x039C, "GREEK CAPITAL LETTER MU", 'M'},
    {0x039D, "GREEK CAPITAL LETTER NU", 'N'},
    {0x039F, "GREEK CAPITAL LETTER OMICRON", 'O'},
    {0x03A1, "GREEK CAPITAL LETTER RHO", 'P'},
    {0x03A4, "GREEK CAPITAL LETTER TAU", 'T'},
    {0x03A7, "GREEK CAPITAL LETTER CHI", 'X'},
    {0x03BB, "GREEK SMALL LETTER LAMDA", 0},
    {0x03BF, "GREEK SMALL LETTER OMICRON", 'o'},
    {0x03C8, "GREEK SMALL LETTER PSI", 0},
    {0x200B, "ZERO WIDTH SPACE", 0},
    {0x2010, "HYPHEN", '-'},
    {0x2013, "EN DASH", '-'},
    {0x2014, "EM DASH", '-'},
    {0x2018, "LEFT SINGLE QUOTATION MARK", '\''},
    {0x2019, "RIGHT SINGLE QUOTATION MARK", '\''},
    {0x201C, "LEFT DOUBLE QUOTATION MARK", '"'},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK", '"'},
    {0x2212, "MINUS SIGN", '-'},
    {0x2009, "THIN SPACE", ' '},
    {0x202F, "NARROW NO-BREAK SPACE", ' '},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", 0},
    {0xFF0C, "FULLWIDTH COMMA", ','},
    {0xFF0E, "FULLWIDTH FULL STOP", '.'},
};

// A linear search, so the table may be in any order. The pointer leads into static data and stays
// valid; null means the character is not listed.
const NamedCharacter* FindOther(char32_t c) {
    for (const NamedCharacter& n : kOthers)
        if (n.code == c) return &n;
    return nullptr;
}

}  // namespace

std::string DescribeCodePoint(char32_t c) {
    // Room for "U+", up to eight hexadecimal digits and the terminator. Shorter codes are padded
    // to four digits, so 0xB2 becomes U+00B2.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string text = code;
    if (c >= 0x0410 && c <= 0x044F) {
        const bool capital = c < 0x0430;
        const CyrillicLetter& letter = kCyrillic[(c - 0x0410) % 32];
        text += capital ? " CYRILLIC CAPITAL LETTER " : " CYRILLIC SMALL LETTER ";
        text += letter.name;
    } else if (const NamedCharacter* other = FindOther(c)) {
        text += ' ';
        text += other->name;
    }
    return text;
}

char AsciiLookAlike(char32_t c) {
    if (c >= 0x0410 && c <= 0x044F) {
        const CyrillicLetter& letter = kCyrillic[(c - 0x0410) % 32];
        return c < 0x0430 ? letter.capitalLike : letter.smallLike;
    }
    // A listed character without a look-alike also gives 0, so callers cannot tell it from an
    // unlisted one.
    if (const NamedCharacter* other = FindOther(c)) return other->like;
    return 0;
}

std::string PrintableByte(unsigned char byte) {
    if (byte >= 0x20 && byte <= 0x7e) return std::string(1, static_cast<char>(byte));
    // An escape takes four characters and the terminator, five in all.
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(byte));
    return text;
}

// The result is itself printable ASCII, so filtering a text twice changes nothing more. Work is
// done byte by byte: a two-byte UTF-8 character comes out as two escapes, such as \xc3\xa9.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A backslash of the text itself stays one backslash: the messages
        // are read by people, and \x only ever stands for a byte here.
        if (byte >= 0x20 && byte <= 0x7e) out += c;
        else out += PrintableByte(byte);
    }
    return out;
}

}  // namespace heatsolver
