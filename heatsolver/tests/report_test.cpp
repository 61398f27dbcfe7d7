// What the report gives a student to hand in besides the field: psi in
// both dimension systems, a required temperature factor, the materials with
// their heat flows, the points of both fields, surface resistances of a
// stretch or a region of their own, and the problem type the plot needs.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "heatsolver/core/report.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

using Json = nlohmann::json;

Json JsonOf(const Solved& s) { return Json::parse(JsonReport(s.detail, s.calculation)); }

const std::string kCorner = R"(title corner
material brick clay-brick
environment outside -26 0.04
environment inside 20 0.13 0.25
rect outside -200 -200 2100 2100
rect brick 0 0 2100 2100
rect inside 510 510 2100 2100
point corner 510 510
flanking right 2100 internal 1590
flanking bottom 2100 internal 1590
window -128 -128 1152 1152
mesh 3 1.3
)";

// psi in internal dimensions is L2D less the same U-values times the
// internal lengths: it differs from psi by exactly U (l - l_i) summed.
TEST(Report, GivesPsiInBothDimensionSystems) {
    const Solved s = SolveText(kCorner);
    const Calculation& c = s.calculation;
    ASSERT_TRUE(c.psi && c.psiInternal);
    double between = 0.0;
    for (const FlankingResult& f : c.flanking)
        between += f.element.transmittance * (f.flanking.length - *f.flanking.internalLength) / 1000.0;
    EXPECT_NEAR(*c.psiInternal - *c.psi, between, 1e-12);
    EXPECT_GT(*c.psiInternal, 0.0);  // an outer corner loses more than its inside faces show
    const Json j = JsonOf(s);
    EXPECT_EQ(j["psi"].get<double>(), *c.psi);
    EXPECT_EQ(j["psi_internal"].get<double>(), *c.psiInternal);
    EXPECT_EQ(j["flanking"][0]["internal_length"].get<double>(), 1590.0);
    EXPECT_NEAR(j["flanking"][0]["u_l"].get<double>(), c.flanking[0].element.transmittance * 2.1, 1e-12);
    const std::string text = TextReport(s.detail, c);
    EXPECT_NE(text.find("  sum U l "), std::string::npos) << text;
    EXPECT_NE(text.find("psi_i = "), std::string::npos) << text;
    // Without internal lengths psi_internal is not given.
    const Solved plain = SolveText(Replace(Replace(kCorner, " internal 1590", ""), " internal 1590", ""));
    EXPECT_FALSE(plain.calculation.psiInternal);
    EXPECT_FALSE(JsonOf(plain).contains("psi_internal"));
    EXPECT_EQ(*plain.calculation.psi, *c.psi);
}

struct Requirement {
    const char* factor;
    bool meets;
};

class Required : public ::testing::TestWithParam<Requirement> {};

