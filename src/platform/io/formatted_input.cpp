#include "platform/io/formatted_input.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr std::int64_t kIntegerLimit = 1'000'000'000'000'000;  // 10^15
// Far beyond any float exponent, small enough that no sum below overflows.
constexpr int kExponentLimit = 1'000'000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSign(char c) { return c == '+' || c == '-'; }

std::string withoutBlanks(std::string_view field) {
    std::string compact;
    compact.reserve(field.size());
    for (char c : field)
        if (!isBlank(c)) compact.push_back(c);
    return compact;
}

}  // namespace

IntegerField ReadIntegerField(std::string_view field) {
    const std::string compact = withoutBlanks(field);
    std::size_t pos = 0;
    bool negative = false;
    if (pos < compact.size() && isSign(compact[pos])) negative = compact[pos++] == '-';
    std::int64_t magnitude = 0;
    bool huge = false;
    for (; pos < compact.size(); ++pos) {
        const char c = compact[pos];
        if (!isDigit(c)) return {FieldError::NotANumber, 0};
        if (!huge) {
            magnitude = magnitude * 10 + (c - '0');
            huge = magnitude > kIntegerLimit;
        }
    }
    if (huge) return {FieldError::OutOfRange, 0};
    return {FieldError::None, negative ? -magnitude : magnitude};
}

RealField ReadRealField(std::string_view field, int decimals) {
    const std::string compact = withoutBlanks(field);
    const std::size_t size = compact.size();
    std::size_t pos = 0;
    bool negative = false;
    if (pos < size && isSign(compact[pos])) negative = compact[pos++] == '-';
    // Blank, or a sign alone: positive zero.
    if (pos == size) return {FieldError::None, 0.0f};

    std::string digits;  // the mantissa's digits, without its point
    int fractionDigits = 0;
    bool point = false;
    for (; pos < size; ++pos) {
        const char c = compact[pos];
        if (isDigit(c)) {
            digits.push_back(c);
            if (point) ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return {FieldError::NotANumber, 0.0f};

    int exponent = 0;
    if (pos < size) {
        const char c = compact[pos];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++pos;
        else if (!isSign(c)) return {FieldError::NotANumber, 0.0f};
        bool negativeExponent = false;
        if (pos < size && isSign(compact[pos])) negativeExponent = compact[pos++] == '-';
        if (pos == size) return {FieldError::NotANumber, 0.0f};
        for (; pos < size; ++pos) {
            if (!isDigit(compact[pos])) return {FieldError::NotANumber, 0.0f};
            if (exponent < kExponentLimit) exponent = exponent * 10 + (compact[pos] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }

    // Without a point, the last `decimals` digits are the fraction.
    const int scale = point ? fractionDigits : decimals;
    int exponent10 = exponent - (scale < kExponentLimit ? scale : kExponentLimit);

    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {FieldError::None, negative ? -0.0f : 0.0f};
    digits.erase(0, first);

    // One rounding, decimal straight to float: going through double could
    // round twice and miss the nearest float. The text is only digits and a
    // decimal exponent, which strtof reads alike in every C library and
    // rounds correctly (glibc, and musl in the web build, whose C++ library
    // has no floating-point from_chars). The result alone tells the range:
    // a nonzero value that rounds to infinity is too large, one that rounds
    // to zero is too small for even the least subnormal.
    std::string text = negative ? "-" : "";
    text += digits;
    text += 'e';
    text += std::to_string(exponent10);
    const float value = std::strtof(text.c_str(), nullptr);
    if (std::isinf(value)) return {FieldError::OutOfRange, 0.0f};
    return {FieldError::None, value};
}

FreeFormAnswer ReadFreeFormInteger(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    if (pos == line.size()) return {FreeFormAnswer::Kind::Blank, 0, {}};
    if (line[pos] == ',' || line[pos] == '/') return {FreeFormAnswer::Kind::Null, 0, line.substr(pos, 1)};

    std::size_t end = pos;
    while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && line[end] != '/') ++end;
    const std::string_view text = line.substr(pos, end - pos);

    std::size_t k = 0;
    bool negative = false;
    if (isSign(text[k])) negative = text[k++] == '-';
    if (k == text.size()) return {FreeFormAnswer::Kind::NotAnInteger, 0, text};
    std::int64_t magnitude = 0;
    bool huge = false;
    for (; k < text.size(); ++k) {
        if (!isDigit(text[k])) return {FreeFormAnswer::Kind::NotAnInteger, 0, text};
        if (!huge) {
            magnitude = magnitude * 10 + (text[k] - '0');
            huge = magnitude > 2147483648LL;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (huge || value > 2147483647LL || value < -2147483648LL)
        return {FreeFormAnswer::Kind::OutOfRange, 0, text};
    return {FreeFormAnswer::Kind::Value, static_cast<std::int32_t>(value), text};
}
