// The mode-18 screen as character cells: the program's own text as real
// characters, the drawing as thin symbols around it.
//
// The screen is 30 rows of 8 x 16 cells. Text that still shows the glyphs
// written into it stays text, in its colours; the drawing becomes symbols
// (Braille, or blocks as the set allows), each in the colour of the line in
// it over the background. The plot follows the terminal: on one of 80 x 30
// cells or more it is scaled up evenly as far as it fits (text keeps one
// character a cell, placed where its screen cells went); on a smaller one
// each side shrinks as far as it must, and on fewer than 30 rows each row
// that holds text keeps a terminal row of its own, the rows of drawing
// between them sharing the rest.
#pragma once

#include <array>
#include <memory>
#include <utility>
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

// The plot's size in cells on a terminal of `columns` x `rows`: 80 x 30
// enlarged by the largest step of a fifth at which it fits, up to
// kMostPlotScale (one dot a screen pixel: nothing finer to show); on a
// terminal smaller than 80 x 30, each side as large as the terminal allows,
// the width in steps of 16 columns.
struct PlotShape {
    int columns = 0, rows = 0;
    friend bool operator==(const PlotShape&, const PlotShape&) = default;
};
inline constexpr int kMostPlotScale = 4;
PlotShape plotShape(int columns, int rows);

class PlotCells {
public:
    // `host` must outlive the cells.
    PlotCells(SymbolSet symbols, const ModuleHost& host) : symbols_(symbols), host_(host) {}

    // The mode-18 screen in `shape` (at most 320 x 120 cells are used).
    TermGrid render(const vga::VirtualScreen& screen, PlotShape shape);
    // The pixel rows each row of the last rendering shows.
    const std::vector<RowBand>& bands() const { return bands_; }
    // Where a 0-based screen cell (the cursor) went in the last rendering:
    // with the text of its row, or where its pixels went.
    std::pair<int, int> cellOf(int screenRow, int screenColumn) const;

private:
    // A piece of text as placed: screen row and columns [first, end), shown
    // from `at` on terminal row `row`.
    struct PlacedText {
        int screenRow = 0, first = 0, end = 0;
        int row = 0, at = 0;
    };
    void placeText(const vga::VirtualScreen& screen, const std::array<bool, 30>& textRows, PlotShape shape);

    SymbolSet symbols_;
    const ModuleHost& host_;
    std::unique_ptr<ChafaPicture> chafa_;  // for the sets read by libchafa
    std::vector<RowBand> bands_;
    std::vector<PlacedText> texts_;
    PlotShape shape_;
};

}  // namespace term
