// The field file: the layout the plot reads, the window's cells and turns,
// and the grid form making the very fields it made before (the four details
// the examples were first described in, with the field files made from
// them then, kept under data/grid-form).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

#include "heatsolver/core/conduction.h"
#include "heatsolver/core/field_file.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

class GridForm : public ::testing::TestWithParam<const char*> {};

TEST_P(GridForm, MakesTheFieldFileItMadeBefore) {
    const std::filesystem::path folder = TestData() / "grid-form" / GetParam();
    const Solved s = SolveText(ReadFile(folder / "detail.txt"));
    EXPECT_EQ(s.calculation.fieldFile, ReadFile(folder / "VARNFLD"));
}

INSTANTIATE_TEST_SUITE_P(Details, GridForm,
                         ::testing::Values("floor-slab", "panel-joint", "wall-corner", "corner-panel-joint"),
                         [](const auto& test) {
                             std::string name = test.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

const char* kStrip = R"(title Test wall
material brick clay-brick
material wool mineral-wool-slab
environment outside -26 0.04
environment inside 20 0.13
rect outside 0 0 20 400
rect brick 20 0 140 400
rect wool 140 0 380 400
rect inside 380 0 400 400
)";

TEST(FieldFile, LinesHaveTheColumnsThePlotReads) {
    const Solved s = SolveText(kStrip);
    std::vector<std::string> lines;
    std::istringstream text(s.calculation.fieldFile);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "Test wall");
    EXPECT_EQ(lines[1], "outside -26.0 C, inside 20.0 C; window 400 x 400 mm");
    // (I2,2X,20I3): row number, two blanks, field i in columns 3i+2..3i+4.
    EXPECT_EQ(lines[2], " 1    1  3  3  3  3  3  3  5  5  5  5  5  5  5  5  5  5  5  5  2");
    EXPECT_EQ(lines[21].substr(0, 7), "20    1");
    EXPECT_EQ(lines[22], "temperatures, C");
    EXPECT_EQ(lines[23].substr(0, 7), "  -26.0");
    EXPECT_EQ(lines[23].substr(115), "  20.0");
    for (int k = 2; k < 22; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 64u);
    for (int k = 23; k < 43; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 121u);
}

TEST(FieldFile, WritesTenthsAsTheOldFormatDid) {
    EXPECT_EQ(Fixed61(21.46), "  21.5");
    EXPECT_EQ(Fixed61(-0.04), "   0.0");
    EXPECT_EQ(Fixed61(3.96), "   4.0");
    EXPECT_EQ(Fixed61(-99.0), " -99.0");
    for (double wide : {12345.6, -10000.0, 1e300, std::nan("")})
        EXPECT_THROW(Fixed61(wide), std::runtime_error);
}

TEST(FieldFile, RefusesACodeWiderThanItsThreeColumns) {
    for (int fits : {0, 7, 999}) EXPECT_EQ(CodeText(fits).size(), 3u) << fits;
    // 1099 in three columns would be read as 109 and the next cell's code
    // begun with 9.
    for (int wide : {1000, 1099, -1, -99, INT_MAX, INT_MIN})
        EXPECT_THROW(CodeText(wide), std::runtime_error) << wide;
    const Detail detail = ReadDetailText(kStrip);
    FieldCells cells{};
    cells[5].code = 1099;
    EXPECT_THROW(FieldFileText(detail, cells), std::runtime_error);
}

struct Turned {
    const char* name;
    const char* options;
    int i, j;     // a field cell
    double x, y;  // the centre it takes, mm
};

void PrintTo(const Turned& t, std::ostream* os) { *os << t.name; }

class WindowTurns : public ::testing::TestWithParam<Turned> {};

// The picture is the window mirrored left to right when asked, then turned
// clockwise: field cell (1,1) is the top left of the picture.
TEST_P(WindowTurns, TakeEachFieldCellFromItsPlace) {
    const Turned& t = GetParam();
    Window w{true, 0, 0, 200, 400, 0, false, {}};
    const Detail d = ReadDetailText(std::string(kStrip) + "window 0 0 200 400" + t.options + "\n");
    w = d.window;
    double x = 0, y = 0;
    FieldCellCentre(w, t.i, t.j, x, y);
    EXPECT_NEAR(x, t.x, 1e-9);
    EXPECT_NEAR(y, t.y, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTurns,
    ::testing::Values(Turned{"plain", "", 1, 1, 5, 10}, Turned{"plain_last", "", 20, 20, 195, 390},
                      Turned{"quarter", " turn 90", 1, 1, 5, 390},
                      Turned{"half", " turn 180", 1, 1, 195, 390},
                      Turned{"three_quarters", " turn 270", 1, 1, 195, 10},
                      Turned{"mirrored", " mirror", 1, 1, 195, 10},
                      Turned{"upside_down", " turn 180 mirror", 1, 1, 5, 390},
                      Turned{"upside_down_second_row", " turn 180 mirror", 1, 2, 5, 370}),
    [](const auto& test) { return std::string(test.param.name); });

// A window that leaves the outside air off cell (1,2) is told how to turn.
const char* kCorner = R"(title corner
material brick clay-brick
environment outside -26 0.04
environment inside 20 0.13
rect brick 0 0 400 400
rect outside 0 0 40 400
rect inside 300 300 400 400
)";

TEST(WindowAdvice, TellsTheTurnThatPutsTheAirWhereThePlotLooks) {
    // The outside air down the left only: the plot's two temperatures are
    // where it looks for them, but no problem type draws the field whole.
    const Solved left = SolveText(kCorner);
    ASSERT_EQ(left.calculation.warnings.size(), 1u);
    EXPECT_NE(left.calculation.warnings[0].text.find(
                  "fits neither problem type the plot draws (0: the air of outside across the whole top row"),
              std::string::npos)
        << left.calculation.warnings[0].text;
    EXPECT_NE(left.calculation.warnings[0].text.find("turning the window makes it type 0: window 0 0 400 400 "
                                                     "turn 270 mirror"),
              std::string::npos)
        << left.calculation.warnings[0].text;
    EXPECT_FALSE(left.calculation.problemType);
    // and the window it names does.
    const Solved advised = SolveText(std::string(kCorner) + "window 0 0 400 400 turn 270 mirror\n");
    EXPECT_TRUE(advised.calculation.warnings.empty()) << advised.calculation.warnings[0].text;
    EXPECT_EQ(advised.calculation.problemType, 0);
    // Along the top and down the left, the warm air at the lower right: a corner.
    const Solved corner = SolveText(std::string(kCorner) + "rect outside 0 0 400 40\n");
    EXPECT_TRUE(corner.calculation.warnings.empty()) << corner.calculation.warnings[0].text;
    EXPECT_EQ(corner.calculation.problemType, 1);
    const Solved turned = SolveText(std::string(kCorner) + "window 0 0 400 400 turn 90\n");
    ASSERT_EQ(turned.calculation.warnings.size(), 1u);
    const std::string& text = turned.calculation.warnings[0].text;
    EXPECT_NE(
        text.find("which the window fills with outside and brick, not with the air of outside and of inside"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("turning the window puts them there: window 0 0 400 400"), std::string::npos) << text;
    const Solved none = SolveText(std::string(kCorner) + "window 100 100 300 300\n");
    ASSERT_EQ(none.calculation.warnings.size(), 1u);
    EXPECT_NE(none.calculation.warnings[0].text.find("move or grow the window"), std::string::npos);
}

}  // namespace
}  // namespace heatsolver::testing
