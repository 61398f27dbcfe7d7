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
// or code that does not fit its columns.
std::string FieldFileText(const Detail& detail, const FieldCells& cells);

// What the plot needs of the window. It draws its isotherms from the
// temperature of cell (1,2) to that of cell (18,18), so these want the
// coldest environment's air and the warmest's. Type 0 (a wall) joins in
// each column the crossing nearest the top, so it wants the coldest air
// across the whole top row and only the warmest air in the bottom row;
// type 1 (a corner) wants the coldest air along the whole top row and left
// column and the warmest at the lower right.
struct WindowFit {
    std::optional<int> problemType;     // the type the field fits, if one does
    std::optional<std::string> advice;  // what to tell when it does not (with a turn that would)
};
// Nothing to tell, and no type, for a detail without painted air, which no
// window can satisfy.
WindowFit FitWindow(const Conduction& c);

// A construction code as the field file writes it (I3). Throws
// std::runtime_error for one that does not fit three columns.
std::string CodeText(int code);

// Temperatures as the field file writes them: F6.1 from the value rounded
// to tenths, a value that rounds to zero as 0.0.
std::string Fixed61(double value);

}  // namespace heatsolver
