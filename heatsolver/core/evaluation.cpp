/*
 * Reads results out of a solved field `t`, which holds one temperature per mesh cell at index i +
 * nx * j. Surface results are gathered by walking the faces of solid cells, so a face between
 * construction and air is met from its solid side; results at a mesh crossing come from the four
 * half faces and four cells around it. The mesh is in metres while points go in and out in mm,
 * hence the factors of 1000. The flanking U-value needs no field: it follows from the paints along
 * one edge of the mesh.
 */
#include "heatsolver/core/evaluation.h"

#include <algorithm>
#include <cmath>

#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

// The middle of a face of cell (i, j), mm.
void FaceMiddle(const Mesh& m, std::size_t i, std::size_t j, Direction d, double& x, double& y) {
    // Both coordinates start at the cell's centre and the switch replaces the one across the face,
    // so the other stays at the middle of the face.
    x = m.x.centre(i);
    y = m.y.centre(j);
    switch (d) {
    case Direction::East: x = m.x.lines[i + 1]; break;
    case Direction::West: x = m.x.lines[i]; break;
    case Direction::South: y = m.y.lines[j + 1]; break;
    case Direction::North: y = m.y.lines[j]; break;
    }
    x *= 1000.0;
    y *= 1000.0;
}

// Calls visit(i, j, face) for every face of a solid cell that meets an
// environment's air: where heat enters or leaves the construction.
template <typename Visit>
void ForEachSurfaceFace(const Conduction& c, Visit visit) {
    // A cell at an outer corner of the construction is visited once for each exposed face, so
    // callers may add up what they get without counting a face twice.
    const Mesh& m = c.mesh();
    for (std::size_t j = 0; j < m.ny(); ++j)
        for (std::size_t i = 0; i < m.nx(); ++i) {
            if (!c.solid(i, j)) continue;
            for (Direction dir : kDirections) {
                const Face f = c.face(i, j, dir);
                if (f.kind == Face::Kind::Surface) visit(i, j, f);
            }
        }
}

}  // namespace

Flows HeatFlows(const Conduction& c, const std::vector<double>& t) {
    std::vector<double> temperatures;
    for (const Environment& e : c.detail().environments) temperatures.push_back(e.temperature);
    return HeatFlows(c, t, temperatures);
}

// `temperatures` is indexed like the detail's environments and must be the set `t` was solved
// with; with another set the flows no longer belong to the field and `balance` says nothing about
// it.
Flows HeatFlows(const Conduction& c, const std::vector<double>& t, const std::vector<double>& temperatures) {
    const Detail& d = c.detail();
    const Mesh& m = c.mesh();
    Flows flows;
    flows.environment.assign(d.environments.size(), 0.0);
    flows.painted.assign(d.environments.size(), 0.0);
    flows.stretch.assign(d.stretches.size(), 0.0);
    ForEachSurfaceFace(c, [&](std::size_t i, std::size_t j, const Face& f) {
        const auto e = static_cast<std::size_t>(f.environment);
        // The conductance spans from the air to the cell's centre, so the cell's own temperature
        // is used, not the surface's. With 0.5 W/(m K), air at 20 and a cell at 18 the flow is +1
        // W/m; with air at -10 and a cell at -8 it is -1.
        const double flow = f.conductance * (temperatures[e] - t[i + m.nx() * j]);
        flows.environment[e] += flow;
        // A negative stretch marks a face against painted air. Either way the flow is already in
        // the environment's total, so `painted` and `stretch` together split that total and add
        // nothing to it.
        if (f.stretch >= 0) flows.stretch[static_cast<std::size_t>(f.stretch)] += flow;
        else flows.painted[e] += flow;
    });
    // Both sums take the net flow of an environment: flows of 12, -7 and -5 give a balance of 0
    // and 12 through the detail. An environment that gains at one surface and loses at another
    // counts with the difference.
    for (double f : flows.environment) {
        flows.balance += f;
        if (f > 0) flows.through += f;
    }
    return flows;
}

