/*
 * Turns a detail into its results: Calculate builds the mesh, lets SolveOn assemble and solve it,
 * then derives the couplings, flanking values, warnings and field file from what came back.
 * SolveOn works through one solver state, first with the resistances for heat flows and then,
 * where SeparateSurfaceResistances finds a difference, with those for surface temperatures. The
 * mesh check runs SolveOn again on the halved mesh and compares the two outcomes. Later steps read
 * what earlier ones stored in the result, so their order matters.
 */
#include "heatsolver/core/calculation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "heatsolver/core/conduction.h"
#include "heatsolver/core/field_file.h"
#include "heatsolver/core/numbers.h"
#include "heatsolver/core/steady_state.h"

namespace heatsolver {

namespace {

// Decides whether SolveOn makes its second solve. The precedence used here has to match
// Conduction::resistance, or a difference that exists there would go unsolved.
bool SeparateSurfaceResistances(const Detail& d) {
    for (const Environment& e : d.environments)
        if (e.surfaceResistance && *e.surfaceResistance != e.resistance) return true;
    // A rectangle's or stretch's own resistance: its own for surface
    // temperatures, or the environment's.
    const auto separate = [&](const std::optional<ResistanceOverride>& own, int environment) {
        // A negative environment marks a stretch that belongs to none, so there is no resistance
        // to compare.
        if (!own || environment < 0) return false;
        const Environment& e = d.environments[static_cast<std::size_t>(environment)];
        // The own surface value comes first, then the environment's, then the own plain value. An
        // own resistance of 0.10 with no surface value, beside an environment's surface value of
        // 0.25, compares 0.25 with 0.10 and asks for the second solve.
        const double surface = own->surfaceResistance.value_or(e.surfaceResistance.value_or(own->resistance));
        return surface != own->resistance;
    };
    // The paint's kind is tested first, because its index counts environments only for that kind;
    // for a material it points into another list.
    for (const Rect& r : d.rects)
        if (r.paint.kind == Paint::Kind::Environment && separate(r.resistances, r.paint.index)) return true;
    for (const Stretch& st : d.stretches)
        if (separate(st.resistances, st.environment)) return true;
    return false;
}

std::vector<double> Temperatures(const Detail& d) {
    std::vector<double> t;
    for (const Environment& e : d.environments) t.push_back(e.temperature);
    return t;
}

// On a tie the first one stays. Calculate uses the result as an index, so it relies on a detail
// with at least one environment.
std::size_t Coldest(const Detail& d) {
    std::size_t k = 0;
    for (std::size_t e = 1; e < d.environments.size(); ++e)
        if (d.environments[e].temperature < d.environments[k].temperature) k = e;
    return k;
}

// The warmest environment's lowest surface temperature (over all
// environments that share the warmest temperature), if it has a surface.
std::optional<double> WarmestSurface(const Detail& d, const std::vector<LowestSurface>& lowest) {
    // Starts below any real temperature: when no environment has a surface resistance above zero,
    // none matches and the result stays empty. Surfaces without resistance are left out because
    // they sit at the air temperature anyway.
    double warm = -HUGE_VAL;
    for (const Environment& e : d.environments)
        if (e.resistanceFor(true) > 0) warm = std::max(warm, e.temperature);
    std::optional<double> result;
    for (std::size_t k = 0; k < d.environments.size(); ++k)
        if (d.environments[k].temperature == warm && lowest[k].found &&
            d.environments[k].resistanceFor(true) > 0)
            result = std::min(result.value_or(HUGE_VAL), lowest[k].temperature);
    return result;
}

// surfaceField and surfacePoints stay empty when one set of resistances serves both purposes;
// Calculate reads an empty surfaceField as that sign.
struct Solved {
    std::vector<double> field, surfaceField;
    Flows flows;
    std::vector<double> points, surfacePoints;
    std::vector<LowestSurface> lowest;
};

// `units`: also the field of each environment but the first at 1 K and the
// others at 0, from the same factor, for the coupling coefficients.
Solved SolveOn(const Detail& d, const Mesh& mesh, std::size_t* unknowns,
               std::vector<std::vector<double>>* units) {
    Solved s;
    const std::vector<double> temperatures = Temperatures(d);
    const Conduction heat(d, mesh, false);
    SteadyState state(heat);
    if (unknowns) *unknowns = state.unknowns();
    s.field = state.solve(temperatures);
    // The field for environment b lands at units[b - 1]. These solves have to run before the
    // refactor below, while the state still holds the resistances for heat flows.
    if (units)
        for (std::size_t b = 1; b < d.environments.size(); ++b) {
            std::vector<double> unit(d.environments.size(), 0.0);
            unit[b] = 1.0;
            units->push_back(state.solve(unit));
        }
    s.flows = HeatFlows(heat, s.field);
    for (const NamedPoint& p : d.points) s.points.push_back(VertexTemperature(heat, s.field, p.x, p.y));
    if (SeparateSurfaceResistances(d)) {
        const Conduction surface(d, mesh, true);
        // From here on the state solves with the surface resistances, so nothing that belongs to
        // the heat flows may be solved after this.
        state.refactor(surface);
        s.surfaceField = state.solve(temperatures);
        s.lowest = LowestSurfaceTemperatures(surface, s.surfaceField);
        for (const NamedPoint& p : d.points)
            s.surfacePoints.push_back(VertexTemperature(surface, s.surfaceField, p.x, p.y));
    } else {
        s.lowest = LowestSurfaceTemperatures(heat, s.field);
    }
    return s;
}

}  // namespace

// A change equal to its tolerance already fails. A flow going from 5.00 to 5.04 changes by 0.8 %
// and passes; one going to 5.06 changes by 1.2 % and fails. A flow of zero counts as unchanged,
// because flowChange then returns 0.
bool MeshCheck::passed() const {
    if (flowBounded && std::fabs(flowChange()) >= kMeshFlowTolerance) return false;
    if (surfaceKnown && std::fabs(halvedSurface - surface) >= kMeshTemperatureTolerance) return false;
    for (const Surface& s : surfaces)
        if (std::fabs(s.after - s.before) >= kMeshTemperatureTolerance) return false;
    return pointChange < kMeshTemperatureTolerance;
}

Calculation Calculate(const Detail& d, const CalculationOptions& options) {
    Calculation calc;
    calc.mesh = BuildMesh(d, options.limits);
    const std::size_t n = d.environments.size();
    std::vector<std::vector<double>> units;
    // Unit fields are asked for only above two environments; with two, the main field already
    // yields the single coefficient.
    Solved s = SolveOn(d, calc.mesh, &calc.unknowns, n > 2 ? &units : nullptr);
    // Read before surfaceField is moved from, since its emptiness is what tells the two cases
    // apart.
    calc.separateSurfaceField = !s.surfaceField.empty();
    calc.field = std::move(s.field);
    // calc.field must be set by now: without a second solve the surface field is a copy of it, so
    // readers can use surfaceField in both cases.
    calc.surfaceField = calc.separateSurfaceField ? std::move(s.surfaceField) : calc.field;
    calc.flows = s.flows;
    calc.points = s.points;
    calc.surfacePoints = s.surfacePoints;

    const Conduction heat(d, calc.mesh, false);
    calc.materialFlows = MaterialFlows(heat, calc.field);
    // For a solid cell the paint's index is a material index; materials that other rectangles
    // cover completely stay false.
    calc.materialUsed.assign(d.materials.size(), false);
    for (std::size_t j = 0; j < calc.mesh.ny(); ++j)
        for (std::size_t i = 0; i < calc.mesh.nx(); ++i)
            if (heat.solid(i, j))
                calc.materialUsed[static_cast<std::size_t>(calc.mesh.paint(i, j).index)] = true;
    for (Warning& w : DetailWarnings(heat)) calc.warnings.push_back(std::move(w));
    const std::size_t cold = Coldest(d);
    const double coldTemperature = d.environments[cold].temperature;
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        SurfaceResult r;
        r.lowest = s.lowest[k];
        const double t = d.environments[k].temperature;
        // The strict comparison with the coldest temperature also keeps the divisor below from
        // being zero. With -5 outside, 20 inside and a lowest surface at 16, the factor is 21 / 25
        // = 0.84.
        r.told = r.lowest.found && t > coldTemperature && d.environments[k].resistanceFor(true) > 0;
        if (r.told) r.temperatureFactor = (r.lowest.temperature - coldTemperature) / (t - coldTemperature);
        if (r.temperatureFactor && d.requiredFactor)
            r.meetsRequirement = *r.temperatureFactor >= *d.requiredFactor;
        calc.surfaces.push_back(r);
        if (!r.lowest.found)
            calc.warnings.push_back(
                {d.environments[k].where, "environment " + d.environments[k].name +
                                              " has no surface in the detail; paint its air "
                                              "beside the construction or give it a boundary "
                                              "stretch"});
    }

