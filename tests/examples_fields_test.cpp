// The bundled example fields: each is what the solver makes from its detail
// today, so a field file cannot drift from the description kept beside it,
// and each has the shape the plot needs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "fieldfile/field_file.h"
#include "heat_solver.h"
#include "plot/plot.h"
#include "state/shared_state.h"
#include "support/fresh_run.h"

using namespace heatsolver;

namespace {

struct Example {
    const char* folder;
    int problemType;  // the answer its README asks for
};

void PrintTo(const Example& e, std::ostream* os) {
    *os << e.folder << " (problem type " << e.problemType << ")";
}

constexpr Example kExamples[] = {
    {"floor-slab", 0},
    {"panel-joint", 0},
    {"wall-corner", 1},
    {"corner-panel-joint", 1},
};

std::filesystem::path ExamplesDir() { return std::filesystem::path(VARN_SOURCE_DIR) / "examples"; }

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Detail ReadDetail(const Example& e) {
    std::ifstream in(ExamplesDir() / e.folder / "detail.txt");
    if (!in) throw std::runtime_error(std::string("no detail.txt in ") + e.folder);
    return ParseDetail(in);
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

TEST_P(BundledExample, FieldFileIsWhatTheSolverMakesFromItsDetail) {
    const Example& e = GetParam();
    const Detail detail = ReadDetail(e);
    const std::string made = FormatFieldFile(detail, Solve(detail));
    EXPECT_EQ(ReadAll(ExamplesDir() / e.folder / "VARNFLD"), made)
        << "make it again: varn-heatsolver examples/" << e.folder << "/detail.txt -o examples/" << e.folder
        << "/VARNFLD";
}

// The README promises the isotherms -16, -6, 4 and 14 for every example.
TEST_P(BundledExample, LadderRunsFromOutsideToInsideAirThroughFourLevels) {
    const Detail detail = ReadDetail(GetParam());
    EXPECT_EQ(detail.at(1, 2).kind, CellKind::OutsideAir);
    EXPECT_EQ(detail.at(18, 18).kind, CellKind::InsideAir);
    EXPECT_EQ(LevelsDrawn(GetParam()), 4);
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

// What flows in from the room leaves to the outside, and no cell gains or
// loses heat, on the example with the most materials and bridges.
TEST(BundledExamples, CornerPanelJointConservesEnergy) {
    const Detail detail = ReadDetail(kExamples[3]);
    const HeatFlows flows = ComputeHeatFlows(detail, Solve(detail));
    EXPECT_GT(flows.fromInside, 0.0);
    EXPECT_NEAR(flows.toOutside, flows.fromInside, 1e-6 * flows.fromInside);
    EXPECT_LT(flows.largestCellImbalance, 1e-5 * flows.fromInside);
}

}  // namespace
