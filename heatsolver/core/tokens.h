// The words of a description line, and the refusal of any character that
// has no place in them: a description outside its comments is plain ASCII,
// and what else was typed is named (a Cyrillic letter for a Latin one, a
// minus sign for a hyphen, a control character spelt out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

struct Token {
    std::string_view text;
    Location where;
};

// The words of `line` (number `lineNumber`), separated by blanks and tabs,
// up to a word that begins with '#' (the rest of the line is a comment).
// Throws DescriptionError at a character that is not printable ASCII.
std::vector<Token> Tokenize(std::string_view line, int lineNumber);

// `line` with blanks and tabs removed at both ends, and the byte offset of
// what is left.
std::string_view TrimBlanks(std::string_view line, std::size_t* offset = nullptr);

// Throws DescriptionError for the character at byte `offset` of `line`,
// which is not printable ASCII, naming it and what it was probably meant
// to be; `context` tells where it stands ("where a letter or number
// belongs").
[[noreturn]] void RefuseCharacter(std::string_view line, std::size_t offset, int lineNumber,
                                  std::string_view context);

// Throws for the first character of `text` (found at byte `offset` of
// `line`) that is not printable ASCII (a blank included).
void RequirePrintableAscii(std::string_view line, std::size_t offset, std::size_t length, int lineNumber,
                           std::string_view context);

// The first word of `line`, as far as the first blank or tab.
std::string_view FirstWord(std::string_view line);

// A name: a letter, then letters, digits, '-', '_' or '.', at most 40.
bool IsName(std::string_view text);

// The candidate nearest to `word` by edits, when it is near enough to be
// what was meant; empty otherwise.
std::string Nearest(std::string_view word, const std::vector<std::string_view>& candidates);

}  // namespace heatsolver
