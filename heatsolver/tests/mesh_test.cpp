// The graded mesh: lines where the detail needs them, cells that grow from
// the smallest by at most the growth ratio, and the halving of the check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heatsolver/core/mesh.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

// One interval to be filled with cells, in the order GradedCells takes its arguments: length, the
// bounds on the first and last cell, the growth ratio and the cap on any cell.
struct Interval {
    const char* name;
    double length, first, last, growth, largest;
};

void PrintTo(const Interval& c, std::ostream* os) { *os << c.name; }

class Grading : public ::testing::TestWithParam<Interval> {};

// Checks the bounds by their effects rather than against stored cell lists, so a new case needs
// only its five numbers.
TEST_P(Grading, FillsTheIntervalWithinItsBounds) {
    const Interval& c = GetParam();
    const std::vector<double> cells = GradedCells(c.length, c.first, c.last, c.growth, c.largest);
    // Stops here on an empty result, since front() and back() below need at least one cell.
    ASSERT_FALSE(cells.empty());
    double sum = 0.0;
    for (double s : cells) {
        sum += s;
        EXPECT_GT(s, 0.0);
        EXPECT_LE(s, c.largest * (1 + 1e-12));
    }
    EXPECT_NEAR(sum, c.length, 1e-12 * c.length);
    EXPECT_LE(cells.front(), c.first * (1 + 1e-12));
    EXPECT_LE(cells.back(), c.last * (1 + 1e-12));
    // Both quotients are tested because cells may grow away from one end and shrink again towards
    // the other.
    for (std::size_t k = 1; k < cells.size(); ++k) {
        EXPECT_LE(cells[k] / cells[k - 1], c.growth * (1 + 1e-9)) << k;
        EXPECT_LE(cells[k - 1] / cells[k], c.growth * (1 + 1e-9)) << k;
    }
    // The fewest cells: one fewer could not reach the length within the
    // same bounds, even at the full growth ratio.
    if (cells.size() > 1) {
        // The most that n cells can cover: each is held by growth from the first cell, growth from
        // the last, and the cap. For thin_layer three cells reach 1.5 + 1.8 + 1.5 = 4.8 mm, short
        // of 6, so a fourth is needed.
        double most = 0.0;
        const std::size_t n = cells.size() - 1;
        for (std::size_t i = 0; i < n; ++i)
            most += std::min({c.first * std::pow(c.growth, static_cast<double>(i)),
                              c.last * std::pow(c.growth, static_cast<double>(n - 1 - i)), c.largest});
        EXPECT_LT(most, c.length);
    }
}

// Infinity drops out of the min above and lets every finite cell pass the cap check.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Intervals, Grading,
                         ::testing::Values(Interval{"long_wall", 1590, 1.5, 1.5, 1.2, kNoLimit},
                                           Interval{"thin_layer", 6, 1.5, 1.5, 1.2, kNoLimit},
                                           Interval{"thinner_than_a_cell", 1.0, 1.0, 1.0, 1.2, kNoLimit},
                                           Interval{"after_a_foil", 80, 0.06, 1.5, 1.2, kNoLimit},
                                           Interval{"capped", 1000, 1.5, 1.5, 1.2, 20},
                                           Interval{"uniform", 100, 3, 3, 1.0, kNoLimit},
                                           Interval{"steep", 500, 0.5, 2, 2.0, kNoLimit}),
                         [](const auto& test) { return std::string(test.param.name); });

// Lengths here are in mm, while the mesh is asked in metres. The point lies inside layer a, off
// every rect edge, so lines at 50 and 333.3 can only come from it.
const char* kTwoLayers = R"(title two layers
material a 1
material b 0.1
environment out 0 0.04
environment in 20 0.13
rect a 0 0 100 1000
rect b 100 0 106 1000
rect in 106 0 300 1000
boundary left out
point p 50 333.3
)";

TEST(Mesh, HasLinesThroughEveryEdgeStretchAndPoint) {
    const Detail d = ReadDetailText(kTwoLayers);
    const Mesh m = BuildMesh(d);
    for (double x : {0.0, 100.0, 106.0, 300.0, 50.0}) EXPECT_GE(m.x.lineAt(x / 1000), 0) << x;
    for (double y : {0.0, 333.3, 1000.0}) EXPECT_GE(m.y.lineAt(y / 1000), 0) << y;
    // Next to every line the cells are at most the smallest cell.
    const long at = m.x.lineAt(0.1);
    // Cell k lies to the right of line k, so at and at - 1 are the two neighbours of the interface
    // at 100 mm.
    EXPECT_LE(m.x.width(static_cast<std::size_t>(at)), 0.0015 + 1e-12);
    EXPECT_LE(m.x.width(static_cast<std::size_t>(at - 1)), 0.0015 + 1e-12);
    // 103 mm falls in the thin layer, whose material is the second listed, hence index 1.
    EXPECT_EQ(m.paint(m.x.cellAt(0.103), 0).index, 1);
    EXPECT_EQ(m.stretch(Edge::Left, 0), 0);
    // No boundary is given on the right edge, which reads as -1.
    EXPECT_EQ(m.stretch(Edge::Right, 0), -1);
}

TEST(Mesh, HalvedHasEveryCellSplitAndTheSamePaint) {
    const Detail d = ReadDetailText(kTwoLayers);
    const Mesh m = BuildMesh(d);
    const Mesh h = m.halved();
    ASSERT_EQ(h.nx(), 2 * m.nx());
    ASSERT_EQ(h.ny(), 2 * m.ny());
    for (std::size_t i = 0; i < m.nx(); ++i) {
        EXPECT_DOUBLE_EQ(h.x.width(2 * i) + h.x.width(2 * i + 1), m.x.width(i));
        // Fine cell k comes from coarse cell k / 2, rounded down: row 3 from row 1, and below, row
        // 7 from row 3.
        EXPECT_EQ(h.paint(2 * i + 1, 3), m.paint(i, 1));
    }
    EXPECT_EQ(h.stretch(Edge::Left, 7), m.stretch(Edge::Left, 3));
}

}  // namespace
}  // namespace heatsolver::testing
