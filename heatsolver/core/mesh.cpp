/*
 * Builds the mesh for a Detail in two levels. The coordinates of rectangles, partial stretches and
 * points become coarse lines in mm, and each coarse cell between them takes the paint of the last
 * rectangle covering it. BuildMesh refuses unpainted areas and air touching air on this coarse
 * level, then has FineAxis divide each interval into fine cells, whose lines are in metres. The
 * coarseOf lists lead from a fine cell back to its coarse cell, so paint is stored once for each
 * coarse cell. When a limit is passed, LighterMesh tries coarser settings to find one the message
 * can recommend.
 */
#include "heatsolver/core/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

// Lines closer than this (mm) are one line: text that means the same
// coordinate ("510" and "510.0000000001") must not make a sliver of a cell.
constexpr double kSameLine = 1e-6;
// Tested before the coarse arrays are allocated, so a description with very many different
// coordinates is refused first.
constexpr std::size_t kMaxCoarseCells = 4'000'000;

// Signals a passed limit from deep within the sizing. LighterMesh catches it to go on to its next
// setting, BuildMesh to turn it into a message with a location.
struct TooManyCells : std::length_error {
    TooManyCells() : std::length_error("too many cells") {}
};

// The length covered by n cells that grow by r from both ends and meet in the middle, each the
// smallest of its left size, its right size and c. For n = 4, a = b = 1, r = 2 and a large c, the
// left sizes 1 2 4 8 and the right sizes 8 4 2 1 give 1 2 2 1, a sum of 6.
double SizeSum(std::size_t n, double a, double b, double r, double c) {
    // From the left a, a r, a r^2 ...; from the right b, b r, ...; capped.
    std::vector<double> fromRight(n);
    double right = b;
    for (std::size_t k = 0; k < n; ++k) {
        fromRight[n - 1 - k] = right;
        right *= r;
    }
    double sum = 0.0, left = a;
    for (std::size_t i = 0; i < n; ++i) {
        sum += std::min({left, fromRight[i], c});
        left *= r;
    }
    return sum;
}

// The sizes that SizeSum adds up, as a list. Both must keep the same formula: Graded chooses the
// count and growth with SizeSum and then takes the cells from here.
std::vector<double> Sizes(std::size_t n, double a, double b, double r, double c) {
    std::vector<double> sizes(n);
    double left = a, right = b;
    for (std::size_t k = 0; k < n; ++k) {
        sizes[k] = left;
        left *= r;
    }
    for (std::size_t k = 0; k < n; ++k) {
        sizes[n - 1 - k] = std::min({sizes[n - 1 - k], right, c});
        right *= r;
    }
    return sizes;
}

