#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/window/presentation.h"

namespace window {
void PrintTo(const Rect& r, std::ostream* os) { *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y; }
void PrintTo(const Upscale& u, std::ostream* os) {
    *os << u.factorX << "x" << u.factorY << " into " << u.texW << "x" << u.texH << (u.filtered ? " filtered" : "");
}
}  // namespace window

namespace {

using window::Rect;

struct AreaCase {
    int outW, outH;
    Rect expected;
};

TEST(WindowPictureArea, WholeMultiplesCentredWithBarsElseLargestFourByThree) {
    const AreaCase cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1280, 1024, {0, 32, 1280, 960}},    // bars top and bottom
        {1920, 1080, {320, 60, 1280, 960}},  // bars on all sides: scale 2, not 2.25
        {1279, 959, {319, 239, 640, 480}},   // just short of scale 2 stays at 1
        {2560, 1440, {320, 0, 1920, 1440}},
        {600, 450, {0, 0, 600, 450}},        // smaller than the screen: fitted
        {300, 400, {0, 87, 300, 225}},
        {500, 200, {117, 0, 266, 200}},
        {1, 1, {0, 0, 1, 1}},
        {0, 480, {}},
        {640, -1, {}},
    };
    for (const AreaCase& c : cases)
        EXPECT_EQ(window::pictureArea(c.outW, c.outH), c.expected) << c.outW << "x" << c.outH;
}

TEST(WindowInitialScale, LargestThatFitsWithRoomForTheTitleBar) {
    EXPECT_EQ(window::initialScale(1280, 1024), 2);
    EXPECT_EQ(window::initialScale(1920, 1040), 2);
    EXPECT_EQ(window::initialScale(1280, 1000), 1);  // 960 + title bar does not fit
    EXPECT_EQ(window::initialScale(3840, 2160), 4);
    EXPECT_EQ(window::initialScale(800, 600), 1);
    EXPECT_EQ(window::initialScale(0, 0), 1);
}

TEST(WindowUpscale, FrameIsReplicatedByTheRendererTextPageSharplyStretched) {
    struct Case {
        int w, h;
        Rect area;
        window::Upscale expected;
    };
    const Case cases[] = {
        // Mode 18 at whole scales: no filtering at all.
        {640, 480, {0, 0, 640, 480}, {1, 1, 640, 480, false}},
        {640, 480, {0, 0, 1920, 1440}, {1, 1, 640, 480, false}},
        // Text page: whole factors first, only the rest filtered.
        {640, 400, {0, 0, 640, 480}, {1, 1, 640, 400, true}},
        {640, 400, {0, 0, 1280, 960}, {2, 2, 1280, 800, true}},
        {640, 400, {0, 0, 1920, 1440}, {3, 3, 1920, 1200, true}},
        {640, 400, {0, 0, 3200, 2400}, {1, 1, 640, 400, false}},  // 5x is 6x tall: whole again
        // A window smaller than the screen: scaled down, filtered.
        {640, 480, {0, 0, 320, 240}, {1, 1, 640, 480, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window::upscaleFor(c.w, c.h, c.area), c.expected) << c.w << "x" << c.h << " to " << c.area.w;
}

TEST(WindowReplicate, EachPixelBecomesABlockAndRowPaddingIsLeftAlone) {
    const std::vector<std::uint32_t> in = {1, 2, 3, 4, 5, 6};  // 3 x 2
    const int pitch = 7;                                       // 6 pixels used, 1 of padding
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * 6, 0xDEAD);
    window::replicate(in, 3, 2, {0, 0, 3, 2}, 2, 3, out.data(), pitch);
    const std::vector<std::uint32_t> rowA = {1, 1, 2, 2, 3, 3, 0xDEAD};
    const std::vector<std::uint32_t> rowB = {4, 4, 5, 5, 6, 6, 0xDEAD};
    for (int y = 0; y < 6; ++y) {
        const std::vector<std::uint32_t> row(out.begin() + y * pitch, out.begin() + (y + 1) * pitch);
        EXPECT_EQ(row, y < 3 ? rowA : rowB) << "row " << y;
    }
}

TEST(WindowReplicate, APartGoesWhereTheCallerPointsAndNothingElseIsWritten) {
    // 4 x 3 picture; the part is the 2 x 2 block at (1, 1), doubled.
    const std::vector<std::uint32_t> in = {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0};
    const int pitch = 8;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * 6, 9);
    window::replicate(in, 4, 3, {1, 1, 2, 2}, 2, 2, out.data() + 2 * pitch + 2, pitch);
    const std::vector<std::uint32_t> expected = {
        9, 9, 9, 9, 9, 9, 9, 9,  //
        9, 9, 9, 9, 9, 9, 9, 9,  //
        9, 9, 1, 1, 2, 2, 9, 9,  //
        9, 9, 1, 1, 2, 2, 9, 9,  //
        9, 9, 3, 3, 4, 4, 9, 9,  //
        9, 9, 3, 3, 4, 4, 9, 9,  //
    };
    EXPECT_EQ(out, expected);

    // Parts reaching outside the picture, and too small an input, copy nothing.
    const window::Rect outside[] = {{3, 0, 2, 1}, {0, 2, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}};
    for (const window::Rect& part : outside) window::replicate(in, 4, 3, part, 2, 2, out.data(), pitch);
    window::replicate(std::span(in).first(11), 4, 3, {0, 0, 1, 1}, 2, 2, out.data(), pitch);
    EXPECT_EQ(out, expected);
}

