// What a calculation tells its reader: the report a student hands in (plain
// ASCII text), and the same as JSON for scripts.
#pragma once

#include <string>

#include "heatsolver/core/calculation.h"

namespace heatsolver {

std::string TextReport(const Detail& detail, const Calculation& calculation);

// A JSON object: "title", "mesh", "environments" (name, temperature,
// heat_flow W/m positive into the construction), "stretches", "balance",
// "couplings", "flanking", "psi", "surfaces", "points" (name -> C),
// "mesh_check", "warnings".
std::string JsonReport(const Detail& detail, const Calculation& calculation);

}  // namespace heatsolver
