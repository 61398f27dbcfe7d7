/*
 * Turns VGA character cells into coloured terminal cells and fits the result to a terminal. A page
 * first becomes a grid, by way of textPageCells in text mode or graphicsTextCells in mode 18.
 * fitPage then drops blank rows, cuts what is still too large and moves the cursor along, and
 * centred adds the margins. No call leaves anything behind for the next, so a changed page or size
 * simply means running the steps again.
 */
#include "text_page.h"

#include <algorithm>

#include "ansi_colour.h"
#include "platform/display/text_colour.h"
#include "platform/screen/cp866.h"

namespace term {

namespace {

// Cells past the end of a short page read as default ones. The blank is static because a reference
// to it is returned.
const vga::Cell& cellAt(const PageView& page, int row, int column) {
    static const vga::Cell kBlank{};
    const auto i = static_cast<std::size_t>(row) * vga::kColumns + static_cast<std::size_t>(column);
    return i < page.cells.size() ? page.cells[i] : kBlank;
}

std::string range(int first, int last) { return std::to_string(first) + '-' + std::to_string(last); }

// The text colour doesn't matter here, but a space on another background is a visible bar and
// makes the row count as filled.
bool blankRow(const TermGrid& page, int row, std::uint32_t background) {
    for (int c = 0; c < page.columns(); ++c) {
        const TermCell& cell = page.at(row, c);
        if ((cell.ch != U' ' && cell.ch != U'\u00A0') || cell.bg != background) return false;
    }
    return true;
}

// The rows of `page` (by number) that remain when it must make do with
// `rows`: blank rows are left out one at a time, each from the longest run
// of them that is left (the topmost of equals), never the cursor's row.
// More than `rows` remain when there are too few blank rows.
std::vector<int> keptRows(const TermGrid& page, int cursorRow, int rows,
                          std::optional<std::uint32_t> blankBackground) {
    // Holds page row numbers in ascending order. Erasing keeps that order, which the binary search
    // in fitPage needs.
    std::vector<int> kept(static_cast<std::size_t>(page.rows()));
    for (int r = 0; r < page.rows(); ++r) kept[static_cast<std::size_t>(r)] = r;
    if (!blankBackground || page.rows() <= rows) return kept;
    std::vector<bool> blank(kept.size());
    for (int r = 0; r < page.rows(); ++r)
        blank[static_cast<std::size_t>(r)] = r != cursorRow && blankRow(page, r, *blankBackground);
    // fitPage asks for one row less than the terminal has, so `rows` can be -1; without the max
    // the loop would go on until every blank row was gone.
    while (static_cast<int>(kept.size()) > std::max(rows, 0)) {
        std::size_t bestStart = 0, bestLength = 0;
        for (std::size_t i = 0; i < kept.size();) {
            if (!blank[static_cast<std::size_t>(kept[i])]) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < kept.size() && blank[static_cast<std::size_t>(kept[end])]) ++end;
            // Strictly longer, so the topmost of equal runs wins. With blank rows 2, 3, 4 and 7
            // and two to drop, rows 2 and 3 go, and one blank remains in each gap.
            if (end - i > bestLength) {
                bestStart = i;
                bestLength = end - i;
            }
            i = end;
        }
        if (bestLength == 0) break;
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(bestStart));
    }
    return kept;
}

// The line of a terminal too small for a page: the longest of its forms
// that fits in `width` columns, the shortest cut to it.
std::string smallTerminalNotice(int termColumns, int termRows, const TermGrid& page, const std::string& shown,
                                const std::string& shortShown, int width) {
    const std::string sizes = std::to_string(termColumns) + 'x' + std::to_string(termRows) + " < " +
                              std::to_string(page.columns()) + 'x' + std::to_string(page.rows());
    const bool nothing = shown.empty();
    const std::string forms[] = {
        "Terminal too small (" + sizes + "): " + (nothing ? "nothing fits" : shown + " shown"),
        "Too small (" + sizes + "): " + (nothing ? "nothing fits" : shown),
        "Too small: " + (nothing ? sizes : shortShown),
        nothing ? "Too small" : shortShown,
    };
    // The forms are plain ASCII, so their size in bytes is their width in columns.
    for (const std::string& form : forms)
        if (static_cast<int>(form.size()) <= width) return form;
    return forms[std::size(forms) - 1].substr(0, static_cast<std::size_t>(std::max(width, 0)));
}

}  // namespace

TermGrid textPageCells(const PageView& page) {
    TermGrid grid(page.rows, vga::kColumns);
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.columns(); ++c) {
            const vga::Cell& cell = cellAt(page, r, c);
            // Attribute bits 0-3 are the text colour, 4-6 the background and 7 the blink: 0x9E
            // gives colour 14 on 1, blinking.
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
            // The cell keeps the space it was filled with, not a hidden character, so blankRow can
            // still count its row as blank.
            if (colour == 0) continue;
            grid.at(r, c) =
                TermCell{cp866::displayedCharacter(cell.byte),
                         vga::packRgb(palette[static_cast<std::size_t>(colour)]), background, false};
        }
    }
    return grid;
}