std::vector<LowestSurface> LowestSurfaceTemperatures(const Conduction& c, const std::vector<double>& t) {
    const Mesh& m = c.mesh();
    std::vector<LowestSurface> lowest(c.detail().environments.size());
    for (std::size_t j = 0; j < m.ny(); ++j)
        for (std::size_t i = 0; i < m.nx(); ++i) {
            if (!c.solid(i, j)) continue;
            for (Direction dir : kDirections) {
                const Face f = c.face(i, j, dir);
                if (f.kind != Face::Kind::Surface) continue;
                LowestSurface& l = lowest[static_cast<std::size_t>(f.environment)];
                const double temperature = c.faceTemperature(i, j, dir, t);
                // On a tie the face met first stays, in the order of rows, then columns, then
                // directions, so the reported place is the same from run to run.
                if (l.found && temperature >= l.temperature) continue;
                l.found = true;
                l.temperature = temperature;
                FaceMiddle(m, i, j, dir, l.x, l.y);
            }
        }
    return lowest;
}

namespace {

// The solid side of one of the four half faces that meet at the crossing of
// lines (lx, ly): the face of cell (i, j) in direction `toward`, with the
// cell across it when that is solid too.
struct HalfFace {
    // The indices i, j are those of a solid cell. Use bi, bj only when bothSolid is set: otherwise
    // they may name an air cell or, at the rim of the domain, be a wrapped negative number.
    std::size_t i, j;
    Direction toward;
    bool bothSolid;
    std::size_t bi, bj;
};

// Calls `visit` for each half face with a solid side, and `air` with the
// temperature of an air cell at the crossing where a half face has none.
template <typename Visit, typename Air>
void ForEachHalfFace(const Conduction& c, const std::vector<double>* t, long lx, long ly, Visit visit,
                     Air air) {
    const Mesh& m = c.mesh();
    const auto nx = static_cast<long>(m.nx()), ny = static_cast<long>(m.ny());
    // Signed indices are needed because a crossing on the rim has neighbours at -1 or at nx, ny,
    // which must be recognised before they index anything.
    const auto inside = [&](long i, long j) { return i >= 0 && j >= 0 && i < nx && j < ny; };
    struct Between {
        long ai, aj, bi, bj;
        Direction toward, back;
    };
    // In each pair cell a lies left of or above cell b, `toward` leads from a to b and `back` from
    // b to a, so either cell can name the shared face from its own side.
    const Between halves[4] = {
        {lx - 1, ly - 1, lx, ly - 1, Direction::East, Direction::West},    // above the crossing
        {lx - 1, ly, lx, ly, Direction::East, Direction::West},            // below
        {lx - 1, ly - 1, lx - 1, ly, Direction::South, Direction::North},  // left
        {lx, ly - 1, lx, ly, Direction::South, Direction::North},          // right
    };
    for (const Between& h : halves) {
        const bool aIn = inside(h.ai, h.aj), bIn = inside(h.bi, h.bj);
        if (!aIn && !bIn) continue;
        // For a cell outside the mesh these casts wrap to a huge value; aIn and bIn guard every
        // use of them as an index.
        const auto ai = static_cast<std::size_t>(h.ai), aj = static_cast<std::size_t>(h.aj);
        const auto bi = static_cast<std::size_t>(h.bi), bj = static_cast<std::size_t>(h.bj);
        const bool aSolid = aIn && c.solid(ai, aj), bSolid = bIn && c.solid(bi, bj);
        if (!aSolid && !bSolid) {
            // Air is reported when a field was passed; a caller interested in faces alone passes a
            // null `t`.
            if (t && aIn) air((*t)[ai + m.nx() * aj]);
            else if (t && bIn) air((*t)[bi + m.nx() * bj]);
            continue;
        }
        // Two solid cells share one half face, which is visited once, from a. The else branch is
        // reached when b alone is solid.
        if (aSolid) visit(HalfFace{ai, aj, h.toward, bSolid, bi, bj});
        else visit(HalfFace{bi, bj, h.back, false, ai, aj});
    }
}

// Zero resistance between air and surface means that the surface takes the environment's
// temperature. The comparison is exact, so even a tiny resistance counts as not held.
bool Held(const Face& f) { return f.kind == Face::Kind::Surface && f.resistance == 0.0; }

}  // namespace

