// Numbers as a description writes them: decimal, with an optional sign
// (+5 is 5) and exponent, a point for the decimals. Each is checked against
// the range its quantity allows, and a refusal says what was meant.
#pragma once

#include <string_view>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

// What a number stands for, for the messages: "the air temperature", its
// unit as written after the number ("C", "mm", "W/(m K)"; empty for none),
// a typical value, and the range it must lie in (inclusive).
struct Quantity {
    std::string_view what;
    std::string_view unit;
    std::string_view example;
    double low;
    double high;
};

// `text` read as a number of `quantity`; `where` is the position of its first
// character. Throws DescriptionError: not a number (naming a decimal comma, a
// unit written on, a look-alike character), out of range (1e999 too).
double ParseNumber(std::string_view text, Location where, const Quantity& quantity);

// True when `text` reads as a number at all (the same grammar as above),
// regardless of range.
bool LooksLikeNumber(std::string_view text);

// The shortest decimal text that reads back to exactly `value`.
std::string ShortestText(double value);

}  // namespace heatsolver
