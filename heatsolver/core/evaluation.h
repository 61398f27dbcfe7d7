// What a solved field tells: the heat flows through the surfaces, the
// lowest surface temperature of each environment, the temperatures of named
// points and of any point of the field, and the U-value of a flanking
// element from the layers its cut-off edge crosses.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "heatsolver/core/conduction.h"

namespace heatsolver {

// Heat flows, W per metre of the detail's length, positive into the
// construction.
struct Flows {
    std::vector<double> environment;  // per environment, all its surfaces
    std::vector<double> painted;      // per environment, its surfaces against painted air
    std::vector<double> stretch;      // per boundary stretch
    double balance = 0.0;             // the sum over the environments: what the field loses or gains
    double through = 0.0;             // the sum of the positive flows: what passes through the detail
};
Flows HeatFlows(const Conduction& c, const std::vector<double>& t);
// The same for a field solved with the environments at `temperatures`.
Flows HeatFlows(const Conduction& c, const std::vector<double>& t, const std::vector<double>& temperatures);

struct LowestSurface {
    bool found = false;  // false: the environment has no surface
    double temperature = 0.0;
    double x = 0.0, y = 0.0;  // mm, the middle of the face
};
// Per environment.
std::vector<LowestSurface> LowestSurfaceTemperatures(const Conduction& c, const std::vector<double>& t);

// The temperature at a crossing of mesh lines (mm): the mean of what the
// cells that meet there give for their corner (linear from the centre
// through the temperatures of the two faces that meet at it), each weighted
// by the cell's conductivity, so that at a corner of materials the best
// conductor sets the temperature; on a surface held at a temperature, that
// temperature.
double VertexTemperature(const Conduction& c, const std::vector<double>& t, double x, double y);

// Where two surfaces held at different temperatures meet (mm): there the
// heat flow between them is unbounded, and grows with every refinement of
// the mesh. Nothing when no such point exists.
std::optional<std::pair<double, double>> HeldTemperaturesMeet(const Conduction& c);

// The temperature at any point of the domain (mm): in a solid cell linear
// from its centre towards each face's temperature, in air the air's.
double TemperatureAt(const Conduction& c, const std::vector<double>& t, double x, double y);

struct FlankingElement {
    double transmittance = 0.0;  // U, W/(m2 K)
    std::string layers;          // what the edge crosses, for the report
    // The cells along the edge that its layers fill (first, last), and
    // their thickness, mm.
    std::size_t first = 0, last = 0;
    double thickness = 0.0;
};
// The one-dimensional U-value of the layered construction that the cut-off
// `flanking` edge crosses, between the environments at its two sides, with
// the surface resistances for heat flows. Throws DescriptionError (at the
// flanking line) when the edge does not cross one layered element between
// two environments.
FlankingElement FlankingTransmittance(const Conduction& c, const Flanking& flanking);

// The heat flow through the surfaces of each material (first index) to each
// environment (second), W/m, positive into the construction.
std::vector<std::vector<double>> MaterialFlows(const Conduction& c, const std::vector<double>& t);

}  // namespace heatsolver
