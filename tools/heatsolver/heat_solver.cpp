/*
 * Turns a text description of a 20 x 20 cell detail into a temperature field and its text form.
 * ParseDetail fills a Detail whose cells point into the static material table, CheckDetail
 * verifies it, Solve relaxes the temperatures until a sweep barely changes them, and
 * ComputeHeatFlows and FormatFieldFile then read the Detail together with its Field. Both
 * structures hold their cells row by row, with Offset turning (i, j) into the index. Solve and
 * ComputeHeatFlows share Conductance and the step tables, so the heat balance is tested with the
 * same coefficients that produced the field.
 */
#include "heat_solver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <optional>

namespace heatsolver {
namespace {

// Design conductivities for operating conditions B (the moist climate zone
// most of the country's buildings are designed for), from the building
// heat-engineering code SNiP II-3-79*, Appendix 3; SP 23-101-2004 repeats
// them. The construction codes are this tool's own and only need to differ
// between materials, since the plot draws a border wherever codes change.
constexpr Material kMaterials[] = {
    {'o', 1, CellKind::OutsideAir, 0.0, "outside air"},
    {'i', 2, CellKind::InsideAir, 0.0, "inside air"},
    {'B', 3, CellKind::Solid, 0.81, "solid clay brick masonry on cement-sand mortar, 1800 kg/m3"},
    {'C', 4, CellKind::Solid, 2.04, "reinforced concrete, 2500 kg/m3"},
    {'W', 5, CellKind::Solid, 0.069, "mineral-wool slab, 125 kg/m3"},
    {'M', 6, CellKind::Solid, 0.93, "cement-sand mortar, 1800 kg/m3"},
};

// Maps 1-based (column, row) to the row-by-row array index: (1, 1) gives 0, (20, 1) gives 19, (1,
// 2) gives 20 and (20, 20) gives 399. The range test has to look at i and j separately, because
// (21, 1) would otherwise land quietly on cell (1, 2).
int Offset(int i, int j) {
    if (i < 1 || i > kGridSize || j < 1 || j > kGridSize)
        throw std::out_of_range("cell (" + std::to_string(i) + ", " + std::to_string(j) +
                                ") outside the 20 x 20 grid");
    return (j - 1) * kGridSize + (i - 1);
}

// The result is a view into the caller's text and lives no longer than that text. Dropping '\r'
// lets files with CRLF line ends parse, since getline removes only the '\n'.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

double ParseNumber(std::string_view text, int line, std::string_view key, double low,
                   double high) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr != end rejects trailing text
    // such as "20 C". It does accept "inf" and "nan", hence the isfinite test. The empty case is a
    // key without a value.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        throw InputError(line, std::string(key) + ": '" + std::string(text) + "' is not a number");
    // Both bounds are themselves allowed values.
    if (value < low || value > high) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", low, high);
        throw InputError(line, std::string(key) + ": " + std::string(text) + " lies outside " +
                                   range);
    }
    return value;
}

// Conductance between the centres of two neighbouring cells, W/(m K) per
// metre of the detail's length. Between solids it is the series resistance
// of two half cells, which for square cells does not depend on their size
// (the harmonic mean of the conductivities). Between a solid and an air
// cell the surface resistance replaces the air's half cell. Air cells are
// not joined to one another: each keeps its air temperature.
double Conductance(const Material& a, const Material& b, double cellSize) {
    // Brick (0.81) beside mineral wool (0.069) gives 2 * 0.81 * 0.069 / 0.879, about 0.127, so the
    // poorer conductor dominates. Two cells of the same material give back its own conductivity.
    if (a.kind == CellKind::Solid && b.kind == CellKind::Solid)
        return 2.0 * a.conductivity * b.conductivity / (a.conductivity + b.conductivity);
    if (a.kind == CellKind::Solid || b.kind == CellKind::Solid) {
        const Material& solid = a.kind == CellKind::Solid ? a : b;
        const Material& air = a.kind == CellKind::Solid ? b : a;
        const double surface = air.kind == CellKind::OutsideAir ? kOutsideSurfaceResistance
                                                                : kInsideSurfaceResistance;
        // A face is cellSize wide per metre of length, so the surface resistance is divided by
        // cellSize, and here the cell size does matter. Brick against outside air with 0.05 m
        // cells: 0.04 / 0.05 + 1 / 1.62 = 1.417, a conductance of about 0.706.
        return 1.0 / (surface / cellSize + 1.0 / (2.0 * solid.conductivity));
    }
    return 0.0;
}