// The max keeps both margins from going negative. An odd spare line or column goes below or to the
// right: 21 spare columns give 10 left and 11 right.
Frame centred(Frame frame, TermSize size, const TermCell& around) {
    const TermGrid& page = frame.grid;
    frame.around = around;
    frame.terminalRows = std::max(size.rows, page.rows());
    frame.terminalColumns = std::max(size.columns, page.columns());
    frame.top = (frame.terminalRows - page.rows()) / 2;
    frame.left = (frame.terminalColumns - page.columns()) / 2;
    return frame;
}

void writeNotice(TermGrid& grid, int row, std::string_view text) {
    // fitPage relies on this for a terminal of no rows, whose grid has no line for the notice.
    if (row < 0 || row >= grid.rows()) return;
    const TermCell blank{U' ', display::textRgb(0), display::textRgb(7), false};
    std::size_t i = 0;
    for (int c = 0; c < grid.columns(); ++c) {
        TermCell cell = blank;
        if (i < text.size()) cell.ch = cp866::decodeUtf8(text, i);
        grid.at(row, c) = cell;
    }
}

Frame fitPage(const TermGrid& page, int cursorRow, int cursorColumn, TermSize size,
              std::optional<std::uint32_t> blankBackground) {
    const int termRows = std::max(size.rows, 0), termColumns = std::max(size.columns, 0);
    const bool columnsFit = page.columns() <= termColumns;
    std::vector<int> kept = keptRows(page, cursorRow, termRows, blankBackground);
    const bool fits = columnsFit && static_cast<int>(kept.size()) <= termRows;
    // The notice takes a line of its own.
    if (!fits) kept = keptRows(page, cursorRow, termRows - 1, blankBackground);
    const int keptCount = static_cast<int>(kept.size());
    // If only the width is short, every kept row may still show: 25 rows on a terminal of 30 stay
    // whole, with the notice as the 26th line.
    const int shownRows = fits ? keptCount : std::clamp(termRows - 1, 0, keptCount);
    const int shownColumns = std::min(page.columns(), termColumns);

    // Scroll only as far as needed to bring the cursor into view.
    const auto cursorAt = std::lower_bound(kept.begin(), kept.end(), cursorRow);
    // keptRows never drops the cursor's row, so a miss means that the cursor lies outside the
    // page.
    const bool cursorKept = cursorAt != kept.end() && *cursorAt == cursorRow;
    const int cursorIndex = static_cast<int>(cursorAt - kept.begin());
    // With 25 kept rows, a terminal of 20 and the cursor at index 22, 19 rows show and top is 22 -
    // 19 + 1 = 4, which puts the cursor on the last of them.
    const int top = std::clamp(cursorIndex - shownRows + 1, 0, keptCount - shownRows);
    const int left = std::clamp(cursorColumn - shownColumns + 1, 0, page.columns() - shownColumns);

    Frame frame;
    frame.grid = TermGrid(fits || termRows == 0 ? shownRows : shownRows + 1, shownColumns);
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < shownColumns; ++c)
            frame.grid.at(r, c) = page.at(kept[static_cast<std::size_t>(top + r)], left + c);
    if (!fits) {
        std::string shown, shortShown;
        if (shownRows > 0 && shownColumns > 0) {
            // Rows are named by their place in the full page, counted from 1, so dropped blank
            // rows inside the range still count. Indices 4 to 22 of an unshrunk page read "rows
            // 5-23".
            const int first = kept[static_cast<std::size_t>(top)] + 1;
            const int last = kept[static_cast<std::size_t>(top + shownRows - 1)] + 1;
            if (first > 1 || last < page.rows()) {
                shown = "rows " + range(first, last);
                shortShown = shown;
            }
            if (shownColumns < page.columns()) {
                shown += (shown.empty() ? "columns " : ", columns ") + range(left + 1, left + shownColumns);
                shortShown +=
                    (shortShown.empty() ? "cols " : ", cols ") + range(left + 1, left + shownColumns);
            }
        }
        writeNotice(frame.grid, shownRows,
                    smallTerminalNotice(termColumns, termRows, page, shown, shortShown, shownColumns));
    }
    const int r = cursorIndex - top, c = cursorColumn - left;
    // Relative to the shown part, and visible only if it falls inside that, never on the notice
    // line.
    frame.cursor = Cursor{r, c, cursorKept && r >= 0 && r < shownRows && c >= 0 && c < shownColumns};
    return frame;
}

}  // namespace term
