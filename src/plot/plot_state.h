// State of the plot phases that no other part of the program reads: the node
// tables of the grid and the per-level tables of the isotherm tracer. Static,
// zero at start, like the shared state.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "state/shared_state.h"

// A table of 20 entries indexed from 1; an index outside 1..20 is a fault of
// the program and stops the run before memory outside the table is touched.
template <class T>
struct Table20 {
    static constexpr int kSize = 20;
    T entries[kSize];

    T& operator()(int k) { return entries[offset(k)]; }
    const T& operator()(int k) const { return entries[offset(k)]; }

    static int offset(int k) {
        if (k < 1 || k > kSize) {
            std::fprintf(stderr, "table index %d outside 1..20\n", k);
            std::abort();
        }
        return k - 1;
    }
};

struct PlotState {
    // x of node column i and y of node row j.
    Table20<float> NodeX, NodeY;

    // Per level, indexed (row j, column i): whether scan square (i, j) has a
    // crossing, and the point recorded for it.
    Grid20<std::int16_t> CrossingFlag;
    Grid20<float> CrossingX, CrossingY;

    // 0.0 no line begun in this level, 1.0 pen put on centre (1, 3) at the
    // start of the level, 2.0 a line begun at a crossing.
    float PenState;
    // Where the pen returns at the end of a row; kept from level to level.
    float RowStartX, RowStartY;
    // 1.0 once a right side of the current row has had a crossing.
    float LowerEdgeSeen;
};

extern PlotState Plot;

// The colour of the first isotherm level; each next level takes the next
// colour. The legend starts from it too, so that each value stands in the
// colour of its line.
inline constexpr std::int32_t kFirstLevelColour = 10;

// A value stored as a 32-bit real: the nearest float, or an infinity where
// IEEE rounding gives one. Spelled out because a double beyond the float
// range has no defined conversion in the language.
inline float Real32(double value) {
    // Halfway between FLT_MAX and 2^128: from here on rounding gives infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (std::fabs(value) <= FLT_MAX) return static_cast<float>(value);  // the usual case, one test
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}
