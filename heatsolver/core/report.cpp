/*
 * Turns a finished calculation into readable text or into JSON; apart from U times length, its
 * sums and a few ratios and differences, the numbers are taken over as they are. Both reports walk
 * the Detail for names and inputs and pick the matching result by index, so the Calculation must
 * come from that same Detail, with its lists in the same order. Optional results steer the layout:
 * the text leaves out or rewords a section, while the JSON writes null or drops the key. The small
 * helpers at the top word one item each, and both reports share the one that tells a
 * conductivity's source.
 */
#include "heatsolver/core/report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "heatsolver/core/materials.h"
#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

// The attribute lets the compiler check the arguments against the format string, parameter 1,
// starting at parameter 2. It needs this separate declaration because GCC does not accept an
// attribute after the parameter list of a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    // One call yields at most 511 characters: vsnprintf cuts longer text and still ends it with a
    // zero. Long output is therefore built from several calls, and the title is appended without
    // passing through here.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The range is added only when the stretch covers part of its edge, for instance "edge 200 to 1400
// mm"; from and to are not read for a whole edge.
std::string StretchText(const Stretch& s) {
    std::string text = std::string(EdgeName(s.edge)) + " edge";
    if (!s.wholeEdge) text += " " + ShortestText(s.from) + " to " + ShortestText(s.to) + " mm";
    return text;
}

// A resistance of exactly 0 means the surface is held at the environment's temperature, so no
// number is given. A second value appears only when it differs: 0.13 with 0.25 for surfaces gives
// "0.13 (0.25 for surface temperatures)", while 0.13 with 0.13 gives just "0.13".
std::string ResistanceText(const Environment& e) {
    if (e.resistance == 0.0) return "surface held";
    std::string text = Format("%.3g", e.resistance);
    if (e.surfaceResistance && *e.surfaceResistance != e.resistance)
        text += Format(" (%.3g for surface temperatures)", *e.surfaceResistance);
    return text;
}

// Where a material's conductivity comes from.
std::string SourceOf(const Material& m) {
    // An empty library name marks a conductivity written in the description itself. A name the
    // lookup does not find is returned alone, without a source.
    if (m.library.empty()) return "given in the description";
    const LibraryMaterial* entry = FindLibraryMaterial(m.library);
    return entry ? std::string(m.library) + ", " + std::string(entry->source) : m.library;
}

// Indexed directly by the calculation's problemType, so that value must be 0 or 1 and the order
// here must match its meaning.
const char* kProblemTypes[] = {"the coldest air across the top, the warmest across the bottom",
                               "the coldest air along the top and the left, the warmest at the lower right"};

}  // namespace

