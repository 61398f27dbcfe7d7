// How long the plot phases take on the fields that cost the most: every
// side crossing every one of the 1000 levels the ladder allows, values up to
// the float range, and a bundled-example-like field for comparison.
//
//   build/release/plot_benchmark

#include <benchmark/benchmark.h>

#include <cfloat>
#include <random>

#include "platform/hub/platform.h"
#include "plot/plot.h"
#include "plot/plot_state.h"
#include "state/shared_state.h"

namespace {

enum Field { kChecker, kCheckerSymmetric, kRandom, kFloatRange, kSmooth };

// Rebuilds all the state the plot phases read, so that each iteration starts from the same field.
void fill(Field field) {
    Shared = SharedState{};
    Plot = PlotState{};
    Platform::instance().reset();
    // The fixed seed makes kRandom the same field on every call.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> wide(-1.0e4f, 1.0e4f);
    for (int j = 1; j <= 20; ++j) {
        for (int i = 1; i <= 20; ++i) {
            float v = 0.0f;
            switch (field) {
            case kChecker:
            // Neighbours along a row or column differ by one in i + j, so each such side runs
            // between -1e4 and 1e4.
            case kCheckerSymmetric: v = (i + j) % 2 ? 1e4f : -1e4f; break;
            case kRandom: v = wide(random); break;
            case kFloatRange: v = (i + j) % 2 ? FLT_MAX : -FLT_MAX; break;
            // Rises evenly along the diagonal, from about -27.4 at (1, 1) to about 25.6 at (20,
            // 20).
            case kSmooth: v = -26.0f + 46.0f * static_cast<float>(i + j - 3) / 33.0f; break;
            }
            Shared.TempGrid(i, j) = v;
            Shared.CodeGrid(i, j) = static_cast<std::int16_t>((i * j) % 3);
        }
    }
    // Pins both ends of the range, which random values need not reach. In the checkered fields
    // these two nodes go against the pattern: (1, 2) would be high and (18, 18) low.
    if (field != kSmooth) {
        Shared.TempGrid(1, 2) = field == kFloatRange ? -FLT_MAX : -1e4f;
        Shared.TempGrid(18, 18) = field == kFloatRange ? FLT_MAX : 1e4f;
    }
    Shared.ProblemType = field == kCheckerSymmetric ? 0 : 1;
}

void PlotPhases(benchmark::State& state) {
    const auto field = static_cast<Field>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        fill(field);
        state.ResumeTiming();
        SetUpPlot();
        DrawConstructionOutline();
        TraceIsotherms();
        DrawLegendAndLabels();
        benchmark::DoNotOptimize(Platform::instance().screen().pixelVersion());
    }
    // Set from the last iteration, which stands for all of them because the field does not change.
    state.counters["levels"] = Shared.LevelCount;
}

BENCHMARK(PlotPhases)
    ->ArgName("field")
    ->Arg(kChecker)
    ->Arg(kCheckerSymmetric)
    ->Arg(kRandom)
    ->Arg(kFloatRange)
    ->Arg(kSmooth)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