    // The coupling coefficients, from the field of each environment at 1 K
    // and the others at 0: a solve each with the field's own factor.
    if (n == 2) {
        // Flow and difference change sign together, so the order in which the environments are
        // listed does not matter: 15 W/m over 30 K and -15 W/m over -30 K both give 0.5. At equal
        // temperatures the list stays empty, which the flanking part below tests for.
        const double dt = d.environments[1].temperature - d.environments[0].temperature;
        if (dt != 0.0) calc.couplings.push_back({0, 1, calc.flows.environment[1] / dt});
    } else if (n > 2) {
        // Only environments that touch the construction are coupled through
        // it; the others' coefficients would be zeros, one line each.
        std::vector<bool> touches(n, false);
        for (std::size_t j = 0; j < calc.mesh.ny(); ++j)
            for (std::size_t i = 0; i < calc.mesh.nx(); ++i)
                if (heat.solid(i, j))
                    for (Direction dir : kDirections)
                        if (const Face f = heat.face(i, j, dir); f.kind == Face::Kind::Surface)
                            touches[static_cast<std::size_t>(f.environment)] = true;
        for (std::size_t b = 1; b < n; ++b) {
            if (!touches[b]) continue;
            std::vector<double> unit(n, 0.0);
            unit[b] = 1.0;
            // The flows are taken with the unit temperatures this field was solved for, because
            // the flow through a surface depends on the air temperature as well as on the field.
            const Flows f = HeatFlows(heat, units[b - 1], unit);
            // Taking a below b gives each pair once: three touching environments yield 0-1, 0-2
            // and 1-2. With b alone at 1 K the heat leaves the construction at a, and the minus
            // sign makes the coefficient positive.
            for (std::size_t a = 0; a < b; ++a)
                if (touches[a])
                    calc.couplings.push_back({static_cast<int>(a), static_cast<int>(b), -f.environment[a]});
        }
    }

