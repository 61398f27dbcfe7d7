// What a terminal is asked to show: a grid of character cells, each with
// its own colours, and where the cursor stands. Text pages and block-art
// pictures are both turned into this, so one renderer draws them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace term {

struct TermCell {
    char32_t ch = U' ';
    std::uint32_t fg = 0xAAAAAA;  // 0xRRGGBB
    std::uint32_t bg = 0x000000;
    bool blink = false;
    friend bool operator==(const TermCell&, const TermCell&) = default;
};

class TermGrid {
public:
    TermGrid() = default;
    TermGrid(int rows, int columns, TermCell fill = {})
        : rows_(rows > 0 ? rows : 0),
          columns_(columns > 0 ? columns : 0),
          cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), fill) {}

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool contains(int row, int column) const {
        return row >= 0 && row < rows_ && column >= 0 && column < columns_;
    }
    // 0-based; the caller keeps inside the grid (checked by contains()).
    TermCell& at(int row, int column) { return cells_[index(row, column)]; }
    const TermCell& at(int row, int column) const { return cells_[index(row, column)]; }

    friend bool operator==(const TermGrid&, const TermGrid&) = default;

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<TermCell> cells_;
};

// Where the terminal's cursor goes after drawing; hidden when it has no
// place on the terminal.
struct Cursor {
    int row = 0;
    int column = 0;
    bool visible = false;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// A grid and where it stands on the terminal. The terminal around it is
// filled with `around` (a terminal of 0 x 0: just the grid). Only the grid is
// kept, never a grid of the whole terminal, so memory follows what is drawn
// whatever size the terminal claims.
struct Frame {
    Frame() = default;
    Frame(TermGrid g, Cursor c) : grid(std::move(g)), cursor(c) {}

    TermGrid grid;
    Cursor cursor;  // on the grid
    int top = 0, left = 0;
    int terminalRows = 0, terminalColumns = 0;
    TermCell around;
};

// Terminal size in character cells and, where the terminal tells it, in pixels.
struct TermSize {
    int rows = 24;
    int columns = 80;
    int pixelWidth = 0;
    int pixelHeight = 0;
    friend bool operator==(const TermSize&, const TermSize&) = default;
};

}  // namespace term
