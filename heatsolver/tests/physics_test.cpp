// Known answers of conduction that the finite-volume model must reproduce:
// a layered wall exactly as its one-dimensional solution, the conduction
// shape factor of a corner, and what the coupling coefficients and the
// linear thermal transmittance mean.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "heatsolver/core/conduction.h"
#include "heatsolver/core/evaluation.h"
#include "heatsolver/core/field_file.h"
#include "heatsolver/core/numbers.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

struct Layer {
    double thickness;     // mm
    double conductivity;  // W/(m K)
};

struct WallCase {
    const char* name;
    std::vector<Layer> layers;
    std::string mesh;  // a mesh line, or empty for the default
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

constexpr double kOutside = -26.0, kInside = 20.0, kRse = 0.04, kRsi = 0.13;
constexpr double kHeight = 600.0;  // mm

// The layers side by side from x = 0, outside air on the left edge and
// inside air on the right, the top and bottom edges adiabatic; a point on
// every face and interface, at mid-height.
std::string WallDescription(const WallCase& c) {
    std::string text = "title layered wall\nenvironment outside -26 0.04\nenvironment inside 20 0.13\n";
    double x = 0;
    for (std::size_t k = 0; k < c.layers.size(); ++k) {
        text += "material m" + std::to_string(k) + " " + ShortestText(c.layers[k].conductivity) + "\n";
        text += "rect m" + std::to_string(k) + " " + ShortestText(x) + " 0 " +
                ShortestText(x + c.layers[k].thickness) + " " + ShortestText(kHeight) + "\n";
        text += "point p" + std::to_string(k) + " " + ShortestText(x) + " 300\n";
        x += c.layers[k].thickness;
    }
    text += "point p" + std::to_string(c.layers.size()) + " " + ShortestText(x) + " 300\n";
    text += "boundary left outside\nboundary right inside\n";
    if (!c.mesh.empty()) text += c.mesh + "\n";
    return text;
}

class LayeredWall : public ::testing::TestWithParam<WallCase> {};

// A wall of full-height layers carries a one-dimensional flow: the flux is
// the temperature difference over the series resistance, and the
// temperature runs straight through each layer. The harmonic mean between
// cells keeps this exact on any mesh, graded or not.
TEST_P(LayeredWall, IsExactAgainstItsOneDimensionalSolution) {
    const WallCase& c = GetParam();
    const Solved s = SolveText(WallDescription(c));
    double resistance = kRse + kRsi;
    for (const Layer& l : c.layers) resistance += l.thickness / 1000.0 / l.conductivity;
    const double flux = (kInside - kOutside) / resistance;  // W/m2

    // The heat flow per metre of length through the 600 mm of height.
    EXPECT_NEAR(EnvironmentFlow(s, "inside"), flux * kHeight / 1000.0, 1e-9 * flux);
    EXPECT_NEAR(EnvironmentFlow(s, "outside"), -flux * kHeight / 1000.0, 1e-9 * flux);

    // The surface and interface temperatures, and the field between them.
    std::vector<double> interfaces{0.0};
    std::vector<double> at{kOutside + flux * kRse};
    for (const Layer& l : c.layers) {
        interfaces.push_back(interfaces.back() + l.thickness);
        at.push_back(at.back() + flux * l.thickness / 1000.0 / l.conductivity);
    }
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_NEAR(PointTemperature(s, "p" + std::to_string(k)), at[k], 1e-9) << "interface " << k;
    const auto exact = [&](double x) {
        for (std::size_t k = 0; k + 1 < interfaces.size(); ++k)
            if (x <= interfaces[k + 1])
                return at[k] +
                       (at[k + 1] - at[k]) * (x - interfaces[k]) / (interfaces[k + 1] - interfaces[k]);
        return at.back();
    };
    const Conduction heat(s.detail, s.calculation.mesh, false);
    const FieldCells cells = SampleWindow(heat, s.calculation.field);
    for (int i = 1; i <= kFieldCells; ++i) {
        double x = 0, y = 0;
        FieldCellCentre(s.detail.window, i, 7, x, y);
        EXPECT_NEAR(cells[static_cast<std::size_t>(6 * kFieldCells + i - 1)].temperature, exact(x), 1e-9)
            << "field cell " << i;
    }
    EXPECT_NEAR(s.calculation.surfaces[1].lowest.temperature, at.back(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, LayeredWall,
    ::testing::Values(WallCase{"brick", {{510, 0.81}}, ""},
                      WallCase{"brick_wool_concrete", {{250, 0.81}, {120, 0.069}, {160, 2.04}}, ""},
                      WallCase{"with_a_foil", {{100, 1.15}, {0.05, 230}, {80, 0.035}, {12.5, 0.25}}, ""},
                      WallCase{"coarse_uniform_cells", {{200, 0.81}, {100, 0.035}}, "mesh 40 1"},
                      WallCase{"steep_growth", {{300, 2.0}, {50, 0.022}, {20, 0.17}}, "mesh 0.2 2 90"}),
    [](const auto& test) { return std::string(test.param.name); });

// A straight wall has no thermal bridge: its coupling coefficient is all
// the flanking element's U times its length, and psi is zero.
TEST(LinearThermalTransmittance, OfAStraightWallIsZero) {
    WallCase wall{"wall", {{250, 0.81}, {120, 0.069}}, ""};
    std::string text = WallDescription(wall);
    text += "flanking top 300\nflanking bottom 300\n";
    const Solved s = SolveText(text);
    ASSERT_TRUE(s.calculation.psi.has_value());
    EXPECT_NEAR(*s.calculation.psi, 0.0, 1e-9);
    ASSERT_EQ(s.calculation.flanking.size(), 2u);
    EXPECT_NEAR(s.calculation.flanking[0].element.transmittance,
                1.0 / (0.04 + 0.25 / 0.81 + 0.12 / 0.069 + 0.13), 1e-12);
}

// The conduction shape factor of the edge where two walls of equal
// thickness t meet at a right angle, with the inside faces held at one
// temperature and the outside faces at another: the heat flow per metre of
// edge is Q = lambda dT (l1 / t + l2 / t + S), where l1 and l2 are the
// lengths of the two inside faces from the inside corner to the cut-off
// planes (the plane-wall parts counted on their inside faces). S = 0.54 is
// the classical value of this edge factor (Langmuir's); the conformal map
// of the corner gives 0.559.
TEST(ConductionShapeFactor, OfAnIsothermalCornerIsAbout054) {
    const double t = 100, L = 1600;  // mm: walls 15 t long beyond the corner
    const std::string text =
        "title corner\nmaterial wall 1.7\nenvironment cold 0 0\nenvironment warm 10 0\n"
        "rect cold -100 -100 1600 1600\nrect wall 0 0 1600 100\nrect wall 0 0 100 1600\n"
        "rect warm 100 100 1600 1600\n";
    const Solved s = SolveText(text);
    const double q = EnvironmentFlow(s, "warm");
    const double inside = (L - t) / t;
    const double shape = q / (1.7 * 10.0) - 2.0 * inside;
    EXPECT_NEAR(shape, 0.54, 0.03);
    std::printf("shape factor of the isothermal corner: %.4f\n", shape);
    ASSERT_TRUE(s.calculation.check.has_value());
    EXPECT_TRUE(s.calculation.check->flowBounded);
    EXPECT_LT(std::fabs(s.calculation.check->flowChange()), 0.01);
}

// With three environments the coupling coefficients come from one solve per
// environment; by superposition they give back each environment's heat flow
// at the actual temperatures.
TEST(CouplingCoefficients, OfThreeEnvironmentsGiveBackTheHeatFlows) {
    const std::string text = R"(title wall between outside and two rooms
material brick clay-brick
material wool mineral-wool
environment outside -10 0.04
environment living 20 0.13
environment cellar 5 0.13
rect outside 0 -100 2100 0
rect brick 0 0 2100 300
rect living 0 300 1000 1200
rect wool 1000 300 1100 1200
rect cellar 1100 300 2100 1200
)";
    const Solved s = SolveText(text);
    const Detail& d = s.detail;
    ASSERT_EQ(s.calculation.couplings.size(), 3u);
    std::vector<std::vector<double>> L(3, std::vector<double>(3, 0.0));
    for (const Coupling& c : s.calculation.couplings) {
        EXPECT_GT(c.coefficient, 0.0);
        L[static_cast<std::size_t>(c.a)][static_cast<std::size_t>(c.b)] = c.coefficient;
        L[static_cast<std::size_t>(c.b)][static_cast<std::size_t>(c.a)] = c.coefficient;
    }
    for (std::size_t a = 0; a < 3; ++a) {
        double flow = 0.0;
        for (std::size_t b = 0; b < 3; ++b)
            flow += L[a][b] * (d.environments[a].temperature - d.environments[b].temperature);
        EXPECT_NEAR(s.calculation.flows.environment[a], flow, 1e-9 * s.calculation.flows.through) << a;
    }
    EXPECT_LT(std::fabs(s.calculation.flows.balance), 1e-9 * s.calculation.flows.through);
}

// An environment that touches no construction is coupled to nothing: its
// pairs are left out instead of told as zeros.
TEST(CouplingCoefficients, OnlyOfEnvironmentsThatTouchTheConstruction) {
    const std::string text = R"(title wall between outside and two rooms
material brick clay-brick
material wool mineral-wool
environment outside -10 0.04
environment attic 0 0.1
environment living 20 0.13
environment cellar 5 0.13
rect outside 0 -100 2100 0
rect brick 0 0 2100 300
rect living 0 300 1000 1200
rect wool 1000 300 1100 1200
rect cellar 1100 300 2100 1200
)";
    const Solved s = SolveText(text, {{}, false});
    ASSERT_EQ(s.calculation.couplings.size(), 3u);
    for (const auto& c : s.calculation.couplings) {
        EXPECT_NE(c.a, 1);
        EXPECT_NE(c.b, 1);
    }
}

// No temperature of a field lies outside the range of its environments',
// and surfaces held at one temperature have it exactly.
TEST(Field, LiesBetweenItsEnvironmentsAndHoldsHeldSurfaces) {
    const Solved s = SolveText(ReadFile(SourceDir() / "examples/iso10211-case1/detail.txt"));
    for (double t : s.calculation.field) {
        EXPECT_GE(t, -1e-12);
        EXPECT_LE(t, 20.0 + 1e-12);
    }
    const Conduction heat(s.detail, s.calculation.mesh, false);
    // On AB, away from B, the face temperature is the held 20 C.
    EXPECT_EQ(VertexTemperature(heat, s.calculation.field, 175, 0), 20.0);
    EXPECT_EQ(VertexTemperature(heat, s.calculation.field, 0, 350), 0.0);
}

}  // namespace
}  // namespace heatsolver::testing
