// Text pages for the terminal: the VGA cells as coloured character cells,
// placed on a terminal of whatever size it has, and as plain lines for the
// user's terminal once the run is over.
#pragma once

#include <array>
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

// Puts a page on a terminal of `size`. A page that fits is shown whole.
// Otherwise a line below what is shown (the terminal's last line when rows
// are short) says so, and the rest shows the part of the page that holds
// the cursor (the prompt and what is being typed), as near the top left as
// that allows. `neededRows`, if given, is what the notice says the page
// needs (the plot squeezes its 30 rows into fewer), and then the rows are
// named only when some are left out.
Frame fitPage(const TermGrid& page, int cursorRow, int cursorColumn, TermSize size, int neededRows = 0);

// A frame smaller than a terminal of `size`, in the middle of it, the rest
// filled with `around` (the page's own background, so that the terminal's
// colours show nowhere), in each direction where there is room.
Frame centred(Frame frame, TermSize size, const TermCell& around);

// The line of a terminal too small for the screen that says so: `text`
// dark on light grey across the grid's row, cut at its width.
void writeNotice(TermGrid& grid, int row, std::string_view text);

}  // namespace term
