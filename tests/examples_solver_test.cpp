// The heat-conduction solver that makes the example fields: known answers,
// the layout it writes, and the faults it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "heat_solver.h"

using namespace heatsolver;

namespace {

// A wall whose layers are whole columns: outside air in column 1, inside air
// in column 20, the given materials in columns 2..19 (one letter each).
Detail LayeredWall(const std::string& layers, double cellSize) {
    Detail d;
    d.title = "layered wall";
    d.outsideAir = -26.0;
    d.insideAir = 20.0;
    d.cellSize = cellSize;
    for (int j = 1; j <= kGridSize; ++j)
        for (int i = 1; i <= kGridSize; ++i) {
            const char letter = i == 1 ? 'o' : i == kGridSize ? 'i' : layers.at(i - 2);
            d.set(i, j, *FindMaterial(letter));
        }
    return d;
}

struct WallCase {
    const char* name;
    const char* layers;  // columns 2..19
    double cellSize;
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class LayeredWallTest : public ::testing::TestWithParam<WallCase> {};

// A wall of full-height layers carries a one-dimensional flow: the heat
// flux is the temperature difference over the series resistance, and each
// cell centre lies on the straight line of its layer. A layered wall only
// comes out right with the harmonic mean between cells of different
// conductivity.
TEST_P(LayeredWallTest, MatchesTheSeriesResistanceProfile) {
    const WallCase& c = GetParam();
    const Detail wall = LayeredWall(c.layers, c.cellSize);
    const Field field = Solve(wall);

    std::vector<double> resistance(kGridSize + 1, 0.0);  // outside air to centre of column i
    double total = kOutsideSurfaceResistance;
    for (int i = 2; i < kGridSize; ++i) {
        const double half = c.cellSize / (2.0 * wall.at(i, 1).conductivity);
        resistance[static_cast<std::size_t>(i)] = total + half;
        total += 2.0 * half;
    }
    total += kInsideSurfaceResistance;
    const double flux = (wall.insideAir - wall.outsideAir) / total;  // W/m2

    for (int j = 1; j <= kGridSize; ++j) {
        EXPECT_EQ(field.at(1, j), wall.outsideAir);
        EXPECT_EQ(field.at(kGridSize, j), wall.insideAir);
        for (int i = 2; i < kGridSize; ++i)
            EXPECT_NEAR(field.at(i, j), wall.outsideAir + flux * resistance[static_cast<std::size_t>(i)],
                        1e-4)
                << "column " << i << ", row " << j;
    }
    const HeatFlows flows = ComputeHeatFlows(wall, field);
    const double height = kGridSize * c.cellSize;
    EXPECT_NEAR(flows.fromInside, flux * height, 1e-5 * flux * height);
    EXPECT_NEAR(flows.toOutside, flux * height, 1e-5 * flux * height);
}

INSTANTIATE_TEST_SUITE_P(Walls, LayeredWallTest,
                         ::testing::Values(WallCase{"brick", "BBBBBBBBBBBBBBBBBB", 0.05},
                                           WallCase{"brick_wool_concrete", "BBBBBBWWWWWWCCCCCC", 0.04},
                                           WallCase{"concrete_mortar_wool", "CCMMMMWWCCMMMMWWCC", 0.10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeatSolver, StopsWhenTheSweepsDoNotConverge) {
    SolverSettings settings;
    settings.maxSweeps = 3;
    EXPECT_THROW(Solve(LayeredWall("BBBBBBBBBBBBBBBBBB", 0.05), settings), std::runtime_error);
}

// --- The field file it writes.

TEST(FieldFileLayout, LinesHaveTheColumnsTheProgramReads) {
    Detail d = LayeredWall("BBBBBBWWWWWWCCCCCC", 0.05);
    d.title = "Test wall";
    Field f;
    for (int j = 1; j <= kGridSize; ++j)
        for (int i = 1; i <= kGridSize; ++i)
            f.temperature[static_cast<std::size_t>((j - 1) * kGridSize + (i - 1))] = 0.0;
    // Row 1 holds the cases of F6.1 that matter: sign, rounding to tenths,
    // a value that rounds to zero written without a minus sign, widest value.
    const double row1[5] = {-26.0, 21.46, -0.04, 3.96, -99.0};
    for (int i = 1; i <= 5; ++i) f.temperature[static_cast<std::size_t>(i - 1)] = row1[i - 1];

    std::vector<std::string> lines;
    std::istringstream text(FormatFieldFile(d, f));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[0], "Test wall");
    // (I2,2X,20I3): row number, two blanks, field i in columns 3i+2..3i+4.
    EXPECT_EQ(lines[2], " 1    1  3  3  3  3  3  3  5  5  5  5  5  5  4  4  4  4  4  4  2");
    EXPECT_EQ(lines[21].substr(0, 7), "20    1");
    // (1X,20F6.1): a blank, then field i in columns 6i-4..6i+1.
    EXPECT_EQ(lines[23].substr(0, 31), "  -26.0  21.5   0.0   4.0 -99.0");
    for (int k = 2; k < 22; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 64u);
    for (int k = 23; k < 43; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 121u);

    // Values that would spill into the next field, or have no digits at all.
    for (double wide : {12345.6, -10000.0, 1e300, std::nan("")}) {
        f.temperature[0] = wide;
        EXPECT_THROW(FormatFieldFile(d, f), std::runtime_error) << wide;
    }
}

// --- Descriptions it refuses.

// A description whose 20 grid rows all read `row`.
std::string Description(const std::string& row) {
    std::string s = "# a wall\ntitle Wall\noutside -26\ninside 20\ncell 0.05\ngrid\n";
    for (int j = 0; j < kGridSize; ++j) s += row + "\n";
    return s;
}

std::string ValidDescription() { return Description("oBBBBBBBBBBBBBBBBBBi"); }

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "fixture lacks " << from;
    else s.replace(at, from.size(), to);
    return s;
}

TEST(DetailDescription, ValidOneIsRead) {
    std::istringstream in(Replace(ValidDescription(), "\ngrid\n", "\r\n\n# rows:\ngrid\r\n"));
    const Detail d = ParseDetail(in);
    EXPECT_EQ(d.title, "Wall");
    EXPECT_EQ(d.outsideAir, -26.0);
    EXPECT_EQ(d.insideAir, 20.0);
    EXPECT_EQ(d.cellSize, 0.05);
    EXPECT_EQ(d.at(1, 1).kind, CellKind::OutsideAir);
    EXPECT_EQ(d.at(2, 20).letter, 'B');
    EXPECT_EQ(d.at(20, 20).kind, CellKind::InsideAir);
}

struct BadCase {
    const char* name;
    std::string text;
    int line;          // 0: the detail as a whole
    const char* says;  // part of the message
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadDescriptionTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDescriptionTest, IsRefusedWithItsLine) {
    const BadCase& c = GetParam();
    std::istringstream in(c.text);
    try {
        ParseDetail(in);
        FAIL() << "accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(e.line, c.line);
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
}

std::string WithRow(int row, const std::string& text) {
    std::string s = ValidDescription();
    const std::size_t start = s.find("grid\n") + 5 + static_cast<std::size_t>(row - 1) * 21;
    s.replace(start, 20, text);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadDescriptionTest,
    ::testing::Values(
        BadCase{"UnknownKey", Replace(ValidDescription(), "cell", "size"), 5, "unknown key 'size'"},
        BadCase{"TwiceGiven", Replace(ValidDescription(), "inside 20", "outside 1"), 4, "given twice"},
        BadCase{"NotANumber", Replace(ValidDescription(), "-26", "-26C"), 3, "not a number"},
        BadCase{"NoValue", Replace(ValidDescription(), "inside 20", "inside"), 4, "not a number"},
        BadCase{"TooWarm", Replace(ValidDescription(), "inside 20", "inside 150"), 4, "outside -99 to 99"},
        BadCase{"ZeroCell", Replace(ValidDescription(), "cell 0.05", "cell 0"), 5, "outside 0.001 to 1"},
        BadCase{"NonAsciiTitle", Replace(ValidDescription(), "Wall", "Wall \xd0\x9f"), 2, "ASCII"},
        BadCase{"LongTitle", Replace(ValidDescription(), "Wall", std::string(81, 'x')), 2, "80"},
        BadCase{"MissingCell", Replace(ValidDescription(), "cell 0.05\n", ""), 0, "cell: missing"},
        BadCase{"MissingGrid", ValidDescription().substr(0, ValidDescription().find("grid")), 0,
                "grid: missing"},
        BadCase{"ShortGrid", ValidDescription().substr(0, ValidDescription().size() - 21), 0, "19 rows"},
        BadCase{"ShortRow", WithRow(3, "oBBBBBBBBBBBBBBBBBi "), 9, "19 cells"},
        BadCase{"UnknownMaterial", WithRow(2, "oBBBBBBBBBXBBBBBBBBi"), 8, "column 11: unknown material 'X'"},
        BadCase{"AirGap", WithRow(20, "oiBBBBBBBBBBBBBBBBBi"), 0, "column 1, row 20 touches inside air"},
        BadCase{"NoInsideAir", Description("oBBBBBBBBBBBBBBBBBBB"), 0, "both outside air"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
