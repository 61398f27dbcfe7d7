// What every display shares: the blink clock, the text cursor, the whole
// scale that fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/display/blink.h"
#include "platform/display/cursor.h"
#include "platform/display/scale.h"
#include "platform/screen/vga_screen.h"

namespace {

// Checks the arithmetic the displays share on plain numbers and pixel buffers, with no window and
// no real clock. wholeScale is the smaller of the two whole quotients, never below 0: 1280 by 959
// for a 640 by 480 picture gives 1, from 2 and 1. textCursor turns the screen's state into a
// 0-based cell or nothing, and drawCursor marks such a cell in a buffer. The blink functions take
// the time as an argument, so nothing here sleeps.
TEST(DisplayScale, TheLargestWholeScaleThatFitsOrNone) {
    const struct {
        long roomWidth, roomHeight;
        long expected;
    } cases[] = {
        {640, 480, 1},
        {1279, 959, 1},
        {1280, 960, 2},
        {1280, 959, 1},
        {4000, 961, 2},
        {639, 4800, 0},
        {6400, 479, 0},
        {0, 0, 0},
        {-640, 480, 0},
        {640, -1, 0},
        {2560 * 1000L, 1920 * 1000L, 4000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display::wholeScale(c.roomWidth, c.roomHeight, 640, 480), c.expected)
            << c.roomWidth << "x" << c.roomHeight;
    // A picture of width 0 has no quotient to take, so the answer is 0 instead of a division by
    // zero.
    EXPECT_EQ(display::wholeScale(100, 100, 0, 10), 0) << "nothing to fit";
}

TEST(DisplayCursor, ShowsOnTheTextPageOnlyOnACellOfIt) {
    vga::VirtualScreen screen;
    screen.setTextCell(25, 80);
    EXPECT_EQ(display::textCursor(screen), (display::CursorCell{24, 79}));
    screen.setTextCell(3, 7);
    EXPECT_EQ(display::textCursor(screen), (display::CursorCell{2, 6}));
    // The eager wrap at the page's last cell scrolls: the cursor stays on it.
    screen.setTextCell(25, 80);
    // The wrap would lead to a 26th row; the scroll brings the cursor back to the 25th, at column
    // 0.
    screen.writeText("x", 1);
    EXPECT_EQ(display::textCursor(screen), (display::CursorCell{24, 0}));
    screen.setMode(18);
    EXPECT_EQ(display::textCursor(screen), std::nullopt) << "mode 18 has no cursor";
}

TEST(DisplayCursor, UnderlinesTheLastTwoRowsOfTheCellOnly) {
    constexpr int w = 640, h = 400;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    // Cells are 8 by 16 pixels, so row 2, column 5 starts at x = 40, y = 32, and its last two rows
    // are y 46 and 47.
    display::drawCursor(pixels, w, h, 2, 5, 0xAAAAAA);
    int marked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (pixels[static_cast<std::size_t>(y) * w + x] == 0) continue;
            ++marked;
            EXPECT_TRUE(x >= 40 && x < 48 && (y == 46 || y == 47)) << x << "," << y;
        }
    // The loop only shows that no pixel is marked outside the underline; the count of 8 * 2 shows
    // that it is complete.
    EXPECT_EQ(marked, 16);
}

TEST(DisplayCursor, CellsOutsideThePictureAreIgnored) {
    constexpr int w = 640, h = 400;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    // The huge cell also tests the order of the checks: its pixel index, 1000000 * 16 * 640 and
    // more, does not fit 32 bits.
    const int cells[][2] = {{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {1000000, 1000000}};
    for (const auto& cell : cells) display::drawCursor(pixels, w, h, cell[0], cell[1], 1);
    // The width and height still describe the full picture, so only the span's own length can tell
    // that the cell is not there.
    display::drawCursor(std::span<std::uint32_t>(pixels).first(100), w, h, 0, 0, 1);  // too small a buffer
    for (std::uint32_t p : pixels) ASSERT_EQ(p, 0u);
    display::drawCursor(pixels, w, h, 24, 79, 1);  // the last cell still gets one
    EXPECT_EQ(pixels.back(), 1u);
}

TEST(DisplayBlink, PhaseTogglesEveryPeriodAndTheTimerMeetsEveryChange) {
    using display::blinkVisible;
    constexpr std::uint64_t p = display::kBlinkToggleMs;
    EXPECT_TRUE(blinkVisible(0));
    EXPECT_TRUE(blinkVisible(p - 1));
    EXPECT_FALSE(blinkVisible(p));
    EXPECT_FALSE(blinkVisible(2 * p - 1));
    EXPECT_TRUE(blinkVisible(2 * p));
    // Sleeping for the returned time always lands on the next change, and
    // nothing changes before it: no change is missed, no wake-up is wasted.
    for (std::uint64_t ms = 0; ms < 4 * p; ++ms) {
        const auto wait = static_cast<std::uint64_t>(display::msUntilBlinkChange(ms));
        ASSERT_GE(wait, 1u);
        ASSERT_NE(blinkVisible(ms + wait), blinkVisible(ms + wait - 1)) << ms;
        ASSERT_EQ(blinkVisible(ms), blinkVisible(ms + wait - 1)) << ms;
    }
}

}  // namespace
