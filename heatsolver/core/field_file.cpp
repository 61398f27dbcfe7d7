/*
 * Samples the solved field at the centres of the plot window's cells, writes the samples as
 * fixed-column text and judges whether the window suits the plot. Sampling and judging share one
 * mapping from picture cell to domain point, which undoes the window's turn and mirror, so the
 * advice is based on the same paints that the file would hold. Numbers too wide for their columns
 * throw, since one shifted column would spoil the rest of the line for a fixed-format reader.
 */
#include "heatsolver/core/field_file.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "heatsolver/core/evaluation.h"

namespace heatsolver {

namespace {

// Where the centre of picture cell (u, v) (fractions of the picture, 0..1)
// lies in the window (fractions s, t): the picture is the window mirrored
// left to right when asked, then turned clockwise.
void PictureToWindow(const Window& w, double u, double v, double& s, double& t) {
    // Undo the turn: a clockwise quarter turn takes (s, t) to (1 - t, s).
    for (int turned = w.turn; turned > 0; turned -= 90) {
        // Each pass undoes one quarter turn. With turn 90 the picture's top left (0, 0) becomes
        // (0, 1), the window's bottom left, which a clockwise turn does bring to the top left.
        const double nu = v, nv = 1.0 - u;
        u = nu, v = nv;
    }
    // The mirror was applied before the turn, so it has to be undone after it; swapping the two
    // would mirror the wrong axis for turns of 90 and 270.
    s = w.mirror ? 1.0 - u : u;
    t = v;
}

Paint PaintAt(const Conduction& c, const Window& w, int i, int j) {
    double x = 0, y = 0;
    FieldCellCentre(w, i, j, x, y);
    const Mesh& m = c.mesh();
    return m.paint(m.x.cellAt(x / 1000.0), m.y.cellAt(y / 1000.0));
}

// The text starts with a blank so that it can follow the window's corners directly, and is empty
// for a window neither turned nor mirrored.
std::string Turning(const Window& w) {
    std::string text;
    if (w.turn) text += " turn " + std::to_string(w.turn);
    if (w.mirror) text += " mirror";
    return text;
}

}  // namespace

void FieldCellCentre(const Window& w, int i, int j, double& x, double& y) {
    double s = 0, t = 0;
    // Cells count from 1 and the half step leads to their centres: cell 1 lies at 0.025 and cell
    // 20 at 0.975 of the picture. In an unturned window from 0 to 400 mm, cell 1 is at x = 10.
    PictureToWindow(w, (i - 0.5) / kFieldCells, (j - 0.5) / kFieldCells, s, t);
    x = w.x1 + s * (w.x2 - w.x1);
    y = w.y1 + t * (w.y2 - w.y1);
}

FieldCells SampleWindow(const Conduction& c, const std::vector<double>& t) {
    const Detail& d = c.detail();
    const Mesh& m = c.mesh();
    FieldCells cells;
    for (int j = 1; j <= kFieldCells; ++j)
        for (int i = 1; i <= kFieldCells; ++i) {
            double x = 0, y = 0;
            FieldCellCentre(d.window, i, j, x, y);
            FieldCell& cell = cells[static_cast<std::size_t>((j - 1) * kFieldCells + (i - 1))];
            cell.paint = m.paint(m.x.cellAt(x / 1000.0), m.y.cellAt(y / 1000.0));
            cell.code = d.paintCode(cell.paint);
            cell.temperature = TemperatureAt(c, t, x, y);
        }
    return cells;
}

std::string Fixed61(double value) {
    // The negated comparison is true for NaN as well, and the limit keeps the value small enough
    // for lround.
    if (!(std::fabs(value) < 99999.95))  // also NaN
        throw std::runtime_error("temperature " + std::to_string(value) + " does not fit F6.1");
    // Working in whole tenths settles the sign after rounding: -0.04 gives 0 tenths and prints
    // 0.0, while -0.5 gives -5 and keeps its minus although the whole part is 0.
    const long tenths = std::lround(value * 10.0);
    const long whole = std::labs(tenths) / 10;
    const long tenth = std::labs(tenths) % 10;
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", whole, tenth);
    std::string field(text);
    // The bound above is wider than the field; this check is the exact one. 9999.9 and -999.9 fill
    // the six columns, 10000.0 and -1000.0 are refused.
    if (field.size() > 6) throw std::runtime_error("temperature " + field + " does not fit F6.1");
    return std::string(6 - field.size(), ' ') + field;
}

std::string CodeText(int code) {
    // I3 reads three columns whatever they hold: a wider code would run into
    // its neighbours and the plot would read other codes, other borders.
    if (code < 0 || code > 999)
        throw std::runtime_error("code " + std::to_string(code) +
                                 " does not fit the field file's three columns; the codes lie from 0 to 999");
    // Shorter codes are padded on the left, 7 as two blanks and a 7, so codes can be joined
    // without a separator.
    char text[8];
    std::snprintf(text, sizeof text, "%3d", code);
    return text;
}

std::string FieldFileText(const Detail& d, const FieldCells& cells) {
    std::string out = d.title + '\n';
    std::string header = d.fieldHeader;
    // A header given in the description is used as it stands; otherwise one is composed from the
    // environments and the window's size. The limit of 80 bytes applies to the composed one alone.
    if (header.empty()) {
        for (const Environment& e : d.environments) {
            char text[96];
            std::snprintf(text, sizeof text, "%s%s %.1f C", header.empty() ? "" : ", ", e.name.c_str(),
                          e.temperature);
            header += text;
        }
        char text[96];
        std::snprintf(text, sizeof text, "; window %g x %g mm", d.window.x2 - d.window.x1,
                      d.window.y2 - d.window.y1);
        header += text;
        if (header.size() > 80) header.resize(80);
    }
    out += header + '\n';
    char line[16];
    for (int j = 1; j <= kFieldCells; ++j) {
        // Two columns for the row number and two blanks, so the codes start in column 5 in every
        // row.
        std::snprintf(line, sizeof line, "%2d  ", j);
        out += line;
        for (int i = 1; i <= kFieldCells; ++i) {
            out += CodeText(cells[static_cast<std::size_t>((j - 1) * kFieldCells + (i - 1))].code);
        }
        out += '\n';
    }
    out += "temperatures, C\n";
    for (int j = 1; j <= kFieldCells; ++j) {
        out += ' ';
        for (int i = 1; i <= kFieldCells; ++i)
            out += Fixed61(cells[static_cast<std::size_t>((j - 1) * kFieldCells + (i - 1))].temperature);
        out += '\n';
    }
    return out;
}

// Tests the window as given first and returns without advice if a type fits. Otherwise it tries
// the turned and mirrored variants of the same rectangle and words its advice from the best one
// found. The window's corners are not searched.
WindowFit FitWindow(const Conduction& c) {
    const Detail& d = c.detail();
    WindowFit fit;
    bool painted = false;
    for (const Rect& r : d.rects) painted |= r.paint.kind == Paint::Kind::Environment;
    if (d.environments.empty() || !painted) return fit;
    std::size_t coldest = 0, warmest = 0;
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        if (d.environments[k].temperature < d.environments[coldest].temperature) coldest = k;
        if (d.environments[k].temperature > d.environments[warmest].temperature) warmest = k;
    }
    const double cold = d.environments[coldest].temperature, warm = d.environments[warmest].temperature;
    // With a single temperature there are no isotherms to place, so there is neither a type nor
    // advice.
    if (cold == warm) return fit;
    // Compares temperatures, not indices, so two environments equally cold both count as the cold
    // one. Exact equality works because cold and warm are copies of these very values.
    const auto holds = [&](Paint p, double temperature) {
        return p.kind == Paint::Kind::Environment &&
               d.environments[static_cast<std::size_t>(p.index)].temperature == temperature;
    };
    const auto ends = [&](const Window& w) {
        return holds(PaintAt(c, w, 1, 2), cold) && holds(PaintAt(c, w, 18, 18), warm);
    };
    const auto type = [&](const Window& w) -> std::optional<int> {
        if (!ends(w)) return std::nullopt;
        // The flags for the top and left start true and are cleared by the first cell that
        // differs; those for the bottom start false and are set by a cell that matches. Materials
        // in the bottom row set neither flag and so do not rule out type 0.
        bool topCold = true, leftCold = true, bottomWarm = false, bottomOther = false;
        for (int k = 1; k <= kFieldCells; ++k) {
            topCold &= holds(PaintAt(c, w, k, 1), cold);
            leftCold &= holds(PaintAt(c, w, 1, k), cold);
            const Paint bottom = PaintAt(c, w, k, kFieldCells);
            if (holds(bottom, warm)) bottomWarm = true;
            else if (bottom.kind == Paint::Kind::Environment) bottomOther = true;
        }
        if (!topCold) return std::nullopt;
        // The two types cannot both fit: a cold left column includes cell (1,20), which sets
        // bottomOther and rules out type 0.
        if (bottomWarm && !bottomOther) return 0;
        if (leftCold && holds(PaintAt(c, w, kFieldCells, kFieldCells), warm)) return 1;
        return std::nullopt;
    };
    fit.problemType = type(d.window);
    if (fit.problemType) return fit;
    // The turn that gives a problem type, or failing that one that puts the
    // two temperatures where the plot looks for them.
    std::optional<Window> typed, ended;
    // Unmirrored variants come first, in rising turn, and the first match is kept, so a mirror is
    // proposed when no plain turn does. The turn replaces the window's own and is not added to it.
    for (int mirror = 0; mirror < 2; ++mirror)
        for (int turn = 0; turn < 360; turn += 90) {
            Window w = d.window;
            w.turn = turn;
            w.mirror = mirror == 1;
            if (!typed && type(w)) typed = w;
            if (!ended && ends(w)) ended = w;
        }
    const auto turning = [&](const Window& w) {
        char corners[160];
        std::snprintf(corners, sizeof corners, "window %g %g %g %g", w.x1, w.y1, w.x2, w.y2);
        return corners + Turning(w);
    };
    std::string text;
    if (!ends(d.window)) {
        const Paint first = PaintAt(c, d.window, 1, 2), second = PaintAt(c, d.window, 18, 18);
        text =
            "the plot draws its isotherms from the temperature of field cell (1,2) to that of "
            "cell (18,18), which the window fills with " +
            std::string(d.paintName(first)) + " and " + std::string(d.paintName(second)) +
            ", not with the air of " + d.environments[coldest].name + " and of " +
            d.environments[warmest].name + "; ";
        // A variant is stored in `typed` when type() gave a value for it, so the dereference of
        // type(*typed) holds. Since type() itself requires ends(), `ended` matters when no variant
        // has a type.
        if (typed)
            text += "turning the window puts them there: " + turning(*typed) + " (problem type " +
                    std::to_string(*type(*typed)) + ")";
        else if (ended)
            text += "turning the window puts them there: " + turning(*ended) +
                    ", though the field then fits neither problem type (0: the air of " +
                    d.environments[coldest].name + " across the top and of " + d.environments[warmest].name +
                    " across the bottom; 1: the air of " + d.environments[coldest].name +
                    " along the top and the left, of " + d.environments[warmest].name +
                    " at the lower right)";
        else
            text += "move or grow the window so that it holds the air of " + d.environments[coldest].name +
                    " at its top left and the air of " + d.environments[warmest].name +
                    " at its bottom right";
    } else {
        text = "the field fits neither problem type the plot draws (0: the air of " +
               d.environments[coldest].name + " across the whole top row and only that of " +
               d.environments[warmest].name + " in the bottom row; 1: the air of " +
               d.environments[coldest].name + " along the whole top row and left column, that of " +
               d.environments[warmest].name +
               " at the lower right), so the plot would draw its isotherms "
               "in scraps; " +
               (typed ? "turning the window makes it type " + std::to_string(*type(*typed)) + ": " +
                            turning(*typed)
                      : "move or grow the window so that the air of " + d.environments[coldest].name +
                            " fills its top row");
    }
    fit.advice = text;
    return fit;
}

}  // namespace heatsolver
