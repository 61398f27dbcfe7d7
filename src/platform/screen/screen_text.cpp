#include "platform/screen/screen_text.h"

#include <cstddef>
#include <span>

#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

namespace {

// What a cell shows: in mode 18 text in the background colour does not show.
char32_t shownCharacter(const vga::Cell& cell, bool graphics) {
    const bool hidden = graphics && (cell.attr & 15) == 0;
    return hidden ? U' ' : cp866::displayedCharacter(cell.byte);
}

// The cells of `row` up to its last one that shows something.
std::size_t shownLength(std::span<const vga::Cell> row, bool graphics) {
    std::size_t end = row.size();
    while (end > 0 && shownCharacter(row[end - 1], graphics) == U' ') --end;
    return end;
}

}  // namespace

std::vector<std::string> shownLines(const vga::VirtualScreen& screen) {
    const bool graphics = screen.mode() == vga::Mode::Graphics;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(screen.rows()));
    for (int r = 0; r < screen.rows(); ++r) {
        const auto row = screen.row(r);
        // Most of a row is blank: the blanks at its end are not converted at all.
        const std::size_t end = shownLength(row, graphics);
        std::string line;
        // A character of the code page takes at most three bytes.
        line.reserve(end * 3);
        for (std::size_t k = 0; k < end; ++k) cp866::appendUtf8(line, shownCharacter(row[k], graphics));
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void appendShownPage(const vga::VirtualScreen& screen, std::string& page) {
    const bool graphics = screen.mode() == vga::Mode::Graphics;
    const std::size_t start = page.size();
    std::size_t shown = start;  // the end of the last line with text
    for (int r = 0; r < screen.rows(); ++r) {
        const auto row = screen.row(r);
        const std::size_t end = shownLength(row, graphics);
        for (std::size_t k = 0; k < end; ++k) cp866::appendUtf8(page, shownCharacter(row[k], graphics));
        page += '\n';
        if (end > 0) shown = page.size();
    }
    page.resize(shown);
}