// Tries three sources in a fixed order: held surfaces, then the corners of solid cells, then air.
// Held faces must come first, since the weighted mean of the corners would pull the result away
// from the imposed temperature.
double VertexTemperature(const Conduction& c, const std::vector<double>& t, double x, double y) {
    const Mesh& m = c.mesh();
    const long lx = m.x.lineAt(x / 1000.0), ly = m.y.lineAt(y / 1000.0);
    // A point that is not on a line in both directions has no crossing to evaluate and is
    // interpolated inside its cell.
    if (lx < 0 || ly < 0) return TemperatureAt(c, t, x, y);
    // On a surface held at a temperature, that temperature.
    double held = 0.0, airTemperature = 0.0;
    int heldFaces = 0;
    bool air = false;
    ForEachHalfFace(
        c, &t, lx, ly,
        [&](const HalfFace& h) {
            if (!Held(c.face(h.i, h.j, h.toward))) return;
            held += c.faceTemperature(h.i, h.j, h.toward, t);
            ++heldFaces;
        },
        [&](double temperature) {
            if (!air) air = true, airTemperature = temperature;
        });
    // Where surfaces held at 20 and 0 meet with one half face each, this gives 10; along a single
    // held surface the mean is that surface's temperature.
    if (heldFaces > 0) return held / heldFaces;
    // Each solid cell at the crossing gives the temperature of its corner
    // there, linear from its centre through the temperatures of the two faces
    // that meet at the corner; the corners are weighted by the cells'
    // conductivities.
    double weighted = 0.0, weights = 0.0;
    for (long dj = -1; dj <= 0; ++dj)
        for (long di = -1; di <= 0; ++di) {
            const long ci = lx + di, cj = ly + dj;
            if (ci < 0 || cj < 0 || ci >= static_cast<long>(m.nx()) || cj >= static_cast<long>(m.ny()))
                continue;
            const auto i = static_cast<std::size_t>(ci), j = static_cast<std::size_t>(cj);
            if (!c.solid(i, j)) continue;
            // A cell left of the crossing touches it with its east side, and a cell above it with
            // its south side.
            const Direction alongX = di < 0 ? Direction::East : Direction::West;
            const Direction alongY = dj < 0 ? Direction::South : Direction::North;
            // This is own + (faceX - own) + (faceY - own), the same value TemperatureAt reaches at
            // the cell's corner. A centre at 10 with faces at 12 and 9 gives 11.
            const double corner =
                c.faceTemperature(i, j, alongX, t) + c.faceTemperature(i, j, alongY, t) - t[i + m.nx() * j];
            // Corners of 11 and 15 in cells of conductivity 2 and 0.04 give 22.6 / 2.04, about
            // 11.08: the better conductor decides.
            const double w = c.conductivity(i, j);
            weighted += w * corner;
            weights += w;
        }
    if (weights > 0.0) return weighted / weights;
    return air ? airTemperature : TemperatureAt(c, t, x, y);
}

