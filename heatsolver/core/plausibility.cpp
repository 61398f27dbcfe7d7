/*
 * Turns a solved or solvable detail into warnings and leaves the detail itself untouched.
 * DetailWarnings judges the size of the box and then the air, which AirRegions gathers by a flood
 * fill over the mesh cells. FlankingWarnings judges one flanking element and rests on ReachOf,
 * which walks inwards from the cut-off edge until the layers change. The mesh is in metres and the
 * description in millimetres, so mesh lengths are converted on their way into a result or a
 * message. The flanking comparisons go through Short, so that binary error below a nanometre
 * raises no warning.
 */
#include "heatsolver/core/plausibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

// A length of the mesh (m) as millimetres are written: the mesh's lines
// carry the binary error of a division by 1000, which no message shows.
std::string Millimetres(double metres) { return ShortestText(std::round(metres * 1e9) / 1e6); }
// The same rounding to a nanometre for a value already in millimetres, so that 0.1 + 0.2 is told
// as 0.3. The air temperature in a message goes through it too.
std::string Rounded(double mm) { return ShortestText(std::round(mm * 1e6) / 1e6); }

// At least `needed`, as the decimals are written.
bool Short(double have, double needed) { return std::round((needed - have) * 1e6) > 0; }

// One pool of air. The spans i0 to i1 and j0 to j1 include both ends, so the far side of the
// region is mesh line i1 + 1, not i1.
struct Region {
    int environment = 0;
    bool reachesEdge = false;
    std::size_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;  // the cells it spans
    int rect = -1;                               // the rectangle that painted its first cell
};

// The connected regions of painted air (cells side by side with the same
// environment's air).
std::vector<Region> AirRegions(const Conduction& heat) {
    const Mesh& m = heat.mesh();
    const std::size_t nx = m.nx(), ny = m.ny();
    std::vector<char> seen(nx * ny, 0);
    std::vector<Region> regions;
    // A stack of its own instead of recursion, so a large room of air does not deepen the call
    // stack. Cells are numbered i + nx * j: with nx = 5, cell 13 is i = 3, j = 2.
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < nx * ny; ++start) {
        const std::size_t si = start % nx, sj = start / nx;
        if (seen[start] || heat.solid(si, sj)) continue;
        Region r;
        r.environment = heat.environment(si, sj);
        r.i0 = r.i1 = si, r.j0 = r.j1 = sj;
        r.rect = m.rect(si, sj);
        // Cells are marked when they are pushed, not when they are popped, so a cell with several
        // neighbours in the region enters the stack once.
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            const std::size_t i = at % nx, j = at / nx;
            r.i0 = std::min(r.i0, i), r.i1 = std::max(r.i1, i);
            r.j0 = std::min(r.j0, j), r.j1 = std::max(r.j1, j);
            // One cell on the outer border is enough to make the whole region open, and
            // DetailWarnings then passes over it.
            if (i == 0 || j == 0 || i + 1 == nx || j + 1 == ny) r.reachesEdge = true;
            const auto visit = [&](std::size_t ni, std::size_t nj) {
                const std::size_t n = ni + nx * nj;
                // Air of another environment stops the fill just as a solid does. Only the four
                // side neighbours are visited, so two pools that meet at a corner stay separate
                // regions.
                if (seen[n] || heat.solid(ni, nj) || heat.environment(ni, nj) != r.environment) return;
                seen[n] = 1;
                stack.push_back(n);
            };
            if (i > 0) visit(i - 1, j);
            if (i + 1 < nx) visit(i + 1, j);
            if (j > 0) visit(i, j - 1);
            if (j + 1 < ny) visit(i, j + 1);
        }
        regions.push_back(r);
    }
    return regions;
}

}  // namespace

