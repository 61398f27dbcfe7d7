// A whole calculation of a detail: mesh, the field solved for the heat flows
// (and again with the surface resistances for surface temperatures where an
// environment gives them), everything the report tells, the field file, and
// the mesh check: the same detail solved with every cell halved.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "heatsolver/core/detail.h"
#include "heatsolver/core/evaluation.h"
#include "heatsolver/core/mesh.h"
#include "heatsolver/core/plausibility.h"

namespace heatsolver {

struct SurfaceResult {
    // Told for environments warmer than the coldest whose surfaces are not
    // held at their temperature.
    bool told = false;
    LowestSurface lowest;
    std::optional<double> temperatureFactor;  // fRsi against the coldest environment
    std::optional<bool> meetsRequirement;     // against Detail::requiredFactor, where one is asked
};

// The thermal coupling coefficient between two environments (L2D), W/(m K):
// the heat that flows from one to the other per kelvin between them.
struct Coupling {
    int a = 0, b = 0;
    double coefficient = 0.0;
};

struct FlankingResult {
    Flanking flanking;
    FlankingElement element;
};

struct MeshCheck {
    std::size_t nx = 0, ny = 0;  // the halved mesh
    double flow = 0.0, halvedFlow = 0.0;
    bool surfaceKnown = false;
    double surface = 0.0, halvedSurface = 0.0;  // the warmest environment's lowest surface temperature
    // Each environment's lowest surface temperature, for every environment
    // with surfaces not held at its temperature; all are judged.
    struct Surface {
        int environment = 0;
        double before = 0.0, after = 0.0;
    };
    std::vector<Surface> surfaces;
    double pointChange = 0.0;  // the largest change of a named point, K
    // False where surfaces held at different temperatures meet: the heat
    // flow there is unbounded, and only the temperatures are judged.
    bool flowBounded = true;
    double meetX = 0.0, meetY = 0.0;  // mm
    double flowChange() const { return flow != 0.0 ? (halvedFlow - flow) / flow : 0.0; }
    bool passed() const;
};

// The changes the mesh check allows: 1 % of the heat flow, 0.1 K.
inline constexpr double kMeshFlowTolerance = 0.01;
inline constexpr double kMeshTemperatureTolerance = 0.1;

struct CalculationOptions {
    MeshLimits limits;
    bool meshCheck = true;
};

struct Calculation {
    Mesh mesh;
    std::size_t unknowns = 0;
    std::vector<double> field;         // per cell, with the surface resistances for heat flows
    std::vector<double> surfaceField;  // per cell, with those for surface temperatures
    bool separateSurfaceField = false;
    Flows flows;
    std::vector<double> points;           // per named point, from `field`
    std::vector<double> surfacePoints;    // per named point, from `surfaceField` when that is separate
    std::vector<SurfaceResult> surfaces;  // per environment, from `surfaceField`
    // Per material and environment, through the material's surfaces, from `field`.
    std::vector<std::vector<double>> materialFlows;
    std::vector<bool> materialUsed;  // per material: whether any cell is of it
    std::vector<Coupling> couplings;
    std::vector<FlankingResult> flanking;
    std::optional<double> psi;          // W/(m K), with the flanking elements' lengths
    std::optional<double> psiInternal;  // with their internal lengths, where each gives one
    std::optional<int> problemType;     // what the plot's window fits: 0 or 1
    std::optional<MeshCheck> check;
    std::vector<Warning> warnings;
    std::string fieldFile;
};

// Throws DescriptionError for what only the mesh or the solution shows (an
// area no rectangle paints, a part joined to no environment, a flanking edge
// that crosses no layered element, a mesh too large).
Calculation Calculate(const Detail& detail, const CalculationOptions& options = {});

}  // namespace heatsolver
