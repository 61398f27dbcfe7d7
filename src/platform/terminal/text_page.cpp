#include "text_page.h"

#include <algorithm>

#include "ansi_colour.h"
#include "platform/display/text_colour.h"
#include "platform/screen/cp866.h"

namespace term {

namespace {

const vga::Cell& cellAt(const PageView& page, int row, int column) {
    static const vga::Cell kBlank{};
    const auto i = static_cast<std::size_t>(row) * vga::kColumns + static_cast<std::size_t>(column);
    return i < page.cells.size() ? page.cells[i] : kBlank;
}

std::string range(int first, int last) { return std::to_string(first) + '-' + std::to_string(last); }

}  // namespace

TermGrid textPageCells(const PageView& page) {
    TermGrid grid(page.rows, vga::kColumns);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            const vga::Cell& cell = cellAt(page, r, c);
            grid.at(r, c) = TermCell{cp866::displayedCharacter(cell.byte), display::textRgb(cell.attr & 0x0F),
                                     display::textRgb((cell.attr >> 4) & 0x07), (cell.attr & 0x80) != 0};
        }
    }
    return grid;
}

TermGrid graphicsTextCells(const PageView& page, const std::array<vga::Rgb, 16>& palette) {
    const std::uint32_t background = vga::packRgb(palette[0]);
    TermGrid grid(page.rows, vga::kColumns, TermCell{U' ', background, background, false});
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            const vga::Cell& cell = cellAt(page, r, c);
            const int colour = cell.attr & 0x0F;
            if (colour == 0) continue;
            grid.at(r, c) =
                TermCell{cp866::displayedCharacter(cell.byte),
                         vga::packRgb(palette[static_cast<std::size_t>(colour)]), background, false};
        }
    }
    return grid;
}

Frame centred(Frame frame, TermSize size, const TermCell& around) {
    const TermGrid& page = frame.grid;
    if (page.rows() == 0 || page.columns() == 0 || page.rows() > size.rows || page.columns() > size.columns ||
        (page.rows() == size.rows && page.columns() == size.columns))
        return frame;  // nothing to centre, or a frame cut to the terminal already
    const int top = (size.rows - page.rows()) / 2, left = (size.columns - page.columns()) / 2;
    Frame out;
    out.grid = TermGrid(size.rows, size.columns, around);
    for (int r = 0; r < page.rows(); ++r)
        for (int c = 0; c < page.columns(); ++c) out.grid.at(top + r, left + c) = page.at(r, c);
    out.cursor = Cursor{frame.cursor.row + top, frame.cursor.column + left, frame.cursor.visible};
    return out;
}

void writeNotice(TermGrid& grid, int row, std::string_view text) {
    if (row < 0 || row >= grid.rows()) return;
    const TermCell blank{U' ', display::textRgb(0), display::textRgb(7), false};
    std::size_t i = 0;
    for (int c = 0; c < grid.columns(); ++c) {
        TermCell cell = blank;
        if (i < text.size()) cell.ch = cp866::decodeUtf8(text, i);
        grid.at(row, c) = cell;
    }
}

Frame fitPage(const TermGrid& page, int cursorRow, int cursorColumn, TermSize size, int neededRows) {
    const int termRows = std::max(size.rows, 0), termColumns = std::max(size.columns, 0);
    const bool fits = page.rows() <= termRows && page.columns() <= termColumns;
    const int shownRows = fits ? page.rows() : std::clamp(termRows - 1, 0, page.rows());
    const int shownColumns = std::min(page.columns(), termColumns);

    // Scroll only as far as needed to bring the cursor into view.
    const int top = std::clamp(cursorRow - shownRows + 1, 0, page.rows() - shownRows);
    const int left = std::clamp(cursorColumn - shownColumns + 1, 0, page.columns() - shownColumns);

    Frame frame;
    frame.grid = TermGrid(fits || termRows == 0 ? shownRows : shownRows + 1, shownColumns);
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < shownColumns; ++c) frame.grid.at(r, c) = page.at(top + r, left + c);
    if (!fits) {
        std::string notice = "Terminal too small (" + std::to_string(termColumns) + 'x' +
                             std::to_string(termRows) + " < " + std::to_string(page.columns()) + 'x' +
                             std::to_string(neededRows > 0 ? neededRows : page.rows()) + "): ";
        if (shownRows == 0 || shownColumns == 0) {
            notice += "nothing fits";
        } else {
            std::string parts;
            if (neededRows <= 0 || shownRows < page.rows()) parts = "rows " + range(top + 1, top + shownRows);
            if (shownColumns < page.columns())
                parts += (parts.empty() ? "columns " : ", columns ") + range(left + 1, left + shownColumns);
            notice += parts + " shown";
        }
        writeNotice(frame.grid, shownRows, notice);
    }
    const int r = cursorRow - top, c = cursorColumn - left;
    frame.cursor = Cursor{r, c, r >= 0 && r < shownRows && c >= 0 && c < shownColumns};
    return frame;
}

}  // namespace term
