#include "key_reader.h"

#include <optional>

#include "platform/io/typed_characters.h"
#include "platform/screen/cp866.h"

namespace term {

namespace {

// No key sends a longer sequence; one that grows past this is swallowed
// without being kept, so that endless input cannot fill the memory.
constexpr std::size_t kLongestHeldEscape = 64;

// Length of the escape sequence at the start of `s` (s[0] is ESC), or 0
// when it is not complete yet.
std::size_t escapeLength(std::string_view s) {
    if (s.size() < 2) return 0;
    const auto second = static_cast<unsigned char>(s[1]);
    if (second == '[') {
        // CSI: parameter and intermediate bytes, then a final byte 0x40..0x7E.
        for (std::size_t i = 2; i < s.size(); ++i) {
            const auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x40 && b <= 0x7E) return i + 1;
            if (b < 0x20 || b > 0x3F) return i;  // malformed: drop what came before
        }
        return 0;
    }
    if (second == '_' || second == 'P' || second == ']' || second == '^' || second == 'X') {
        // A control string (a terminal's late answer to a query, say): up
        // to ST or BEL, so that none of its text is taken for typing.
        for (std::size_t i = 2; i < s.size(); ++i) {
            if (s[i] == '\a') return i + 1;
            if (s[i] == '\x1b' && i + 1 < s.size()) return s[i + 1] == '\\' ? i + 2 : i;
        }
        return 0;
    }
    if (second == 'O') return s.size() >= 3 ? 3 : 0;  // SS3: one more byte
    if (second == 0x1B) return 1;                     // ESC ESC: the first was the ESC key
    return 2;                                         // Alt and a key
}

void control(unsigned char b, bool& afterCarriageReturn, std::vector<Key>& out) {
    const bool lineFeedOfPair = b == '\n' && afterCarriageReturn;
    afterCarriageReturn = b == '\r';
    switch (b) {
    case '\r': out.push_back({Key::Kind::Enter}); break;
    case '\n':
        if (!lineFeedOfPair) out.push_back({Key::Kind::Enter});
        break;
    case 0x7F:
    case 0x08: out.push_back({Key::Kind::Backspace}); break;
    case 0x04: out.push_back({Key::Kind::EndOfInput}); break;
    case 0x03:
    case 0x1C: out.push_back({Key::Kind::Interrupt}); break;
    case 0x1A: out.push_back({Key::Kind::Suspend}); break;
    case 0x0C: out.push_back({Key::Kind::Redraw}); break;
    default:
        // Other control keys mean nothing here, but for the tab.
        if (const int typed = typedByte(b); typed >= 0)
            out.push_back({Key::Kind::Byte, static_cast<std::uint8_t>(typed)});
        break;
    }
}

// What a complete escape sequence stands for, when it is one of the keys the
// terminal's display acts on: F12 (CSI 24 ~, with or without modifiers),
// and the pointer's reports in the SGR form (CSI < button ; column ; row M
// or m).
std::optional<Key> escapeKey(std::string_view s) {
    if (s.size() < 3 || s[1] != '[') return std::nullopt;
    const std::string_view body = s.substr(2, s.size() - 3);
    const char final = s.back();
    if (final == '~' && (body == "24" || body.starts_with("24;"))) return Key{Key::Kind::Screenshot};
    if ((final != 'M' && final != 'm') || !body.starts_with('<')) return std::nullopt;
    int fields[3] = {0, 0, 0};
    int at = 0;
    for (const char c : body.substr(1)) {
        if (c == ';') {
            if (++at > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            if (fields[at] > 99999) return std::nullopt;  // no terminal is that large
            fields[at] = fields[at] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (at != 2 || fields[1] < 1 || fields[2] < 1) return std::nullopt;
    Key key{Key::Kind::Pointer};
    key.column = fields[1];
    key.row = fields[2];
    return key;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
    held_.append(bytes);
    decodeHeld(out);
}

void KeyDecoder::timeout() {
    held_.clear();
    swallowing_ = Swallowing::Nothing;
}

void KeyDecoder::decodeHeld(std::vector<Key>& out) {
    std::string_view s = held_;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (swallowing_ == Swallowing::CsiParameters) {
            // As escapeLength reads a CSI: parameters, then the final byte.
            if (b >= 0x20 && b <= 0x3F) {
                ++i;
                continue;
            }
            swallowing_ = Swallowing::Nothing;
            if (b >= 0x40 && b <= 0x7E) {
                ++i;
                continue;
            }
        } else if (swallowing_ == Swallowing::ControlString) {
            // As escapeLength reads a control string: BEL ends it, and an
            // ESC starts what comes next (ESC \ is then passed over whole).
            if (b != 0x07 && b != 0x1B) {
                ++i;
                continue;
            }
            swallowing_ = Swallowing::Nothing;
            if (b == 0x07) {
                ++i;
                continue;
            }
        }
        if (b == 0x1B) {
            const std::size_t n = escapeLength(s.substr(i));
            if (n == 0) {
                if (s.size() - i <= kLongestHeldEscape) break;
                // Too long to hold: only a CSI or a control string grows
                // this far. The rest of it is read by the same rule, so that
                // it ends where it would have ended however it was read.
                afterCarriageReturn_ = false;
                swallowing_ = s[i + 1] == '[' ? Swallowing::CsiParameters : Swallowing::ControlString;
                i += 2;
                continue;
            }
            afterCarriageReturn_ = false;
            if (const std::optional<Key> key = escapeKey(s.substr(i, n))) out.push_back(*key);
            i += n;
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            control(b, afterCarriageReturn_, out);
            ++i;
            continue;
        }
        afterCarriageReturn_ = false;
        const cp866::Utf8Sequence sequence = cp866::nextUtf8(s.substr(i));
        if (sequence.cutShort) break;  // the rest comes with the next read
        i += sequence.length;
        if (const int typed = typedByte(sequence.cp); typed >= 0)
            out.push_back({Key::Kind::Byte, static_cast<std::uint8_t>(typed)});
    }
    held_.erase(0, i);
}

std::optional<LineKey> lineKey(const Key& key) {
    switch (key.kind) {
    case Key::Kind::Byte: return LineKey{LineKey::Kind::Typed, key.byte};
    case Key::Kind::Backspace: return LineKey{LineKey::Kind::Backspace};
    case Key::Kind::Enter: return LineKey{LineKey::Kind::Enter};
    case Key::Kind::EndOfInput: return LineKey{LineKey::Kind::EndOfInput};
    case Key::Kind::Interrupt: return LineKey{LineKey::Kind::Interrupt};
    case Key::Kind::Suspend:
    case Key::Kind::Redraw:
    case Key::Kind::Screenshot:
    case Key::Kind::Pointer: break;
    }
    return std::nullopt;
}

}  // namespace term
