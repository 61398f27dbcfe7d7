/*
 * Turns the screen's cells into UTF-8 lines, row by row from the top, changing nothing on the
 * screen.
 */
#include "platform/screen/screen_text.h"

#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

std::vector<std::string> shownLines(const vga::VirtualScreen& screen) {
    std::vector<std::string> lines;
    for (int r = 0; r < screen.rows(); ++r) {
        std::string line;
        for (const vga::Cell& cell : screen.row(r)) {
            const bool hidden = screen.mode() == vga::Mode::Graphics && (cell.attr & 15) == 0;
            cp866::appendUtf8(line, hidden ? U' ' : cp866::displayedCharacter(cell.byte));
        }
        const auto end = line.find_last_not_of(' ');
        // "ab" and two blanks is cut at 2; a row of blanks alone gives npos and becomes empty, so
        // the loop below can drop it.
        line.erase(end == std::string::npos ? 0 : end + 1);
        lines.push_back(std::move(line));
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}