// Meant for air cells only: a solid passed in would get the inside temperature.
double AirTemperature(const Detail& detail, const Material& air) {
    return air.kind == CellKind::OutsideAir ? detail.outsideAir : detail.insideAir;
}

// The two tables are read in pairs by direction d: right, left, down, up. Solve also stores its
// conductances by d, so both tables must keep the same order.
constexpr int kStepI[4] = {1, -1, 0, 0};
constexpr int kStepJ[4] = {0, 0, 1, -1};

bool Inside(int i, int j) { return i >= 1 && i <= kGridSize && j >= 1 && j <= kGridSize; }

// F6.1 from the value rounded to tenths, so the text never depends on how a
// C library rounds halves, and a value that rounds to zero is written 0.0.
std::string Fixed61(double value) {
    // Besides catching NaN, the bound keeps value * 10 small enough for a 32-bit long.
    if (!(std::fabs(value) < 99999.95))  // also NaN
        throw std::runtime_error("temperature " + std::to_string(value) + " does not fit F6.1");
    // Sign and digits are handled apart because the whole part alone would lose the sign: -0.5
    // becomes -5 tenths, whole 0, tenth 5, and is written "-0.5". A value of -0.04 rounds to 0
    // tenths and gets no minus.
    const long tenths = std::lround(value * 10.0);
    const long whole = std::labs(tenths) / 10;
    const long tenth = std::labs(tenths) % 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", whole, tenth);
    std::string field(text);
    // This is the real width limit: 9999.9 and -999.9 just fill six characters, while 10000.0
    // needs seven.
    if (field.size() > 6) throw std::runtime_error("temperature " + field + " does not fit F6.1");
    return std::string(6 - field.size(), ' ') + field;
}

// The title becomes the field file's first line, which the plotting program
// reads as at most 80 characters of code-page text; plain ASCII is the same
// in every code page.
void CheckTitle(std::string_view title, int line) {
    if (title.size() > 80) throw InputError(line, "title: longer than 80 characters");
    for (const char ch : title) {
        // Plain char may be signed, so the cast gives bytes above 0x7f the same value on every
        // platform. The range also excludes line breaks, which a title set in code could contain
        // and which would shift all later lines of the field file.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e)
            throw InputError(line, "title: only printable ASCII characters are allowed");
    }
}

}  // namespace

std::span<const Material> Materials() { return kMaterials; }

// Matching is case-sensitive. The returned pointer refers to the static table and stays valid for
// the whole run, which is what lets a Detail keep it.
const Material* FindMaterial(char letter) {
    for (const Material& m : kMaterials)
        if (m.letter == letter) return &m;
    return nullptr;
}

// Throws out_of_range for a position off the grid and logic_error for a cell that was never set.
const Material& Detail::at(int i, int j) const {
    const Material* m = cells[static_cast<std::size_t>(Offset(i, j))];
    if (m == nullptr) throw std::logic_error("detail cell without a material");
    return *m;
}

// Stores the address, not a copy, so the material must outlive the Detail; entries of the material
// table do.
void Detail::set(int i, int j, const Material& material) {
    cells[static_cast<std::size_t>(Offset(i, j))] = &material;
}

double Field::at(int i, int j) const { return temperature[static_cast<std::size_t>(Offset(i, j))]; }