std::vector<Warning> DetailWarnings(const Conduction& heat) {
    const Detail& d = heat.detail();
    const Mesh& m = heat.mesh();
    std::vector<Warning> warnings;
    const Location first = d.rects.empty() ? Location{} : d.rects.front().where;
    const double width = d.xmax - d.xmin, height = d.ymax - d.ymin;
    // Both sides have to be small: 0.51 x 2 is reported, while a strip of 10 x 300 passes.
    if (width < kSmallestDetail && height < kSmallestDetail)
        warnings.push_back({first, "the detail is " + Rounded(width) + " x " + Rounded(height) +
                                       " mm, small for a building detail; the coordinates are in "
                                       "millimetres (a 510 mm wall is 510, not 0.51)"});

    const std::vector<Region> regions = AirRegions(heat);
    std::vector<int> count(d.environments.size(), 0);
    // The counting needs a pass of its own, because a region can be judged only when the number of
    // its environment's regions is known.
    for (const Region& r : regions) ++count[static_cast<std::size_t>(r.environment)];
    for (const Region& r : regions) {
        const auto e = static_cast<std::size_t>(r.environment);
        // An enclosed region is reported only if its environment has another region too. A single
        // pool that the construction surrounds passes; of two enclosed pools, both are reported.
        if (count[e] < 2 || r.reachesEdge) continue;
        const Environment& env = d.environments[e];
        const Rect& painted = d.rects[static_cast<std::size_t>(r.rect)];
        warnings.push_back(
            {painted.where, "the air of " + env.name + " lies in " + std::to_string(count[e]) +
                                " separate regions, and the one at x " + Millimetres(m.x.lines[r.i0]) +
                                " to " + Millimetres(m.x.lines[r.i1 + 1]) + ", y " +
                                Millimetres(m.y.lines[r.j0]) + " to " + Millimetres(m.y.lines[r.j1 + 1]) +
                                " mm is closed in by the construction, so its surfaces face " + env.name +
                                "'s air at " + Rounded(env.temperature) +
                                " C; an unventilated cavity is a material of equivalent conductivity "
                                "(EN ISO 6946, EN ISO 10077-2): paint it with one"});
    }
    return warnings;
}

// Compares the row of cells across the element at each depth with the row at the cut-off edge, and
// takes the first depth that differs as the junction. With cells 100, 100 and 50 mm deep and a
// change in the third, undisturbed is 200 and whole is 250.
FlankingReach ReachOf(const Conduction& heat, const Flanking& flanking, const FlankingElement& element) {
    const Mesh& m = heat.mesh();
    const Edge edge = flanking.edge;
    const bool alongY = edge == Edge::Left || edge == Edge::Right;
    const std::size_t along = alongY ? m.ny() : m.nx(), depth = alongY ? m.nx() : m.ny();
    // The cell at position k along the edge, `dd` cells in from it.
    const auto cell = [&](std::size_t k, std::size_t dd, std::size_t& i, std::size_t& j) {
        // Depth 0 is the cell at the edge, so from the right or the bottom the index runs
        // backwards: of 10 cells, depth 0 is index 9.
        const std::size_t in = edge == Edge::Right || edge == Edge::Bottom ? depth - 1 - dd : dd;
        i = alongY ? in : k;
        j = alongY ? k : in;
    };
    // What lies at depth dd across the element's layers and one cell beyond
    // them on either side (beyond the domain: the stretch there).
    const auto profile = [&](std::size_t dd) {
        std::vector<long> p;
        // The indices are unsigned, so 0 must not be lowered by one. Where there is no neighbour
        // cell on a side, the stretch entry added below takes its place.
        const std::size_t from = element.first > 0 ? element.first - 1 : 0;
        const std::size_t to = std::min(element.last + 1, along - 1);
        std::size_t i = 0, j = 0;
        for (std::size_t k = from; k <= to; ++k) {
            cell(k, dd, i, j);
            const Paint paint = m.paint(i, j);
            // The million keeps air and material apart: environment 1 becomes 1000001, material 1
            // stays 1.
            p.push_back((paint.kind == Paint::Kind::Environment ? 1'000'000L : 0L) + paint.index);
        }
        cell(0, dd, i, j);
        const std::size_t across = alongY ? i : j;
        const auto stretchEnvironment = [&](Edge e) {
            const int s = m.stretch(e, across);
            return s < 0
                       ? -1L
                       : static_cast<long>(heat.detail().stretches[static_cast<std::size_t>(s)].environment);
        };
        // Stretches are coded below zero, clear of the paints: no stretch gives -2 + 1 = -1,
        // environment 0 gives -2 and environment 1 gives -3.
        if (element.first == 0) p.push_back(-2 - stretchEnvironment(alongY ? Edge::Top : Edge::Left));
        if (element.last + 1 >= along)
            p.push_back(-2 - stretchEnvironment(alongY ? Edge::Bottom : Edge::Right));
        return p;
    };
    const auto widthAt = [&](std::size_t dd) {
        std::size_t i = 0, j = 0;
        cell(0, dd, i, j);
        return (alongY ? m.x.width(i) : m.y.width(j)) * 1000.0;
    };
    FlankingReach reach;
    const std::vector<long> outer = profile(0);
    for (std::size_t dd = 0; dd < depth; ++dd) {
        // Only the first change counts; layers that return deeper in do not undo it. The copy is
        // taken before this cell's width is added, so undisturbed ends at the near side of the
        // changed cell.
        if (!reach.junction && dd > 0 && profile(dd) != outer) {
            reach.junction = true;
            reach.undisturbed = reach.whole;
        }
        reach.whole += widthAt(dd);
    }
    if (!reach.junction) reach.undisturbed = reach.whole;
    return reach;
}

