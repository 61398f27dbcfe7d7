#include "platform/io/formatted_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr std::int64_t kIntegerLimit = 1'000'000'000'000'000;  // 10^15
// Far beyond any float exponent, small enough that no sum below overflows.
constexpr int kExponentLimit = 1'000'000;
// Past both ends of the 32-bit range: digits beyond it leave the reading as
// it was.
constexpr std::int64_t kPastRange = 2'147'483'649;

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

FreeFormReading::State FreeFormReading::after(const State& state, char byte) {
    if (state.ended) return state;
    const bool ends = isBlank(byte) || byte == ',' || byte == '/';
    State next = state;
    switch (state.phase) {
    case Phase::Blanks:
        if (isBlank(byte)) return state;
        if (ends) return {Phase::Null, false, true, 0};
        if (isSign(byte)) return {Phase::Sign, byte == '-', false, 0};
        if (isDigit(byte)) return {Phase::Digits, false, false, byte - '0'};
        return {Phase::NotAnInteger, false, false, 0};
    case Phase::Null: return state;  // ended already
    case Phase::Sign:
    case Phase::Digits:
        if (ends) {
            next.ended = true;
        } else if (isDigit(byte)) {
            next.phase = Phase::Digits;
            next.magnitude = std::min(state.magnitude * 10 + (byte - '0'), kPastRange);
        } else {
            next = {Phase::NotAnInteger, false, false, 0};
        }
        return next;
    case Phase::NotAnInteger:
        if (ends) next.ended = true;
        return next;
    }
    return state;
}

void FreeFormReading::add(char byte) {
    const State state = after(runs_.empty() ? State{} : runs_.back().state, byte);
    if (runs_.empty() || !(runs_.back().state == state)) runs_.push_back({state, 0});
    ++runs_.back().bytes;
    if (state.phase == Phase::Null && runs_.back().bytes == 1) valueLength_ = 1;  // the comma or slash
    else if (inValue(state)) ++valueLength_;
    if (shown_.size() < std::min<std::uint64_t>(valueLength_, kShownBytes)) shown_.push_back(byte);
}

bool FreeFormReading::takeBack() {
    if (runs_.empty()) return false;
    Run& last = runs_.back();
    if (inValue(last.state) || (last.state.phase == Phase::Null && last.bytes == 1)) --valueLength_;
    if (--last.bytes == 0) runs_.pop_back();
    if (shown_.size() > valueLength_) shown_.resize(static_cast<std::size_t>(valueLength_));
    return true;
}

FreeFormAnswer FreeFormReading::answer() const {
    using Kind = FreeFormAnswer::Kind;
    FreeFormAnswer answer;
    answer.text = shown_;
    answer.length = valueLength_;
    const State state = runs_.empty() ? State{} : runs_.back().state;
    switch (state.phase) {
    case Phase::Blanks: answer.kind = Kind::Blank; break;
    case Phase::Null: answer.kind = Kind::Null; break;
    case Phase::Sign:
    case Phase::NotAnInteger: answer.kind = Kind::NotAnInteger; break;
    case Phase::Digits: {
        const std::int64_t value = state.negative ? -state.magnitude : state.magnitude;
        if (value > INT32_MAX || value < INT32_MIN) {
            answer.kind = Kind::OutOfRange;
        } else {
            answer.kind = Kind::Value;
            answer.value = static_cast<std::int32_t>(value);
        }
        break;
    }
    }
    return answer;
}
