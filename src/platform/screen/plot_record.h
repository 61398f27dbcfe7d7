// What the plot shows, for the displays: the field's title, its 20 x 20
// temperatures and codes, where each field cell's centre lies on the
// 640 x 480 screen, and the levels with their colours. The plot phase hands
// it over once it has drawn; it holds while the plot stands on the screen and
// is forgotten when the screen next changes mode or is cleared.
//
// It is read-only to everyone but that phase: a display builds probes,
// readouts and titles on it beside the VGA picture, never in it. Header only,
// so that a display module reads it without linking the core; a module gets
// it from its host table (hub/module_host.h), the page through its bridge.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vga {

struct PlotLevel {
    float value = 0.0f;   // the temperature of the isotherm, as it was traced
    int shown = 0;        // the value as the legend writes it
    int colour = 0;       // the palette index the isotherm was drawn in
    std::uint32_t rgb{};  // that entry's colour, 0x00RRGGBB (the core fills it in)
};

struct PlotRecord {
    static constexpr int kCells = 20;

    // Line 1 of the field file: UTF-8 with control characters and invalid
    // bytes spelt out, the blanks at its ends dropped.
    std::string title;
    // Cell (i, j) from 1, i the column and j the row, at [(j - 1) * 20 + (i - 1)].
    std::array<float, kCells * kCells> temperature{};
    std::array<std::int16_t, kCells * kCells> code{};
    // The screen pixel at the centre of column i is centreX[i - 1], of row j
    // centreY[j - 1]; they grow left to right and top to bottom.
    std::array<float, kCells> centreX{}, centreY{};
    std::vector<PlotLevel> levels;

    static constexpr std::size_t at(int i, int j) {
        return static_cast<std::size_t>((j - 1) * kCells + (i - 1));
    }
};

}  // namespace vga

// The plot phase's handover, and what the core keeps of it (null when no plot
// stands on the screen).
void PublishPlotRecord(vga::PlotRecord record);
const vga::PlotRecord* ShownPlotRecord();
