/*
 * Holds the built-in materials as one constant table and looks them up by name or by grid letter.
 * Both searches go through the table from the top and return a pointer into it, or null when
 * nothing matches. The table exists for the whole run, so these pointers and the span stay valid
 * and nobody has to free them. The grid form uses the letters, the conductivities and the codes,
 * and the codes end up in the field file.
 */
#include "heatsolver/core/materials.h"

namespace heatsolver {

namespace {

// The national code the program's four original materials came from: design
// values for operating conditions B (the moist climate zone most buildings
// there are designed for).
constexpr std::string_view kSnip = "SNiP II-3-79*, Appendix 3, operating conditions B";
// Tabulated design values of the European standard for hygrothermal
// properties of building materials.
constexpr std::string_view kIso10456 = "EN ISO 10456:2007, Table 3";
// Insulation has no tabulated design value: each product declares its own.
// These are values common among products, for coursework; a real product's
// declared value replaces them.
constexpr std::string_view kMineralWool = "a common declared value of mineral-wool products (EN 13162)";
constexpr std::string_view kEps = "a common declared value of EPS products (EN 13163)";
constexpr std::string_view kXps = "a common declared value of XPS products (EN 13164)";
constexpr std::string_view kPir = "a common declared value of foil-faced PIR boards (EN 13165)";
constexpr std::string_view kWoodFibre = "a common declared value of wood-fibre boards (EN 13171)";
constexpr std::string_view kCellularGlass = "a common declared value of cellular-glass boards (EN 13167)";

// Each entry gives the name, the grid letter (0 for none), the code, the conductivity, a
// description and the source of the value. The codes run from 3 to 43 without a gap or a repeat; a
// new one should be unused and at most 999, since the field file prints codes three columns wide.
constexpr LibraryMaterial kLibrary[] = {
    {"clay-brick", 'B', 3, 0.81, "solid clay brick masonry on cement-sand mortar, 1800 kg/m3", kSnip},
    {"reinforced-concrete", 'C', 4, 2.04, "reinforced concrete, 2500 kg/m3", kSnip},
    {"mineral-wool-slab", 'W', 5, 0.069, "mineral-wool slab, 125 kg/m3", kSnip},
    {"cement-mortar", 'M', 6, 0.93, "cement-sand mortar, 1800 kg/m3", kSnip},
    {"sand-lime-brick", 0, 7, 0.87, "sand-lime brick masonry on cement-sand mortar, 1800 kg/m3", kSnip},
    {"aerated-concrete-600", 0, 8, 0.26, "aerated concrete, 600 kg/m3", kSnip},
    {"aerated-concrete-400", 0, 9, 0.15, "aerated concrete, 400 kg/m3", kSnip},
    {"pine", 0, 10, 0.18, "pine and spruce across the grain, 500 kg/m3", kSnip},
    {"concrete-1800", 0, 11, 1.15, "medium-density concrete, 1800 kg/m3", kIso10456},
    {"concrete-2000", 0, 12, 1.35, "medium-density concrete, 2000 kg/m3", kIso10456},
    {"concrete-2200", 0, 13, 1.65, "medium-density concrete, 2200 kg/m3", kIso10456},
    {"concrete-2400", 0, 14, 2.0, "high-density concrete, 2400 kg/m3", kIso10456},
    {"reinforced-concrete-1", 0, 15, 2.3, "reinforced concrete with 1 % steel, 2300 kg/m3", kIso10456},
    {"reinforced-concrete-2", 0, 16, 2.5, "reinforced concrete with 2 % steel, 2400 kg/m3", kIso10456},
    {"cement-sand-render", 0, 17, 1.0, "cement-sand plaster or render, 1800 kg/m3", kIso10456},
    {"lime-sand-plaster", 0, 18, 0.8, "lime-sand plaster, 1600 kg/m3", kIso10456},
    {"gypsum-plaster", 0, 19, 0.4, "gypsum plastering, 1000 kg/m3", kIso10456},
    {"gypsum-plasterboard", 0, 20, 0.25, "gypsum plasterboard, 900 kg/m3", kIso10456},
    {"timber-450", 0, 21, 0.12, "timber, 450 kg/m3", kIso10456},
    {"timber-500", 0, 22, 0.13, "timber, 500 kg/m3", kIso10456},
    {"timber-700", 0, 23, 0.18, "timber, 700 kg/m3", kIso10456},
    {"plywood-500", 0, 24, 0.13, "plywood, 500 kg/m3", kIso10456},
    {"osb", 0, 25, 0.13, "oriented strand board, 650 kg/m3", kIso10456},
    {"steel", 0, 26, 50.0, "steel, 7800 kg/m3", kIso10456},
    {"stainless-steel", 0, 27, 17.0, "stainless steel, 7900 kg/m3", kIso10456},
    {"aluminium", 0, 28, 160.0, "aluminium alloys, 2800 kg/m3", kIso10456},
    {"copper", 0, 29, 380.0, "copper, 8900 kg/m3", kIso10456},
    {"glass", 0, 30, 1.0, "soda-lime glass, 2500 kg/m3", kIso10456},
    {"pvc", 0, 31, 0.17, "rigid polyvinyl chloride, 1390 kg/m3", kIso10456},
    {"polyamide-gf25", 0, 32, 0.3, "polyamide 6.6 with 25 % glass fibre, 1450 kg/m3", kIso10456},
    {"epdm", 0, 33, 0.25, "EPDM rubber, 1150 kg/m3", kIso10456},
    {"silicone", 0, 34, 0.35, "silicone, 1200 kg/m3", kIso10456},
    {"soil-clay", 0, 35, 1.5, "clay or silt", kIso10456},
    {"soil-sand", 0, 36, 2.0, "sand and gravel", kIso10456},
    {"granite", 0, 37, 2.8, "granite, 2500 to 2700 kg/m3", kIso10456},
    {"mineral-wool", 0, 38, 0.035, "mineral wool", kMineralWool},
    {"eps", 0, 39, 0.035, "expanded polystyrene", kEps},
    {"xps", 0, 40, 0.034, "extruded polystyrene", kXps},
    {"pir", 0, 41, 0.022, "polyisocyanurate foam board", kPir},
    {"wood-fibre", 0, 42, 0.04, "wood-fibre insulation board", kWoodFibre},
    {"cellular-glass", 0, 43, 0.04, "cellular glass", kCellularGlass},
};

}  // namespace

// The order of the entries matters to callers: the grid form numbers its materials in this order,
// so moving an entry that has a letter changes those indices.
std::span<const LibraryMaterial> MaterialLibrary() { return kLibrary; }

// The name must match exactly, including case and hyphens. Similar names are separate entries with
// their own values: 'mineral-wool-slab' has 0.069 and 'mineral-wool' has 0.035. If a name stood in
// the table twice, the later entry would never be found.
const LibraryMaterial* FindLibraryMaterial(std::string_view name) {
    for (const LibraryMaterial& m : kLibrary)
        if (m.name == name) return &m;
    return nullptr;
}

// Finds B, C, W and M. A letter added to the table must not be 'o' or 'i', which the grid form
// reads as air, nor '#', which makes it skip a row that starts with it.
const LibraryMaterial* FindGridLetter(char letter) {
    // Entries without a letter store 0, so without this test a null character would match the
    // first of them, 'sand-lime-brick'.
    if (letter == 0) return nullptr;
    for (const LibraryMaterial& m : kLibrary)
        if (m.gridLetter == letter) return &m;
    return nullptr;
}

}  // namespace heatsolver