void CheckDetail(const Detail& detail) {
    CheckTitle(detail.title, 0);
    // Written as a negated range so that NaN, for which both comparisons are false, is rejected
    // too.
    if (!(detail.cellSize >= 0.001 && detail.cellSize <= 1.0))
        throw InputError(0, "cell: the cell size must lie between 0.001 and 1 m");
    for (double t : {detail.outsideAir, detail.insideAir})
        if (!(t >= -99.0 && t <= 99.0))
            throw InputError(0, "air temperatures must lie between -99 and 99 C");
    bool outside = false, inside = false;
    for (int j = 1; j <= kGridSize; ++j) {
        for (int i = 1; i <= kGridSize; ++i) {
            if (detail.cells[static_cast<std::size_t>(Offset(i, j))] == nullptr)
                throw InputError(0, "the grid is incomplete");
            const Material& m = detail.at(i, j);
            outside |= m.kind == CellKind::OutsideAir;
            inside |= m.kind == CellKind::InsideAir;
            // Air cells are not joined to each other, so outside air next to
            // inside air would be a gap in the construction that the solver
            // silently ignores.
            if (m.kind == CellKind::OutsideAir)
                for (int d = 0; d < 4; ++d) {
                    // Looking from the outside-air cell alone is enough, since any touching pair
                    // contains one and all four sides are examined. Diagonal contact is allowed;
                    // no conductance joins diagonal cells.
                    const int ni = i + kStepI[d], nj = j + kStepJ[d];
                    if (Inside(ni, nj) && detail.at(ni, nj).kind == CellKind::InsideAir)
                        throw InputError(0, "outside air at column " + std::to_string(i) +
                                                ", row " + std::to_string(j) +
                                                " touches inside air");
                }
        }
    }
    // Every solid region then touches air (a grid without air has none of
    // either), so the field is fixed by the two air temperatures.
    if (!outside || !inside)
        throw InputError(0, "the grid needs both outside air ('o') and inside air ('i')");
}

// Reads line by line, with gridRows as the state: -1 before the grid, 0 to 19 while rows are
// expected, 20 once it is complete. Keys may come in any order, before or after the grid, but not
// between its rows.
Detail ParseDetail(std::istream& in) {
    Detail detail;
    bool haveTitle = false;
    std::optional<double> outside, inside, cell;
    int gridRows = -1;  // -1: no grid line yet
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (gridRows >= 0 && gridRows < kGridSize) {
            if (line.empty() || line.front() == '#') continue;
            const int j = gridRows + 1;
            // Only blanks at the ends were trimmed, so blanks between letters count as cells and
            // make the row too long.
            if (line.size() != kGridSize)
                throw InputError(lineNumber, "grid row " + std::to_string(j) + " has " +
                                                 std::to_string(line.size()) +
                                                 " cells, not 20");
            for (int i = 1; i <= kGridSize; ++i) {
                const Material* m = FindMaterial(line[static_cast<std::size_t>(i - 1)]);
                if (m == nullptr)
                    throw InputError(lineNumber, std::string("grid row ") + std::to_string(j) +
                                                     ", column " + std::to_string(i) +
                                                     ": unknown material '" +
                                                     line[static_cast<std::size_t>(i - 1)] + "'");
                detail.set(i, j, *m);
            }
            ++gridRows;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        // For a key standing alone, space is npos: key then takes the whole line and value must be
        // built empty, as substr(npos) would throw.
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view key = line.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
        const auto once = [&](bool seen) {
            if (seen) throw InputError(lineNumber, std::string(key) + ": given twice");
        };
        if (key == "title") {
            once(haveTitle);
            // A flag is needed because an empty title is accepted, so the string itself cannot
            // show whether the key appeared.
            haveTitle = true;
            // The copy is required: value is a view into raw, which the next getline overwrites.
            detail.title = std::string(value);
            CheckTitle(detail.title, lineNumber);
        } else if (key == "outside") {
            once(outside.has_value());
            // The limits repeat those in CheckDetail, but failing here lets the message name the
            // line.
            outside = ParseNumber(value, lineNumber, key, -99.0, 99.0);
        } else if (key == "inside") {
            once(inside.has_value());
            inside = ParseNumber(value, lineNumber, key, -99.0, 99.0);
        } else if (key == "cell") {
            once(cell.has_value());
            cell = ParseNumber(value, lineNumber, key, 0.001, 1.0);
        } else if (key == "grid") {
            // A second grid key can only be seen once gridRows is 20, because until then each line
            // is taken as a row.
            once(gridRows >= 0);
            if (!value.empty()) throw InputError(lineNumber, "grid: the rows follow on the next lines");
            gridRows = 0;
        } else {
            throw InputError(lineNumber, "unknown key '" + std::string(key) + "'");
        }
    }
    if (!haveTitle) throw InputError(0, "title: missing");
    if (!outside) throw InputError(0, "outside: missing");
    if (!inside) throw InputError(0, "inside: missing");
    if (!cell) throw InputError(0, "cell: missing");
    if (gridRows < 0) throw InputError(0, "grid: missing");
    // The input ended inside the grid, for example after 17 rows.
    if (gridRows < kGridSize)
        throw InputError(0, "grid: " + std::to_string(gridRows) + " rows, not 20");
    detail.outsideAir = *outside;
    detail.insideAir = *inside;
    detail.cellSize = *cell;
    // Rules that involve several cells, such as air contact, can only be tested now that the whole
    // grid is known.
    CheckDetail(detail);
    return detail;
}