std::optional<std::pair<double, double>> HeldTemperaturesMeet(const Conduction& c) {
    const Detail& d = c.detail();
    // Starting from opposite infinities makes the test below fail when no environment is held, or
    // when all held ones share one temperature. The crossings are then not searched.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (std::size_t k = 0; k < d.environments.size(); ++k)
        if (c.resistance(static_cast<int>(k)) == 0.0)
            low = std::min(low, d.environments[k].temperature),
            high = std::max(high, d.environments[k].temperature);
    if (!(high > low)) return std::nullopt;
    const Mesh& m = c.mesh();
    // There is one more line than cells in each direction, hence <=. The first crossing found, row
    // by row, is returned.
    for (long ly = 0; ly <= static_cast<long>(m.ny()); ++ly)
        for (long lx = 0; lx <= static_cast<long>(m.nx()); ++lx) {
            double lo = HUGE_VAL, hi = -HUGE_VAL;
            ForEachHalfFace(
                c, nullptr, lx, ly,
                [&](const HalfFace& h) {
                    const Face f = c.face(h.i, h.j, h.toward);
                    if (!Held(f)) return;
                    const double t = d.environments[static_cast<std::size_t>(f.environment)].temperature;
                    lo = std::min(lo, t), hi = std::max(hi, t);
                },
                [](double) {});
            // A crossing without held faces keeps lo above hi, and one held temperature makes them
            // equal; neither passes.
            if (hi > lo)
                return std::pair{m.x.lines[static_cast<std::size_t>(lx)] * 1000.0,
                                 m.y.lines[static_cast<std::size_t>(ly)] * 1000.0};
        }
    return std::nullopt;
}

// The steps along x and y are added independently, so the result on a face's middle is that face's
// temperature, and at the centre the cell's own.
double TemperatureAt(const Conduction& c, const std::vector<double>& t, double x, double y) {
    const Mesh& m = c.mesh();
    const double xm = x / 1000.0, ym = y / 1000.0;
    const std::size_t i = m.x.cellAt(xm), j = m.y.cellAt(ym);
    const double own = t[i + m.nx() * j];
    if (!c.solid(i, j)) return own;
    double value = own;
    const double dx = xm - m.x.centre(i), dy = ym - m.y.centre(j);
    if (dx != 0.0) {
        const Direction d = dx > 0 ? Direction::East : Direction::West;
        // Half the width is the distance from centre to face. In a cell 0.01 m wide with 10 at the
        // centre and 12 at the face, a point 0.0025 m off centre gets 10 + 2 * 0.0025 / 0.005 =
        // 11.
        value += (c.faceTemperature(i, j, d, t) - own) * std::fabs(dx) / (0.5 * m.x.width(i));
    }
    if (dy != 0.0) {
        const Direction d = dy > 0 ? Direction::South : Direction::North;
        value += (c.faceTemperature(i, j, d, t) - own) * std::fabs(dy) / (0.5 * m.y.width(j));
    }
    return value;
}

