// The field file the plot reads: the solved field sampled at the centres of
// the plot window's 20 x 20 cells, each cell's code that of the paint at its
// centre, air cells at their air's temperature. 43 lines with LF ends: the
// title; a line on the environments; 20 code lines (I2,2X,20I3); a
// separator; 20 temperature lines (1X,20F6.1).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "heatsolver/core/conduction.h"

namespace heatsolver {

inline constexpr int kFieldCells = 20;

struct FieldCell {
    Paint paint;
    int code = 0;
    double temperature = 0.0;
};

// Cell (i, j) of the field (from 1: column i, row j) is at
// cells[(j - 1) * 20 + (i - 1)].
using FieldCells = std::array<FieldCell, kFieldCells * kFieldCells>;

FieldCells SampleWindow(const Conduction& c, const std::vector<double>& t);

// The domain point (mm) at the centre of field cell (i, j) of `window`.
void FieldCellCentre(const Window& window, int i, int j, double& x, double& y);

// The text of the field file. Throws std::runtime_error for a temperature
// that does not fit six columns.
std::string FieldFileText(const Detail& detail, const FieldCells& cells);

// The plot draws its isotherms from the temperature of cell (1,2) to that
// of cell (18,18): when the window does not put the coldest environment's
// air at the first and the warmest's at the second, what to tell (with the
// turn of the window that would, if one does).
std::optional<std::string> WindowAdvice(const Conduction& c);

// Temperatures as the field file writes them: F6.1 from the value rounded
// to tenths, a value that rounds to zero as 0.0.
std::string Fixed61(double value);

}  // namespace heatsolver
