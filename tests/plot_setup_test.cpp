/*
 * Checks what SetUpPlot leaves behind in three ways: its calls against a stored trace, the
 * geometry and node tables in Shared and Plot, and the pixels on the virtual screen. The grid has
 * 20 nodes each way, 20 pixels apart from 40 on. Its frame ends one step past the last node in x,
 * at 440, but on the last node in y, at 420.
 */
#include <fstream>

#include "plot_test_support.h"

namespace {

TraceLines ReadGolden(const std::string& name) {
    std::ifstream in(std::string(VARN_TEST_DATA) + "/plot/" + name);
    // EXPECT and not ASSERT, which needs a function returning void. A file that cannot be opened
    // gives a failure and an empty list.
    EXPECT_TRUE(in) << name;
    TraceLines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using SetUpPlotTest = PlotTest;

TEST_F(SetUpPlotTest, CallsFramesThenVerticalThenHorizontalGridLines) {
    EXPECT_EQ(traced(SetUpPlot), ReadGolden("setup.trace"));
}

TEST_F(SetUpPlotTest, LeavesGeometryAndNodeTables) {
    SetUpPlot();
    EXPECT_EQ(Shared.GridStepX, 20.0f);
    EXPECT_EQ(Shared.GridStepY, 20.0f);
    EXPECT_EQ(Shared.GridOriginX, 40.0f);
    EXPECT_EQ(Shared.GridOriginY, 40.0f);
    EXPECT_EQ(Shared.GridEndX, 440.0f);
    EXPECT_EQ(Shared.GridEndY, 420.0f);
    for (int k = 1; k <= 20; ++k) {
        // Exact comparison works because floats hold these small whole numbers exactly: node 20 is
        // 40 + 20 * 19 = 420.
        EXPECT_EQ(Plot.NodeX(k), 40.0f + 20.0f * float(k - 1)) << k;
        EXPECT_EQ(Plot.NodeY(k), 40.0f + 20.0f * float(k - 1)) << k;
    }
    EXPECT_EQ(screen().mode(), vga::Mode::Graphics);
    EXPECT_EQ(screen().drawColour(), 8);
    // The pen rests at the right end of the lowest horizontal grid line, the last one drawn.
    EXPECT_EQ(screen().currentX(), 440);
    EXPECT_EQ(screen().currentY(), 420);
    EXPECT_EQ(screen().textColour(), 15);
}

TEST_F(SetUpPlotTest, PicturesFramesGridAndDarkRedBackground) {
    SetUpPlot();
    const vga::VirtualScreen& s = screen();
    // Pixels hold palette indices, so the tint behind index 0 has to be checked on its own.
    EXPECT_EQ(s.palette()[0], (vga::Rgb{7, 0, 0}));

    struct Pixel {
        int x, y, index;
        const char* what;
    };
    const Pixel pixels[] = {
        {0, 0, 0, "outside the outer frame"},
        {639, 479, 0, "outside the outer frame"},
        {4, 20, 10, "outer frame corner"},
        {636, 440, 10, "outer frame corner"},
        {320, 440, 10, "outer frame bottom"},
        {490, 280, 14, "side frame corner"},
        {610, 340, 14, "side frame right side"},
        {550, 340, 0, "inside the side frame"},
        {40, 40, 8, "grid frame corner"},
        {440, 300, 8, "grid frame right side"},
        {430, 400, 8, "horizontal grid line beyond the last node column"},
        {430, 410, 0, "no vertical line between the last node column and the frame"},
        {50, 50, 0, "inside a grid cell"},
        {420, 420, 8, "last node"},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(s.pixel(p.x, p.y), p.index) << p.what << " (" << p.x << ", " << p.y << ")";

    // The vertical grid lines stop on the frame's lower side.
    for (int x = 60; x <= 420; x += 20)
        for (int y = 421; y < 440; ++y) ASSERT_EQ(s.pixel(x, y), 0) << x << ", " << y;
}

}  // namespace