std::vector<Warning> FlankingWarnings(const Conduction& heat, const Flanking& flanking,
                                      const FlankingElement& element) {
    std::vector<Warning> warnings;
    const FlankingReach reach = ReachOf(heat, flanking, element);
    const std::string edge(EdgeName(flanking.edge));
    const std::string thickness = Rounded(element.thickness);
    if (reach.junction) {
        // The thickness decides only above a third of a metre: 510 mm asks for 1530 mm, while 300
        // mm would give 900 and so asks for 1000.
        const double needed = std::max(kCutOffDistance, kCutOffThicknesses * element.thickness);
        if (Short(reach.undisturbed, needed)) {
            const Detail& d = heat.detail();
            const double outer = flanking.edge == Edge::Right    ? d.xmax
                                 : flanking.edge == Edge::Left   ? d.xmin
                                 : flanking.edge == Edge::Bottom ? d.ymax
                                                                 : d.ymin;
            // Left and top lie at the low coordinates, so they are extended downwards. With 800 mm
            // where 1000 are needed, a right edge at x 2000 moves to 2200 and a left edge at x 0
            // moves to -200.
            const double sign = flanking.edge == Edge::Right || flanking.edge == Edge::Bottom ? 1.0 : -1.0;
            const bool alongY = flanking.edge == Edge::Left || flanking.edge == Edge::Right;
            warnings.push_back(
                {flanking.where,
                 "the " + edge + " edge cuts the flanking element (" + element.layers + ") " +
                     Rounded(reach.undisturbed) +
                     " mm from the junction (where its layers first change), and a cut-off plane lies at "
                     "least max(1000 mm, 3 x its " +
                     thickness + " mm) = " + Rounded(needed) +
                     " mm from it (EN ISO 10211); the lowest surface temperature comes out too cold and psi "
                     "off: extend the element to " +
                     (alongY ? "x " : "y ") + Rounded(outer + sign * (needed - reach.undisturbed))});
        }
    }
    const auto judge = [&](double length, const char* which) {
        // Lengths from undisturbed to whole pass, both ends included. Without a junction the two
        // are equal, so only that one length passes.
        if (!Short(length, reach.undisturbed) && !Short(reach.whole, length)) return;
        if (!reach.junction) {
            warnings.push_back({flanking.where, "the flanking element on the " + edge + " edge counts " +
                                                    which + Rounded(length) +
                                                    " mm, but it runs undisturbed through the whole model, " +
                                                    Rounded(reach.whole) +
                                                    " mm, which is then its length (lengths are in "
                                                    "millimetres, 2100 not 2.1)"});
            return;
        }
        warnings.push_back(
            {flanking.where, "the flanking element on the " + edge + " edge counts " + which +
                                 Rounded(length) + " mm, but in the model it runs " +
                                 Rounded(reach.undisturbed) + " mm from the cut-off to the junction and " +
                                 Rounded(reach.whole) +
                                 " mm to the far edge; its length lies between those in either dimension "
                                 "system (lengths are in millimetres, 2100 not 2.1)"});
    };
    judge(flanking.length, "");
    // The internal length is held to the same two bounds and can add a second warning.
    if (flanking.internalLength) judge(*flanking.internalLength, "internally ");
    return warnings;
}

}  // namespace heatsolver
