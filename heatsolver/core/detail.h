// A building detail as the calculation sees it: a rectangular domain in
// millimetres (x to the right, y downwards, as the field file's columns and
// rows), painted in order with materials and with the air of environments,
// boundary conditions on stretches of its edges, named points, the plot
// window and the mesh settings. Both forms of description read into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

enum class Edge { Top, Bottom, Left, Right };
std::string_view EdgeName(Edge edge);

struct Material {
    std::string name;
    double conductivity = 0.0;  // W/(m K)
    int code = 0;               // construction code in the field file
    std::string library;        // the library entry it comes from, or empty
    Location where;

    bool operator==(const Material&) const = default;
};

// Air at a temperature behind a surface resistance; a resistance of 0 holds
// the surface at the temperature itself.
struct Environment {
    std::string name;
    double temperature = 0.0;                 // C
    double resistance = 0.0;                  // m2K/W, for the heat flows
    std::optional<double> surfaceResistance;  // m2K/W, for the surface temperatures
    int code = 0;                             // construction code of its air in the field file
    Location where;

    double resistanceFor(bool surfaceTemperatures) const {
        return surfaceTemperatures && surfaceResistance ? *surfaceResistance : resistance;
    }

    bool operator==(const Environment&) const = default;
};

// Surface resistances of their own for the faces against one rectangle of
// air or along one boundary stretch (a floor's 0.17, a ceiling's 0.10): the
// air stays its environment's, so the environment stays one for the heat
// flows and psi.
struct ResistanceOverride {
    double resistance = 0.0;                  // m2K/W, for the heat flows
    std::optional<double> surfaceResistance;  // m2K/W, for the surface temperatures
    bool operator==(const ResistanceOverride&) const = default;
};

struct Paint {
    enum class Kind { Material, Environment };
    Kind kind = Kind::Material;
    int index = 0;  // into Detail::materials or Detail::environments
    bool operator==(const Paint&) const = default;
};

struct Rect {
    Paint paint;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // mm, x1 < x2, y1 < y2
    Location where;
    std::optional<ResistanceOverride> resistances;  // air only

    bool operator==(const Rect&) const = default;
};

// A stretch of one edge of the domain; `from`..`to` run along it (x on the
// top and bottom edges, y on the left and right). Later stretches lie over
// earlier ones; where none lies the edge is adiabatic.
struct Stretch {
    Edge edge = Edge::Top;
    bool wholeEdge = true;
    double from = 0, to = 0;  // mm
    int environment = -1;     // -1: adiabatic
    Location where;
    std::optional<ResistanceOverride> resistances;

    bool operator==(const Stretch&) const = default;
};

struct NamedPoint {
    std::string name;
    double x = 0, y = 0;  // mm
    Location where;

    bool operator==(const NamedPoint&) const = default;
};

// The rectangle of the domain that becomes the field file's 20 x 20 cells:
// mirrored left to right first when asked, then turned clockwise.
struct Window {
    bool given = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // mm
    int turn = 0;                           // 0, 90, 180, 270
    bool mirror = false;
    Location where;

    bool operator==(const Window&) const = default;
};

struct MeshSettings {
    bool given = false;
    double smallest = 1.5;          // mm: the cells at every line
    double growth = 1.2;            // largest ratio of neighbouring cells
    std::optional<double> largest;  // mm
    std::optional<double> uniform;  // mm: equal cells of about this size instead
    Location where;

    bool operator==(const MeshSettings&) const = default;
};

// A flanking element: the layered construction that a cut-off edge of the
// domain crosses, counted with `length` in the linear thermal transmittance.
struct Flanking {
    Edge edge = Edge::Top;
    double length = 0;  // mm, in the dimensions psi is meant in
    Location where;
    std::optional<double> internalLength;  // mm, for psi in internal dimensions besides

    bool operator==(const Flanking&) const = default;
};

enum class Form { Rectangles, Grid };

// Each environment is solved for once for the coupling coefficients, and
// the report tells every pair of them: beyond this a detail is a building.
inline constexpr std::size_t kMaxEnvironments = 20;
// The field file's code columns are three digits wide.
inline constexpr int kMaxCode = 999;

struct Detail {
    Form form = Form::Rectangles;
    std::string title;
    Location titleWhere;
    std::vector<Material> materials;
    std::vector<Environment> environments;
    std::vector<Rect> rects;
    std::vector<Stretch> stretches;
    std::vector<NamedPoint> points;
    Window window;  // always filled in: the whole domain when not given
    MeshSettings mesh;
    std::vector<Flanking> flanking;
    // The temperature factor fRsi the inside surfaces must reach, if asked.
    std::optional<double> requiredFactor;
    Location requireWhere;
    // The domain: the box around all rectangles, mm.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    // The grid form keeps what it was written as: its 400 letters (row 1
    // first), its cell in metres, and the field file's second line as that
    // form has always written it.
    std::string gridLetters;
    double gridCell = 0;
    std::string fieldHeader;

    std::string_view paintName(Paint p) const;
    int paintCode(Paint p) const;

    bool operator==(const Detail&) const = default;
};

// The same detail, wherever its parts were written: what reading a
// description that was written back must give.
bool SameDetail(const Detail& a, const Detail& b);

}  // namespace heatsolver
