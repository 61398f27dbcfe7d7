// A detail written back as a description, in the form it was read from,
// with every value in the shortest text that reads back to the same number:
// reading what this writes gives the same detail again.
#pragma once

#include <string>

#include "heatsolver/core/detail.h"

namespace heatsolver {

std::string WriteDescription(const Detail& detail);

}  // namespace heatsolver