    for (const Flanking& f : d.flanking) {
        calc.flanking.push_back({f, FlankingTransmittance(heat, f)});
        for (Warning& w : FlankingWarnings(heat, f, calc.flanking.back().element))
            calc.warnings.push_back(std::move(w));
    }
    if (!calc.flanking.empty()) {
        // Equal temperatures leave no coupling, and more than two environments leave no single
        // coefficient to subtract from.
        if (n != 2 || calc.couplings.empty()) {
            calc.warnings.push_back({d.flanking.front().where,
                                     "the linear thermal transmittance needs exactly two environments at "
                                     "different temperatures; it is not given"});
        } else {
            // What remains of the coupling once the flanking elements' own share is taken off,
            // with lengths turned from mm to m. A coefficient of 0.80 and one element of 0.25 over
            // 1200 mm leave 0.80 - 0.30 = 0.50.
            double psi = calc.couplings.front().coefficient;
            for (const FlankingResult& f : calc.flanking)
                psi -= f.element.transmittance * f.flanking.length / 1000.0;
            calc.psi = psi;
            const auto internal = [](const FlankingResult& f) {
                return f.flanking.internalLength.has_value();
            };
            // Lengths are not mixed: the internal value is given when every element has one,
            // warned about when some do, and silently left out when none does.
            if (std::all_of(calc.flanking.begin(), calc.flanking.end(), internal)) {
                double inner = calc.couplings.front().coefficient;
                for (const FlankingResult& f : calc.flanking)
                    inner -= f.element.transmittance * *f.flanking.internalLength / 1000.0;
                calc.psiInternal = inner;
            } else if (std::any_of(calc.flanking.begin(), calc.flanking.end(), internal)) {
                // Some elements have the length and some do not, so the search is sure to find one
                // and the result can be dereferenced.
                const auto missing = std::find_if_not(calc.flanking.begin(), calc.flanking.end(), internal);
                calc.warnings.push_back({missing->flanking.where,
                                         "psi in internal dimensions needs an internal length of every "
                                         "flanking element, and this one has none; write 'flanking " +
                                             std::string(EdgeName(missing->flanking.edge)) + " " +
                                             ShortestText(missing->flanking.length) + " internal LENGTH'"});
            }
        }
    }

