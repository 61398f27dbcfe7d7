// The temperature probe: the value of the plotted field at a point of the
// screen, taken the way the isotherms take the field, linear between
// neighbouring cell centres along the grid lines, and so bilinear within the
// square between four centres. At a cell's centre it is exactly that cell's
// temperature. Between the outermost centres and the field's edge (half a
// cell further out) the value is that of the edge's centres, since the field
// holds nothing beyond them. Outside the 20 x 20 cells there is no reading.
//
// Header only: every display, the window and terminal modules and the page,
// probes with this one piece of arithmetic without linking the core.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/screen/plot_record.h"

namespace display {

struct ProbeReading {
    int column = 0, row = 0;  // the cell under the point, from 1
    std::int16_t code = 0;    // its construction code
    double temperature = 0.0;
};

namespace probe_detail {

using Centres = std::array<float, vga::PlotRecord::kCells>;

// The cell (from 1) whose span holds v, the spans meeting halfway between
// centres; 0 outside them all.
inline int cellAt(const Centres& c, double v) {
    constexpr int n = vga::PlotRecord::kCells;
    auto centre = [&c](int k) { return double(c[static_cast<std::size_t>(k - 1)]); };
    for (int k = 1; k <= n; ++k) {
        const double low = k == 1 ? centre(1) - (centre(2) - centre(1)) / 2 : (centre(k - 1) + centre(k)) / 2;
        const double high =
            k == n ? centre(n) + (centre(n) - centre(n - 1)) / 2 : (centre(k) + centre(k + 1)) / 2;
        if (low <= v && v < high) return k;
    }
    return 0;
}

// The centres v lies between (from 1) and how far along, 0..1; at or beyond
// the outermost centres both are that centre.
struct Between {
    int first = 1, second = 1;
    double along = 0.0;
};
inline Between between(const Centres& c, double v) {
    constexpr int n = vga::PlotRecord::kCells;
    if (!(v > double(c[0]))) return {1, 1, 0.0};
    if (!(v < double(c[n - 1]))) return {n, n, 0.0};
    int k = 1;
    while (k < n - 1 && !(v < double(c[static_cast<std::size_t>(k)]))) ++k;
    const double from = c[static_cast<std::size_t>(k - 1)], to = c[static_cast<std::size_t>(k)];
    return {k, k + 1, (v - from) / (to - from)};
}

}  // namespace probe_detail

// The reading at screen point (x, y), in the screen's pixels (a pixel's
// coordinate is its column or row, as the plot draws); none outside the field.
inline std::optional<ProbeReading> probeField(const vga::PlotRecord& plot, double x, double y) {
    const int column = probe_detail::cellAt(plot.centreX, x), row = probe_detail::cellAt(plot.centreY, y);
    if (column == 0 || row == 0) return std::nullopt;
    const probe_detail::Between bx = probe_detail::between(plot.centreX, x);
    const probe_detail::Between by = probe_detail::between(plot.centreY, y);
    // Only the terms that weigh something: at a centre the sum is the
    // cell's own value, whatever its neighbours hold.
    double sum = 0.0;
    auto add = [&](int i, int j, double weight) {
        if (weight != 0.0) sum += weight * double(plot.temperature[vga::PlotRecord::at(i, j)]);
    };
    add(bx.first, by.first, (1 - bx.along) * (1 - by.along));
    add(bx.second, by.first, bx.along * (1 - by.along));
    add(bx.first, by.second, (1 - bx.along) * by.along);
    add(bx.second, by.second, bx.along * by.along);
    return ProbeReading{column, row, plot.code[vga::PlotRecord::at(column, row)], sum};
}

// The temperature to 0.1 °C, "12.3", "-0.5", "0.0" (never "-0.0").
inline std::string tenthsOfDegree(double t) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", t);
    std::string s = text;
    if (s == "-0.0") s = "0.0";
    return s;
}

// What a display shows of a reading, in the program's language (UTF-8):
// "t = 12.3 °C, строка 5, столбец 7, код 2".
inline std::string probeReadout(const ProbeReading& r) {
    return "t = " + tenthsOfDegree(r.temperature) + " °C, строка " + std::to_string(r.row) + ", столбец " +
           std::to_string(r.column) + ", код " + std::to_string(r.code);
}

}  // namespace display
