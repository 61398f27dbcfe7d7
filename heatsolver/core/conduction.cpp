/*
 * Describes the heat paths between the mesh's cells: face works out what lies beyond one side of a
 * solid cell and how well heat crosses it, and faceTemperature uses that to find the temperature
 * on the side itself. Both work from cell centres, with half a cell's resistance on each side of a
 * face. One flag, fixed at construction, selects the resistances for heat flows or for surface
 * temperatures.
 */
#include "heatsolver/core/conduction.h"

namespace heatsolver {

Conduction::Conduction(const Detail& detail, const Mesh& mesh, bool surfaceResistances)
    : detail_(detail), mesh_(mesh), surface_(surfaceResistances) {}

// Valid for solid cells only, where the paint's index is a material's.
double Conduction::conductivity(std::size_t i, std::size_t j) const {
    return detail_.materials[static_cast<std::size_t>(mesh_.paint(i, j).index)].conductivity;
}

double Conduction::resistance(int environment) const {
    return detail_.environments[static_cast<std::size_t>(environment)].resistanceFor(surface_);
}

// A stretch's own values go before a rectangle's, and -1 means there is none. With the last branch
// being nullopt the expression yields a temporary, which the const reference keeps alive.
double Conduction::resistance(int environment, int rect, int stretch) const {
    const std::optional<ResistanceOverride>& own =
        stretch >= 0 ? detail_.stretches[static_cast<std::size_t>(stretch)].resistances
        : rect >= 0  ? detail_.rects[static_cast<std::size_t>(rect)].resistances
                     : std::nullopt;
    if (!own) return resistance(environment);
    if (!surface_) return own->resistance;
    if (own->surfaceResistance) return *own->surfaceResistance;
    const Environment& e = detail_.environments[static_cast<std::size_t>(environment)];
    return e.surfaceResistance ? *e.surfaceResistance : own->resistance;
}

Face Conduction::face(std::size_t i, std::size_t j, Direction d) const {
    const bool alongX = d == Direction::East || d == Direction::West;
    const double width = alongX ? mesh_.x.width(i) : mesh_.y.width(j);
    // From the cell's centre to its face: a width of 0.01 and a conductivity of 0.5 give 0.01.
    const double halfResistance = width / (2.0 * conductivity(i, j));  // m2K/W
    Face f;
    f.length = alongX ? mesh_.y.width(j) : mesh_.x.width(i);
    std::size_t ni = i, nj = j;
    bool edge = false;
    switch (d) {
    case Direction::East: edge = i + 1 >= mesh_.nx(), ni = i + 1; break;
    // At i = 0 the unsigned ni wraps round, but the edge branch returns before it is used.
    case Direction::West: edge = i == 0, ni = i - 1; break;
    case Direction::South: edge = j + 1 >= mesh_.ny(), nj = j + 1; break;
    case Direction::North: edge = j == 0, nj = j - 1; break;
    }
    if (edge) {
        const Edge e = d == Direction::East    ? Edge::Right
                       : d == Direction::West  ? Edge::Left
                       : d == Direction::South ? Edge::Bottom
                                               : Edge::Top;
        // Left and right edges are counted by row, top and bottom by column.
        const int s = mesh_.stretch(e, alongX ? j : i);
        // Without a stretch, or with one that names no environment, the face keeps its defaults
        // apart from the length.
        if (s < 0) return f;
        const int env = detail_.stretches[static_cast<std::size_t>(s)].environment;
        if (env < 0) return f;
        f.kind = Face::Kind::Surface;
        f.environment = env;
        f.stretch = s;
        f.resistance = resistance(env, -1, s);
        f.conductance = f.length / (halfResistance + f.resistance);
        return f;
    }
    if (solid(ni, nj)) {
        const double otherWidth = alongX ? mesh_.x.width(ni) : mesh_.y.width(nj);
        f.kind = Face::Kind::Inside;
        f.ni = ni, f.nj = nj;
        // Both half cells in series. The sum is the same seen from the neighbour, so what leaves
        // one cell enters the other.
        f.conductance = f.length / (halfResistance + otherWidth / (2.0 * conductivity(ni, nj)));
        return f;
    }
    f.kind = Face::Kind::Surface;
    f.environment = environment(ni, nj);
    // The resistance may come from the rectangle that painted the neighbouring air.
    f.resistance = resistance(f.environment, mesh_.rect(ni, nj), -1);
    f.conductance = f.length / (halfResistance + f.resistance);
    return f;
}

double Conduction::faceTemperature(std::size_t i, std::size_t j, Direction d,
                                   const std::vector<double>& t) const {
    const Face f = face(i, j, d);
    const double own = t[i + mesh_.nx() * j];
    const bool alongX = d == Direction::East || d == Direction::West;
    const double width = alongX ? mesh_.x.width(i) : mesh_.y.width(j);
    const double g = 2.0 * conductivity(i, j) / width;  // W/(m2 K), centre to face
    switch (f.kind) {
    case Face::Kind::Adiabatic: return own;
    case Face::Kind::Inside: {
        const double otherWidth = alongX ? mesh_.x.width(f.ni) : mesh_.y.width(f.nj);
        const double h = 2.0 * conductivity(f.ni, f.nj) / otherWidth;
        // Mean weighted by the two half-cell conductances: g = 50 at 10 degrees and h = 150 at 14
        // degrees give 2600 / 200 = 13.
        return (g * own + h * t[f.ni + mesh_.nx() * f.nj]) / (g + h);
    }
    case Face::Kind::Surface: {
        // The air is at the detail's own temperature, so t has to be a field solved for those, not
        // a unit field.
        const double air = detail_.environments[static_cast<std::size_t>(f.environment)].temperature;
        const double r = f.resistance;
        // Must precede the division by r; without resistance the surface is held at the air
        // temperature.
        if (r == 0.0) return air;
        return (g * own + air / r) / (g + 1.0 / r);
    }
    }
    return own;
}

}  // namespace heatsolver
