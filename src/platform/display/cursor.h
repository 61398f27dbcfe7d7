// The VGA text cursor as a display draws it into the screen's picture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/screen/vga_screen.h"

namespace display {

struct CursorCell {
    int row = 0, column = 0;  // 0-based
    friend bool operator==(const CursorCell&, const CursorCell&) = default;
};

// Where the text cursor stands, if it shows: only the text page has one (mode
// 18 has none, as on the VGA), and only on a cell of the page.
inline std::optional<CursorCell> textCursor(const vga::VirtualScreen& screen) {
    const int row = screen.cursorRow(), column = screen.cursorColumn();
    if (screen.mode() != vga::Mode::Text || row < 0 || row >= screen.rows() || column < 0 ||
        column >= vga::kColumns)
        return std::nullopt;
    return CursorCell{row, column};
}

// The cursor's underline over rows 14 and 15 of the 8 x 16 cell at the
// 0-based row and column of a w x h picture, in `rgb` (the cell's text
// colour). A cell outside the picture gets none.
inline void drawCursor(std::span<std::uint32_t> pixels, int w, int h, int row, int column,
                       std::uint32_t rgb) {
    constexpr int kFirstLine = 14;
    if (row < 0 || column < 0 || w <= 0 || h <= 0) return;
    if (pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
    if ((column + 1) * vga::kCellWidth > w || (row + 1) * vga::kCellHeight > h) return;
    for (int y = row * vga::kCellHeight + kFirstLine; y < (row + 1) * vga::kCellHeight; ++y)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * w + column * vga::kCellWidth,
                    vga::kCellWidth, rgb);
}

}  // namespace display
