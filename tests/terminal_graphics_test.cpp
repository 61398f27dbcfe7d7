// The mode-18 picture on a terminal: choosing the image kind, shrinking
// without losing lines, and what libchafa makes of it.
#include <gtest/gtest.h>

#include "platform/terminal/chafa_image.h"
#include "platform/terminal/graphics_mode.h"

using namespace term;

namespace {

TEST(TerminalGraphics, ModeChoice) {
    const ImageSupport none{}, sixel{true, false, false}, all{true, true, true}, iterm{false, false, true};
    const struct {
        const char* override;
        bool multiplexer;
        ImageSupport support;
        GraphicsMode mode;
    } cases[] = {
        {"", false, none, GraphicsMode::Symbols},
        {"", false, sixel, GraphicsMode::Sixel},
        {"", false, iterm, GraphicsMode::Iterm},
        {"", false, all, GraphicsMode::Kitty},
        {"", true, all, GraphicsMode::Symbols},  // images would not pass tmux
        {"sixel", true, none, GraphicsMode::Sixel},
        {"kitty", false, none, GraphicsMode::Kitty},
        {"iterm", false, none, GraphicsMode::Iterm},
        {"symbols", false, all, GraphicsMode::Symbols},
        {"none", false, all, GraphicsMode::None},
        {"Sixel", false, none, GraphicsMode::Symbols},  // unknown words are ignored
        {"bogus", false, sixel, GraphicsMode::Sixel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseGraphicsMode(c.override, c.multiplexer, c.support), c.mode) << c.override;
}

IndexedImage blank(int w, int h) {
    return IndexedImage{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, 0)};
}
std::uint8_t& at(IndexedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)];
}

TEST(TerminalGraphics, ShrinkingKeepsLinesOfOnePixel) {
    IndexedImage image = blank(640, 480);
    for (int x = 0; x < 640; ++x) at(image, x, 101) = 6;  // a grid line
    for (int y = 0; y < 480; ++y) at(image, 333, y) = 10;
    for (int i = 0; i < 480; ++i) at(image, i, i) = 12;  // a diagonal isotherm
    IndexedImage small = shrinkKeepingLines(image, 64, 48);
    ASSERT_EQ(small.width, 64);
    ASSERT_EQ(small.height, 48);
    // Apart from where the lines cross, each keeps its colour all along.
    for (int x = 0; x < 64; ++x) {
        if (x != 33 && x != 10) { EXPECT_EQ(at(small, x, 10), 6) << x; }
    }
    for (int y = 0; y < 48; ++y) {
        if (y != 10 && y != 33) { EXPECT_EQ(at(small, 33, y), 10) << y; }
    }
    for (int i = 0; i < 48; ++i) {
        if (i != 10 && i != 33) { EXPECT_EQ(at(small, i, i), 12) << i; }
    }
    EXPECT_EQ(at(small, 5, 40), 0);
}

TEST(TerminalGraphics, ShrinkingTakesTheColourCoveringMost) {
    IndexedImage image = blank(4, 2);
    at(image, 0, 0) = 3;
    at(image, 1, 0) = 5;
    at(image, 2, 1) = 5;  // colour 5 has two of the eight pixels, colour 3 one
    EXPECT_EQ(shrinkKeepingLines(image, 1, 1).pixels, std::vector<std::uint8_t>{5});
    EXPECT_EQ(shrinkKeepingLines(blank(8, 8), 2, 2).pixels, std::vector<std::uint8_t>(4, 0));
    // Growing repeats pixels.
    EXPECT_EQ(shrinkKeepingLines(image, 8, 2).pixels,
              (std::vector<std::uint8_t>{3, 3, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0}));
    // Nothing to work with.
    EXPECT_TRUE(shrinkKeepingLines(IndexedImage{4, 4, {}}, 2, 2).pixels.empty());
    EXPECT_TRUE(shrinkKeepingLines(image, 0, 3).pixels.empty());
}

TEST(TerminalGraphics, EachCellKeepsTheColourThatStandsOut) {
    // Two cells of 4x4: the grid colour 6 is everywhere, the isotherm 11 is
    // rare; in the cell where they meet the isotherm wins, though it has
    // fewer pixels there.
    IndexedImage image = blank(8, 4);
    for (int x = 0; x < 8; ++x) at(image, x, 0) = 6;
    for (int y = 0; y < 4; ++y) at(image, 0, y) = 6, at(image, 4, y) = 6;
    at(image, 2, 2) = 11;
    at(image, 3, 3) = 11;
    keepOneColourPerCell(image, 4, 4);
    EXPECT_EQ(at(image, 0, 0), 11);
    EXPECT_EQ(at(image, 2, 2), 11);
    EXPECT_EQ(at(image, 1, 1), 0) << "background stays";
    EXPECT_EQ(at(image, 5, 0), 6) << "the other cell has only the grid";
}

// Colour a block-art cell shows over its left and right, top and bottom halves.
struct Halves {
    std::uint32_t left, right, top, bottom;
};
Halves halvesOf(const TermCell& cell) {
    switch (cell.ch) {
    case U' ': return {cell.bg, cell.bg, cell.bg, cell.bg};
    case U'█': return {cell.fg, cell.fg, cell.fg, cell.fg};
    case U'▌': return {cell.fg, cell.bg, 0xDEAD, 0xDEAD};
    case U'▐': return {cell.bg, cell.fg, 0xDEAD, 0xDEAD};
    case U'▀': return {0xDEAD, 0xDEAD, cell.fg, cell.bg};
    case U'▄': return {0xDEAD, 0xDEAD, cell.bg, cell.fg};
    default: return {0xBAD, 0xBAD, 0xBAD, 0xBAD};
    }
}

TEST(TerminalGraphics, BlockArtShowsTheColoursWhereThePixelsAre) {
    // Two cells: the first red on the left half, blue on the right; the
    // second yellow above, black below.
    std::vector<std::uint8_t> rgb(16 * 8 * 3, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &rgb[static_cast<std::size_t>(y * 16 + x) * 3];
            if (x < 4) p[0] = 0xFF;
            else if (x < 8) p[2] = 0xFF;
            else if (y < 4) p[0] = p[1] = 0xFF;
        }
    ChafaPicture picture(SymbolSet::LinuxConsole);
    const TermGrid g = picture.symbols(RgbImage{16, 8, rgb}, PictureSize{2, 1});
    ASSERT_EQ(g.rows(), 1);
    ASSERT_EQ(g.columns(), 2);
    const Halves first = halvesOf(g.at(0, 0)), second = halvesOf(g.at(0, 1));
    EXPECT_EQ(first.left, 0xFF0000u);
    EXPECT_EQ(first.right, 0x0000FFu);
    EXPECT_EQ(second.top, 0xFFFF00u);
    EXPECT_EQ(second.bottom, 0x000000u);

    // A new size takes a new canvas; a solid picture gives solid cells.
    std::vector<std::uint8_t> green(24 * 16 * 3, 0);
    for (std::size_t i = 1; i < green.size(); i += 3) green[i] = 0xAA;
    const TermGrid solid = picture.symbols(RgbImage{24, 16, green}, PictureSize{3, 2});
    ASSERT_EQ(solid.rows(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(halvesOf(solid.at(r, c)).left, 0x00AA00u);

    EXPECT_EQ(
        picture.symbols(RgbImage{16, 8, std::span<const std::uint8_t>(rgb).first(10)}, PictureSize{2, 1})
            .rows(),
        0)
        << "short pixel data is refused";
}

}  // namespace
