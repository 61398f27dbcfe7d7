// The non-uniform rectilinear mesh of a detail: lines through every edge of
// every rectangle, every end of a boundary stretch and every named point,
// and between them cells graded from the smallest cell at each line with a
// bounded growth ratio. Each cell takes the paint of the rectangle painted
// last over it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "heatsolver/core/detail.h"

namespace heatsolver {

// The lines of one direction, in metres, increasing; cell i lies between
// lines i and i + 1.
struct Axis {
    std::vector<double> lines;

    std::size_t cells() const { return lines.empty() ? 0 : lines.size() - 1; }
    double width(std::size_t i) const { return lines[i + 1] - lines[i]; }
    double centre(std::size_t i) const { return 0.5 * (lines[i] + lines[i + 1]); }
    // The cell that holds `at`: a point on a line belongs to the cell after
    // it, the last line to the last cell; points outside to the nearest.
    std::size_t cellAt(double at) const;
    // The index of the line at `at` (within a nanometre), or -1.
    long lineAt(double at) const;
};

struct MeshLimits {
    std::size_t maxCells = 250000;
    // Cells of construction, the unknowns: what the factorisation and the
    // mesh check cost. 180,000 (the check solving four times as many)
    // finish within 5 s and 1 GB on a machine of today.
    std::size_t maxUnknowns = 180000;
};

class Mesh {
public:
    Axis x, y;

    std::size_t nx() const { return x.cells(); }
    std::size_t ny() const { return y.cells(); }
    std::size_t cells() const { return nx() * ny(); }

    Paint paint(std::size_t i, std::size_t j) const { return coarsePaint_[coarse(i, j)]; }
    // The rectangle that painted cell (i, j), for messages.
    int rect(std::size_t i, std::size_t j) const { return coarseRect_[coarse(i, j)]; }
    // The stretch (index into Detail::stretches) that lies on the boundary
    // face of the k-th cell along `edge`, or -1 where the edge is adiabatic.
    int stretch(Edge edge, std::size_t k) const { return stretch_[static_cast<std::size_t>(edge)][k]; }

    // The same detail with every cell halved in both directions.
    Mesh halved() const;

private:
    friend Mesh BuildMesh(const Detail&, const MeshLimits&);
    std::size_t coarse(std::size_t i, std::size_t j) const {
        return static_cast<std::size_t>(coarseOfX_[i]) +
               coarseColumns_ * static_cast<std::size_t>(coarseOfY_[j]);
    }

    std::size_t coarseColumns_ = 0;
    std::vector<Paint> coarsePaint_;
    std::vector<std::int32_t> coarseRect_;
    std::vector<std::int32_t> coarseOfX_, coarseOfY_;
    std::array<std::vector<std::int32_t>, 4> stretch_;
};

// Throws DescriptionError: a part of the domain that no rectangle paints,
// air of two environments at different temperatures that touch (a gap in
// the construction), a mesh of more cells than the limit.
Mesh BuildMesh(const Detail& detail, const MeshLimits& limits = {});

// The cells of one interval of length `length` between two lines, first
// and last at most `first` and `last`, neighbours at most `growth` apart
// and none larger than `largest` (all in the same unit); the fewest cells
// that can do it. Exposed for its tests.
std::vector<double> GradedCells(double length, double first, double last, double growth, double largest);

}  // namespace heatsolver
