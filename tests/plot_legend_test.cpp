/*
 * Checks the level legend, temperature labels and axis numbers by two routes: the trace shows the
 * calls and their order, the virtual screen the cells and pixels they leave. Each test starts from
 * a reset state with the plot set up, and most then write a temperature ladder into Shared for
 * DrawLegendAndLabels. The closing tests answer the keyboard wait from a script and turn the
 * ProgramExit that ends ClosePlot into a status. Text positions in the trace count from 1, cell
 * and cursor queries on the screen from 0.
 */
#include "platform/process/program_exit.h"
#include "plot_test_support.h"
#include "support/scripted_presenter.h"

namespace {

using namespace std::string_literals;

class LegendTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        // Comes after the base reset, which replaces Shared, Plot and the display and would wipe
        // out a plot set up earlier.
        SetUpPlot();
    }

    // The ladder as the tracer leaves it.
    static void SetLadder(float base, float end, std::int32_t levels) {
        // The first level lies one step above the base: -20.7 with three levels gives -10.7, -0.7
        // and 9.3, printed as -10, 0 and 9.
        Shared.TempGrid(1, 2) = base;
        Shared.EndTemperature = end;
        Shared.LevelStep = 10.0f;
        Shared.LevelCount = levels;
    }

    // The bytes of text row `row` (1-based), columns first..last (1-based).
    static std::string Cells(int row, int first, int last) {
        std::string bytes;
        for (int c = first; c <= last; ++c) bytes += static_cast<char>(screen().cell(row - 1, c - 1).byte);
        return bytes;
    }
};

TEST_F(LegendTest, WritesLevelsTemperaturesUnitAndAxisNumbers) {
    // A field without crossings whose ladder runs -10.7, -0.7, 9.3.
    FillTemperatures(20.0f);
    Shared.TempGrid(1, 2) = -20.7f;
    TraceIsotherms();
    ASSERT_EQ(Shared.LevelCount, 3);

    // clang-format off
    const TraceLines expected = {
        "SetTextColour 10", "SetTextCell 20 67", WriteTextLine(" -10  "),
        "SetTextColour 11", "SetTextCell 21 67", WriteTextLine("   0  "),
        "SetTextColour 12", "SetTextCell 22 67", WriteTextLine("   9  "),
        "SetTextColour 14",
        "SetTextCell 4 45", WriteTextLine(" -20  \xf8" "C "),
        "SetTextCell 19 45", WriteTextLine("  20  \xf8" "C "),
        "SetTextColour 0", "SetTextCell 17 67", WriteTextLine("t \xf8" "C \0\0"s),
        "SetTextColour 0",
        "SetTextCell 2 5", WriteTextLine("  1         5           10 \0\0"s),
        "SetTextCell 2 31", WriteTextLine("          15           20 \0\0"s),
        "SetTextCell 4 3", WriteTextLine("1\0\0"s),
        "SetTextCell 9 3", WriteTextLine("5\0\0"s),
        "SetTextCell 15 2", WriteTextLine(" 10 "),
        "SetTextCell 21 2", WriteTextLine(" 15 "),
        "SetTextCell 27 2", WriteTextLine(" 20 "),
    };
    // clang-format on
    EXPECT_EQ(traced(DrawLegendAndLabels), expected);

    EXPECT_EQ(Cells(20, 67, 72), " -10  ");
    EXPECT_EQ(Cells(22, 67, 72), "   9  ");
    EXPECT_EQ(screen().cell(19, 67).attr, 10);
    EXPECT_EQ(screen().cell(21, 69).attr, 12);
    EXPECT_EQ(Cells(4, 45, 53),
              " -20  \xf8"
              "C ");
    EXPECT_EQ(Cells(19, 45, 53),
              "  20  \xf8"
              "C ");
    EXPECT_EQ(screen().cell(3, 46).attr, 14);
    // The text position stays behind the last axis number.
    EXPECT_EQ(screen().cursorRow(), 26);
    // The last number starts at zero-based column 1 and is four bytes long, so the cursor rests at
    // 1 + 4 = 5.
    EXPECT_EQ(screen().cursorColumn(), 5);
    EXPECT_EQ(screen().textColour(), 0);
}

