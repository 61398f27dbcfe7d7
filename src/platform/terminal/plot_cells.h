// The mode-18 screen as character cells: the program's own text as real
// characters, the drawing as thin symbols around it.
//
// The screen is 30 rows of 8 x 16 cells. A cell that still shows the glyph
// written into it becomes that character in its colours; every other cell
// becomes one symbol (Braille, sextant or block, as the set allows) of its
// pixels, in the colour of the line in it over the background. On a
// terminal of fewer than 30 rows each row that holds text keeps a terminal
// row of its own, and the rows of drawing between them share the rest.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "chafa_image.h"
#include "term_cell.h"

class ModuleHost;
namespace vga {
class VirtualScreen;
}

namespace term {

// The pixel rows [top, bottom) that one terminal row shows; `textRow` is
// the screen row shown 1:1 with its text, -1 for drawing only.
struct RowBand {
    int top = 0, bottom = 0;
    int textRow = -1;
    friend bool operator==(const RowBand&, const RowBand&) = default;
};

// The bands of `terminalRows` rows (at most 30 are used) for a screen whose
// rows holding text are marked in `textRows`. Each text row gets a row of
// its own, and each run of rows between gets one and a share of the rest in
// proportion to its height, while there are rows enough for that; with
// fewer, all rows share alike.
std::vector<RowBand> mapPlotRows(const std::array<bool, 30>& textRows, int terminalRows);

// Which screen rows hold text that shows: a cell whose pixels are still
// its glyph, with ink that is not the background. The glyphs and what is
// still text come from `host`.
std::array<bool, 30> rowsWithText(const vga::VirtualScreen& screen, const ModuleHost& host);

class PlotCells {
public:
    // `host` must outlive the cells.
    PlotCells(SymbolSet symbols, const ModuleHost& host) : symbols_(symbols), host_(host) {}

    // 80 columns by min(terminalRows, 30) rows of the mode-18 screen.
    TermGrid render(const vga::VirtualScreen& screen, int terminalRows);
    // The pixel rows each row of the last rendering shows.
    const std::vector<RowBand>& bands() const { return bands_; }

private:
    SymbolSet symbols_;
    const ModuleHost& host_;
    std::unique_ptr<ChafaPicture> chafa_;  // for the sets read by libchafa
    std::vector<RowBand> bands_;
};

}  // namespace term
