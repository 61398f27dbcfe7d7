// The cell-centred finite-volume model of a meshed detail: what each cell
// is, and what each face of a solid cell conducts. Between two solid cells
// the face conducts as the two half cells in series (the harmonic mean of
// their conductivities, which keeps layered walls exact); at a surface the
// environment's surface resistance lies in series with the half cell; an
// edge without an environment is adiabatic. Air cells keep their air's
// temperature and are not joined to one another.
#pragma once

#include <cstddef>
#include <vector>

#include "heatsolver/core/detail.h"
#include "heatsolver/core/mesh.h"

namespace heatsolver {

enum class Direction { East, West, South, North };
inline constexpr Direction kDirections[] = {Direction::East, Direction::West, Direction::South,
                                            Direction::North};

struct Face {
    enum class Kind { Adiabatic, Inside, Surface };
    Kind kind = Kind::Adiabatic;
    std::size_t ni = 0, nj = 0;  // the neighbour across an inside face
    int environment = -1;        // across a surface
    int stretch = -1;  // the boundary stretch of a surface on the domain's edge; -1 against painted air
    double resistance = 0.0;   // m2K/W, the surface resistance across a surface
    double conductance = 0.0;  // W/(m K), per metre of the detail's length
    double length = 0.0;       // m
};

class Conduction {
public:
    // `surfaceResistances`: the resistances for surface temperatures, where
    // an environment gives one, instead of those for the heat flows.
    Conduction(const Detail& detail, const Mesh& mesh, bool surfaceResistances);

    const Detail& detail() const { return detail_; }
    const Mesh& mesh() const { return mesh_; }
    bool surfaceResistances() const { return surface_; }

    bool solid(std::size_t i, std::size_t j) const { return mesh_.paint(i, j).kind == Paint::Kind::Material; }
    double conductivity(std::size_t i, std::size_t j) const;
    // The environment of an air cell.
    int environment(std::size_t i, std::size_t j) const { return mesh_.paint(i, j).index; }
    double resistance(int environment) const;
    // The surface resistance of a face against the air of `environment`,
    // painted by rectangle `rect` or along boundary stretch `stretch` (-1
    // for neither): the rectangle's or stretch's own where it gives them.
    double resistance(int environment, int rect, int stretch) const;

    // A face of the solid cell (i, j).
    Face face(std::size_t i, std::size_t j, Direction d) const;
    // The temperature on that face, from the cell temperatures `t` (one per
    // cell of the mesh): continuous in heat flux across an inside face, the
    // surface temperature at a surface, the cell's own at an adiabatic edge.
    double faceTemperature(std::size_t i, std::size_t j, Direction d, const std::vector<double>& t) const;

private:
    const Detail& detail_;
    const Mesh& mesh_;
    bool surface_;
};

}  // namespace heatsolver
