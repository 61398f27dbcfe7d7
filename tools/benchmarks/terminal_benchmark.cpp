// What showing the plot page in a terminal costs: the symbols of the page
// at 80 x 25 (Braille, and the Linux console's blocks), the sixel and kitty
// images at 1280 x 960, and the bytes each sends for one whole page.
//
//   build/release/terminal_benchmark

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string_view>

#include "fieldfile/field_file.h"
#include "platform/hub/module_host.h"
#include "platform/hub/platform.h"
#include "platform/terminal/ansi_text_renderer.h"
#include "platform/terminal/kitty_image.h"
#include "platform/terminal/plot_cells.h"
#include "platform/terminal/sixel_image.h"
#include "plot/plot.h"
#include "plot/plot_state.h"
#include "state/shared_state.h"

namespace {

// The wall-corner example at its final pause, the prompt included.
const vga::VirtualScreen& plotPage() {
    // Built once, on the first call, and shared by all the benchmarks here. The reference is to
    // the platform's own screen, not a copy, so a later reset or drawing would change what the
    // remaining benchmarks measure.
    static const vga::VirtualScreen& screen = [&]() -> const vga::VirtualScreen& {
        // LoadFieldFile is given no path, so the working directory is set first; it stays changed
        // for the rest of the process.
        if (chdir(VARN_SOURCE_DIR "/examples/wall-corner") != 0) std::abort();
        Platform::instance().reset();
        LoadFieldFile();
        Shared.ProblemType = 1;
        SetUpPlot();
        DrawConstructionOutline();
        TraceIsotherms();
        DrawLegendAndLabels();
        vga::VirtualScreen& s = Platform::instance().screen();
        constexpr std::string_view prompt = "          PRESS KEY \" ENTER \" ";
        s.consoleLineBreak();
        s.consoleLineBreak();
        s.consoleLineBreak();
        for (char c : prompt) s.consolePut(static_cast<std::uint8_t>(c));
        s.consoleLineBreak();
        return s;
    }();
    return screen;
}

// Times only the conversion of the page into a grid of cells. The page is fetched and the
// converter made before the loop, and the last grid is turned into terminal output after it.
void Symbols(benchmark::State& state, term::SymbolSet set, term::ColourDepth depth,
             term::PlotShape shape = {80, 25}) {
    const vga::VirtualScreen& screen = plotPage();
    term::PlotCells cells(set, programHost());
    term::TermGrid grid;
    for (auto _ : state) {
        grid = cells.render(screen, shape);
        benchmark::DoNotOptimize(grid);
    }
    // A new renderer has sent nothing before, so this single update gives the size of a whole page
    // and not of a change to one.
    term::AnsiRenderer renderer(depth);
    state.counters["bytes"] = static_cast<double>(renderer.update(term::Frame{grid, {}}).size());
}

void PlotSymbols80x25(benchmark::State& state) {
    Symbols(state, term::SymbolSet::Thin, term::ColourDepth::TrueColour);
}
void PlotSymbols80x25In256Colours(benchmark::State& state) {
    Symbols(state, term::SymbolSet::Thin, term::ColourDepth::Indexed256);
}
void PlotSymbols160x60(benchmark::State& state) {
    Symbols(state, term::SymbolSet::Thin, term::ColourDepth::TrueColour, term::plotShape(200, 60));
}
void PlotLinuxConsole80x25(benchmark::State& state) {
    Symbols(state, term::SymbolSet::LinuxConsole, term::ColourDepth::Ansi16);
}

// The encoder is a template argument, so it must have exactly this signature; each encoder gives a
// separate benchmark function.
template <std::string (*Encode)(std::span<const std::uint8_t>, int, int, const std::array<vga::Rgb, 16>&,
                                int)>
void Image(benchmark::State& state) {
    const vga::VirtualScreen& screen = plotPage();
    const int scale = static_cast<int>(state.range(0));
    std::string out;
    for (auto _ : state) {
        out = Encode(screen.pixels(), vga::kWidth, vga::kHeight, screen.palette(), scale);
        benchmark::DoNotOptimize(out);
    }
    // The size of the last encoding, which is the figure for one page and not a sum over the
    // iterations.
    state.counters["bytes"] = static_cast<double>(out.size());
}

// The sixel encoder with its cells left unfilled.
std::string sixel(std::span<const std::uint8_t> pixels, int width, int height,
                  const std::array<vga::Rgb, 16>& palette, int scale) {
    // Gives the encoder the five-parameter form that Image accepts.
    return term::encodeSixel(pixels, width, height, palette, scale);
}

}  // namespace

BENCHMARK(PlotSymbols80x25)->Unit(benchmark::kMillisecond);
BENCHMARK(PlotSymbols80x25In256Colours)->Unit(benchmark::kMillisecond);
BENCHMARK(PlotSymbols160x60)->Unit(benchmark::kMillisecond);
BENCHMARK(PlotLinuxConsole80x25)->Unit(benchmark::kMillisecond);
// The argument is the scale handed to the encoder, so each image format is measured at 1 and at 2;
// Name replaces the template spelling in the report.
BENCHMARK(Image<sixel>)->Name("Sixel")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Image<term::encodeKitty>)->Name("Kitty")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