// Builds the text from top to bottom in one string. Column widths are fixed in the format strings,
// so a longer name shifts its row instead of being cut to the column.
std::string TextReport(const Detail& d, const Calculation& c) {
    std::string r = d.title + "\n";
    // A uniform mesh has one cell size; otherwise the smallest cell and growth are told, and the
    // largest only if one was set. The temporary string behind c_str() lives until the whole
    // statement ends, so handing its pointer to the outer call is valid.
    if (d.mesh.uniform)
        r += Format("mesh: %zu x %zu cells of %g mm, %zu unknowns, solved directly\n", c.mesh.nx(),
                    c.mesh.ny(), *d.mesh.uniform, c.unknowns);
    else
        r += Format("mesh: %zu x %zu cells (smallest %g mm, growth %g%s), %zu unknowns, solved directly\n",
                    c.mesh.nx(), c.mesh.ny(), d.mesh.smallest, d.mesh.growth,
                    d.mesh.largest ? Format(", largest %g mm", *d.mesh.largest).c_str() : "", c.unknowns);

    // With a separate surface field there are two sets of resistances, so the heading has to say
    // which set the flows belong to.
    r += c.separateSurfaceField
             ? "\nenvironments (heat flow in W/m, positive into the construction; with the "
               "surface resistances for heat flows, as L2D, psi, the points and the field "
               "file):\n"
             : "\nenvironments (heat flow in W/m, positive into the construction):\n";
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        const Environment& e = d.environments[k];
        r += Format("  %-16s %7.2f C  R_s %-38s %12.4f W/m\n", e.name.c_str(), e.temperature,
                    ResistanceText(e).c_str(), c.flows.environment[k]);
    }
    // The split into painted surfaces is worth showing only if some environment gets part of its
    // flow there. With a total of 12.5 W/m, a painted share of 4 sets the flag; 12.5 or 0 does
    // not, since the total already tells it all.
    bool painted = false;
    for (std::size_t k = 0; k < d.environments.size(); ++k)
        painted |= c.flows.painted[k] != 0.0 && c.flows.painted[k] != c.flows.environment[k];
    if (!d.stretches.empty()) {
        r += "through the boundary stretches:\n";
        for (std::size_t s = 0; s < d.stretches.size(); ++s) {
            const Stretch& st = d.stretches[s];
            // A negative index means the stretch has no environment. It must be skipped before the
            // index is used to look up a name; the JSON lists such a stretch with null instead.
            if (st.environment < 0) continue;
            r += Format("  line %-4d %-34s %-16s %12.4f W/m\n", st.where.line, StretchText(st).c_str(),
                        d.environments[static_cast<std::size_t>(st.environment)].name.c_str(),
                        c.flows.stretch[s]);
        }
        // Once one environment sets the flag, every environment with a nonzero painted flow is
        // listed, including those whose whole flow is painted.
        if (painted) {
            r += "through the surfaces against painted air:\n";
            for (std::size_t k = 0; k < d.environments.size(); ++k)
                if (c.flows.painted[k] != 0.0)
                    r += Format("  %-56s %12.4f W/m\n", d.environments[k].name.c_str(), c.flows.painted[k]);
        }
    }
    r += Format("balance: %.3g W/m", c.flows.balance);
    // The ratio is given only for a positive through flow, which avoids dividing by zero when
    // nothing flows. A balance of 0.0002 with 20 W/m through prints as 1e-05.
    if (c.flows.through > 0)
        r += Format(" (%.2g of the heat flow through the detail)", c.flows.balance / c.flows.through);
    r += "\n";

    if (!c.couplings.empty()) {
        r += "\n";
        // The remark about growth needs a mesh check that found the flow unbounded; without a
        // check nothing is said about it.
        for (const Coupling& k : c.couplings)
            r += Format("thermal coupling coefficient L2D %s - %s: %.5f W/(m K)%s\n",
                        d.environments[static_cast<std::size_t>(k.a)].name.c_str(),
                        d.environments[static_cast<std::size_t>(k.b)].name.c_str(), k.coefficient,
                        c.check && !c.check->flowBounded ? " (grows with the mesh: see the mesh check)" : "");
    }
    if (!c.flanking.empty()) {
        r += "flanking elements:\n";
        double sum = 0.0, sumInternal = 0.0;
        for (const FlankingResult& f : c.flanking) {
            // Lengths are in mm and U in W/(m2 K), so dividing by 1000 gives W/(m K): U 0.25 over
            // 1200 mm is 0.25 * 1200 / 1000 = 0.3.
            const double ul = f.element.transmittance * f.flanking.length / 1000.0;
            sum += ul;
            r += Format("  %s edge, length %g mm: U %.4f W/(m2 K) (%s), U l %.5f W/(m K)\n",
                        std::string(EdgeName(f.flanking.edge)).c_str(), f.flanking.length,
                        f.element.transmittance, f.element.layers.c_str(), ul);
            // The internal length is optional for each element, and only elements that have one
            // enter sumInternal.
            if (f.flanking.internalLength) {
                const double inner = f.element.transmittance * *f.flanking.internalLength / 1000.0;
                sumInternal += inner;
                r += Format("    internal length %g mm: U l %.5f W/(m K)\n", *f.flanking.internalLength,
                            inner);
            }
        }
        r += Format("  sum U l %.5f W/(m K)\n", sum);
        if (c.psiInternal) r += Format("  sum U l with the internal lengths %.5f W/(m K)\n", sumInternal);
    }
    // Psi is taken from the calculation, not worked out from the sum printed above; the formula
    // only tells the reader how the two relate.
    if (c.psi) r += Format("linear thermal transmittance psi = L2D - sum U l = %.4f W/(m K)\n", *c.psi);
    if (c.psiInternal)
        r += Format("linear thermal transmittance in internal dimensions psi_i = %.4f W/(m K)\n",
                    *c.psiInternal);

    // Looks ahead for a used material so that the heading does not appear above an empty list.
    bool anyMaterial = false;
    for (std::size_t k = 0; k < d.materials.size(); ++k) anyMaterial |= c.materialUsed[k];
    if (anyMaterial) {
        r += "\nmaterials, and the heat flow through their surfaces (W/m, positive into the construction):\n";
        for (std::size_t k = 0; k < d.materials.size(); ++k) {
            if (!c.materialUsed[k]) continue;
            const Material& m = d.materials[k];
            r += Format("  %-16s %8g W/(m K)  %s\n", m.name.c_str(), m.conductivity, SourceOf(m).c_str());
            // Only a flow of exactly zero is left out, so a very small one still gets its row,
            // possibly shown as 0.0000.
            for (std::size_t e = 0; e < d.environments.size(); ++e)
                if (c.materialFlows[k][e] != 0.0)
                    r += Format("    with %-49s %12.4f W/m\n", d.environments[e].name.c_str(),
                                c.materialFlows[k][e]);
        }
    }

    r += c.separateSurfaceField ? "\nlowest surface temperatures (with the surface resistances for surface "
                                  "temperatures):\n"
                                : "\nlowest surface temperatures:\n";
    // Environments whose result is not "told" get no row. If that holds for all of them, a
    // sentence takes the place of the list, and the required fRsi is then reported as not judged.
    bool told = false;
    for (const SurfaceResult& s : c.surfaces) told |= s.told;
    if (!told) r += "  none: every surface but the coldest environment's is held at its temperature\n";
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        const SurfaceResult& s = c.surfaces[k];
        if (!s.told) continue;
        // Coordinates are rounded to hundredths of a mm first, because %g would otherwise show up
        // to six significant digits: 12.3456 becomes 12.35, and 40.001 becomes plain 40.
        r += Format("  %-16s %7.2f C at x %g, y %g mm", d.environments[k].name.c_str(), s.lowest.temperature,
                    std::round(s.lowest.x * 100) / 100, std::round(s.lowest.y * 100) / 100);
        if (s.temperatureFactor) r += Format(", fRsi %.3f", *s.temperatureFactor);
        // A verdict presupposes a required factor, which is dereferenced here without a test. Both
        // format strings must keep taking exactly one double.
        if (s.meetsRequirement)
            r += Format(*s.meetsRequirement ? ", meets the required %g" : ", BELOW the required %g",
                        *d.requiredFactor);
        r += "\n";
    }
    if (d.requiredFactor && !told)
        r += Format("  the required fRsi %g is judged on none of them\n", *d.requiredFactor);

    if (!d.points.empty()) {
        // An empty surfacePoints means there is one temperature per point. When it is not empty it
        // must hold an entry for every point, as the loop reads it by the same index.
        r += c.surfacePoints.empty()
                 ? "\npoints:\n"
                 : "\npoints (with the surface resistances for heat flows; then for surface temperatures):\n";
        for (std::size_t k = 0; k < d.points.size(); ++k) {
            r += Format("  %-16s %8.3f C", d.points[k].name.c_str(), c.points[k]);
            if (!c.surfacePoints.empty()) r += Format("  %8.3f C", c.surfacePoints[k]);
            r += Format("  (x %g, y %g mm)\n", d.points[k].x, d.points[k].y);
        }
    }

    if (c.problemType)
        r += Format("\nplot: answer problem type %d (%s)\n", *c.problemType, kProblemTypes[*c.problemType]);
    else r += "\nplot: the window fits neither problem type (see the warning)\n";

    if (c.check) {
        const MeshCheck& m = *c.check;
        r +=
            Format("\nmesh check, every cell halved (%zu x %zu cells)%s:\n", m.nx, m.ny,
                   c.separateSurfaceField ? "; the heat flow and the points with the surface resistances for "
                                            "heat flows, the surface temperatures with those for surface "
                                            "temperatures"
                                          : "");
        // flowChange() is a fraction, so it is scaled to percent here: 0.004 prints as +0.400 %.
        // The JSON keeps the fraction.
        r += Format("  heat flow through the detail %.4f -> %.4f W/m (%+.3f %%)\n", m.flow, m.halvedFlow,
                    100.0 * m.flowChange());
        // Where the flow has no bound, its change under halving says nothing about the mesh, so
        // the text names the meeting point and leaves the judgement to the temperatures.
        if (!m.flowBounded)
            r += Format(
                "    (not judged: surfaces held at different temperatures meet at x %g, y %g mm, where the\n"
                "    heat flow is unbounded and grows with every refinement; the temperatures are judged)\n",
                m.meetX, m.meetY);
        for (const MeshCheck::Surface& sc : m.surfaces)
            r += Format("  lowest surface temperature of %s %.3f -> %.3f C (%+.3f K)\n",
                        d.environments[static_cast<std::size_t>(sc.environment)].name.c_str(), sc.before,
                        sc.after, sc.after - sc.before);
        if (!d.points.empty()) r += Format("  points: at most %.4f K\n", m.pointChange);
        // passed() makes the decision; the limits in these strings are only wording and have to be
        // kept in step with it.
        r += m.passed() ? "  passed: below 1 % and 0.1 K\n"
                        : "  NOT PASSED: 1 % or 0.1 K reached (see the warning)\n";
    }
    return r;
}

