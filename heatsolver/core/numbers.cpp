/*
 * Reads numbers strictly and turns each refusal into a message with a position and advice.
 * NumberPrefix defines the grammar; LooksLikeNumber and ParseNumber both accept a text only when
 * that prefix covers all of it. ParseNumber uses the prefix length to tell what went wrong,
 * converts with from_chars, which ignores the locale, and then checks the range.
 */
#include "heatsolver/core/numbers.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace heatsolver {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest prefix of `text` that is a number: sign, digits
// with at most one point (at least one digit), then optionally an exponent.
std::size_t NumberPrefix(std::string_view text) {
    std::size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    std::size_t digits = 0;
    while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
    if (k < text.size() && text[k] == '.') {
        ++k;
        while (k < text.size() && IsDigit(text[k])) ++k, ++digits;
    }
    // A sign or a point alone is no number, while "5." and ".5" are.
    if (digits == 0) return 0;
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        std::size_t e = k + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        std::size_t exponentDigits = 0;
        while (e < text.size() && IsDigit(text[e])) ++e, ++exponentDigits;
        // An exponent without digits is not taken, so "5e3" has prefix 3 but "5e" has prefix 1 and
        // its "e" is reported like a unit.
        if (exponentDigits > 0) k = e;
    }
    return k;
}

std::string RangeText(const Quantity& q) {
    std::string text = ShortestText(q.low) + " to " + ShortestText(q.high);
    if (!q.unit.empty()) text += " " + std::string(q.unit);
    return text;
}

std::string Advice(const Quantity& q) {
    std::string text = "give " + std::string(q.what) + " as a number";
    if (!q.unit.empty()) text += " in " + std::string(q.unit);
    text += ", for instance " + std::string(q.example);
    return text;
}

}  // namespace

// The empty text needs its own test, since its prefix of 0 equals its size.
bool LooksLikeNumber(std::string_view text) { return !text.empty() && NumberPrefix(text) == text.size(); }

std::string ShortestText(double value) {
    // The shortest form of a double takes at most 24 characters, so 32 are enough.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return "?";
    return std::string(text, end);
}

double ParseNumber(std::string_view text, Location where, const Quantity& q) {
    if (text.empty()) throw DescriptionError(where, std::string(q.what) + " is missing; " + Advice(q));
    const std::size_t prefix = NumberPrefix(text);
    if (prefix != text.size()) {
        const std::string shown = "'" + Printable(text) + "'";
        // Points at the first character that does not fit: "12,5" at column 7 is reported at
        // column 9.
        const Location at{where.line, where.column + static_cast<int>(prefix)};
        // Only a comma between digits is taken as decimal, and "12,5" is answered with "12.5";
        // "12," falls through to the general message.
        if (prefix > 0 && text[prefix] == ',' && prefix + 1 < text.size() && IsDigit(text[prefix + 1])) {
            std::string pointed(text);
            pointed[prefix] = '.';
            throw DescriptionError(at, shown + " has a decimal comma; write a point: " + Printable(pointed));
        }
        // A letter or percent sign straight after the number is treated as a unit: "20C" is
        // answered with "20".
        if (prefix > 0 && ((text[prefix] >= 'a' && text[prefix] <= 'z') ||
                           (text[prefix] >= 'A' && text[prefix] <= 'Z') || text[prefix] == '%')) {
            std::string advice = "write the number alone";
            if (!q.unit.empty()) advice += ", in " + std::string(q.unit);
            throw DescriptionError(
                at, shown + " is not a number; " + advice + ": " + Printable(text.substr(0, prefix)));
        }
        throw DescriptionError(where, shown + " is not a number; " + Advice(q));
    }
    // from_chars reads no leading plus: it is dropped here, once.
    std::string_view digits = text;
    // The grammar allows one sign, so no second one can follow the plus here.
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars reports this for magnitudes too small as well as too large, 1e-999 like 1e999,
    // and leaves value unset, so it must be handled before the range test.
    if (ec == std::errc::result_out_of_range) {
        throw DescriptionError(where, Printable(text) + " is out of range; " + std::string(q.what) +
                                          " lies from " + RangeText(q));
    }
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        throw DescriptionError(where, "'" + Printable(text) + "' is not a number; " + Advice(q));
    if (value < q.low || value > q.high)
        throw DescriptionError(where, Printable(text) + " lies outside " + RangeText(q) + "; " +
                                          std::string(q.what) + " must lie within that range");
    return value;
}

}  // namespace heatsolver
