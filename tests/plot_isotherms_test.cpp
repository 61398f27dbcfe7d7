#include <cfloat>
#include <cmath>
#include <random>

#include "plot_test_support.h"

namespace {

struct TempCell {
    int i, j;
    float t;
};

// A field of one temperature with the ladder's two ends and a few cells set.
void MakeField(float fill, float base, float end, std::initializer_list<TempCell> cells = {}) {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) Shared.TempGrid(i, j) = fill;
    Shared.TempGrid(1, 2) = base;
    Shared.TempGrid(18, 18) = end;
    for (const TempCell& c : cells) Shared.TempGrid(c.i, c.j) = c.t;
}

std::string Move(int x, int y) { return "MoveTo " + std::to_string(x) + " " + std::to_string(y); }
std::string Line(int x, int y) { return "LineTo " + std::to_string(x) + " " + std::to_string(y); }
std::string Colour(int c) { return "SetDrawColour " + std::to_string(c); }

class IsothermTest : public PlotTest {
protected:
    void SetUp() override {
        PlotTest::SetUp();
        SetUpPlot();
    }

    static void ExpectTablesEmpty() {
        for (int r = 1; r <= 20; ++r)
            for (int c = 1; c <= 20; ++c) {
                ASSERT_EQ(Plot.CrossingFlag(r, c), 0) << r << "," << c;
                ASSERT_EQ(Plot.CrossingX(r, c), 0.0f) << r << "," << c;
                ASSERT_EQ(Plot.CrossingY(r, c), 0.0f) << r << "," << c;
            }
    }
};

// --- The level ladder.

struct LadderCase {
    const char* name;
    float base, end;
    int levels;
    float finalLevel;  // the level that ended the ladder
};

void PrintTo(const LadderCase& c, std::ostream* out) { *out << c.name; }

class LadderCases : public IsothermTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(LadderCases, DrawsLevelsInTurnAndEndsWhereTheBoundSays) {
    const LadderCase& c = GetParam();
    // Every tested side has equal ends, none equal to a drawn level: no crossings.
    MakeField(c.end, c.base, c.end);
    const TraceLines trace = traced(TraceIsotherms);

