// The temperature probe every display shows: where it reads the field and
// what it says.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/display/field_probe.h"
#include "platform/screen/plot_record.h"

namespace {

// The plot's own layout: 20-pixel cells from (40, 40), centres at 50, 70, ...
// Temperatures 10 * column + 100 * row, so any mix of neighbours shows in the
// result; codes column + 20 * row.
vga::PlotRecord LinearField() {
    vga::PlotRecord plot;
    for (int k = 1; k <= 20; ++k) {
        plot.centreX[static_cast<std::size_t>(k - 1)] = static_cast<float>(50 + 20 * (k - 1));
        plot.centreY[static_cast<std::size_t>(k - 1)] = static_cast<float>(50 + 20 * (k - 1));
    }
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) {
            plot.temperature[vga::PlotRecord::at(i, j)] = static_cast<float>(10 * i + 100 * j);
            plot.code[vga::PlotRecord::at(i, j)] = static_cast<std::int16_t>(i + 20 * j);
        }
    return plot;
}

TEST(FieldProbe, ReadsTheFieldBetweenCentresAsTheIsothermsDo) {
    const vga::PlotRecord plot = LinearField();
    const struct {
        const char* what;
        double x, y;
        int column, row;
        double temperature;
    } cases[] = {
        // clang-format off
        {"centre of cell (1, 1)",            50,  50,  1,  1,  110},
        {"centre of cell (7, 5)",           170, 130,  7,  5,  570},
        {"centre of cell (20, 20)",         430, 430, 20, 20, 2200},
        {"midway between two columns",      160, 130,  7,  5,  565},  // a cell's span starts there
        {"midway between two rows",         170, 140,  7,  6,  620},
        {"the middle of four centres",      160, 140,  7,  6,  615},
        {"the last pixel of a cell",        159.9, 130, 6, 5,  564.95},
        {"a quarter of the way along",      155,  50,  6,  1,  162.5},
        {"left edge, beyond the centres",    40, 130,  1,  5,  510},
        {"top-left corner of the field",     40,  40,  1,  1,  110},
        {"last pixel before the right edge", 439.9, 130, 20, 5, 700},
        {"bottom edge, beyond the centres", 170, 439,  7, 20, 2070},
        // clang-format on
    };
    for (const auto& c : cases) {
        const std::optional<display::ProbeReading> r = display::probeField(plot, c.x, c.y);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->column, c.column) << c.what;
        EXPECT_EQ(r->row, c.row) << c.what;
        EXPECT_EQ(r->code, c.column + 20 * c.row) << c.what;
        EXPECT_DOUBLE_EQ(r->temperature, c.temperature) << c.what;
    }
}

TEST(FieldProbe, NoReadingOutsideTheField) {
    const vga::PlotRecord plot = LinearField();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x, y;
    } cases[] = {{39.9, 100}, {440, 100},    {100, 39.9},  {100, 440}, {0, 0},
                 {639, 479},  {-1e300, 100}, {100, 1e300}, {nan, 100}, {100, nan}};
    for (const auto& c : cases)
        EXPECT_FALSE(display::probeField(plot, c.x, c.y)) << "(" << c.x << ", " << c.y << ")";
}

// At a centre the reading is the cell's own value, to the last bit, even
// where a neighbour holds one that would spoil any sum it took part in.
TEST(FieldProbe, AtACentreExactlyTheCellsValue) {
    vga::PlotRecord plot = LinearField();
    plot.temperature[vga::PlotRecord::at(7, 5)] = -12.3f;
    plot.temperature[vga::PlotRecord::at(8, 5)] = std::numeric_limits<float>::infinity();
    plot.temperature[vga::PlotRecord::at(7, 6)] = std::numeric_limits<float>::quiet_NaN();
    const std::optional<display::ProbeReading> r = display::probeField(plot, 170, 130);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->temperature, double(-12.3f));
    EXPECT_EQ(display::tenthsOfDegree(r->temperature), "-12.3");
}

TEST(FieldProbe, SaysTheTemperatureToATenthWithTheCell) {
    const struct {
        double t;
        const char* text;
    } cases[] = {{12.3f, "12.3"}, {-0.04, "0.0"},  {-0.05001, "-0.1"},
                 {0.0, "0.0"},    {19.96, "20.0"}, {-273.15, "-273.1"}};
    for (const auto& c : cases) EXPECT_EQ(display::tenthsOfDegree(c.t), c.text) << c.t;
    EXPECT_EQ(display::probeReadout({7, 5, 2, 12.34}), "t = 12.3 °C, строка 5, столбец 7, код 2");
}

}  // namespace
