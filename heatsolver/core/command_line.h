// The program varn-heatsolver as a function, so that tests and the fuzz
// check run it in-process: the words after the program's name, where its
// two outputs go, and the limits of the calculation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "heatsolver/core/calculation.h"

namespace heatsolver {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFault = 1;  // a faulty description, a file that cannot be read or written
inline constexpr int kExitUsage = 2;  // a bad command line

struct Outputs {
    // Standard output (the field file when no -o is given); throws FileError
    // when it cannot be written.
    std::function<void(std::string_view)> out;
    // The error output: messages, warnings, the report; throws FileError
    // when it cannot be written.
    std::function<void(std::string_view)> err;
    // The descriptor behind `out`, when there is one (-1: none), so that a
    // standard output that is the description itself is refused.
    int outDescriptor = -1;
};

int RunHeatSolver(const std::vector<std::string>& arguments, const Outputs& outputs,
                  const CalculationOptions& options = {});

}  // namespace heatsolver