// Divides `length` into cells that start near a, end near b, grow by at most the ratio r and stay
// within c, and that together fill the length. a, b and c must be above zero. Throws TooManyCells
// when more than `limit` cells would be needed.
std::vector<double> Graded(double length, double a, double b, double r, double c, std::size_t limit) {
    const double smallest = std::min({a, b, c});
    if (r <= 1.0 + 1e-12) {
        // Without growth all cells are equal and no larger than the smallest size. Taking off 1e-9
        // before rounding up keeps a quotient such as 10.0000000001, a rounding error, from making
        // 11 cells.
        const double n = std::max(1.0, std::ceil(length / smallest - 1e-9));
        if (n > static_cast<double>(limit)) throw TooManyCells();
        return std::vector<double>(static_cast<std::size_t>(n), length / n);
    }
    // The fewest cells whose largest sizes reach the length: the sums grow
    // with the number of cells, so double it until they do, then halve the
    // step back.
    std::size_t high = 1;
    // For a = b = 10, r = 2, length 90 and no cap, the sums for 1, 2, 4 and 8 cells are 10, 20, 60
    // and 300. Halving between 4 and 8 then tries 6 (140) and 5 (100), and settles on 5.
    while (SizeSum(high, a, b, r, c) < length) {
        if (high > limit) throw TooManyCells();
        high *= 2;
    }
    std::size_t low = high / 2;  // SizeSum(low) < length, or low == 0
    while (high - low > 1) {
        const std::size_t mid = low + (high - low) / 2;
        if (SizeSum(mid, a, b, r, c) >= length) high = mid;
        else low = mid;
    }
    const std::size_t n = high;
    if (n > limit) throw TooManyCells();
    std::vector<double> sizes;
    // If n cells of the smallest size already reach the length, equal cells do. Otherwise the
    // search below is bracketed: growth 1 gives n * smallest, which is too short, and growth r is
    // known to reach the length.
    if (static_cast<double>(n) * smallest >= length) {
        sizes.assign(n, length / static_cast<double>(n));
    } else {
        // Keep the end cells and ease the growth until the cells fill the
        // interval exactly.
        double lo = 1.0, hi = r;
        // In the example above, 5 cells at ratio 2 cover 100 mm instead of 90. The search eases
        // the ratio to about 1.83, giving about 10, 18.3, 33.4, 18.3 and 10.
        for (int k = 0; k < 100; ++k) {
            const double mid = 0.5 * (lo + hi);
            if (SizeSum(n, a, b, mid, c) < length) lo = mid;
            else hi = mid;
        }
        // hi is the side whose sum reaches the length, so the scaling that follows only takes off
        // what rounding has left over.
        sizes = Sizes(n, a, b, hi, c);
        double sum = 0.0;
        for (double s : sizes) sum += s;
        for (double& s : sizes) s *= length / sum;
    }
    return sizes;
}

// Sorted lines, each cluster of nearly equal values taken as its first.
std::vector<double> Lines(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::vector<double> lines;
    for (double v : values)
        if (lines.empty() || v - lines.back() > kSameLine) lines.push_back(v);
    return lines;
}

// The fine lines (m) of one direction through the coarse lines (mm), and
// for each fine cell the coarse cell it lies in.
Axis FineAxis(const std::vector<double>& coarse, const MeshSettings& settings, std::size_t limit,
              std::vector<std::int32_t>& coarseOf) {
    // The subtraction is unsigned, so `coarse` must hold at least one line.
    const std::size_t intervals = coarse.size() - 1;
    std::vector<std::vector<double>> cells(intervals);
    if (settings.uniform) {
        for (std::size_t k = 0; k < intervals; ++k) {
            const double length = coarse[k + 1] - coarse[k];
            // The step is adapted to the interval: with a step of 50, 200 mm gives 4 cells of 50,
            // 120 mm gives 2 cells of 60, and 20 mm still gives one cell.
            const double n = std::max(1.0, std::round(length / *settings.uniform));
            if (n > static_cast<double>(limit)) throw TooManyCells();
            cells[k].assign(static_cast<std::size_t>(n), length / n);
        }
    } else {
        const double r = settings.growth;
        // Without a largest cell the cap is infinite, so a minimum with it never picks it.
        const double c = settings.largest.value_or(std::numeric_limits<double>::infinity());
        // The end cells: at most the smallest cell, at most the interval, and
        // within the growth ratio of the cell across the line, which a thin
        // layer next door makes small.
        std::vector<double> left(intervals), right(intervals);
        for (std::size_t k = 0; k < intervals; ++k)
            left[k] = right[k] = std::min(settings.smallest, coarse[k + 1] - coarse[k]);
        // Sizes are only ever lowered here, until a pass changes nothing. With smallest 10, ratio
        // 2 and intervals of 100, 1 and 100 mm, the thin layer has end cells of 1, so the cells
        // facing it on both sides drop from 10 to 2.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t k = 1; k < intervals; ++k) {
                if (left[k] > r * right[k - 1]) left[k] = r * right[k - 1], changed = true;
                if (right[k - 1] > r * left[k]) right[k - 1] = r * left[k], changed = true;
            }
        }
        for (std::size_t k = 0; k < intervals; ++k)
            cells[k] = Graded(coarse[k + 1] - coarse[k], left[k], right[k], r, c, limit);
    }
    Axis axis;
    std::size_t total = 0;
    for (const auto& c : cells) {
        total += c.size();
        // Tested while adding up, before the lines are reserved. One direction alone may not pass
        // the limit meant for the whole mesh; the product of both is left to the caller.
        if (total > limit) throw TooManyCells();
    }
    axis.lines.reserve(total + 1);
    coarseOf.reserve(total);
    for (std::size_t k = 0; k < intervals; ++k) {
        // Each interval starts again from its own coarse line, so rounding does not build up from
        // one interval to the next. The last size of an interval is not added: the next coarse
        // line closes that cell exactly.
        double at = coarse[k];
        axis.lines.push_back(at / 1000.0);
        for (std::size_t c = 0; c + 1 < cells[k].size(); ++c) {
            at += cells[k][c];
            axis.lines.push_back(at / 1000.0);
        }
        coarseOf.insert(coarseOf.end(), cells[k].size(), static_cast<std::int32_t>(k));
    }
    axis.lines.push_back(coarse.back() / 1000.0);
    return axis;
}

