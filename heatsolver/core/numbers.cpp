#include "heatsolver/core/numbers.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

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

// fmt finds the shortest digits that read back exactly, but lays them out by
// its own rule (fixed up to 1e16); the texts this program has always written
// take whichever of fixed and scientific is shorter, fixed on a tie, with an
// exponent of at least two digits. The digits and exponent are taken from
// fmt's text and laid out here.
std::string ShortestText(double value) {
    if (!std::isfinite(value) || value == 0.0) return fmt::format("{}", value);
    const std::string plain = fmt::format("{}", value);
    std::string digits;
    int point = 0;  // the digits' decimal point: value = 0.DIGITS x 10^point
    bool seenPoint = false;
    std::size_t k = plain.front() == '-' ? 1 : 0;
    for (; k < plain.size() && plain[k] != 'e'; ++k) {
        if (plain[k] == '.') {
            seenPoint = true;
        } else if (digits.empty() && plain[k] == '0') {
            if (seenPoint) --point;
        } else {
            digits += plain[k];
            if (!seenPoint) ++point;
        }
    }
    if (k < plain.size()) point += std::stoi(plain.substr(k + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int count = static_cast<int>(digits.size());

    std::string fixed;
    if (point <= 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point > count) {
        // A whole number beyond its shortest digits is written with all of
        // its own digits, not padded with zeros.
        fixed = fmt::format("{:.0f}", std::fabs(value));
    } else if (point == count) {
        fixed = digits;
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                digits.substr(static_cast<std::size_t>(point));
    }
    const int exponent = point - 1;
    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    scientific += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);

    const std::string sign = value < 0 ? "-" : "";
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

double ParseNumber(std::string_view text, Location where, const Quantity& q) {
    if (text.empty()) throw DescriptionError(where, std::string(q.what) + " is missing; " + Advice(q));
    const std::size_t prefix = NumberPrefix(text);
    if (prefix != text.size()) {
        const std::string shown = "'" + Printable(text) + "'";
        const Location at{where.line, where.column + static_cast<int>(prefix)};
        if (prefix > 0 && text[prefix] == ',' && prefix + 1 < text.size() && IsDigit(text[prefix + 1])) {
            std::string pointed(text);
            pointed[prefix] = '.';
            throw DescriptionError(at, shown + " has a decimal comma; write a point: " + Printable(pointed));
        }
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
    if (digits.front() == '+') digits.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An overflow reads as infinity and an underflow as zero, with no error:
    // both are out of range, as is any zero read from a non-zero digit.
    const std::string_view mantissa = digits.substr(0, digits.find_first_of("eE"));
    const bool lost =
        std::isinf(value) || (value == 0.0 && mantissa.find_first_of("123456789") != std::string_view::npos);
    if (ec == std::errc() && lost) {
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
