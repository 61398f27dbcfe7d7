// Block art by libchafa for the symbol sets it chooses better than a plain
// reading of the pixels can: cells for the text renderer to diff.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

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
    Thin,          // Braille: lines stay one dot wide
    LinuxConsole,  // only what the Linux console's fonts hold: half blocks, shades, box drawing
};

class ChafaPicture {
public:
    explicit ChafaPicture(SymbolSet symbols);
    ~ChafaPicture();
    ChafaPicture(const ChafaPicture&) = delete;
    ChafaPicture& operator=(const ChafaPicture&) = delete;

    // Pixels one cell covers; a picture shrunk to columns * 8 x rows * 8 is
    // encoded without further scaling.
    static constexpr int kSymbolPixels = 8;

    // Block art of `image` in `size` cells, colours as 0xRRGGBB. With a
    // `background`, symbols are fitted to what differs from it, and the
    // background is what a symbol's blank part shows.
    TermGrid symbols(const RgbImage& image, PictureSize size,
                     std::optional<std::uint32_t> background = std::nullopt);

private:
    struct Canvas;
    Canvas& canvasFor(PictureSize size, std::optional<std::uint32_t> background);

    SymbolSet symbolSet_;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace term
