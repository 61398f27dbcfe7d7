// The mode-18 picture encoded by libchafa: block art as cells for the
// text renderer to diff, or a sixel, kitty or iTerm2 image to print.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ansi_colour.h"
#include "graphics_mode.h"
#include "term_cell.h"

namespace term {

// 8-bit RGB triplets, width x height, row by row.
struct RgbImage {
    int width = 0, height = 0;
    std::span<const std::uint8_t> rgb;
};

// The symbols block art may use.
enum class SymbolSet {
    Thin,          // Braille and sextants (as the font has them): lines stay one dot wide
    LinuxConsole,  // only what the Linux console's fonts hold: half blocks, shades, box drawing
};

class ChafaPicture {
public:
    // `mode` is Symbols, Sixel, Kitty or Iterm; `symbols` counts for Symbols.
    explicit ChafaPicture(GraphicsMode mode, SymbolSet symbols = SymbolSet::Thin);
    ~ChafaPicture();
    ChafaPicture(const ChafaPicture&) = delete;
    ChafaPicture& operator=(const ChafaPicture&) = delete;

    // Pixels one cell of block art covers; a picture shrunk to
    // columns * 8 x rows * 8 is encoded without further scaling.
    static constexpr int kSymbolPixels = 8;

    // Block art of `image` in `size` cells, colours as 0xRRGGBB. With a
    // `background`, symbols are fitted to what differs from it, and the
    // background is what a symbol's blank part shows.
    TermGrid symbols(const RgbImage& image, PictureSize size, std::optional<std::uint32_t> background = std::nullopt);
    // The escape sequences of `image` as an image over `size` cells of
    // cellWidth x cellHeight pixels, to be printed at the cursor.
    std::string image(const RgbImage& image, PictureSize size, int cellWidth, int cellHeight);

private:
    struct Canvas;
    Canvas& canvasFor(PictureSize size, int cellWidth, int cellHeight, std::optional<std::uint32_t> background = std::nullopt);

    GraphicsMode mode_;
    SymbolSet symbolSet_;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace term
