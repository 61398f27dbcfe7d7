// What a calculation costs: the validation case 2 as a run makes it (its
// default mesh, both solves and the mesh check), and one solve on a mesh of
// 1000 x 1000 cells: of the wall corner example (its air is no unknown), and
// of a square of brick between two air temperatures, where every cell is an
// unknown. The peak memory of the process is a counter; for the figure of
// one benchmark alone run it alone (--benchmark_filter).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>

#include "heatsolver/core/calculation.h"
#include "heatsolver/core/conduction.h"
#include "heatsolver/core/description_reader.h"
#include "heatsolver/core/steady_state.h"

namespace {

using namespace heatsolver;

std::string Example(const char* name) {
    std::ifstream in(std::string(VARN_SOURCE_DIR) + "/examples/" + name + "/detail.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Case2DefaultMesh(benchmark::State& state) {
    const std::string text = Example("iso10211-case2");
    std::size_t unknowns = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable only counts
        const Calculation c = Calculate(ReadDetailText(text));
        unknowns = c.unknowns;
        benchmark::DoNotOptimize(c.fieldFile.data());
    }
    state.counters["unknowns"] = static_cast<double>(unknowns);
}
BENCHMARK(Case2DefaultMesh)->Unit(benchmark::kMillisecond);

// One solve (assembly, factorisation, the field) on equal cells of about
// `cell` mm, which make about 1000 x 1000 cells of the example.
constexpr const char* kBrickSquare = R"(title a square of brick
material brick clay-brick
environment outside -26 0.04
environment inside 20 0.13
rect brick 0 0 1000 1000
boundary top outside
boundary bottom inside
)";

void Solve1000(benchmark::State& state, std::string text, double cell) {
    Detail detail = ReadDetailText(text);
    detail.mesh.uniform = cell;
    const Mesh mesh = BuildMesh(detail, {4'000'000, 4'000'000});
    const std::vector<double> temperatures{detail.environments[0].temperature,
                                           detail.environments[1].temperature};
    std::size_t unknowns = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop variable only counts
        const Conduction heat(detail, mesh, false);
        const SteadyState solved(heat);
        unknowns = solved.unknowns();
        const std::vector<double> field = solved.solve(temperatures);
        benchmark::DoNotOptimize(field.data());
    }
    state.counters["columns"] = static_cast<double>(mesh.nx());
    state.counters["rows"] = static_cast<double>(mesh.ny());
    state.counters["unknowns"] = static_cast<double>(unknowns);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK_CAPTURE(Solve1000, wall_corner, Example("wall-corner"), 2.3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Solve1000, brick_square_all_unknown, kBrickSquare, 1.0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
