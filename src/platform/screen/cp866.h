// Code page 866: the byte encoding of every text the program shows.
//
// Texts are written in the sources as ordinary UTF-8 literals and turned into
// CP866 bytes at compile time (`cp866text<"ТИП ЗАДАЧИ">`), so the sources stay
// readable and a character that CP866 cannot hold is a compile error instead
// of a wrong byte on the screen.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cp866 {

// Unicode code points of bytes 0x80..0xFF.
// clang-format off
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    // 0x80: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

// What a VGA text screen shows for the control bytes: the PC glyph set, not
// the ASCII control meanings.
// clang-format off
inline constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// clang-format on

// The character a byte stands for in the code page (ASCII below 0x80).
constexpr char32_t toUnicode(std::uint8_t byte) {
    return byte < 0x80 ? char32_t{byte} : kUpperHalf[byte - 0x80];
}

// The character a screen cell holding this byte shows. A zero byte is a
// blank cell; other control bytes and 0x7F show their PC glyphs.
constexpr char32_t displayedCharacter(std::uint8_t byte) {
    if (byte < 0x20) return kControlGlyphs[byte];
    if (byte == 0x7F) return 0x2302;
    return toUnicode(byte);
}

// The byte for a character, or -1 where CP866 has none.
constexpr int fromUnicode(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i)
        if (kUpperHalf[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// Appends the UTF-8 form of a code point.
template <class String>
void appendUtf8(String& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The UTF-8 sequence at the start of `s`: its code point, how many bytes it
// takes, and whether it is the well-formed beginning of a sequence that `s`
// cuts short (so that a reader of a stream can wait for the rest).
//
// Malformed input is U+FFFD once per maximal subpart, the longest start of a
// well-formed sequence (Unicode's recommended practice): overlong forms,
// surrogates and code points past U+10FFFF are refused at the byte that
// makes them so, and a byte that cannot start a sequence stands alone.
// Nothing malformed can thus turn into an ASCII digit or control.
struct Utf8Sequence {
    char32_t cp;
    std::size_t length;  // at least 1 for a non-empty `s`
    bool cutShort;
};

constexpr Utf8Sequence nextUtf8(std::string_view s) {
    if (s.empty()) return {0xFFFD, 0, true};
    const auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {lead, 1, false};
    std::size_t length = 0;
    char32_t cp = 0;
    // The range of the second byte; the others are always 80..BF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // overlong below U+10000
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return {0xFFFD, 1, false};  // continuation byte, C0, C1, F5..FF
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= s.size()) return {0xFFFD, k, true};
        const auto b = static_cast<unsigned char>(s[k]);
        if (b < low || b > high) return {0xFFFD, k, false};
        cp = (cp << 6) | (b & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {cp, length, false};
}

// Decodes one UTF-8 sequence at s[i], advancing i past it (or past its
// maximal malformed subpart, which yields U+FFFD), so a decoder loop always
// terminates.
constexpr char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    const Utf8Sequence sequence = nextUtf8(s.substr(i));
    i += sequence.length;
    return sequence.cp;
}

// A UTF-8 string literal usable as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

// A fixed sequence of CP866 bytes; converts to string_view for the console
// and screen calls.
template <std::size_t N>
struct Text {
    std::array<char, N> bytes{};
    constexpr const char* data() const { return bytes.data(); }
    static constexpr int size() { return static_cast<int>(N); }
    constexpr operator std::string_view() const { return {bytes.data(), N}; }
};

consteval std::size_t encodedLength(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        if (fromUnicode(decodeUtf8(s, i)) < 0) throw "character not in code page 866";
    }
    return n;
}

template <Utf8Literal S>
consteval auto encode() {
    Text<encodedLength(S.view())> out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < S.view().size();)
        out.bytes[n++] = static_cast<char>(fromUnicode(decodeUtf8(S.view(), i)));
    return out;
}

// Joins texts, for instance a text and the zero bytes written behind it.
template <std::size_t... N>
constexpr auto join(const Text<N>&... parts) {
    Text<(N + ... + 0)> out;
    std::size_t n = 0;
    ((std::copy_n(parts.bytes.begin(), N, out.bytes.begin() + static_cast<std::ptrdiff_t>(n)), n += N), ...);
    return out;
}

template <std::size_t N>
constexpr Text<N> zeros() {
    return {};
}

}  // namespace cp866

// `cp866text<"...">`: the CP866 bytes of a UTF-8 literal, made at compile time.
template <cp866::Utf8Literal S>
inline constexpr auto cp866text = cp866::encode<S>();