    const FieldCells cells = SampleWindow(heat, calc.field);
    calc.fieldFile = FieldFileText(d, cells);
    const WindowFit fit = FitWindow(heat);
    calc.problemType = fit.problemType;
    if (fit.advice) calc.warnings.push_back({d.window.where, *fit.advice});

    if (options.meshCheck) {
        const Mesh halved = calc.mesh.halved();
        // The unknown count and the unit fields are not wanted from the halved mesh, so both
        // pointers are null.
        const Solved h = SolveOn(d, halved, nullptr, nullptr);
        MeshCheck check;
        check.nx = halved.nx();
        check.ny = halved.ny();
        check.flow = calc.flows.through;
        check.halvedFlow = h.flows.through;
        // Only the two fields were moved out of s; its lowest surfaces are still whole.
        const auto a = WarmestSurface(d, s.lowest), b = WarmestSurface(d, h.lowest);
        if (a && b) check.surfaceKnown = true, check.surface = *a, check.halvedSurface = *b;
        for (std::size_t k = 0; k < d.environments.size(); ++k)
            if (s.lowest[k].found && h.lowest[k].found && d.environments[k].resistanceFor(true) > 0)
                check.surfaces.push_back(
                    {static_cast<int>(k), s.lowest[k].temperature, h.lowest[k].temperature});
        // Both solves walk d.points in the same order, so index k is the same point in each.
        // Without named points the change stays 0 and passes.
        for (std::size_t k = 0; k < calc.points.size(); ++k)
            check.pointChange = std::max(check.pointChange, std::fabs(h.points[k] - calc.points[k]));
        // Has to come before passed() is asked, because it decides whether the flow is judged at
        // all.
        if (const auto meet = HeldTemperaturesMeet(heat))
            check.flowBounded = false, check.meetX = meet->first, check.meetY = meet->second;
        if (!check.passed()) {
            std::string text = "the mesh is too coarse: with every cell halved ";
            char part[160];
            if (check.flowBounded) {
                std::snprintf(part, sizeof part, "the heat flow changes by %.2f %%, ",
                              100.0 * check.flowChange());
                text += part;
            }
            for (const MeshCheck::Surface& sc : check.surfaces) {
                std::snprintf(part, sizeof part, "the lowest surface temperature of %s by %.3f K, ",
                              d.environments[static_cast<std::size_t>(sc.environment)].name.c_str(),
                              sc.after - sc.before);
                text += part;
            }
            // Written even when the points did not move: it ends the list, as the parts before it
            // finish with a comma.
            std::snprintf(part, sizeof part, "the points by up to %.3f K", check.pointChange);
            text += part;
            // Appended as plain text and not passed through snprintf, so its percent sign stands
            // single.
            text += d.form == Form::Grid
                        ? " (1 % and 0.1 K at most); the grid form's cells are fixed, so describe the detail "
                          "with rectangles to let the mesh grade finely"
                        : " (1 % and 0.1 K at most); give a smaller smallest cell or growth ratio";
            calc.warnings.push_back({d.mesh.given ? d.mesh.where : Location{}, text});
        }
        calc.check = check;
    }
    return calc;
}

}  // namespace heatsolver
