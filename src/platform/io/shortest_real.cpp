#include "platform/io/shortest_real.h"

#include <charconv>
#include <cmath>

namespace {
template <class T>
std::string shortest(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc{}) return "?";
    return std::string(buf, end);
}
}  // namespace

char* shortestRealChars(char* first, char* last, double value) {
    // Nearly every coordinate the plot passes is a whole number of pixels.
    // Below 1e5 the shortest text of a whole number is its digits (the
    // exponent form is never shorter, and on a tie the plain form wins), and
    // whole-number formatting is many times quicker. Minus zero keeps its
    // sign, so it goes the long way.
    if (std::fabs(value) < 1e5 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return std::to_chars(first, last, static_cast<long>(value)).ptr;
    const auto result = std::to_chars(first, last, value);
    return result.ec == std::errc{} ? result.ptr : first;
}

std::string shortestReal(double value) {
    char buf[64];
    return std::string(buf, shortestRealChars(buf, buf + sizeof buf, value));
}
std::string shortestReal(float value) { return shortest(value); }
