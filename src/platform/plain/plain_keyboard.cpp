#include "plain_keyboard.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "platform/io/typed_characters.h"
#include "platform/screen/cp866.h"

namespace {

// Types the characters of a stream of UTF-8 bytes into a line, each by the
// rule of typed characters (typed_characters.h).
class Utf8Typist {
public:
    explicit Utf8Typist(LineEditor& line) : line_(line) {}

    void add(char byte) {
        held_[heldSize_++] = byte;
        typeHeld(false);
    }
    // The line has ended: a sequence cut short is malformed.
    void flush() { typeHeld(true); }

private:
    void typeHeld(bool atEnd) {
        std::size_t used = 0;
        while (used < heldSize_) {
            const std::string_view rest(held_.data() + used, heldSize_ - used);
            const cp866::Utf8Sequence sequence = cp866::nextUtf8(rest);
            if (sequence.cutShort && !atEnd) break;
            if (const int byte = typedByte(sequence.cp); byte >= 0)
                line_.type(static_cast<std::uint8_t>(byte));
            used += sequence.length;
        }
        std::copy(held_.begin() + static_cast<std::ptrdiff_t>(used),
                  held_.begin() + static_cast<std::ptrdiff_t>(heldSize_), held_.begin());
        heldSize_ -= used;
    }

    LineEditor& line_;
    std::array<char, 4> held_{};  // the start of one UTF-8 sequence at most
    std::size_t heldSize_ = 0;
};

}  // namespace

LineEnd PlainKeyboard::readLine(LineEditor& line) {
    // Decoded as the bytes arrive, never gathered: a line may be endless.
    Utf8Typist typist(line);
    bool any = false;
    int ch;
    // A line ends at LF, CR LF or a CR alone, as ENTER sends any of them
    // on a terminal: a CR is no character to drop, which would join the
    // numbers on either side of it into one.
    while ((ch = std::getchar()) != EOF) {
        const bool lineFeedOfPair = ch == '\n' && afterCarriageReturn_;
        afterCarriageReturn_ = ch == '\r';
        if (lineFeedOfPair) continue;  // the line ended at its CR
        any = true;
        if (ch == '\n' || ch == '\r') break;
        typist.add(static_cast<char>(ch));
    }
    typist.flush();
    return any ? LineEnd::Enter : LineEnd::EndOfInput;
}