TEST(WindowCursor, UnderlinesTheLastTwoRowsOfTheCellOnly) {
    constexpr int w = 640, h = 400;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    window::drawCursor(pixels, w, h, 2, 5, 0xAAAAAA);
    int marked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (pixels[static_cast<std::size_t>(y) * w + x] == 0) continue;
            ++marked;
            EXPECT_TRUE(x >= 40 && x < 48 && (y == 46 || y == 47)) << x << "," << y;
        }
    EXPECT_EQ(marked, 16);
}

TEST(WindowCursor, CellsOutsideThePictureAreIgnored) {
    constexpr int w = 640, h = 400;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0);
    const int cells[][2] = {{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {1000000, 1000000}};
    for (const auto& cell : cells) window::drawCursor(pixels, w, h, cell[0], cell[1], 1);
    window::drawCursor(std::span<std::uint32_t>(pixels).first(100), w, h, 0, 0, 1);  // too small a buffer
    for (std::uint32_t p : pixels) ASSERT_EQ(p, 0u);
    window::drawCursor(pixels, w, h, 24, 79, 1);  // the last cell still gets one
    EXPECT_EQ(pixels.back(), 1u);
}

TEST(WindowBlink, PhaseTogglesEveryPeriodAndTheTimerMeetsEveryChange) {
    using window::blinkVisible;
    constexpr std::uint64_t p = window::kBlinkToggleMs;
    EXPECT_TRUE(blinkVisible(0));
    EXPECT_TRUE(blinkVisible(p - 1));
    EXPECT_FALSE(blinkVisible(p));
    EXPECT_FALSE(blinkVisible(2 * p - 1));
    EXPECT_TRUE(blinkVisible(2 * p));
    // Sleeping for the returned time always lands on the next change, and
    // nothing changes before it: no change is missed, no wake-up is wasted.
    for (std::uint64_t ms = 0; ms < 4 * p; ++ms) {
        const auto wait = static_cast<std::uint64_t>(window::msUntilBlinkChange(ms));
        ASSERT_GE(wait, 1u);
        ASSERT_NE(blinkVisible(ms + wait), blinkVisible(ms + wait - 1)) << ms;
        ASSERT_EQ(blinkVisible(ms), blinkVisible(ms + wait - 1)) << ms;
    }
}

}  // namespace