    TraceLines colours;
    for (int k = 0; k <= c.levels; ++k) colours.push_back(Colour(10 + k));
    EXPECT_EQ(trace, colours);
    EXPECT_EQ(Shared.LevelCount, c.levels);
    EXPECT_EQ(Shared.LevelColour, 10 + c.levels);
    EXPECT_EQ(Shared.IsothermLevel, c.finalLevel);
    EXPECT_EQ(Shared.LevelStep, 10.0f);
    EXPECT_EQ(Shared.EndTemperature, c.end);
    ExpectTablesEmpty();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ladders, LadderCases,
    ::testing::Values(
        LadderCase{"four_levels", -26.0f, 20.0f, 4, 24.0f},
        LadderCase{"tie_ends_at_five", 0.0f, 25.0f, 1, 20.0f},
        LadderCase{"just_past_the_tie", 0.0f, 25.5f, 2, 30.0f},
        LadderCase{"narrow_range", 0.0f, 12.0f, 1, 20.0f},
        LadderCase{"end_below_base", 0.0f, -100.0f, 1, 20.0f},
        LadderCase{"end_equals_base", 3.5f, 3.5f, 1, 23.5f},
        LadderCase{"capped_at_1000_levels", -1.0e6f, 1.0e6f, 1000, -1.0e6f + 10010.0f},
        LadderCase{"level_no_longer_grows", 3.0e38f, 3.4e38f, 1, 3.0e38f},
        LadderCase{"whole_float_range", -FLT_MAX, FLT_MAX, 1, -FLT_MAX},
        LadderCase{"step_below_half_a_unit", 268435456.0f, 536870912.0f, 1, 268435456.0f}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- One level: which sides cross, where the points go, how they are joined.

struct TraceCase {
    const char* name;
    std::int32_t problemType;
    float fill, base, end;
    std::vector<TempCell> cells;
    TraceLines expected;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

class TraceCases : public IsothermTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceCases, DrawsExactlyTheseCalls) {
    const TraceCase& c = GetParam();
    MakeField(c.fill, c.base, c.end);
    for (const TempCell& cell : c.cells) Shared.TempGrid(cell.i, cell.j) = cell.t;
    Shared.ProblemType = c.problemType;
    EXPECT_EQ(traced(TraceIsotherms), c.expected);
    ExpectTablesEmpty();
}

// Fields of 100 (or 0) with the first level at 5 and the ladder ending after it.
constexpr float kWarm = 100.0f, kCold = 0.0f, kBase = -5.0f, kEndWarm = 15.0f;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Crossings, TraceCases,
    ::testing::Values(
        // Only the upper right side of square 5 crosses: it is the one tested
        // side of cell (6, 2).
        TraceCase{"single_crossing_asymmetric", 1, kWarm, kBase, kEndWarm, {{6, 2, 0}, {6, 3, 10}},
                  Join({{Colour(10), Move(150, 79)}, Repeated(Move(150, 79), 16), {Colour(11)}})},
        TraceCase{"single_crossing_symmetric", 0, kWarm, kBase, kEndWarm, {{6, 2, 0}, {6, 3, 10}},
                  {Colour(10), Move(150, 79), Move(150, 79), Line(150, 79), Colour(11)}},
        // Pen put on centre (1, 3): every crossing is joined to it, and no row
        // end moves the pen.
        TraceCase{"pen_starts_on_the_level", 1, kWarm, kBase, kEndWarm, {{6, 2, 0}, {6, 3, 10}, {1, 3, 5.125f}},
                  {Colour(10), Move(50, 90), Line(150, 79), Colour(11)}},
        TraceCase{"pen_start_below_the_level", 1, kWarm, kBase, kEndWarm, {{6, 2, 0}, {6, 3, 10}, {1, 3, 4.875f}},
                  {Colour(10), Move(50, 90), Line(150, 79), Colour(11)}},
        TraceCase{"pen_start_too_far_off", 1, kWarm, kBase, kEndWarm, {{6, 2, 0}, {6, 3, 10}, {1, 3, 5.25f}},
                  Join({{Colour(10), Move(150, 79)}, Repeated(Move(150, 79), 16), {Colour(11)}})},
        // Right side of square 5 in the last row; it stops the bottom sides of
        // squares 5 and 6, which would cross too.
        TraceCase{"right_side_suppresses_bottom_sides", 1, kWarm, kBase, kEndWarm, {{6, 18, 10}, {6, 19, 0}},
                  {Colour(10), Move(150, 401), Move(150, 401), Colour(11)}},
        // The level on the colder end of a right side: no crossing there, but
        // the two bottom sides touching that cell cross, 1 unit from it.
        TraceCase{"level_on_colder_end_of_right_side_asymmetric", 1, kWarm, kBase, kEndWarm,
                  {{6, 18, 10}, {6, 19, 5}},
                  {Colour(10), Move(149, 410), Line(151, 410), Move(149, 410), Colour(11)}},
        TraceCase{"level_on_colder_end_of_right_side_symmetric", 0, kWarm, kBase, kEndWarm,
                  {{6, 18, 10}, {6, 19, 5}},
                  {Colour(10), Move(149, 410), Move(151, 410), Move(149, 410), Move(149, 410), Line(149, 410),
                   Line(151, 410), Colour(11)}},
        // Cell (6, 11) is crossed by right sides in rows 10 and 11; cell (1, 12)
        // by the bottom side of square 1 in row 11, which is tested again
        // because a new row began.
        TraceCase{"bottom_sides_tested_again_in_next_row_asymmetric", 1, kWarm, kBase, kEndWarm,
                  {{6, 11, 0}, {1, 12, 0}},
                  Join({{Colour(10), Move(150, 249), Move(150, 249), Line(51, 270), Line(150, 251)},
                        Repeated(Move(51, 270), 8), {Colour(11)}})},
        TraceCase{"bottom_sides_tested_again_in_next_row_symmetric", 0, kWarm, kBase, kEndWarm,
                  {{6, 11, 0}, {1, 12, 0}},
                  Join({{Colour(10), Move(150, 249), Move(51, 270), Move(150, 251)}, Repeated(Move(51, 270), 8),
                        {Move(150, 249), Line(150, 249), Colour(11)}})},
        // Square 5 of the first row crosses on its upper right side and then on
        // its right side; the table keeps the second point.
        TraceCase{"first_row_square_with_two_crossings_symmetric", 0, kWarm, kBase, kEndWarm,
                  {{6, 2, 0}, {6, 3, 10}, {6, 4, 0}},
                  {Colour(10), Move(150, 79), Move(150, 101), Move(150, 111), Move(150, 101), Line(150, 101),
                   Colour(11)}},
        TraceCase{"first_row_square_with_two_crossings_asymmetric", 1, kWarm, kBase, kEndWarm,
                  {{6, 2, 0}, {6, 3, 10}, {6, 4, 0}},
                  Join({{Colour(10), Move(150, 79), Line(150, 101), Move(150, 101), Line(150, 111)},
                        Repeated(Move(150, 111), 15), {Colour(11)}})},
        // Three neighbouring squares of the first row: a symmetric problem
        // starts a piece at the first, joins the third to the second, and the
        // second pass draws through all three.
        TraceCase{"neighbouring_crossings_symmetric", 0, kWarm, kBase, kEndWarm, {{6, 2, 0}, {7, 2, 0}, {8, 2, 0}},
                  Join({{Colour(10), Move(150, 71), Move(170, 71), Line(190, 71)}, Repeated(Move(150, 71), 16),
                        {Move(150, 71), Line(150, 71), Line(170, 71), Line(190, 71), Colour(11)}})},
        TraceCase{"neighbouring_crossings_asymmetric", 1, kWarm, kBase, kEndWarm, {{6, 2, 0}, {7, 2, 0}, {8, 2, 0}},
                  Join({{Colour(10), Move(150, 71), Line(170, 71), Line(190, 71)}, Repeated(Move(150, 71), 16),
                        {Colour(11)}})},
        // Both ends of a bottom side on the level: 1 unit left of the right
        // centre; the next bottom side touches the level at its left end.
        TraceCase{"bottom_side_with_both_ends_on_the_level", 1, kCold, kBase, kCold, {{1, 8, 5}, {2, 8, 5}},
                  Join({{Colour(10), Move(69, 190), Line(73, 190), Move(69, 190)}, Repeated(Move(69, 190), 11),
                        {Colour(11)}})},
        // A bottom side from the left end of the warm cell (1, 8) in a cold
        // field: the right end is colder.
        TraceCase{"bottom_side_right_end_colder", 1, kCold, kBase, kCold, {{1, 8, 10}},
                  Join({{Colour(10), Move(61, 190)}, Repeated(Move(61, 190), 12), {Colour(11)}})},
        // The tables are cleared between levels: the second level's pass does
        // not see the first level's crossing in square 5. Both levels cross the
        // two right sides at the end cell (18, 18), 25.5 in a field of 0.
        TraceCase{"tables_reset_between_levels", 0, kCold, kBase, 25.5f, {{6, 2, 10}},
                  {Colour(10), Move(150, 81), Move(390, 374), Move(390, 406), Move(150, 81), Line(150, 81),
                   Line(390, 374), Colour(11), Move(390, 381), Move(390, 399), Move(390, 381), Line(390, 381),
                   Colour(12)}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- The placement search, on the upper right side of square 5 (x = 150,
// from y = 70 at the upper centre to y = 90 at the lower one).

struct SearchCase {
    const char* name;
    float upper, lower, level;
    int y;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class SearchCases : public IsothermTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, PlacesTheCrossing) {
    const SearchCase& c = GetParam();
    MakeField(kWarm, c.level - 10.0f, c.level + 10.0f, {{6, 2, c.upper}, {6, 3, c.lower}});
    Shared.ProblemType = 1;
    const TraceLines trace = traced(TraceIsotherms);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[1], Move(150, c.y));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Offsets, SearchCases,
    ::testing::Values(
        // D = 0.5: step 8 (4.0) is exactly 1.0 off and rejected, step 9 taken.
        SearchCase{"first_step_within_one", 0, 10, 5, 79},
        SearchCase{"lower_end_colder", 10, 0, 5, 81},
        SearchCase{"level_on_colder_end", 5, 10, 5, 71},
        SearchCase{"both_ends_on_the_level", 5, 5, 5, 71},
        SearchCase{"level_on_warmer_end", 0, 5, 5, 87},
        // D = 100: no step comes within 1.0; the nearest one is taken.
        SearchCase{"nearest_step_when_none_qualifies", -1000, 1000, 5, 80},
        SearchCase{"nearest_tie_takes_the_first", -1000, 1000, 50, 80},
        SearchCase{"nearest_past_the_middle", -1000, 1000, 51, 81},
        SearchCase{"whole_float_range", -FLT_MAX, FLT_MAX, 5, 80}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- One crossing per row, all in scan squares of column c: the bottom sides
// between a cold block of columns 1..c and a warm block right of it.

struct ColumnCase {
    int column;
    std::int32_t problemType;
};

void PrintTo(const ColumnCase& c, std::ostream* out) {
    *out << "column " << c.column << ", problem type " << c.problemType;
}

class ColumnCases : public IsothermTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnCases, JoinsRowsOnlyOnThePenPath) {
    const auto [c, problemType] = GetParam();
    MakeField(kWarm, kBase, kEndWarm);
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= c; ++i) Shared.TempGrid(i, j) = kCold;
    Shared.TempGrid(1, 2) = kBase;
    Shared.ProblemType = problemType;

    const int x = 30 + 20 * c + 1;
    auto y = [](int row) { return 30 + 20 * (row + 1); };
    TraceLines expected = {Colour(10)};
    if (problemType == 0 && c > 1) {
        // Each crossing starts a piece of its own; the second pass joins the
        // topmost crossing of each column, from column 3 on.
        for (int j = 3; j <= 18; ++j) expected.push_back(Move(x, y(j)));
        expected.push_back(Move(x, y(3)));
        if (c >= 3) expected.push_back(Line(x, y(3)));
    } else {
        expected.push_back(Move(x, y(3)));
        expected.push_back(Move(x, y(3)));
        for (int j = 4; j <= 18; ++j) {
            expected.push_back(Line(x, y(j)));
            expected.push_back(Move(x, y(j)));
        }
    }
    expected.push_back(Colour(11));
    EXPECT_EQ(traced(TraceIsotherms), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnCases,
    ::testing::Values(ColumnCase{1, 0}, ColumnCase{2, 0}, ColumnCase{3, 0}, ColumnCase{10, 0}, ColumnCase{16, 0},
                      ColumnCase{1, 1}, ColumnCase{10, 1}, ColumnCase{10, 5}, ColumnCase{10, -1}));
// clang-format on

// --- Colours and the picture.

TEST_F(IsothermTest, LevelsFromTheSeventhOnDrawInWhite) {
    // A cold cell crossed by eight levels on the upper right side of square 5;
    // the second pass of a symmetric problem draws each level's point.
    MakeField(kWarm, -5.0f, 90.0f, {{6, 2, 0}});
    const TraceLines trace = traced(TraceIsotherms);
    EXPECT_EQ(Shared.LevelCount, 8);
    EXPECT_EQ(trace.back(), Colour(18));
    // Level m lies at 10m - 5, 2m - 1 units below the upper centre (70).
    const int expectedColour[] = {10, 11, 12, 13, 14, 15, 15, 15};
    for (int m = 1; m <= 8; ++m) EXPECT_EQ(screen().pixel(150, 70 + 2 * m - 1), expectedColour[m - 1]) << m;
}

TEST_F(IsothermTest, LinesTakeTheLevelColour) {
    // Two crossings in the first row joined by a line of colour 10.
    MakeField(kWarm, kBase, kEndWarm, {{6, 2, 0}, {7, 2, 0}});
    Shared.ProblemType = 1;
    TraceIsotherms();
    for (int x = 150; x <= 170; ++x) EXPECT_EQ(screen().pixel(x, 71), 10) << x;
}

// --- Any field finishes, without undefined behaviour, in bounded work.

struct ExtremeField {
    const char* name;
    float (*temperature)(int i, int j, std::mt19937& random);
    float base, end;
};

void PrintTo(const ExtremeField& c, std::ostream* out) { *out << c.name; }

float Pick(std::mt19937& random) {
    static const float extremes[] = {FLT_MAX, -FLT_MAX, 3.0e38f, -1.0e30f, 1.0e-38f, 1.0e-45f,
                                     0.0f,    -0.0f,    1.0e6f,  -1.0e6f,  5.0f};
    return extremes[std::uniform_int_distribution<std::size_t>(0, std::size(extremes) - 1)(random)];
}

class ExtremeFields : public IsothermTest, public ::testing::WithParamInterface<ExtremeField> {};

TEST_P(ExtremeFields, FinishWithinTheLevelCap) {
    const ExtremeField& f = GetParam();
    std::mt19937 random(20240611);
    for (std::int32_t problemType : {0, 1}) {
        for (int j = 1; j <= 20; ++j)
            for (int i = 1; i <= 20; ++i) {
                Shared.TempGrid(i, j) = f.temperature(i, j, random);
                Shared.CodeGrid(i, j) = static_cast<std::int16_t>(random());
            }
        Shared.TempGrid(1, 2) = f.base;
        Shared.TempGrid(18, 18) = f.end;
        Shared.ProblemType = problemType;
        DrawConstructionOutline();
        TraceIsotherms();
        DrawLegendAndLabels();
        EXPECT_GE(Shared.LevelCount, 1);
        EXPECT_LE(Shared.LevelCount, 1000);
        ExpectTablesEmpty();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, ExtremeFields,
    ::testing::Values(
        ExtremeField{"random_extremes", [](int, int, std::mt19937& r) { return Pick(r); }, -FLT_MAX, FLT_MAX},
        ExtremeField{"random_extremes_end_below_base", [](int, int, std::mt19937& r) { return Pick(r); }, FLT_MAX,
                     -FLT_MAX},
        ExtremeField{"checkerboard_of_the_float_range",
                     [](int i, int j, std::mt19937&) { return (i + j) % 2 ? FLT_MAX : -FLT_MAX; }, -FLT_MAX, 0.0f},
        // Every side crosses every one of 1000 levels.
        ExtremeField{"checkerboard_of_1000_levels",
                     [](int i, int j, std::mt19937&) { return (i + j) % 2 ? 1.0e4f : -1.0e4f; }, -1.0e4f, 1.0e4f},
        ExtremeField{"huge_steps_per_side",
                     [](int i, int, std::mt19937&) { return i % 2 ? 3.0e38f : -3.0e38f; }, -1.0e6f, 1.0e6f}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
