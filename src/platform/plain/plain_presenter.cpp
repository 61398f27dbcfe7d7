#include "plain_presenter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/io/file_output.h"
#include "platform/io/typed_characters.h"
#include "platform/screen/cp866.h"
#include "platform/screen/screen_text.h"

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

class PlainPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        show(screen);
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

    void finish(const vga::VirtualScreen& screen, int) override { show(screen); }

private:
    void show(const vga::VirtualScreen& screen) {
        if (lost_) return;  // reported once; the rest would only fail again
        std::string page;
        for (const std::string& line : shownLines(screen)) page += line + '\n';
        if (page.empty()) return;
        if (shown_) std::fputs("\n", stdout);
        std::fputs(page.c_str(), stdout);
        shown_ = true;
        // A page that does not reach its reader is a failed run, not a quiet one.
        lost_ = true;
        flushStream(stdout, "standard output");
        lost_ = false;
    }

    bool shown_ = false;
    bool lost_ = false;
    // The last line ended at a CR, whose LF may follow as the next byte.
    bool afterCarriageReturn_ = false;
};

}  // namespace

std::unique_ptr<Presenter> makePlainPresenter() { return std::make_unique<PlainPresenter>(); }
