// A student's mistakes that solve to a plausible wrong answer: each must be
// told, as a warning at its line (the status stays 0) or as a refusal, and
// say what to write instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "heatsolver/core/numbers.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

// The wall corner of the examples: 510 mm brick, legs of 2100 mm, and the
// window of the plot.
std::string Corner(double leg, const std::string& flanking) {
    const std::string l = ShortestText(leg);
    return "title corner\nmaterial brick clay-brick\nenvironment outside -26 0.04\n"
           "environment inside 20 0.13 0.25\n"
           "rect outside -200 -200 " +
           l + " " + l + "\nrect brick 0 0 " + l + " " + l + "\nrect inside 510 510 " + l + " " + l + "\n" +
           flanking + "window -128 -128 " + ShortestText(std::min(leg, 1152.0)) + " " +
           ShortestText(std::min(leg, 1152.0)) + "\nmesh 3 1.3\n";
}

const std::string kFlanking = "flanking right 2100\nflanking bottom 2100\n";

struct Mistake {
    const char* name;
    std::string description;
    bool refused;
    int line;          // of the warning or the refusal; 0: any
    const char* says;  // part of the message
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

class Mistakes : public ::testing::TestWithParam<Mistake> {};

// Every figure a message gives as it would be written: no binary error of
// the mesh's metres or of a difference (0.7499999999999993, 0.0099999).
void ExpectNoBinaryFractions(const std::string& text) {
    static const std::regex binary("[0-9]\\.[0-9]*(0000000|9999999)[0-9]");
    EXPECT_FALSE(std::regex_search(text, binary)) << text;
}

TEST_P(Mistakes, AreToldWhereTheyAreWritten) {
    const Mistake& m = GetParam();
    if (m.refused) {
        try {
            SolveText(m.description);
            FAIL() << "accepted";
        } catch (const DescriptionError& e) {
            const std::string message = e.what();
            if (m.line) { EXPECT_EQ(e.where().line, m.line) << message; }
            EXPECT_NE(message.find(m.says), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            ExpectNoBinaryFractions(message);
        }
        return;
    }
    const Solved s = SolveText(m.description);
    std::string all;
    bool found = false;
    for (const Warning& w : s.calculation.warnings) {
        all += std::to_string(w.where.line) + ": " + w.text + "\n";
        ExpectNoBinaryFractions(w.text);
        if (w.text.find(m.says) != std::string::npos && (m.line == 0 || w.where.line == m.line)) found = true;
    }
    EXPECT_TRUE(found) << all;
}

INSTANTIATE_TEST_SUITE_P(
    Told, Mistakes,
    ::testing::Values(
        // 700 mm legs: 190 mm of undisturbed wall where 3 x 510 mm are needed.
        Mistake{
            "CutOffTooNear", Corner(700, "flanking right 700\nflanking bottom 700\n"), false, 8,
            "the right edge cuts the flanking element (outside | brick 510 mm | inside) 190 mm from the "
            "junction (where its layers first change), and a cut-off plane lies at least max(1000 mm, 3 x "
            "its 510 mm) = 1530 mm from it (EN ISO 10211); the lowest surface temperature comes out too "
            "cold and psi off: extend the element to x 2040"},
        Mistake{
            "FlankingInMetres", Corner(2100, "flanking right 2.1\nflanking bottom 2100\n"), false, 8,
            "the flanking element on the right edge counts 2.1 mm, but in the model it runs 1590 mm from the "
            "cut-off to the junction and 2300 mm to the far edge"},
        Mistake{"InternalLengthTooShort",
                Corner(2100,
                       "flanking right 2100 internal 159\nflanking bottom 2100 "
                       "internal 1590\n"),
                false, 8, "counts internally 159 mm"},
        Mistake{"FlankingLengthBeyondTheModel", Corner(2100, "flanking right 2100\nflanking bottom 2400\n"),
                false, 9, "counts 2400 mm, but in the model it runs 1590 mm"},
        Mistake{"PlainWallShorterThanTheModel",
                "title x\nmaterial a 1\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
                "rect out -100 0 0 600\nrect a 0 0 300 600\nrect in 300 0 400 600\nflanking top 500\n",
                false, 8, "counts 500 mm, but it runs undisturbed through the whole model, 600 mm"},
        Mistake{
            "DetailInMetres",
            "title corner\nmaterial brick clay-brick\nenvironment outside -26 0.04\nenvironment inside 20 "
            "0.13\nrect outside -0.2 -0.2 2.1 2.1\nrect brick 0 0 2.1 2.1\nrect inside 0.51 0.51 2.1 2.1\n",
            false, 5,
            "the detail is 2.3 x 2.3 mm, small for a building detail; the coordinates are in "
            "millimetres"},
        Mistake{
            "CavityOfRoomAir", Corner(2100, kFlanking) + "rect inside 200 700 300 1500\n", false, 12,
            "the air of inside lies in 2 separate regions, and the one at x 200 to 300, y 700 to 1500 mm is "
            "closed in by the construction, so its surfaces face inside's air at 20 C; an unventilated "
            "cavity is a material of equivalent conductivity (EN ISO 6946, EN ISO 10077-2)"},
        Mistake{"HeldAirAcrossAGap",
                "title gap\nmaterial a 1\nenvironment cold 0 0\nenvironment warm 20 0\n"
                "rect cold 0 -100 100 600\nrect warm 100 -100 200 600\nrect a 0 0 200 200\nrect a 0 300 200 "
                "500\n",
                true, 6, "touch along x 100 mm from y 200 to 300 mm, which closes a gap in the construction"},
        Mistake{"HeldAirBesideFreeAir",
                "title gap\nmaterial a 1\nenvironment cold 0 0\nenvironment warm 20 0.13\n"
                "rect cold 0 -100 100 600\nrect warm 100 -100 200 600\nrect a 0 0 200 200\nrect a 0 300 200 "
                "500\n",
                true, 6, "touch along x 100 mm from y 200 to 300 mm"},
        Mistake{"OneEnvironment",
                "title x\nmaterial a 1\nenvironment room 20 0.13\nrect a 0 0 100 100\nboundary left room\n",
                true, 3, "environment room is the only one, so no heat flows through the detail"},
        Mistake{"FoilThinnerThanTheMesh",
                "title x\nmaterial a 1\nmaterial foil 0.2\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
                "rect a 0 0 100 100\nrect foil 50 0 50.005 100\nboundary left out\nboundary right in\n",
                true, 7, "the rectangle is 0.005 mm wide, thinner than 0.01 mm"},
        Mistake{"StretchShorterThanTheMesh",
                "title x\nmaterial a 1\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
                "rect a 0 0 100 100\nboundary left 50 50.004 out\nboundary right in\n",
                true, 6, "the stretch is 0.004 mm long, shorter than 0.01 mm"},
        Mistake{"TooManyCells",
                "title x\nmaterial a 1\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
                "rect a 0 0 3000 3000\nboundary left out\nboundary right in\nmesh 0.1 1.01\n",
                true, 8, "give a larger smallest cell or growth ratio: for this detail 'mesh"}),
    [](const auto& test) { return std::string(test.param.name); });

// Thicknesses are compared as they are written: the same 0.01 mm at 50 mm
// as at 100 mm, where binary fractions differ.
TEST(Mistakes, ThicknessesAreComparedInDecimal) {
    for (const char* at : {"50 0 50.01", "100 0 100.01", "0.1 0 0.11", "99999.98 0 99999.99"}) {
        const std::string text = std::string("title x\nmaterial a 1\nenvironment out 0 0.04\n") +
                                 "environment in 20 0.13\nrect a -100000 0 100000 100\nrect a " + at +
                                 " 100\nboundary left out\nboundary right in\n";
        EXPECT_NO_THROW(ReadDetailText(text)) << at;
    }
}

// The advice for a mesh too large is worked out for the detail at hand:
// what it proposes is accepted.
TEST(Mistakes, TheProposedMeshFits) {
    const std::string text =
        "title x\nmaterial a 1\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
        "rect a 0 0 3000 3000\nboundary left out\nboundary right in\nmesh 0.5 1.05\n";
    CalculationOptions small;
    small.limits.maxCells = 5000;
    small.meshCheck = false;
    std::string message;
    try {
        SolveText(text, small);
    } catch (const DescriptionError& e) { message = e.what(); }
    const std::smatch found = [&] {
        std::smatch m;
        std::regex_search(message, m, std::regex("'(mesh [0-9. ]+)' gives ([0-9]+) x ([0-9]+) cells"));
        return m;
    }();
    ASSERT_EQ(found.size(), 4u) << message;
    const Solved s = SolveText(Replace(text, "mesh 0.5 1.05", found[1].str()), small);
    EXPECT_EQ(std::to_string(s.calculation.mesh.nx()), found[2].str());
    EXPECT_EQ(std::to_string(s.calculation.mesh.ny()), found[3].str());
}

// A well-made detail draws none of these warnings: the example's corner,
// and a wall described by its boundary stretches alone (no painted air, so
// no window can hold the plot's two temperatures and none is asked for).
TEST(Mistakes, AWellMadeDetailIsNotWarned) {
    for (const std::string& text :
         {Corner(2100, kFlanking),
          std::string("title x\nmaterial a 1\nenvironment out 0 0.04\nenvironment in 20 0.13\n"
                      "rect a 0 0 300 600\nboundary left out\nboundary right in\n")}) {
        const Solved s = SolveText(text);
        for (const Warning& w : s.calculation.warnings) ADD_FAILURE() << w.text;
    }
}

// The mesh check judges every environment's surfaces, a cellar's too: a
// change of the cellar's lowest surface temperature alone fails it.
TEST(MeshCheckOfEverySurface, JudgesEachEnvironment) {
    const Solved s = SolveText(
        "title x\nmaterial a 1\nenvironment out -10 0.04\nenvironment room 20 0.13\nenvironment cellar 5 "
        "0.13\nrect a 0 0 300 600\nboundary left out\nboundary right 0 300 room\nboundary right 300 600 "
        "cellar\n");
    ASSERT_TRUE(s.calculation.check);
    std::vector<std::string> judged;
    for (const MeshCheck::Surface& sc : s.calculation.check->surfaces)
        judged.push_back(s.detail.environments[static_cast<std::size_t>(sc.environment)].name);
    EXPECT_EQ(judged, (std::vector<std::string>{"out", "room", "cellar"}));
    MeshCheck check = *s.calculation.check;
    EXPECT_TRUE(check.passed());
    check.surfaces.back().after = check.surfaces.back().before - 0.1;
    EXPECT_FALSE(check.passed());
}

}  // namespace
}  // namespace heatsolver::testing
