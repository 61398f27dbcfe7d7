// The rectangle form of a description: what a building physicist writes
// down for a two-dimensional detail (see heatsolver/README.md).
#pragma once

#include <memory>
#include <string_view>

#include "heatsolver/core/description_reader.h"

namespace heatsolver {

bool IsRectangleFormKey(std::string_view key);
std::unique_ptr<FormParser> MakeRectangleFormParser();

}  // namespace heatsolver
