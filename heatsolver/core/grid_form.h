// The 20 x 20 letter grid: the form the program's first descriptions were
// written in, read into the detail model unchanged in meaning (square cells,
// outside and inside air with the surface resistances 0.04 and 0.13, the
// four materials, adiabatic edges), so that it makes the same fields.
#pragma once

#include <memory>
#include <string_view>

#include "heatsolver/core/description_reader.h"

namespace heatsolver {

inline constexpr int kGridCells = 20;

bool IsGridFormKey(std::string_view key);
std::unique_ptr<FormParser> MakeGridFormParser();

}  // namespace heatsolver