Field Solve(const Detail& detail, const SolverSettings& settings) {
    CheckDetail(detail);
    // Successive over-relaxation converges for this kind of symmetric system only with a factor
    // strictly between 0 and 2.
    if (!(settings.relaxation > 0.0 && settings.relaxation < 2.0))
        throw std::invalid_argument("the relaxation factor must lie between 0 and 2");

    // Conductances to the four neighbours, fixed for the whole solution.
    std::array<std::array<double, 4>, kGridSize * kGridSize> conductance{};
    Field field;
    // The mean of the two air temperatures is just a starting guess; it influences the number of
    // sweeps, not the solution they approach.
    const double start = 0.5 * (detail.outsideAir + detail.insideAir);
    for (int j = 1; j <= kGridSize; ++j)
        for (int i = 1; i <= kGridSize; ++i) {
            const auto p = static_cast<std::size_t>(Offset(i, j));
            const Material& m = detail.at(i, j);
            // Air cells receive their final value here and the sweeps skip them, which makes them
            // the fixed boundary of the problem.
            field.temperature[p] = m.kind == CellKind::Solid ? start : AirTemperature(detail, m);
            for (int d = 0; d < 4; ++d) {
                const int ni = i + kStepI[d], nj = j + kStepJ[d];
                // The outer edges of the grid are adiabatic: cut-off or
                // symmetry planes of the detail.
                if (Inside(ni, nj))
                    conductance[p][static_cast<std::size_t>(d)] =
                        Conductance(m, detail.at(ni, nj), detail.cellSize);
            }
        }

    for (int sweep = 1; sweep <= settings.maxSweeps; ++sweep) {
        double largest = 0.0;
        for (int j = 1; j <= kGridSize; ++j)
            for (int i = 1; i <= kGridSize; ++i) {
                // Temperatures are updated in place, so a cell already uses this sweep's values
                // from its left and upper neighbours and the previous sweep's from the other two.
                if (detail.at(i, j).kind != CellKind::Solid) continue;
                const auto p = static_cast<std::size_t>(Offset(i, j));
                double weighted = 0.0, total = 0.0;
                for (int d = 0; d < 4; ++d) {
                    const double g = conductance[p][static_cast<std::size_t>(d)];
                    // Zero marks a side on the grid's edge. Skipping it also keeps Offset from
                    // being called with column 0 or 21, which would throw.
                    if (g == 0.0) continue;
                    weighted += g * field.temperature[static_cast<std::size_t>(
                                        Offset(i + kStepI[d], j + kStepJ[d]))];
                    total += g;
                }
                // weighted / total is the temperature at which the cell's net heat flow is zero.
                // The step overshoots it: with factor 1.7, a cell at 10 whose neighbours average
                // 12 moves by 3.4 to 13.4.
                const double change = settings.relaxation * (weighted / total - field.temperature[p]);
                field.temperature[p] += change;
                largest = std::max(largest, std::fabs(change));
            }
        field.sweeps = sweep;
        field.lastChange = largest;
        // The test is strict, so a tolerance of 0 can never be met and ends in the exception
        // below.
        if (largest < settings.tolerance) return field;
    }
    throw std::runtime_error("no convergence after " + std::to_string(settings.maxSweeps) +
                             " sweeps (last change " + std::to_string(field.lastChange) + " K)");
}