// A ladder with a single level and the texts its three numbers must give: three places for the
// number, right-aligned, then a blank.
struct NumberCase {
    const char* name;
    float base, end;
    const char* level;  // the 4-character level text
    const char* baseText;
    const char* endText;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class NumberCases : public LegendTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberCases, TruncatesTowardZeroAndStarsWhatDoesNotFit) {
    const NumberCase& c = GetParam();
    // One level gives the trace fixed places: 0 to 2 hold the level, 3 the label colour, 4 and 5
    // the base label, 6 and 7 the end label.
    SetLadder(c.base, c.end, 1);
    const TraceLines trace = traced(DrawLegendAndLabels);
    ASSERT_GE(trace.size(), 9u);
    EXPECT_EQ(trace[0], "SetTextColour 10");
    EXPECT_EQ(trace[1], "SetTextCell 20 67");
    EXPECT_EQ(trace[2], WriteTextLine(" "s + c.level + " "));
    EXPECT_EQ(trace[3], "SetTextColour 14");
    EXPECT_EQ(trace[5], WriteTextLine(" "s + c.baseText +
                                      " \xf8"
                                      "C "));
    EXPECT_EQ(trace[7], WriteTextLine(" "s + c.endText +
                                      " \xf8"
                                      "C "));
}

// Three places hold -99 to 999 once the fraction is cut. A base of 989.5 gives the level 999.5,
// printed as 999, while 990 gives 1000 and so stars. A base of -109.5 is stars itself, yet its
// level -99.5 still fits as -99.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberCases,
    ::testing::Values(NumberCase{"negative_fractions_toward_zero", -10.7f, -0.7f, "  0 ", "-10 ", "  0 "},
                      NumberCase{"largest_that_fit", 989.5f, 999.9f, "999 ", "989 ", "999 "},
                      NumberCase{"smallest_that_fit", -109.5f, -99.9f, "-99 ", "*** ", "-99 "},
                      NumberCase{"level_of_1000", 990.0f, 1000.0f, "*** ", "990 ", "*** "},
                      NumberCase{"level_of_minus_100", -110.0f, -100.0f, "*** ", "*** ", "*** "},
                      NumberCase{"beyond_the_integer_range", 3.0e38f, -3.0e38f, "*** ", "*** ", "*** "}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows asked for run from 20 to 32 but the screen has 30, so levels 11, 12 and 13 land on row
// 30 in turn and the last, 130, remains. The trace keeps the row and colour numbers as asked for.
TEST_F(LegendTest, RowsPastTheLastPileUpOnIt) {
    SetLadder(0.0f, 140.0f, 13);
    const TraceLines trace = traced(DrawLegendAndLabels);
    for (int k = 1; k <= 13; ++k) {
        EXPECT_EQ(trace[3 * (k - 1)], "SetTextColour " + std::to_string(9 + k)) << k;
        EXPECT_EQ(trace[3 * (k - 1) + 1], "SetTextCell " + std::to_string(19 + k) + " 67") << k;
    }
    EXPECT_EQ(Cells(25, 67, 72), "  60  ");
    EXPECT_EQ(screen().cell(23, 68).attr, 14);  // fifth level
    EXPECT_EQ(screen().cell(24, 68).attr, 15);  // sixth and later: white
    EXPECT_EQ(Cells(29, 67, 72), " 100  ");
    EXPECT_EQ(Cells(30, 67, 72), " 130  ");

    // The seventh row covers the side frame's lower side under its cells only.
    EXPECT_EQ(screen().pixel(527, 400), 14);
    // Text columns are eight pixels wide, so columns 67 to 72 cover x = 528 to 575, and row 26
    // starts at y = 400. The frame must survive just outside, at 527 and 576.
    EXPECT_EQ(screen().pixel(576, 400), 14);
    for (int x = 528; x <= 575; ++x) EXPECT_NE(screen().pixel(x, 400), 14) << x;
}

TEST_F(LegendTest, LabelsInBackgroundColourEraseWhatLiesBeneath) {
    SetLadder(-20.7f, 20.0f, 3);
    DrawLegendAndLabels();
    const vga::VirtualScreen& s = screen();
    // Row 2 cuts the outer frame's top side from x = 32 to x = 463.
    EXPECT_EQ(s.pixel(31, 20), 10);
    EXPECT_EQ(s.pixel(464, 20), 10);
    // The two halves of the column numbers fill text columns 5 to 58, hence x = 4 * 8 = 32 to 58 *
    // 8 - 1 = 463; y = 20 lies within row 2, which spans 16 to 31.
    for (int x = 32; x <= 463; ++x) ASSERT_EQ(s.pixel(x, 20), 0) << x;
    // The unit label and the row numbers leave background cells only.
    for (int y = 256; y < 272; ++y)
        for (int x = 528; x < 584; ++x) ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
    for (int y = 48; y < 64; ++y)
        for (int x = 16; x < 40; ++x) ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
    // The base temperature's cells are painted whole over the grid.
    int glyphPixels = 0;
    for (int y = 48; y < 64; ++y)
        for (int x = 352; x < 424; ++x) {
            ASSERT_NE(s.pixel(x, y), 8) << x << "," << y;
            glyphPixels += s.pixel(x, y) == 14;
        }
    // Blank cells would pass the loop as well, so some pixels of the text must be there.
    EXPECT_GT(glyphPixels, 0);
}

class ClosePlotTest : public LegendTest {
protected:
    // Runs ClosePlot to its end; returns the exit status.
    int RunClosePlot(std::vector<std::string> lines, TraceLines& trace) {
        auto presenter = std::make_unique<ScriptedPresenter>(std::move(lines));
        // Taken before ownership moves to the platform, so that the tests can still read the
        // recorded screens.
        scripted = presenter.get();
        Platform::instance().setPresenter(std::move(presenter));
        int status = -1;
        trace = traced([&] {
            // Caught inside the traced call, because an exception passing through traceTextOf
            // would skip closing the trace and reading it back.
            try {
                ClosePlot();
            } catch (const ProgramExit& exit) { status = exit.status; }
        });
        return status;
    }
    ScriptedPresenter* scripted = nullptr;
};

TEST_F(ClosePlotTest, PausesOnThePlotThenRestoresTheScreenAndStops) {
    SetLadder(-20.7f, 20.0f, 3);
    DrawLegendAndLabels();
    TraceLines trace;
    EXPECT_EQ(RunClosePlot({""}, trace), 0);
    // The prompt leaves no line in the trace; only the clearing and the mode change after the wait
    // do.
    EXPECT_EQ(trace, (TraceLines{"ClearScreen 0", "SetMode -1"}));

    ASSERT_EQ(scripted->screensAtWaits.size(), 1u);
    const vga::VirtualScreen& atWait = scripted->screensAtWaits[0];
    EXPECT_EQ(atWait.mode(), vga::Mode::Graphics);
    // The two empty records and the pause go on below the last axis number.
    std::string prompt;
    for (int c = 0; c < 30; ++c) prompt += static_cast<char>(atWait.cell(28, c).byte);
    EXPECT_EQ(prompt, "          PRESS KEY \" ENTER \" ");
    // The plot is still there while the program waits.
    EXPECT_EQ(atWait.pixel(4, 20), 10);
    EXPECT_EQ(screen().mode(), vga::Mode::Text);
}

TEST_F(ClosePlotTest, WaitsForTheLineBeforeClearing) {
    TraceLines trace;
    // With no scripted lines the first wait reports end of input, and the run stops with status 1
    // before the screen is cleared or its mode changed.
    EXPECT_EQ(RunClosePlot({}, trace), 1);  // end of input at the pause
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(screen().mode(), vga::Mode::Graphics);
}

}  // namespace