std::string AreaText(double x1, double y1, double x2, double y2) {
    return "x " + ShortestText(x1) + " to " + ShortestText(x2) + ", y " + ShortestText(y1) + " to " +
           ShortestText(y2) + " mm";
}

// What to write for a mesh within the limit: the first of a few coarser
// settings, each tried on the detail's own lines.
std::string LighterMesh(const std::vector<double>& cx, const std::vector<double>& cy,
                        const MeshSettings& settings, const MeshLimits& limits) {
    const double growths[] = {settings.growth, std::max(settings.growth, 1.3),
                              std::max(settings.growth, 1.5)};
    // The factor is the outer loop, so the least coarsening of the smallest cell wins, and for
    // each factor the growth ratio already set is tried first.
    for (double factor : {1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 32.0, 64.0})
        for (double growth : growths) {
            MeshSettings s = settings;
            // Rounded to a tenth of a mm so that the recommended number is short: 0.25 times 1.5
            // is 0.375 and becomes 0.4. It is capped at 1000 mm.
            s.smallest = std::min(1000.0, std::round(settings.smallest * factor * 10.0) / 10.0);
            s.growth = growth;
            // A largest cell below the coarser smallest one grows with it.
            if (s.largest) s.largest = std::max(*s.largest, s.smallest);
            try {
                std::vector<std::int32_t> ox, oy;
                const Axis ax = FineAxis(cx, s, limits.maxCells, ox),
                           ay = FineAxis(cy, s, limits.maxCells, oy);
                // Multiplied as doubles, so a very large product cannot wrap around and seem to
                // fit.
                if (static_cast<double>(ax.cells()) * static_cast<double>(ay.cells()) >
                    static_cast<double>(limits.maxCells))
                    continue;
                char text[160];
                std::snprintf(text, sizeof text, "'mesh %s %s%s' gives %zu x %zu cells",
                              ShortestText(s.smallest).c_str(), ShortestText(s.growth).c_str(),
                              s.largest ? (" " + ShortestText(*s.largest)).c_str() : "", ax.cells(),
                              ay.cells());
                return "give a larger smallest cell or growth ratio: for this detail " + std::string(text);
            } catch (const TooManyCells&) {}
        }
    return "the detail's own lines are too many for it; describe fewer rectangles and points";
}

}  // namespace

std::size_t Axis::cellAt(double at) const {
    const auto it = std::upper_bound(lines.begin(), lines.end(), at);
    if (it == lines.begin()) return 0;
    const auto k = static_cast<std::size_t>(it - lines.begin()) - 1;
    return std::min(k, cells() - 1);
}

// The tolerance of 1e-9 m equals kSameLine, which is in mm. Returns -1 when no line lies that
// close.
long Axis::lineAt(double at) const {
    const auto it = std::lower_bound(lines.begin(), lines.end(), at - 1e-9);
    if (it != lines.end() && std::fabs(*it - at) <= 1e-9) return static_cast<long>(it - lines.begin());
    return -1;
}

