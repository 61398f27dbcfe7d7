#include <string_view>
#include <utility>

#include "platform/io/printable_text.h"
#include "platform/screen/plot_record.h"
#include "plot/plot.h"
#include "plot/plot_state.h"

// The displays read the plot from this record, not from its pixels, so every
// value in it is the one the phases drew with: the centres as the isotherm
// tracer places them, the levels formed as the ladder formed them.
void DescribeDrawnPlot() {
    vga::PlotRecord record;

    std::string_view title(Shared.FieldTitle, sizeof Shared.FieldTitle);
    const auto first = title.find_first_not_of(' ');
    title = first == std::string_view::npos ? std::string_view{} : title.substr(first);
    title = title.substr(0, title.find_last_not_of(' ') + 1);
    record.title = printable(title);

    for (int j = 1; j <= vga::PlotRecord::kCells; ++j) {
        for (int i = 1; i <= vga::PlotRecord::kCells; ++i) {
            record.temperature[vga::PlotRecord::at(i, j)] = Shared.TempGrid(i, j);
            record.code[vga::PlotRecord::at(i, j)] = Shared.CodeGrid(i, j);
        }
    }
    for (int k = 1; k <= vga::PlotRecord::kCells; ++k) {
        record.centreX[static_cast<std::size_t>(k - 1)] =
            Real32(double(Shared.GridOriginX) + double(Shared.GridStepX) * double(k - 1) +
                   double(Shared.GridStepX) / 2.0);
        record.centreY[static_cast<std::size_t>(k - 1)] =
            Real32(double(Shared.GridOriginY) + double(Shared.GridStepY) * double(k - 1) +
                   double(Shared.GridStepY) / 2.0);
    }

    float value = Shared.TempGrid(1, 2);
    std::int32_t colour = kFirstLevelColour;
    for (std::int32_t k = 1; k <= Shared.LevelCount; ++k) {
        const double sum = double(value) + double(Shared.LevelStep);
        value = Real32(sum);
        // The screen draws a colour past 15 in 15.
        record.levels.push_back({value, TruncateToInt(sum), colour > 15 ? 15 : colour, 0});
        colour += 1;
    }
    PublishPlotRecord(std::move(record));
}
