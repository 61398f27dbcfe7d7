// Text pages for the terminal: the VGA cells as coloured character cells,
// placed on a terminal of whatever size it has, and as plain lines for the
// user's terminal once the run is over.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/screen/vga_screen.h"
#include "term_cell.h"

namespace term {

// The cells of a page, row by row, vga::kColumns to a row.
struct PageView {
    int rows = vga::kTextRows;
    std::span<const vga::Cell> cells;
};

// Text mode: every cell in its attribute's colours, with blink.
TermGrid textPageCells(const PageView& page);
// Mode 18: what was written, in its text colour on the background. Text in
// colour 0 is drawn in the background colour, so it stays blank here too.
TermGrid graphicsTextCells(const PageView& page, const std::array<vga::Rgb, 16>& palette);

// Puts a page on a terminal of `size`. A page that fits is shown whole. A
// page with more rows than the terminal first loses blank rows (blanks on
// `blankBackground` all along), one at a time from the longest run of them,
// so that its spacing shrinks evenly and no text is lost; the cursor's row
// stays. Only a page that still does not fit is cut: a line below what is
// shown (the terminal's last line) says so, as far as the terminal's width
// allows, and the rest shows the part of the page that holds the cursor (the
// prompt and what is being typed), as near the top left as that allows.
Frame fitPage(const TermGrid& page, int cursorRow, int cursorColumn, TermSize size,
              std::optional<std::uint32_t> blankBackground = std::nullopt);

// Places a frame no larger than a terminal of `size` in the middle of it,
// the rest filled with `around` (the page's own background, so that the
// terminal's colours show nowhere), in each direction where there is room.
Frame centred(Frame frame, TermSize size, const TermCell& around);

// The line of a terminal too small for the screen that says so: `text`
// dark on light grey across the grid's row, cut at its width.
void writeNotice(TermGrid& grid, int row, std::string_view text);

}  // namespace term
