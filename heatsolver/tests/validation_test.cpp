// The two two-dimensional reference cases of EN ISO 10211 (Annex A), on the
// default mesh: case 1 against its analytic solution, case 2 against the
// standard's reference values, each as the standard states it (boundary
// conditions on the faces) and as the shipped example writes it (the air and
// the held surfaces painted beside the faces).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "test_support.h"

namespace heatsolver::testing {
namespace {

// --- Case 1: half of a square column of side 2a, AB held at 20 C, BC and CD
// at 0 C, AD (the symmetry plane) adiabatic.

// The analytic solution on the full square of side L: X from the cold face,
// Y up from the bottom face; the sinh ratio written with exponentials so
// that no term overflows.
double Case1Analytic(double X, double Y, double L) {
    double sum = 0.0;
    for (int n = 1; n <= 4001; n += 2) {
        const double k = n * std::numbers::pi;
        const double ratio =
            std::exp(k * (Y / L - 1.0)) * (1.0 - std::exp(-2.0 * k * Y / L)) / (1.0 - std::exp(-2.0 * k));
        sum += std::sin(k * X / L) * ratio / n;
    }
    return 4.0 * 20.0 / std::numbers::pi * sum;
}

// The validation file's table: row r from AB, column c from BC.
constexpr double kCase1Table[7][4] = {
    {9.6582, 13.3791, 14.7289, 15.0854}, {5.2517, 8.6406, 10.3155, 10.8106}, {3.1887, 5.6090, 7.0142, 7.4651},
    {2.0142, 3.6406, 4.6582, 5.0000},    {1.2625, 2.3086, 2.9858, 3.2185},   {0.7396, 1.3594, 1.7668, 1.9083},
    {0.3418, 0.6296, 0.8199, 0.8863},
};

TEST(Case1, TheSeriesReproducesTheTable) {
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_NEAR(Case1Analytic(c / 4.0, 2.0 - 2.0 * r / 8.0, 2.0), kCase1Table[r - 1][c - 1], 1e-4)
                << "r" << r << "c" << c;
}

// The case as the standard draws it, with the column `a` mm wide.
std::string Case1AsStated(double a) {
    std::string text = "title case 1\nmaterial column 1\nenvironment warm 20 0\nenvironment cold 0 0\n";
    text += "rect column 0 0 " + std::to_string(a) + " " + std::to_string(2 * a) + "\n";
    text += "boundary top warm\nboundary left cold\nboundary bottom cold\n";
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 4; ++c)
            text += "point r" + std::to_string(r) + "c" + std::to_string(c) + " " +
                    std::to_string(a / 4 * c) + " " + std::to_string(2 * a / 8 * r) + "\n";
    return text;
}

struct Case1Form {
    const char* name;
    std::string description;
    double a;  // mm
};

void PrintTo(const Case1Form& f, std::ostream* os) { *os << f.name; }

class Case1 : public ::testing::TestWithParam<Case1Form> {};

TEST_P(Case1, EveryPointLiesWithinATenthOfAKelvinOfTheAnalyticSolution) {
    const Case1Form& form = GetParam();
    const Solved s = SolveText(form.description);
    ASSERT_EQ(s.detail.points.size(), 28u);
    double worst = 0.0;
    for (const NamedPoint& p : s.detail.points) {
        const double L = 2.0 * form.a;
        const double expected = Case1Analytic(p.x, L - p.y, L);
        const double got = PointTemperature(s, p.name);
        EXPECT_NEAR(got, expected, 0.1) << p.name;
        worst = std::max(worst, std::fabs(got - expected));
    }
    RecordProperty("worst_deviation_K", std::to_string(worst));
    std::printf("case 1 (%s): worst deviation %.4f K over the 28 points\n", form.name, worst);
}

// The heat flow of case 1 is unbounded at B, where 20 C meets 0 C: the mesh
// check judges the temperatures, which move far less than 1 % of the 20 K
// between the faces, and less than 0.1 K.
TEST_P(Case1, MeshCheckJudgesTheTemperaturesSinceTheFlowIsUnboundedAtB) {
    const Solved s = SolveText(GetParam().description);
    ASSERT_TRUE(s.calculation.check.has_value());
    const MeshCheck& check = *s.calculation.check;
    EXPECT_FALSE(check.flowBounded);
    EXPECT_EQ(check.meetX, 0.0);
    EXPECT_EQ(check.meetY, 0.0);
    EXPECT_LT(check.pointChange, 0.01 * 20.0);
    EXPECT_LT(check.pointChange, 0.1);
    EXPECT_TRUE(check.passed());
    EXPECT_LT(std::fabs(s.calculation.flows.balance), 1e-6 * s.calculation.flows.through);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Case1,
    ::testing::Values(Case1Form{"as_stated_350mm", Case1AsStated(350), 350},
                      Case1Form{"as_stated_1000mm", Case1AsStated(1000), 1000},
                      Case1Form{"shipped_example",
                                ReadFile(SourceDir() / "examples/iso10211-case1/detail.txt"), 350}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Case 2: four materials between air at 0 C (R_se 0.06) and 20 C
// (R_si 0.11).

constexpr const char* kCase2Stated = R"(title case 2
material concrete 1.15
material wood 0.12
material insulation 0.029
material aluminium 230
environment outside 0 0.06
environment inside 20 0.11
rect insulation 0 6 500 46
rect concrete 0 0 500 6
rect wood 0 6 15 11
rect aluminium 0 46 500 47.5
rect aluminium 0 11 1.5 47.5
rect aluminium 0 11 15 12.5
boundary top outside
boundary bottom inside
point A 0 0
point B 500 0
point C 0 6
point D 15 6
point E 500 6
point F 0 11
point G 15 11
point H 0 47.5
point I 500 47.5
)";

struct Reference {
    const char* point;
    double temperature;  // C
};

constexpr Reference kCase2Reference[] = {{"A", 7.1},  {"B", 0.8},  {"C", 7.9},  {"D", 6.3}, {"E", 0.8},
                                         {"F", 16.4}, {"G", 16.3}, {"H", 16.8}, {"I", 18.3}};
constexpr double kCase2HeatFlow = 9.5;  // W/m

struct Case2Form {
    const char* name;
    std::string description;
};

void PrintTo(const Case2Form& f, std::ostream* os) { *os << f.name; }

class Case2 : public ::testing::TestWithParam<Case2Form> {};

TEST_P(Case2, PointsAndHeatFlowLieWithinTheTolerances) {
    const Solved s = SolveText(GetParam().description);
    for (const Reference& r : kCase2Reference) {
        const double got = PointTemperature(s, r.point);
        EXPECT_NEAR(got, r.temperature, 0.1) << r.point;
        std::printf("case 2 (%s): %s %.3f C (reference %.1f, %+.3f K)\n", GetParam().name, r.point, got,
                    r.temperature, got - r.temperature);
    }
    const double flow = EnvironmentFlow(s, "inside");
    EXPECT_NEAR(flow, kCase2HeatFlow, 0.1);
    EXPECT_NEAR(EnvironmentFlow(s, "outside"), -flow, 1e-6 * flow);
    std::printf("case 2 (%s): heat flow %.4f W/m (reference 9.5)\n", GetParam().name, flow);
}

TEST_P(Case2, MeshCheckChangesTheHeatFlowByLessThanOnePercent) {
    const Solved s = SolveText(GetParam().description);
    ASSERT_TRUE(s.calculation.check.has_value());
    const MeshCheck& check = *s.calculation.check;
    EXPECT_TRUE(check.flowBounded);
    EXPECT_LT(std::fabs(check.flowChange()), 0.01);
    EXPECT_LT(check.pointChange, 0.1);
    EXPECT_TRUE(check.passed());
    EXPECT_LT(std::fabs(s.calculation.flows.balance), 1e-6 * s.calculation.flows.through);
    std::printf("case 2 (%s): mesh %zu x %zu, halved: heat flow %+.3f %%, points at most %.4f K\n",
                GetParam().name, s.calculation.mesh.nx(), s.calculation.mesh.ny(), 100 * check.flowChange(),
                check.pointChange);
}

INSTANTIATE_TEST_SUITE_P(Forms, Case2,
                         ::testing::Values(Case2Form{"as_stated", kCase2Stated},
                                           Case2Form{
                                               "shipped_example",
                                               ReadFile(SourceDir() / "examples/iso10211-case2/detail.txt")}),
                         [](const auto& test) { return std::string(test.param.name); });

// Painting the air beside a face is the same as giving the face a boundary
// stretch: the shipped example and the case as stated agree to rounding.
TEST(Case2, PaintedAirIsTheSameAsBoundaryStretches) {
    const Solved stated = SolveText(kCase2Stated);
    const Solved painted = SolveText(ReadFile(SourceDir() / "examples/iso10211-case2/detail.txt"));
    for (const Reference& r : kCase2Reference)
        EXPECT_NEAR(PointTemperature(stated, r.point), PointTemperature(painted, r.point), 1e-9) << r.point;
    EXPECT_NEAR(EnvironmentFlow(stated, "inside"), EnvironmentFlow(painted, "inside"), 1e-9);
}

}  // namespace
}  // namespace heatsolver::testing