std::vector<double> GradedCells(double length, double first, double last, double growth, double largest) {
    // Graded for callers without a limit on cells. A quarter of the largest value leaves room for
    // the doubling of the count, which would otherwise overflow before the limit is noticed.
    return Graded(length, first, last, growth, largest, std::numeric_limits<std::size_t>::max() / 4);
}

// Expects at least one rectangle, as the lines and the location of several messages come from
// them. The steps depend on their order: paint, then gaps, then the two air checks, then the fine
// cells.
Mesh BuildMesh(const Detail& d, const MeshLimits& limits) {
    std::vector<double> xs, ys;
    for (const Rect& r : d.rects) xs.insert(xs.end(), {r.x1, r.x2}), ys.insert(ys.end(), {r.y1, r.y2});
    for (const Stretch& s : d.stretches) {
        // A stretch over a whole edge has no ends of its own. The ends of the others become lines,
        // so a change of stretch falls between two faces and not within one.
        if (s.wholeEdge) continue;
        auto& along = s.edge == Edge::Top || s.edge == Edge::Bottom ? xs : ys;
        along.insert(along.end(), {s.from, s.to});
    }
    for (const NamedPoint& p : d.points) xs.push_back(p.x), ys.push_back(p.y);
    const std::vector<double> cx = Lines(std::move(xs)), cy = Lines(std::move(ys));
    const std::size_t ncx = cx.size() - 1, ncy = cy.size() - 1;
    const Location lastRect = d.rects.back().where;
    if (static_cast<double>(ncx) * static_cast<double>(ncy) > static_cast<double>(kMaxCoarseCells))
        throw DescriptionError(lastRect, "the rectangles, stretches and points make " +
                                             std::to_string(cx.size()) + " different x and " +
                                             std::to_string(cy.size()) +
                                             " different y coordinates; a detail needs far fewer");

    Mesh mesh;
    mesh.coarseColumns_ = ncx;
    mesh.coarsePaint_.assign(ncx * ncy, Paint{});
    // -1 marks a coarse cell that no rectangle has covered yet.
    mesh.coarseRect_.assign(ncx * ncy, -1);
    const auto firstLine = [](const std::vector<double>& lines, double v) {
        return static_cast<std::size_t>(std::lower_bound(lines.begin(), lines.end(), v - kSameLine) -
                                        lines.begin());
    };
    const auto lastLine = [](const std::vector<double>& lines, double v) {
        return static_cast<std::size_t>(std::upper_bound(lines.begin(), lines.end(), v + kSameLine) -
                                        lines.begin()) -
               1;
    };
    // Later rectangles overwrite earlier ones, so a higher index in coarseRect_ means given later;
    // the messages below use this to point at the later of two. Line i1 closes the last cell,
    // hence i < i1.
    for (std::size_t k = 0; k < d.rects.size(); ++k) {
        const Rect& r = d.rects[k];
        const std::size_t i0 = firstLine(cx, r.x1), i1 = lastLine(cx, r.x2);
        const std::size_t j0 = firstLine(cy, r.y1), j1 = lastLine(cy, r.y2);
        for (std::size_t j = j0; j < j1; ++j)
            for (std::size_t i = i0; i < i1; ++i) {
                mesh.coarsePaint_[i + ncx * j] = r.paint;
                mesh.coarseRect_[i + ncx * j] = static_cast<std::int32_t>(k);
            }
    }
    // This has to come before the air checks, which use the entries of coarseRect_ as indices into
    // the rectangles and need them to be 0 or more.
    for (std::size_t j = 0; j < ncy; ++j)
        for (std::size_t i = 0; i < ncx; ++i)
            if (mesh.coarseRect_[i + ncx * j] < 0)
                throw DescriptionError(lastRect, "the area " + AreaText(cx[i], cy[j], cx[i + 1], cy[j + 1]) +
                                                     " is painted by no rectangle; every part of the box "
                                                     "around the rectangles (" +
                                                     AreaText(cx.front(), cy.front(), cx.back(), cy.back()) +
                                                     ") needs a material or an environment");

    // Air cells are not joined to one another: air of two temperatures side
    // by side would be a gap in the construction that no heat crosses. A
    // surface held at a temperature is no air, and may meet another.
    const auto airTemperature = [&](std::size_t i, std::size_t j, double& t) {
        const Paint p = mesh.coarsePaint_[i + ncx * j];
        if (p.kind != Paint::Kind::Environment) return false;
        const Environment& e = d.environments[static_cast<std::size_t>(p.index)];
        t = e.temperature;
        return e.resistance > 0;
    };
    for (std::size_t j = 0; j < ncy; ++j)
        for (std::size_t i = 0; i < ncx; ++i) {
            double t = 0, u = 0;
            if (!airTemperature(i, j, t)) continue;
            // Looking only at the next column and the next row visits each pair of neighbours
            // once.
            for (int step = 0; step < 2; ++step) {
                const std::size_t ni = i + (step == 0 ? 1 : 0), nj = j + (step == 1 ? 1 : 0);
                if (ni >= ncx || nj >= ncy || !airTemperature(ni, nj, u) || u == t) continue;
                const int a = mesh.coarseRect_[i + ncx * j], b = mesh.coarseRect_[ni + ncx * nj];
                const Rect& later = d.rects[static_cast<std::size_t>(std::max(a, b))];
                const Paint pa = mesh.coarsePaint_[i + ncx * j], pb = mesh.coarsePaint_[ni + ncx * nj];
                throw DescriptionError(later.where,
                                       "the air of " + std::string(d.paintName(pa)) + " and of " +
                                           std::string(d.paintName(pb)) + " touch along " +
                                           (step == 0 ? "x " + ShortestText(cx[ni]) + " mm"
                                                      : "y " + ShortestText(cy[nj]) + " mm") +
                                           ", a gap in the construction; paint a material between them");
            }
        }

    // Air held at its temperature (R 0) has no cells of its own to keep
    // apart; it may meet air of another temperature where surfaces held at
    // two temperatures meet at a corner of the construction (corner B of the
    // first validation case), but a line along which they touch that reaches
    // the construction at two points closes a gap in it.
    const auto airOf = [&](std::size_t i, std::size_t j, double& t, bool& held) {
        const Paint p = mesh.coarsePaint_[i + ncx * j];
        if (p.kind != Paint::Kind::Environment) return false;
        const Environment& e = d.environments[static_cast<std::size_t>(p.index)];
        t = e.temperature;
        held = e.resistance == 0;
        return true;
    };
    // True when one of the up to four coarse cells around a crossing holds a material. At the
    // border of the box the ranges are clipped to the cells that exist.
    const auto construction = [&](std::size_t vi, std::size_t vj) {  // at the crossing of lines vi, vj
        for (std::size_t j = vj > 0 ? vj - 1 : 0; j <= std::min(vj, ncy - 1); ++j)
            for (std::size_t i = vi > 0 ? vi - 1 : 0; i <= std::min(vi, ncx - 1); ++i)
                if (mesh.coarsePaint_[i + ncx * j].kind == Paint::Kind::Material) return true;
        return false;
    };
    for (int vertical = 0; vertical < 2; ++vertical) {
        // Lines between cell columns (vertical) or rows, and the cells along each.
        const std::size_t lines = vertical ? ncx : ncy, along = vertical ? ncy : ncx;
        for (std::size_t line = 1; line < lines; ++line) {
            std::size_t touches = 0, runStart = 0, runA = 0, runB = 0;
            bool inRun = false;
            // Follows one line and collects runs of contact. k goes one past the last cell, so
            // that the end point of a run reaching the border is tested too.
            for (std::size_t k = 0; k <= along; ++k) {
                bool contact = false;
                std::size_t a = 0, b = 0;
                if (k < along) {
                    const std::size_t ai = vertical ? line - 1 : k, aj = vertical ? k : line - 1;
                    const std::size_t bi = vertical ? line : k, bj = vertical ? k : line;
                    double t = 0, u = 0;
                    bool heldA = false, heldB = false;
                    // Contact here needs different temperatures and at least one side held. Pairs
                    // with resistance on both sides were already refused above.
                    contact =
                        airOf(ai, aj, t, heldA) && airOf(bi, bj, u, heldB) && t != u && (heldA || heldB);
                    a = ai + ncx * aj, b = bi + ncx * bj;
                }
                const auto vertexTouches = [&](std::size_t v) {
                    return vertical ? construction(line, v) : construction(v, line);
                };
                if (contact && !inRun) {
                    inRun = true, runStart = k, runA = a, runB = b;
                    touches = vertexTouches(k) ? 1 : 0;
                }
                // The point k ends the cell before it, so it is tested even when the contact has
                // just stopped, and inRun is cleared only afterwards. A run over cells 3 and 4
                // tests points 3, 4 and 5: construction at one of them is a permitted corner, at
                // two of them a closed gap.
                if (inRun && k > runStart && vertexTouches(k)) ++touches;
                if (inRun && touches >= 2) {
                    const Paint pa = mesh.coarsePaint_[runA], pb = mesh.coarsePaint_[runB];
                    const int later = std::max(mesh.coarseRect_[runA], mesh.coarseRect_[runB]);
                    const std::vector<double>& across = vertical ? cx : cy;
                    const std::vector<double>& runs = vertical ? cy : cx;
                    throw DescriptionError(
                        d.rects[static_cast<std::size_t>(later >= 0 ? later : 0)].where,
                        "the air of " + std::string(d.paintName(pa)) + " and of " +
                            std::string(d.paintName(pb)) +
                            " (a surface held at its temperature) touch along " + (vertical ? "x " : "y ") +
                            ShortestText(across[line]) + " mm from " + (vertical ? "y " : "x ") +
                            ShortestText(runs[runStart]) + " to " + ShortestText(runs[k]) +
                            " mm, which closes a gap in the construction; paint a material between them");
                }
                if (!contact) inRun = false;
            }
        }
    }

    const MeshSettings& settings = d.mesh;
    try {
        mesh.x = FineAxis(cx, settings, limits.maxCells, mesh.coarseOfX_);
        mesh.y = FineAxis(cy, settings, limits.maxCells, mesh.coarseOfY_);
        if (static_cast<double>(mesh.nx()) * static_cast<double>(mesh.ny()) >
            static_cast<double>(limits.maxCells))
            throw TooManyCells();
    } catch (const TooManyCells&) {
        // Without a mesh setting in the description there is no line of its own to name, so the
        // message points at the line of the title.
        const Location where = settings.given ? settings.where : Location{d.titleWhere.line, 1};
        std::string size;
        // If FineAxis threw, at least one direction has no lines and the size is left out. It is
        // shown only when both were built and their product is too large.
        if (!mesh.x.lines.empty() && !mesh.y.lines.empty())
            size = " (" + std::to_string(mesh.nx()) + " x " + std::to_string(mesh.ny()) + ")";
        throw DescriptionError(where, "the mesh would have more than " + std::to_string(limits.maxCells) +
                                          " cells" + size +
                                          ", which with its check on halved cells is more than this program "
                                          "solves; " +
                                          LighterMesh(cx, cy, settings, limits));
    }

    // The cells of construction, counted by the coarse cells they fill.
    std::vector<double> columns(ncx, 0.0), rows(ncy, 0.0);
    // Counts the fine columns and rows in each coarse one, so that the solid cells come from
    // products: a material cell with 3 columns and 4 rows adds 12.
    for (std::size_t i = 0; i < mesh.nx(); ++i) columns[static_cast<std::size_t>(mesh.coarseOfX_[i])] += 1;
    for (std::size_t j = 0; j < mesh.ny(); ++j) rows[static_cast<std::size_t>(mesh.coarseOfY_[j])] += 1;
    double solid = 0;
    for (std::size_t j = 0; j < ncy; ++j)
        for (std::size_t i = 0; i < ncx; ++i)
            if (mesh.coarsePaint_[i + ncx * j].kind == Paint::Kind::Material) solid += columns[i] * rows[j];
    if (solid > static_cast<double>(limits.maxUnknowns)) {
        const Location where = settings.given ? settings.where : Location{d.titleWhere.line, 1};
        // A coarser mesh keeps about the same share of construction.
        const double share = solid / (static_cast<double>(mesh.nx()) * static_cast<double>(mesh.ny()));
        MeshLimits lighter = limits;
        // Turns the limit on solid cells into one on all cells: with half the mesh solid, a limit
        // of 100000 solid cells allows 200000 in all. share is above zero here, because solid has
        // just passed a limit.
        lighter.maxCells = std::min(
            limits.maxCells, static_cast<std::size_t>(static_cast<double>(limits.maxUnknowns) / share));
        throw DescriptionError(
            where, "the mesh would have " + std::to_string(static_cast<std::size_t>(solid)) +
                       " cells of construction (" + std::to_string(mesh.nx()) + " x " +
                       std::to_string(mesh.ny()) + " cells), more than the " +
                       std::to_string(limits.maxUnknowns) +
                       " that this program solves with its check on halved cells within 5 s and 1 GB; " +
                       LighterMesh(cx, cy, settings, lighter));
    }

    // The stretch on each boundary face: the last one given that covers the
    // face's middle.
    for (Edge edge : {Edge::Top, Edge::Bottom, Edge::Left, Edge::Right}) {
        const bool alongX = edge == Edge::Top || edge == Edge::Bottom;
        const Axis& along = alongX ? mesh.x : mesh.y;
        auto& faces = mesh.stretch_[static_cast<std::size_t>(edge)];
        faces.assign(along.cells(), -1);
        for (std::size_t s = 0; s < d.stretches.size(); ++s) {
            const Stretch& st = d.stretches[s];
            if (st.edge != edge) continue;
            for (std::size_t k = 0; k < along.cells(); ++k) {
                // Stretches are in mm and the axis in metres. As the ends of a partial stretch are
                // mesh lines, a face lies wholly inside or outside it, and testing the middle
                // keeps clear of rounding at the ends.
                const double middle = along.centre(k) * 1000.0;
                if (st.wholeEdge || (middle >= st.from && middle <= st.to))
                    faces[k] = static_cast<std::int32_t>(s);
            }
        }
    }
    return mesh;
}

Mesh Mesh::halved() const {
    Mesh h;
    h.coarseColumns_ = coarseColumns_;
    h.coarsePaint_ = coarsePaint_;
    h.coarseRect_ = coarseRect_;
    const auto halve = [](const Axis& a, const std::vector<std::int32_t>& of, Axis& out,
                          std::vector<std::int32_t>& outOf) {
        out.lines.reserve(2 * a.lines.size());
        for (std::size_t k = 0; k < a.cells(); ++k) {
            out.lines.push_back(a.lines[k]);
            out.lines.push_back(a.centre(k));
            outOf.push_back(of[k]);
            outOf.push_back(of[k]);
        }
        out.lines.push_back(a.lines.back());
    };
    halve(x, coarseOfX_, h.x, h.coarseOfX_);
    halve(y, coarseOfY_, h.y, h.coarseOfY_);
    // A face on the boundary is halved as well, so each stretch index is written twice in a row to
    // stay in step with the new cells.
    for (std::size_t e = 0; e < 4; ++e)
        for (std::int32_t s : stretch_[e]) h.stretch_[e].insert(h.stretch_[e].end(), 2, s);
    return h;
}

}  // namespace heatsolver
