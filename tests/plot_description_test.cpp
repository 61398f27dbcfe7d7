// What the plot phase hands the displays once it has drawn.
#include <cstring>
#include <string>

#include "platform/screen/plot_record.h"
#include "platform/screen/screen.h"
#include "plot_test_support.h"

namespace {

// Puts a test at the point where the plot is set up but no isotherm is traced, so each test
// chooses its own field and itself calls DescribeDrawnPlot, which makes ShownPlotRecord non-null.
class PlotDescriptionTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        SetUpPlot();
    }

    static void SetTitle(const std::string& line) {
        // The field has a fixed width and no terminator: blanks first, so that a shorter title
        // leaves nothing of the previous one behind, and a longer line is cut at the field's size.
        std::memset(Shared.FieldTitle, ' ', sizeof Shared.FieldTitle);
        std::memcpy(Shared.FieldTitle, line.data(), std::min(line.size(), sizeof Shared.FieldTitle));
    }
};

TEST_F(PlotDescriptionTest, HoldsTheFieldAsDrawnAndAddsNothingToTheTrace) {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) {
            // The value differs when the indexes are swapped: (3, 17) gives 3 + 8.5 = 11.5, but
            // (17, 3) gives 18.5. Halves are exact in a float, so plain equality will do.
            Shared.TempGrid(i, j) = static_cast<float>(i) + 0.5f * static_cast<float>(j);
            Shared.CodeGrid(i, j) = static_cast<std::int16_t>(i == j ? 3 : 1);
        }
    TraceIsotherms();
    DrawLegendAndLabels();
    // Tracing and labelling alone publish no record.
    EXPECT_EQ(ShownPlotRecord(), nullptr) << "before the phase";

    EXPECT_EQ(traced(DescribeDrawnPlot), TraceLines{});
    const vga::PlotRecord* plot = ShownPlotRecord();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->temperature[vga::PlotRecord::at(3, 17)], 11.5f);
    EXPECT_EQ(plot->code[vga::PlotRecord::at(4, 4)], 3);
    EXPECT_EQ(plot->code[vga::PlotRecord::at(4, 5)], 1);
    // Where the tracer puts each cell's value: the middle of its square of
    // the node grid, 20 pixels a side from (40, 40).
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(plot->centreX[static_cast<std::size_t>(k - 1)], 30.0f + 20.0f * static_cast<float>(k));
        EXPECT_EQ(plot->centreY[static_cast<std::size_t>(k - 1)], 30.0f + 20.0f * static_cast<float>(k));
    }
}

TEST_F(PlotDescriptionTest, TheLevelsAreTheLegendsInTheColoursTheyWereDrawnIn) {
    // The ladder -10.7, -0.7, 9.3, as the legend writes it: -10, 0, 9.
    FillTemperatures(20.0f);
    // The first level is 10 above this cell, and a further one is drawn only while it lies more
    // than 5 below the end temperature, 20: 9.3 is drawn, 19.3 ends the ladder.
    Shared.TempGrid(1, 2) = -20.7f;
    TraceIsotherms();
    ASSERT_EQ(Shared.LevelCount, 3);
    DescribeDrawnPlot();
    const vga::PlotRecord* plot = ShownPlotRecord();
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->levels.size(), 3u);
    // The fraction is dropped towards zero; rounding would give -11 and -1 for the first two.
    const int shown[] = {-10, 0, 9};
    const float value[] = {-10.7f, -0.7f, 9.3f};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(plot->levels[k].shown, shown[k]);
        // The levels come from repeated float additions, hence the tolerance.
        EXPECT_NEAR(plot->levels[k].value, value[k], 1e-5);
        EXPECT_EQ(plot->levels[k].colour, 10 + static_cast<int>(k));
        EXPECT_EQ(plot->levels[k].rgb, vga::packRgb(screen().palette()[10 + k]));
    }
}

TEST_F(PlotDescriptionTest, LevelsPastTheLastColourAreInTheLastColour) {
    FillTemperatures(200.0f);
    Shared.TempGrid(1, 2) = 0.0f;
    TraceIsotherms();
    DescribeDrawnPlot();
    const vga::PlotRecord* plot = ShownPlotRecord();
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->levels.size(), static_cast<std::size_t>(Shared.LevelCount));
    // Keeps the fixed indexes below in range. Colours start at 10, so index 5 reaches 15 by itself
    // and index 6 is the first one held there.
    ASSERT_GT(plot->levels.size(), 7u);
    EXPECT_EQ(plot->levels[5].colour, 15);
    EXPECT_EQ(plot->levels[6].colour, 15);
    EXPECT_EQ(plot->levels.back().colour, 15);
}

// Outer blanks go and whole UTF-8 letters stay, but control bytes and a letter cut after its first
// byte become visible \x escapes. The result stops at 80 characters.
TEST_F(PlotDescriptionTest, TheTitleIsLineOneTrimmedAndPrintable) {
    const struct {
        std::string line, title;
    } cases[] = {
        {"Wall corner", "Wall corner"},
        {"   Угол стен, 510 мм  ", "Угол стен, 510 мм"},
        {"", ""},
        {"a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"cut \xd0", "cut \\xd0"},
        {std::string(90, 'x'), std::string(80, 'x')},
    };
    for (const auto& c : cases) {
        SetTitle(c.line);
        DescribeDrawnPlot();
        ASSERT_NE(ShownPlotRecord(), nullptr);
        EXPECT_EQ(ShownPlotRecord()->title, c.title) << c.line;
    }
}

TEST_F(PlotDescriptionTest, GoneOnceTheScreenChanges) {
    const struct {
        const char* what;
        void (*change)();
    } cases[] = {
        {"the screen cleared", [] { ClearScreen(0); }},
        {"back to the text page", [] { SetMode(-1); }},
        {"mode 18 set again", [] { SetMode(18); }},
    };
    for (const auto& c : cases) {
        // Described anew for each case, because the change before it has dropped the record.
        DescribeDrawnPlot();
        ASSERT_NE(ShownPlotRecord(), nullptr);
        c.change();
        EXPECT_EQ(ShownPlotRecord(), nullptr) << c.what;
    }
    // The loop ends with no record, so without this call the last check would pass whatever
    // StartFreshRun did.
    DescribeDrawnPlot();
    StartFreshRun();
    EXPECT_EQ(ShownPlotRecord(), nullptr) << "a fresh run";
}

}  // namespace
