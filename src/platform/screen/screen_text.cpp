#include "platform/screen/screen_text.h"

#include <cstddef>

#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

std::vector<std::string> shownLines(const vga::VirtualScreen& screen) {
    const bool graphics = screen.mode() == vga::Mode::Graphics;
    auto shown = [graphics](const vga::Cell& cell) {
        const bool hidden = graphics && (cell.attr & 15) == 0;
        return hidden ? U' ' : cp866::displayedCharacter(cell.byte);
    };
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(screen.rows()));
    for (int r = 0; r < screen.rows(); ++r) {
        const auto row = screen.row(r);
        // Most of a row is blank: the blanks at its end are not converted at all.
        std::size_t end = row.size();
        while (end > 0 && shown(row[end - 1]) == U' ') --end;
        std::string line;
        // A character of the code page takes at most three bytes.
        line.reserve(end * 3);
        for (std::size_t k = 0; k < end; ++k) cp866::appendUtf8(line, shown(row[k]));
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}