// Writes numbers unrounded, unlike the text. ordered_json keeps keys in the order they are
// inserted, so the order of the assignments below is the order in the output.
std::string JsonReport(const Detail& d, const Calculation& c) {
    using Json = nlohmann::ordered_json;
    Json j;
    j["title"] = d.title;
    j["mesh"] = {{"columns", c.mesh.nx()}, {"rows", c.mesh.ny()}, {"unknowns", c.unknowns}};
    Json environments = Json::array();
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        const Environment& e = d.environments[k];
        // A braced list becomes an object when each element is a pair starting with a string;
        // otherwise it becomes an array.
        Json item = {{"name", e.name}, {"temperature", e.temperature}, {"resistance", e.resistance}};
        if (e.surfaceResistance) item["surface_resistance"] = *e.surfaceResistance;
        item["heat_flow"] = c.flows.environment[k];
        environments.push_back(item);
    }
    j["environments"] = environments;
    Json stretches = Json::array();
    for (std::size_t s = 0; s < d.stretches.size(); ++s) {
        const Stretch& st = d.stretches[s];
        Json item = {{"line", st.where.line}, {"edge", std::string(EdgeName(st.edge))}};
        // The comma joins both assignments under the one if, so "from" and "to" appear together or
        // not at all.
        if (!st.wholeEdge) item["from"] = st.from, item["to"] = st.to;
        // Both branches are wrapped in Json because the conditional operator needs a common type
        // for null and a string.
        item["environment"] = st.environment < 0
                                  ? Json(nullptr)
                                  : Json(d.environments[static_cast<std::size_t>(st.environment)].name);
        item["heat_flow"] = c.flows.stretch[s];
        stretches.push_back(item);
    }
    j["stretches"] = stretches;
    j["balance"] = c.flows.balance;
    Json couplings = Json::array();
    // "between" becomes an array of two names, as its elements are plain strings and not pairs.
    for (const Coupling& k : c.couplings)
        couplings.push_back({{"between",
                              {d.environments[static_cast<std::size_t>(k.a)].name,
                               d.environments[static_cast<std::size_t>(k.b)].name}},
                             {"l2d", k.coefficient}});
    j["couplings"] = couplings;
    Json flanking = Json::array();
    for (const FlankingResult& f : c.flanking) {
        Json item = {{"edge", std::string(EdgeName(f.flanking.edge))},
                     {"length", f.flanking.length},
                     {"u", f.element.transmittance},
                     {"layers", f.element.layers}};
        // Same product and unit as in the text report; a change to one has to be made in the
        // other.
        item["u_l"] = f.element.transmittance * f.flanking.length / 1000.0;
        if (f.flanking.internalLength) {
            item["internal_length"] = *f.flanking.internalLength;
            item["u_l_internal"] = f.element.transmittance * *f.flanking.internalLength / 1000.0;
        }
        flanking.push_back(item);
    }
    j["flanking"] = flanking;
    // A missing psi is written as null, whereas "psi_internal" is left out altogether.
    j["psi"] = c.psi ? Json(*c.psi) : Json(nullptr);
    if (c.psiInternal) j["psi_internal"] = *c.psiInternal;
    Json surfaces = Json::array();
    for (std::size_t k = 0; k < d.environments.size(); ++k) {
        const SurfaceResult& s = c.surfaces[k];
        if (!s.told) continue;
        surfaces.push_back({{"environment", d.environments[k].name},
                            {"lowest_temperature", s.lowest.temperature},
                            {"x", s.lowest.x},
                            {"y", s.lowest.y},
                            {"f_rsi", s.temperatureFactor ? Json(*s.temperatureFactor) : Json(nullptr)}});
        // back() is the object pushed just above, so this has to stay after the push_back.
        if (s.meetsRequirement) surfaces.back()["meets_requirement"] = *s.meetsRequirement;
    }
    j["surfaces"] = surfaces;
    if (d.requiredFactor) j["f_rsi_required"] = *d.requiredFactor;
    // Starting from an explicit object gives {} when there are no points; a default Json would
    // come out as null. Values are keyed by name, so a repeated name would keep only its last
    // value.
    Json points = Json::object();
    for (std::size_t k = 0; k < d.points.size(); ++k) points[d.points[k].name] = c.points[k];
    j["points"] = points;
    if (!c.surfacePoints.empty()) {
        Json surfacePoints = Json::object();
        for (std::size_t k = 0; k < d.points.size(); ++k)
            surfacePoints[d.points[k].name] = c.surfacePoints[k];
        j["points_surface"] = surfacePoints;
    }
    Json materials = Json::array();
    for (std::size_t k = 0; k < d.materials.size(); ++k) {
        if (!c.materialUsed[k]) continue;
        const Material& m = d.materials[k];
        Json item = {{"name", m.name}, {"conductivity", m.conductivity}};
        // Without a library entry this is null, but "source" is still filled, with "given in the
        // description".
        item["library"] = m.library.empty() ? Json(nullptr) : Json(m.library);
        item["source"] = SourceOf(m);
        Json flows = Json::object();
        for (std::size_t e = 0; e < d.environments.size(); ++e)
            if (c.materialFlows[k][e] != 0.0) flows[d.environments[e].name] = c.materialFlows[k][e];
        item["heat_flows"] = flows;
        materials.push_back(item);
    }
    j["materials"] = materials;
    j["problem_type"] = c.problemType ? Json(*c.problemType) : Json(nullptr);
    if (c.check) {
        const MeshCheck& m = *c.check;
        Json check = {{"columns", m.nx},
                      {"rows", m.ny},
                      {"heat_flow", m.flow},
                      {"halved_heat_flow", m.halvedFlow},
                      {"heat_flow_change", m.flowChange()}};
        // The overall lowest surface values are written only when known, and the comma keeps the
        // pair under the one condition.
        if (m.surfaceKnown)
            check["lowest_surface"] = m.surface, check["halved_lowest_surface"] = m.halvedSurface;
        Json surfaceChecks = Json::array();
        for (const MeshCheck::Surface& sc : m.surfaces)
            surfaceChecks.push_back(
                {{"environment", d.environments[static_cast<std::size_t>(sc.environment)].name},
                 {"lowest_surface", sc.before},
                 {"halved_lowest_surface", sc.after}});
        check["surfaces"] = surfaceChecks;
        // Written even when there are no points, while the text report drops its line in that
        // case.
        check["point_change"] = m.pointChange;
        check["heat_flow_bounded"] = m.flowBounded;
        check["passed"] = m.passed();
        j["mesh_check"] = check;
    } else {
        j["mesh_check"] = nullptr;
    }
    Json warnings = Json::array();
    // Only the message of each warning is kept. The text report refers to warnings but does not
    // print them.
    for (const Warning& w : c.warnings) warnings.push_back(w.text);
    j["warnings"] = warnings;
    // Indented by two spaces. With its default settings dump throws if a string is not valid
    // UTF-8, and it writes NaN or infinity as null.
    return j.dump(2) + "\n";
}

}  // namespace heatsolver
