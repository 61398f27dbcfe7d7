// The bundled example fields: each is what the calculation program makes
// from its detail today, so a field file cannot drift from the description
// kept beside it, and each has the shape the plot needs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "driver/run_program.h"
#include "fieldfile/field_file.h"
#include "heatsolver/core/calculation.h"
#include "heatsolver/core/description_reader.h"
#include "plot/plot.h"
#include "state/shared_state.h"

using namespace heatsolver;

namespace {

struct Example {
    const char* folder;
    int problemType;  // the answer its README asks for
    int levels;       // the isotherms the plot draws
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.folder << " (problem type " << e.problemType << ")";
}

// The four details of the program's Table 1, -26 C outside and 20 C inside,
// draw the levels -16, -6, 4 and 14; the two validation cases, 0 and 20 C,
// draw 10.
constexpr Example kExamples[] = {
    {"floor-slab", 0, 4},         {"panel-joint", 0, 4},    {"wall-corner", 1, 4},
    {"corner-panel-joint", 1, 4}, {"iso10211-case1", 1, 1}, {"iso10211-case2", 1, 1},
};

std::filesystem::path ExamplesDir() { return std::filesystem::path(VARN_SOURCE_DIR) / "examples"; }

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Detail ReadExample(const Example& e) {
    return ReadDetailText(ReadAll(ExamplesDir() / e.folder / "detail.txt"));
}

// The number of isotherm levels the program itself draws from the example's
// field file, with the example's problem type.
int LevelsDrawn(const Example& e) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ExamplesDir() / e.folder);
    StartFreshRun();
    LoadFieldFile();
    std::filesystem::current_path(before);
    Shared.ProblemType = e.problemType;
    SetUpPlot();
    TraceIsotherms();
    const int levels = Shared.LevelCount;
    StartFreshRun();
    return levels;
}

class BundledExample : public ::testing::TestWithParam<Example> {};

// Converged, and without a warning (the window puts the outside air at
// cell (1,2) and the inside air at (18,18)).
TEST_P(BundledExample, FieldFileIsWhatTheCalculationMakesFromItsDetail) {
    const Example& e = GetParam();
    const Calculation calc = Calculate(ReadExample(e));
    EXPECT_EQ(ReadAll(ExamplesDir() / e.folder / "VARNFLD"), calc.fieldFile)
        << "make it again: varn-heatsolver examples/" << e.folder << "/detail.txt -o examples/" << e.folder
        << "/VARNFLD";
    for (const Warning& w : calc.warnings) ADD_FAILURE() << "line " << w.where.line << ": " << w.text;
    ASSERT_TRUE(calc.check.has_value());
    EXPECT_TRUE(calc.check->passed());
}

TEST_P(BundledExample, LadderRunsFromOutsideToInsideAir) {
    EXPECT_EQ(LevelsDrawn(GetParam()), GetParam().levels);
}

TEST_P(BundledExample, ReadmeAsksForItsProblemType) {
    const Example& e = GetParam();
    const std::string readme = ReadAll(ExamplesDir() / e.folder / "README.md");
    EXPECT_NE(readme.find("problem type " + std::to_string(e.problemType)), std::string::npos) << readme;
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample, ::testing::ValuesIn(kExamples), [](const auto& info) {
    std::string name = info.param.folder;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

TEST(BundledExamples, EveryFolderIsCheckedHere) {
    std::set<std::string> folders, listed;
    for (const auto& entry : std::filesystem::directory_iterator(ExamplesDir()))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    for (const Example& e : kExamples) listed.insert(e.folder);
    EXPECT_EQ(folders, listed);
}

// What flows in from the room leaves to the outside, on the example with
// the most materials and bridges.
TEST(BundledExamples, CornerPanelJointConservesEnergy) {
    const Calculation calc = Calculate(ReadExample(kExamples[3]), {{}, false});
    ASSERT_EQ(calc.flows.environment.size(), 2u);
    EXPECT_GT(calc.flows.environment[1], 0.0);
    EXPECT_NEAR(calc.flows.environment[0], -calc.flows.environment[1], 1e-9 * calc.flows.environment[1]);
}

}  // namespace
