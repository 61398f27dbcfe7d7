// Bytes as lowercase hex, two digits each: how the trace writes texts and
// the text dump writes attributes, so that tools can read both alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hex {

inline void appendByte(std::string& out, std::uint8_t byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

inline void appendBytes(std::string& out, const char* data, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) appendByte(out, static_cast<std::uint8_t>(data[i]));
}

inline std::string bytes(std::string_view data) {
    std::string out;
    out.reserve(2 * data.size());
    appendBytes(out, data.data(), data.size());
    return out;
}

}  // namespace hex