// Walks the cells along the edge, merges them into segments of one paint, finds the run of
// material segments, then the environment on either side of it, and adds up resistances in series.
// The checks run in that order because each later step indexes with what the earlier ones have
// established.
FlankingElement FlankingTransmittance(const Conduction& c, const Flanking& flanking) {
    const Detail& d = c.detail();
    const Mesh& m = c.mesh();
    const Edge edge = flanking.edge;
    const bool alongY = edge == Edge::Left || edge == Edge::Right;
    const std::size_t count = alongY ? m.ny() : m.nx();
    const std::size_t fixed = edge == Edge::Right ? m.nx() - 1 : edge == Edge::Bottom ? m.ny() - 1 : 0;
    struct Segment {
        Paint paint;
        double thickness;  // m
    };
    std::vector<Segment> segments;
    std::vector<std::size_t> starts;  // the first cell of each segment
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = alongY ? fixed : k, j = alongY ? k : fixed;
        const Paint p = m.paint(i, j);
        const double width = alongY ? m.y.width(j) : m.x.width(i);
        // Mesh lines inside a layer must not split it, so neighbouring cells of equal paint add to
        // one thickness.
        if (!segments.empty() && segments.back().paint == p) {
            segments.back().thickness += width;
        } else {
            segments.push_back({p, width});
            starts.push_back(k);
        }
    }
    // Beyond each end of the edge lies what the edge across the corner holds.
    const Edge first = alongY ? Edge::Top : Edge::Left, last = alongY ? Edge::Bottom : Edge::Right;
    const auto cornerEnvironment = [&](Edge across) {
        const int s = m.stretch(across, fixed);
        return s < 0 ? -1 : d.stretches[static_cast<std::size_t>(s)].environment;
    };
    std::string layers;
    const auto describe = [&](Paint p, double thickness) {
        if (!layers.empty()) layers += " | ";
        layers += d.paintName(p);
        // Rounds to hundredths of a millimetre: 0.0125 m becomes 1250, then 12.5 mm.
        if (p.kind == Paint::Kind::Material)
            layers += " " + ShortestText(std::round(thickness * 1e5) / 100) + " mm";
    };
    for (const Segment& s : segments) describe(s.paint, s.thickness);
    const std::string where = "the " + std::string(EdgeName(edge)) + " edge crosses " + layers;

    // s0 = segments.size() stands for "no material found"; otherwise s0 and s1 are the first and
    // last material segments.
    std::size_t s0 = segments.size(), s1 = 0;
    for (std::size_t k = 0; k < segments.size(); ++k)
        if (segments[k].paint.kind == Paint::Kind::Material) s0 = std::min(s0, k), s1 = k;
    if (s0 == segments.size())
        throw DescriptionError(flanking.where, where +
                                                   ", no construction; a flanking element's cut-off edge "
                                                   "crosses its layers");
    // Anything but material between the two ends means separate elements: air, brick, air, brick,
    // air gives s0 = 1 and s1 = 3, and segment 2 is refused.
    for (std::size_t k = s0; k <= s1; ++k)
        if (segments[k].paint.kind != Paint::Kind::Material)
            throw DescriptionError(flanking.where, where +
                                                       ": more than one element; the cut-off edge of a "
                                                       "flanking element crosses one layered element");
    // A painted segment beside the layers gives its environment. When the layers reach the end of
    // the edge, the boundary stretch around the corner does, or -1 if there is none.
    const int a = s0 > 0 ? segments[s0 - 1].paint.index : cornerEnvironment(first);
    const int b = s1 + 1 < segments.size() ? segments[s1 + 1].paint.index : cornerEnvironment(last);
    if (a < 0 || b < 0)
        throw DescriptionError(flanking.where, where + ", with no environment at its " +
                                                   (a < 0 ? "first" : "last") +
                                                   " end; a flanking element lies between two environments");
    const Environment& ea = d.environments[static_cast<std::size_t>(a)];
    const Environment& eb = d.environments[static_cast<std::size_t>(b)];
    if (ea.temperature == eb.temperature)
        throw DescriptionError(flanking.where, where + ", between " + ea.name + " and " + eb.name +
                                                   " at the same temperature, so no heat flows through it; a "
                                                   "flanking element lies between two temperatures");
    // Surface resistances of 0.13 and 0.04 with 0.2 m of conductivity 0.04 between them add to
    // 5.17, a U-value of about 0.193.
    double resistance = ea.resistance + eb.resistance, thickness = 0.0;
    for (std::size_t k = s0; k <= s1; ++k) {
        resistance += segments[k].thickness /
                      d.materials[static_cast<std::size_t>(segments[k].paint.index)].conductivity;
        thickness += segments[k].thickness;
    }
    // The layers end one cell before the next segment starts, or at the last cell of the edge.
    const std::size_t lastCell = s1 + 1 < segments.size() ? starts[s1 + 1] - 1 : count - 1;
    return {1.0 / resistance, layers, starts[s0], lastCell, thickness * 1000.0};
}

std::vector<std::vector<double>> MaterialFlows(const Conduction& c, const std::vector<double>& t) {
    const Detail& d = c.detail();
    const Mesh& m = c.mesh();
    std::vector<std::vector<double>> flows(d.materials.size(),
                                           std::vector<double>(d.environments.size(), 0.0));
    ForEachSurfaceFace(c, [&](std::size_t i, std::size_t j, const Face& f) {
        const double air = d.environments[static_cast<std::size_t>(f.environment)].temperature;
        // Faces come from solid cells, whose paint index is taken as an index into the materials.
        flows[static_cast<std::size_t>(m.paint(i, j).index)][static_cast<std::size_t>(f.environment)] +=
            f.conductance * (air - t[i + m.nx() * j]);
    });
    return flows;
}

}  // namespace heatsolver
