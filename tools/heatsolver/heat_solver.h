// A small steady-state heat-conduction solver for building details on the
// 20 x 20 grid of the field file: a detail is read from a text description
// (README.md beside this file), its temperature field is solved by finite
// volumes and successive over-relaxation, and the result is written as a
// field file in the layout the plotting program reads.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace heatsolver {

inline constexpr int kGridSize = 20;

// Surface resistances for a horizontal heat flow, m2K/W (EN ISO 6946).
inline constexpr double kOutsideSurfaceResistance = 0.04;
inline constexpr double kInsideSurfaceResistance = 0.13;

enum class CellKind { OutsideAir, InsideAir, Solid };

struct Material {
    char letter;          // how the material is drawn in a detail's grid
    std::int16_t code;    // construction code written to the field file
    CellKind kind;
    double conductivity;  // W/(m K); 0 for air
    std::string_view name;
};

std::span<const Material> Materials();
// The material drawn as `letter`, or nullptr.
const Material* FindMaterial(char letter);

// One building detail: 20 x 20 cells, indexed (i, j) from 1 like the field
// file, i the column (left to right), j the row (top to bottom).
struct Detail {
    std::string title;
    double outsideAir = 0.0;  // deg C
    double insideAir = 0.0;   // deg C
    double cellSize = 0.0;    // edge of a square cell, m
    std::array<const Material*, kGridSize * kGridSize> cells{};

    const Material& at(int i, int j) const;
    void set(int i, int j, const Material& material);
};

// A fault in a detail's description; `line` is 0 when it concerns the
// detail as a whole rather than one line.
struct InputError : std::runtime_error {
    int line;
    InputError(int where, const std::string& message)
        : std::runtime_error(message), line(where) {}
};

// Reads and checks a detail description. Throws InputError.
Detail ParseDetail(std::istream& in);
// Checks what ParseDetail checks on a detail built in code. Throws InputError.
void CheckDetail(const Detail& detail);

struct SolverSettings {
    double tolerance = 1e-6;  // K: stop when no cell changes more in a sweep
    double relaxation = 1.7;  // over-relaxation factor, 1 < omega < 2
    int maxSweeps = 100000;
};

struct Field {
    std::array<double, kGridSize * kGridSize> temperature{};  // deg C
    int sweeps = 0;
    double lastChange = 0.0;  // largest change in the last sweep, K

    double at(int i, int j) const;
};

// Solves the steady field. Air cells keep their air temperature. Throws
// std::runtime_error when the sweeps do not reach the tolerance.
Field Solve(const Detail& detail, const SolverSettings& settings = {});

// Heat flows per metre of the detail's length, W/m.
struct HeatFlows {
    double fromInside = 0.0;          // from the inside air into the construction
    double toOutside = 0.0;           // from the construction into the outside air
    double largestCellImbalance = 0.0;  // worst net flow into one solid cell
};
HeatFlows ComputeHeatFlows(const Detail& detail, const Field& field);

// The field file: 43 lines, LF line ends.
std::string FormatFieldFile(const Detail& detail, const Field& field);

}  // namespace heatsolver
