/*
 * Prints the screen as trimmed UTF-8 text on standard output and takes keyboard lines from
 * standard input. Each wait for a line and the end of the run go through the same step, which
 * turns the cells into text, skips an empty page and puts a blank line between pages. A second
 * presenter shows nothing and answers each wait with end of input.
 */
#include "plain_presenter.h"

#include <cstdio>
#include <string>

#include "cp866.h"
#include "vga_screen.h"

namespace {

// The page as text lines: what a person would read off the screen. In mode
// 18 that is the text written there, less what was written in the
// background colour (it does not show).
std::string pageText(const vga::VirtualScreen& screen) {
    std::string page;
    std::size_t keep = 0;  // up to the last line with something on it
    for (int r = 0; r < screen.rows(); ++r) {
        std::string line;
        // Counted in bytes, not columns, because resize() cuts the string there: an "A" followed
        // by 79 blanks leaves 1, a blank row 0.
        std::size_t used = 0;
        for (int c = 0; c < vga::kColumns; ++c) {
            const vga::Cell& cell = screen.cell(r, c);
            const bool hidden = screen.mode() == vga::Mode::Graphics && (cell.attr & 15) == 0;
            const char32_t ch = (cell.byte == 0 || hidden) ? U' ' : cp866::displayedCharacter(cell.byte);
            cp866::appendUtf8(line, ch);
            if (ch != U' ' && ch != 0xA0) used = line.size();
        }
        line.resize(used);
        page += line;
        page += '\n';
        // Blank rows between lines of text stay, since page already holds their newlines when keep
        // moves past them; those after the last text are cut.
        if (used) keep = page.size();
    }
    page.resize(keep);
    return page;
}

class PlainPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        show(screen);
        std::string bytes;
        int ch;
        // Tells an empty line from the end of input: a lone LF is Enter with nothing typed, and a
        // last line without its LF still counts as Enter.
        bool any = false;
        while ((ch = std::getchar()) != EOF) {
            any = true;
            if (ch == '\n') break;
            bytes.push_back(static_cast<char>(ch));
        }
        if (!any) return LineEnd::EndOfInput;
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        // The loop has no step of its own: decodeUtf8 moves i past each sequence it reads.
        for (std::size_t i = 0; i < bytes.size();) {
            const int byte = cp866::fromUnicode(cp866::decodeUtf8(bytes, i));
            line.type(static_cast<std::uint8_t>(byte < 0 ? '?' : byte));
        }
        return LineEnd::Enter;
    }

    void finish(const vga::VirtualScreen& screen, int) override {
        show(screen);
        std::fflush(stdout);
    }

private:
    void show(const vga::VirtualScreen& screen) {
        const std::string page = pageText(screen);
        if (page.empty()) return;
        if (shown_) std::fputs("\n", stdout);
        std::fputs(page.c_str(), stdout);
        // Flushed before the wait for input, as stdout to a pipe or file is buffered and the
        // reader would not yet see the page.
        std::fflush(stdout);
        shown_ = true;
    }

    bool shown_ = false;
};

class SilentPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen&, LineEditor&) override { return LineEnd::EndOfInput; }
    void finish(const vga::VirtualScreen&, int) override {}
};

}  // namespace

std::unique_ptr<Presenter> makePlainPresenter() { return std::make_unique<PlainPresenter>(); }
std::unique_ptr<Presenter> makeSilentPresenter() { return std::make_unique<SilentPresenter>(); }
