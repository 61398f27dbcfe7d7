/*
 * Turns a double or float into the shortest text that reads back as the same value of its own
 * type.
 */
#include "shortest_real.h"

#include <charconv>

namespace {
template <class T>
std::string shortest(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc{}) return "?";
    return std::string(buf, end);
}
}  // namespace

std::string shortestReal(double value) { return shortest(value); }
std::string shortestReal(float value) { return shortest(value); }
