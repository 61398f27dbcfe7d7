/*
 * Checks the outline drawn between cells with unlike codes. The calls go into a trace,
 * DrawnSegments rebuilds the lines from the pen's path, and these are compared with a list in
 * drawing order, horizontal borders first. The cases pin down which borders are looked at: node k
 * lies at 40 + 20 * (k - 1), horizontal borders run from y = 80 to 420, and vertical ones from x =
 * 60 to 420 over rows 3 to 19. Pixels are checked too, since a cut is drawn in the background
 * colour.
 */
#include <cctype>
#include <cmath>

#include "plot_test_support.h"

namespace {

struct Segment {
    int x1, y1, x2, y2;
    friend bool operator==(const Segment&, const Segment&) = default;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

// The lines a trace draws, each from the point the pen stood on.
std::vector<Segment> DrawnSegments(const TraceLines& trace) {
    std::vector<Segment> segments;
    // LineTo names only its end point, so the pen is followed through moves and lines alike:
    // MoveTo 60 80 and then LineTo 80 80 give (60,80)-(80,80).
    double x = 0, y = 0;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        std::string op;
        double nx, ny;
        in >> op;
        if (op != "MoveTo" && op != "LineTo") continue;
        in >> nx >> ny;
        if (op == "LineTo")
            segments.push_back(
                {int(std::lround(x)), int(std::lround(y)), int(std::lround(nx)), int(std::lround(ny))});
        x = nx;
        y = ny;
    }
    return segments;
}

class OutlineTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        SetUpPlot();
    }
};

// A code that replaces the fill value in one cell; i is the column and j the row, both from 1.
struct CodeCell {
    int i, j;
    std::int16_t code;
};
struct OutlineCase {
    const char* name;
    std::int16_t fill;
    std::vector<CodeCell> cells;
    std::vector<Segment> drawn;  // in drawing order
};

void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.name; }

class OutlineCases : public OutlineTest, public ::testing::WithParamInterface<OutlineCase> {};

// Apart from the cuts the trace length is fixed: one colour call, 18 horizontal borders with a
// start and 20 cell moves, and 19 vertical ones with a start and 17 cell moves. The uniform case
// thus has 1 + 378 + 342 = 721 lines.
TEST_P(OutlineCases, DrawsTheBordersItCompares) {
    const OutlineCase& c = GetParam();
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) Shared.CodeGrid(i, j) = c.fill;
    for (const CodeCell& cell : c.cells) Shared.CodeGrid(cell.i, cell.j) = cell.code;

    const TraceLines trace = traced(DrawConstructionOutline);
    EXPECT_EQ(DrawnSegments(trace), c.drawn);
    // One move to start each row and column, one after every cell.
    EXPECT_EQ(trace.size(), 1 + 18 * 21 + 19 * 18 + c.drawn.size());
    // The midpoint lies 10 pixels from both nodes, so no crossing grid line decides its colour.
    for (const Segment& s : c.drawn) {
        // Colour 0 takes the background and cuts the grid line.
        EXPECT_EQ(screen().pixel((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2), 0) << s;
    }
}

// A border at node row j separates rows j - 1 and j, and one at node column i separates columns i
// - 1 and i. Cells (4, 2) and (4, 3) thus meet at y = 80, from x = 100 to 120. A difference
// between rows 1 and 2 draws nothing, and rows 1, 2 and 20 give no vertical borders.
INSTANTIATE_TEST_SUITE_P(
    Codes, OutlineCases,
    ::testing::Values(
        OutlineCase{"uniform", 7, {}, {}},
        OutlineCase{"rows 1 and 2 differ", 0, {{3, 1, 5}, {20, 1, -1}}, {}},
        OutlineCase{"rows 2 and 3 differ in column 4", 0, {{4, 1, 1}, {4, 2, 1}}, {{100, 80, 120, 80}}},
        OutlineCase{"columns 1 and 2 differ in row 3",
                    0,
                    {{1, 3, 2}},
                    {{40, 80, 60, 80}, {40, 100, 60, 100}, {60, 80, 60, 100}}},
        OutlineCase{"columns 1 and 2 differ only in rows 1, 2 and 20",
                    0,
                    {{1, 1, 2}, {1, 2, 2}, {1, 20, 2}},
                    {{40, 80, 60, 80}, {40, 420, 60, 420}}},
        OutlineCase{"rows 19 and 20 differ", 0, {{7, 20, 1}}, {{160, 420, 180, 420}}},
        OutlineCase{"column 20 ends on the frame's right side",
                    0,
                    {{20, 10, 1}},
                    {{420, 220, 440, 220}, {420, 240, 440, 240}, {420, 220, 420, 240}}},
        OutlineCase{"extreme codes differ",
                    32767,
                    {{10, 11, -32768}},
                    {{220, 240, 240, 240}, {220, 260, 240, 260}, {220, 240, 220, 260}, {240, 240, 240, 260}}},
        OutlineCase{"equal extreme codes", -32768, {}, {}},
        OutlineCase{
            "a cell unlike its four neighbours",
            3,
            {{5, 7, 4}},
            {{120, 160, 140, 160}, {120, 180, 140, 180}, {120, 160, 120, 180}, {140, 160, 140, 180}}}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores here, so "rows 19 and 20 differ"
        // becomes rows_19_and_20_differ. Names must stay distinct after the change.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(OutlineTest, FirstRowMovesAfterEveryCellAndLeavesPenAtLastColumn) {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) Shared.CodeGrid(i, j) = 0;
    Shared.CodeGrid(2, 3) = 1;
    const TraceLines trace = traced(DrawConstructionOutline);
    // Cell (2, 3) differs from the cell above it, so a line is drawn to 80 80 and the usual move
    // to the same point still follows. The last entry already starts the next border.
    const TraceLines firstRow = {"SetDrawColour 0", "MoveTo 40 80",  "MoveTo 60 80",  "LineTo 80 80",
                                 "MoveTo 80 80",    "MoveTo 100 80", "MoveTo 120 80", "MoveTo 140 80",
                                 "MoveTo 160 80",   "MoveTo 180 80", "MoveTo 200 80", "MoveTo 220 80",
                                 "MoveTo 240 80",   "MoveTo 260 80", "MoveTo 280 80", "MoveTo 300 80",
                                 "MoveTo 320 80",   "MoveTo 340 80", "MoveTo 360 80", "MoveTo 380 80",
                                 "MoveTo 400 80",   "MoveTo 420 80", "MoveTo 440 80", "MoveTo 40 100"};
    ASSERT_GE(trace.size(), firstRow.size());
    EXPECT_EQ(TraceLines(trace.begin(), trace.begin() + firstRow.size()), firstRow);
    // The vertical pass starts on the second node column, at row 3, after the
    // two cuts of the horizontal pass.
    EXPECT_EQ(trace[1 + 18 * 21 + 2], "MoveTo 60 80");
    EXPECT_EQ(trace.back(), "MoveTo 420 420");
    EXPECT_EQ(screen().currentX(), 420);
    EXPECT_EQ(screen().currentY(), 420);
    EXPECT_EQ(screen().drawColour(), 0);
    // The grid line beside the cut stays.
    EXPECT_EQ(screen().pixel(70, 80), 0);
    EXPECT_EQ(screen().pixel(50, 80), 8);
    EXPECT_EQ(screen().pixel(90, 80), 8);
}

}  // namespace