// fRsi of the corner is 0.576: 0.5 is met, 0.75 is not, and the status of
// a run is not the requirement's business.
TEST_P(Required, IsJudgedPerSurface) {
    const Solved s = SolveText(kCorner + "require frsi " + GetParam().factor + "\n");
    const Json j = JsonOf(s);
    EXPECT_EQ(j["f_rsi_required"].get<double>(), std::stod(GetParam().factor));
    ASSERT_EQ(j["surfaces"].size(), 1u);
    EXPECT_EQ(j["surfaces"][0]["meets_requirement"].get<bool>(), GetParam().meets);
    EXPECT_TRUE(s.calculation.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Report, Required,
                         ::testing::Values(Requirement{"0.5", true}, Requirement{"0.75", false},
                                           Requirement{"1", false}, Requirement{"0", true}));

// Each field's points: the first field's as before, the second's (with the
// surface resistances for surface temperatures) beside them, colder at the
// inside corner where the larger resistance lies.
TEST(Report, GivesThePointsOfBothFields) {
    const Solved s = SolveText(kCorner);
    const Json j = JsonOf(s);
    ASSERT_TRUE(j.contains("points_surface"));
    EXPECT_EQ(j["points"]["corner"].get<double>(), s.calculation.points[0]);
    EXPECT_LT(j["points_surface"]["corner"].get<double>(), j["points"]["corner"].get<double>() - 1.0);
    // One field only: no second set.
    const Solved one = SolveText(Replace(kCorner, "20 0.13 0.25", "20 0.13"));
    EXPECT_FALSE(JsonOf(one).contains("points_surface"));
}

// The heat that enters the brick from the inside leaves it to the outside,
// and is the environments' own heat flow.
TEST(Report, GivesEachMaterialWithItsSourceAndHeatFlows) {
    const Solved s = SolveText(Replace(kCorner, "rect inside",
                                       "material plaster 0.7\nrect plaster 500 500 2100 "
                                       "2100\nrect inside"));
    const Json j = JsonOf(s);
    ASSERT_EQ(j["materials"].size(), 2u);
    const Json& brick = j["materials"][0];
    EXPECT_EQ(brick["conductivity"].get<double>(), 0.81);
    EXPECT_EQ(brick["library"].get<std::string>(), "clay-brick");
    EXPECT_NE(brick["source"].get<std::string>().find("SNiP"), std::string::npos);
    EXPECT_EQ(brick["heat_flows"]["outside"].get<double>(), EnvironmentFlow(s, "outside"));
    EXPECT_FALSE(brick["heat_flows"].contains("inside"));
    const Json& plaster = j["materials"][1];
    EXPECT_TRUE(plaster["library"].is_null());
    EXPECT_EQ(plaster["source"].get<std::string>(), "given in the description");
    EXPECT_EQ(plaster["heat_flows"]["inside"].get<double>(), EnvironmentFlow(s, "inside"));
}

// A layered wall whose inside surface has its own resistance on a stretch,
// or on the painted air, flows as the environment with that resistance
// would, and stays one environment for L2D.
TEST(Report, TakesSurfaceResistancesOfAStretchOrARegion) {
    const std::string wall =
        "title wall\nmaterial brick clay-brick\nenvironment outside -26 0.04\n"
        "environment inside 20 R\nrect brick 0 0 500 1000\nboundary left outside\n";
    const double expected = 46.0 / (0.04 + 0.5 / 0.81 + 0.17) * 1.0;
    for (const std::string& text :
         {Replace(wall, "20 R", "20 0.17") + "boundary right inside\n",
          Replace(wall, "20 R", "20 0.13") + "boundary right inside resistance 0.17\n",
          Replace(wall, "20 R", "20 0.13") + "rect inside 500 0 600 1000 resistance 0.17\n",
          Replace(wall, "20 R", "20 0.13") +
              "boundary right 0 500 inside resistance 0.17\nboundary right 500 1000 "
              "inside resistance 0.17 0.25\n"}) {
        const Solved s = SolveText(text);
        EXPECT_NEAR(EnvironmentFlow(s, "inside"), expected, 1e-9) << text;
        ASSERT_EQ(s.calculation.couplings.size(), 1u);
        EXPECT_NEAR(s.calculation.couplings[0].coefficient, expected / 46.0, 1e-12);
    }
    // The resistance for surface temperatures of a stretch: its own, or the
    // environment's, or its resistance for heat flows.
    const Solved own =
        SolveText(Replace(wall, "20 R", "20 0.13 0.25") + "boundary right inside resistance 0.17\n");
    EXPECT_TRUE(own.calculation.separateSurfaceField);
    const double flux = 46.0 / (0.04 + 0.5 / 0.81 + 0.25);
    EXPECT_NEAR(own.calculation.surfaces[1].lowest.temperature, 20.0 - flux * 0.25, 1e-9);
}

struct Oriented {
    const char* name;
    std::string paint;  // the air around a 300 mm square of brick
    std::optional<int> type;
};

void PrintTo(const Oriented& o, std::ostream* os) { *os << o.name; }

class ProblemTypes : public ::testing::TestWithParam<Oriented> {};

// The type the plot draws the field as, from where the coldest and the
// warmest air lie in the window.
TEST_P(ProblemTypes, FitTheWindowedField) {
    const Solved s = SolveText(
        "title x\nmaterial brick clay-brick\nenvironment outside -26 0.04\n"
        "environment inside 20 0.13\nrect brick 0 0 1000 1000\n" +
        GetParam().paint);
    EXPECT_EQ(s.calculation.problemType, GetParam().type);
    const Json j = JsonOf(s);
    if (GetParam().type) EXPECT_EQ(j["problem_type"].get<int>(), *GetParam().type);
    else EXPECT_TRUE(j["problem_type"].is_null());
    EXPECT_EQ(s.calculation.warnings.empty(), GetParam().type.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Report, ProblemTypes,
    ::testing::Values(
        Oriented{"WallOutsideAtTheTop", "rect outside 0 0 1000 200\nrect inside 0 700 1000 1000\n", 0},
        Oriented{"CornerOutsideTopAndLeft",
                 "rect outside 0 0 1000 200\nrect outside 0 0 200 1000\nrect inside 500 500 1000 1000\n", 1},
        Oriented{"WallOutsideOnTheLeft", "rect outside 0 0 200 1000\nrect inside 700 0 1000 1000\n",
                 std::nullopt},
        Oriented{"WarmAtTheTop", "rect inside 0 0 1000 200\nrect outside 0 700 1000 1000\n", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace heatsolver::testing