// Visits solid cells only, so each face between solid and air is counted once, from the solid
// side. Faces between two solids are seen twice but enter only the per-cell net.
HeatFlows ComputeHeatFlows(const Detail& detail, const Field& field) {
    HeatFlows flows;
    for (int j = 1; j <= kGridSize; ++j)
        for (int i = 1; i <= kGridSize; ++i) {
            const Material& m = detail.at(i, j);
            if (m.kind != CellKind::Solid) continue;
            double net = 0.0;
            for (int d = 0; d < 4; ++d) {
                const int ni = i + kStepI[d], nj = j + kStepJ[d];
                if (!Inside(ni, nj)) continue;
                const Material& n = detail.at(ni, nj);
                // Positive means heat entering cell (i, j). With a conductance of 0.706, a cell at
                // -20 beside outside air at -28 has a flow of about -5.6, which the subtraction
                // below turns into +5.6 for toOutside.
                const double flow =
                    Conductance(m, n, detail.cellSize) * (field.at(ni, nj) - field.at(i, j));
                net += flow;
                if (n.kind == CellKind::InsideAir) flows.fromInside += flow;
                if (n.kind == CellKind::OutsideAir) flows.toOutside -= flow;
            }
            // The net would be zero in an exact solution, so what remains shows how far the sweeps
            // stopped short of it.
            flows.largestCellImbalance = std::max(flows.largestCellImbalance, std::fabs(net));
        }
    return flows;
}

// The 43 lines are the title, the conditions, 20 rows of codes, a heading and 20 rows of
// temperatures.
std::string FormatFieldFile(const Detail& detail, const Field& field) {
    std::string out;
    out += detail.title + '\n';
    char line[160];
    std::snprintf(line, sizeof line,
                  "outside %.1f C, inside %.1f C, cell %.3f m, R_se %.2f, R_si %.2f m2K/W",
                  detail.outsideAir, detail.insideAir, detail.cellSize,
                  kOutsideSurfaceResistance, kInsideSurfaceResistance);
    out += std::string(line) + '\n';
    for (int j = 1; j <= kGridSize; ++j) {
        std::snprintf(line, sizeof line, "%2d  ", j);
        out += line;
        for (int i = 1; i <= kGridSize; ++i) {
            std::snprintf(line, sizeof line, "%3d", static_cast<int>(detail.at(i, j).code));
            out += line;
        }
        out += '\n';
    }
    out += "temperatures, C\n";
    for (int j = 1; j <= kGridSize; ++j) {
        out += ' ';
        // The six-character fields follow one another without separators, so columns line up only
        // because Fixed61 pads to exactly six or throws.
        for (int i = 1; i <= kGridSize; ++i) out += Fixed61(field.at(i, j));
        out += '\n';
    }
    return out;
}

}  // namespace heatsolver
