// How the mode-18 picture reaches the terminal: which kind of image the
// terminal takes, and the picture shrunk to a size where every line of one
// pixel still shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace term {

enum class GraphicsMode {
    Symbols,  // Unicode symbols in coloured cells, the text as text
    Sixel,
    Kitty,
    Iterm,
    None,  // no picture: only the text written on it
};

// The environment variable that overrides the choice:
// symbols, sixel, kitty, iterm or none.
inline constexpr const char* kGraphicsVariable = "VARNPLOT_GRAPHICS";

std::optional<GraphicsMode> parseGraphicsMode(std::string_view name);

// What the terminal has confirmed it can show.
struct ImageSupport {
    bool sixel = false, kitty = false, iterm = false;
};

// The override wins; inside a terminal multiplexer (which would have to
// pass the images through) symbols; otherwise the best image the terminal
// has confirmed, symbols if none.
GraphicsMode chooseGraphicsMode(std::string_view override, bool insideMultiplexer, ImageSupport support);

struct PictureSize {
    int columns = 0, rows = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// Palette indices, width x height, row by row.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// Shrinks by areas: each new pixel takes the colour that covers most of its
// area apart from the background (index 0), and the background only where
// nothing else is. Plain averaging would thin a line of one pixel into a
// shade too faint to see.
IndexedImage shrinkKeepingLines(const IndexedImage& image, int width, int height);

// Block art gives each cell two colours, and averages whatever more it
// finds: where a grid line and an isotherm meet in one cell both would turn
// into a dull grey. So each block of cellWidth x cellHeight pixels keeps
// the background and one colour, the one that stands out most: the most
// pixels in the block, weighed against how common the colour is in the
// whole picture, so a rare isotherm wins over the grid it crosses.
void keepOneColourPerCell(IndexedImage& image, int cellWidth, int cellHeight);

// 8-bit RGB triplets of an indexed image.
std::vector<std::uint8_t> toRgb8(const IndexedImage& image, const std::array<std::uint32_t, 16>& palette);

}  // namespace term
