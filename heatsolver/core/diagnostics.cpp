/*
 * Builds the text of error messages so that it is plain printable ASCII whatever the input held.
 * Both exception types pass their message through `Printable`, which replaces other bytes by
 * escapes. For characters beyond ASCII, `DescribeCodePoint` gives the code and, where a table
 * knows it, the name, while `AsciiLookAlike` gives the ASCII character it is easily mistaken for.
 * Those two share the same tables and the same split: the Cyrillic block by index, the rest by
 * search.
 */
#include "heatsolver/core/diagnostics.h"

#include <array>
#include <cstdio>
#include <utility>

namespace heatsolver {

// Escaping here means that what() holds only bytes 0x20 to 0x7e. A message that was already
// escaped passes through unchanged, since a backslash is itself printable.
DescriptionError::DescriptionError(Location where, const std::string& message)
    : std::runtime_error(Printable(message)), where_(where) {}

// Only the message is escaped; the file name is kept as it was passed in.
FileError::FileError(std::string file, const std::string& message)
    : std::runtime_error(Printable(message)), file_(std::move(file)) {}

namespace {

// The letters of the Russian alphabet in Unicode order, U+0410 to U+042F
// (capitals) and U+0430 to U+044F (small), with the Latin letter each looks
// like where it looks like one. These are what a Russian keyboard layout
// left switched on types into a description.
struct CyrillicLetter {
    // The name is shared by the capital and the small letter. The likenesses are separate, because
    // a letter may resemble a Latin one in only one case; 0 means it resembles none.
    const char* name;
    char capitalLike;
    char smallLike;
};

// The position in this table is the letter's offset from U+0410, so the entries must stay in
// Unicode order, with none added or left out.
constexpr std::array<CyrillicLetter, 32> kCyrillic = {{
    {"A", 'A', 'a'},  {"BE", 0, 0},        {"VE", 'B', 0},   {"GHE", 0, 0},       {"DE", 0, 0},
    {"IE", 'E', 'e'}, {"ZHE", 0, 0},       {"ZE", 0, 0},     {"I", 0, 0},         {"SHORT I", 0, 0},
    {"KA", 'K', 0},   {"EL", 0, 0},        {"EM", 'M', 0},   {"EN", 'H', 0},      {"O", 'O', 'o'},
    {"PE", 0, 0},     {"ER", 'P', 'p'},    {"ES", 'C', 'c'}, {"TE", 'T', 0},      {"U", 0, 'y'},
    {"EF", 0, 0},     {"HA", 'X', 'x'},    {"TSE", 0, 0},    {"CHE", 0, 0},       {"SHA", 0, 0},
    {"SHCHA", 0, 0},  {"HARD SIGN", 0, 0}, {"YERU", 0, 0},   {"SOFT SIGN", 0, 0}, {"E", 0, 0},
    {"YU", 0, 0},     {"YA", 0, 0},
}};

// `like` is 0 where no single ASCII character resembles this one; the name is still used in
// messages.
struct NamedCharacter {
    const char* name;
    char32_t code;
    char like;
};

// Others that come into text files from word processors, web pages and
// other keyboard layouts.
constexpr NamedCharacter kOthers[] = {
    {"NO-BREAK SPACE", 0x00A0, ' '},
    {"DEGREE SIGN", 0x00B0, 0},
    {"SUPERSCRIPT TWO", 0x00B2, '2'},
    {"MICRO SIGN", 0x00B5, 0},
    {"MIDDLE DOT", 0x00B7, 0},
    {"MULTIPLICATION SIGN", 0x00D7, 'x'},
    {"CYRILLIC CAPITAL LETTER IO", 0x0401, 'E'},
    {"CYRILLIC CAPITAL LETTER DZE", 0x0405, 'S'},
    {"CYRILLIC CAPITAL LETTER BYELORUSSIAN-UKRAINIAN I", 0x0406, 'I'},
    {"CYRILLIC CAPITAL LETTER JE", 0x0408, 'J'},
    {"CYRILLIC SMALL LETTER IO", 0x0451, 'e'},
    {"CYRILLIC SMALL LETTER DZE", 0x0455, 's'},
    {"CYRILLIC SMALL LETTER BYELORUSSIAN-UKRAINIAN I", 0x0456, 'i'},
    {"CYRILLIC SMALL LETTER JE", 0x0458, 'j'},
    {"GREEK CAPITAL LETTER ALPHA", 0x0391, 'A'},
    {"GREEK CAPITAL LETTER BETA", 0x0392, 'B'},
    {"GREEK CAPITAL LETTER EPSILON", 0x0395, 'E'},
    {"GREEK CAPITAL LETTER ETA", 0x0397, 'H'},
    {"GREEK CAPITAL LETTER KAPPA", 0x039A, 'K'},
    {"GREEK CAPITAL LETTER MU", 0x039C, 'M'},
    {"GREEK CAPITAL LETTER NU", 0x039D, 'N'},
    {"GREEK CAPITAL LETTER OMICRON", 0x039F, 'O'},
    {"GREEK CAPITAL LETTER RHO", 0x03A1, 'P'},
    {"GREEK CAPITAL LETTER TAU", 0x03A4, 'T'},
    {"GREEK CAPITAL LETTER CHI", 0x03A7, 'X'},
    {"GREEK SMALL LETTER LAMDA", 0x03BB, 0},
    {"GREEK SMALL LETTER OMICRON", 0x03BF, 'o'},
    {"GREEK SMALL LETTER PSI", 0x03C8, 0},
    {"ZERO WIDTH SPACE", 0x200B, 0},
    {"HYPHEN", 0x2010, '-'},
    {"EN DASH", 0x2013, '-'},
    {"EM DASH", 0x2014, '-'},
    {"LEFT SINGLE QUOTATION MARK", 0x2018, '\''},
    {"RIGHT SINGLE QUOTATION MARK", 0x2019, '\''},
    {"LEFT DOUBLE QUOTATION MARK", 0x201C, '"'},
    {"RIGHT DOUBLE QUOTATION MARK", 0x201D, '"'},
    {"MINUS SIGN", 0x2212, '-'},
    {"THIN SPACE", 0x2009, ' '},
    {"NARROW NO-BREAK SPACE", 0x202F, ' '},
    {"ZERO WIDTH NO-BREAK SPACE", 0xFEFF, 0},
    {"FULLWIDTH COMMA", 0xFF0C, ','},
    {"FULLWIDTH FULL STOP", 0xFF0E, '.'},
};

// The entries are found by comparing codes, so their order in the table does not matter. The
// pointer is into a constant table and stays valid.
const NamedCharacter* FindOther(char32_t c) {
    for (const NamedCharacter& n : kOthers)
        if (n.code == c) return &n;
    return nullptr;
}

}  // namespace

std::string DescribeCodePoint(char32_t c) {
    char code[16];
    // At least four digits, so 0xA0 prints as U+00A0; even eight digits fit the buffer with the
    // terminator.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    std::string text = code;
    if (c >= 0x0410 && c <= 0x044F) {
        const bool capital = c < 0x0430;
        // The range holds 64 letters, 32 capitals and then 32 small ones, so the remainder maps
        // both cases to one entry: U+0443 is 51 past the start, 51 % 32 = 19, which is "U".
        const CyrillicLetter& letter = kCyrillic[(c - 0x0410) % 32];
        text += capital ? " CYRILLIC CAPITAL LETTER " : " CYRILLIC SMALL LETTER ";
        text += letter.name;
    } else if (const NamedCharacter* other = FindOther(c)) {
        text += ' ';
        text += other->name;
    }
    return text;
}

// Returns 0 both for a character in neither table and for a known one without a look-alike, so
// callers must test for 0 before using the result as a character.
char AsciiLookAlike(char32_t c) {
    if (c >= 0x0410 && c <= 0x044F) {
        const CyrillicLetter& letter = kCyrillic[(c - 0x0410) % 32];
        // For entry 19, the small letter U+0443 gives 'y', but the capital U+0423 gives 0.
        return c < 0x0430 ? letter.capitalLike : letter.smallLike;
    }
    if (const NamedCharacter* other = FindOther(c)) return other->like;
    return 0;
}

// The space counts as printable, while DEL (0x7f) and everything from 0x80 up are escaped, always
// as two hex digits: a tab becomes \x09.
std::string PrintableByte(unsigned char byte) {
    if (byte >= 0x20 && byte <= 0x7e) return std::string(1, static_cast<char>(byte));
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(byte));
    return text;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // This works on bytes, not characters, so a degree sign in UTF-8 comes out as two escapes,
    // \xc2\xb0. The result can thus be up to four times as long as the text, and the reserve above
    // is only a starting size.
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
