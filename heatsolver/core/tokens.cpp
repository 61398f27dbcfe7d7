/*
 * Splits one description line into words and turns a character that does not belong into an error
 * with its line and column. Tokenize() and RequirePrintableAscii() scan the bytes and hand the
 * first bad one to RefuseCharacter(), which always throws, so neither goes on past it. The words
 * are views into the caller's line and are valid only as long as its text. Nearest() supplies the
 * suggestion for a mistyped word from an edit distance.
 */
#include "heatsolver/core/tokens.h"

#include <algorithm>

#include "heatsolver/core/line_reader.h"

namespace heatsolver {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsPrintableAscii(char c) { return c >= 0x21 && c <= 0x7e; }

// Counts insertions, deletions and substitutions with one row of the table. diagonal saves the
// upper left value before it is overwritten. "rectt" against "rect" gives 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// A line of blanks alone gives an empty view, with the offset at the end of the line.
std::string_view TrimBlanks(std::string_view line, std::size_t* offset) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    std::size_t end = line.size();
    while (end > start && IsBlank(line[end - 1])) --end;
    if (offset) *offset = start;
    return line.substr(start, end - start);
}

void RefuseCharacter(std::string_view line, std::size_t offset, int lineNumber, std::string_view context) {
    const Location where{lineNumber, ColumnOf(line, offset)};
    const auto byte = static_cast<unsigned char>(line[offset]);
    // Callers pass only bytes that are not printable, so one below 0x80 is a control character.
    // From 0x80 up the whole UTF-8 sequence is decoded, and length 0 marks bytes that form none.
    if (byte < 0x80) {
        std::string what = "control character " + PrintableByte(byte);
        if (byte == '\r') what += " (a carriage return without a line feed)";
        throw DescriptionError(where, what + " " + std::string(context) + "; remove it");
    }
    const DecodedCharacter c = DecodeUtf8(line.substr(offset));
    if (c.length == 0)
        throw DescriptionError(where, "byte " + PrintableByte(byte) +
                                          " is not UTF-8 text; save the description as UTF-8 or plain ASCII");
    const std::string name = DescribeCodePoint(c.code);
    const char like = AsciiLookAlike(c.code);
    if (like == ' ')
        throw DescriptionError(where, name + " " + std::string(context) + "; type a plain blank");
    if (like != 0) {
        const bool letter = (like >= 'A' && like <= 'Z') || (like >= 'a' && like <= 'z');
        throw DescriptionError(where, name + " " + std::string(context) + "; type the " +
                                          (letter ? "Latin " : "ASCII ") + std::string(1, like));
    }
    throw DescriptionError(
        where, name + " " + std::string(context) + "; outside comments a description is written in ASCII");
}

void RequirePrintableAscii(std::string_view line, std::size_t offset, std::size_t length, int lineNumber,
                           std::string_view context) {
    for (std::size_t k = offset; k < offset + length && k < line.size(); ++k)
        if (!IsPrintableAscii(line[k]) && line[k] != ' ') RefuseCharacter(line, k, lineNumber, context);
}

std::vector<Token> Tokenize(std::string_view line, int lineNumber) {
    std::vector<Token> tokens;
    std::size_t k = 0;
    while (k < line.size()) {
        if (IsBlank(line[k])) {
            ++k;
            continue;
        }
        // Tested only where a word starts, so "a#b" stays one word while "a #b" ends after "a".
        if (line[k] == '#') break;
        const std::size_t start = k;
        while (k < line.size() && !IsBlank(line[k])) {
            if (!IsPrintableAscii(line[k]))
                RefuseCharacter(line, k, lineNumber, "where a letter or number belongs");
            ++k;
        }
        tokens.push_back({line.substr(start, k - start), {lineNumber, ColumnOf(line, start)}});
    }
    return tokens;
}

std::string_view FirstWord(std::string_view line) {
    const std::string_view trimmed = TrimBlanks(line);
    // Without a blank this is npos, and substr then takes the whole word.
    const std::size_t end = trimmed.find_first_of(" \t");
    return trimmed.substr(0, end);
}

bool IsName(std::string_view text) {
    if (text.empty() || text.size() > 40) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return false;
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

std::string Nearest(std::string_view word, const std::vector<std::string_view>& candidates) {
    std::string_view best;
    // Starting at 3 allows two edits at most. The distance must also stay below the candidate's
    // length, taken as at least 2, so that a short candidate is not matched by replacing all of
    // it. On a tie the earlier candidate stays.
    std::size_t bestDistance = 3;
    for (std::string_view c : candidates) {
        const std::size_t d = EditDistance(word, c);
        if (d < bestDistance && d < std::max<std::size_t>(c.size(), 2)) best = c, bestDistance = d;
    }
    return std::string(best);
}

}  // namespace heatsolver
