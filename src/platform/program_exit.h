// How a run ends from deep inside the console: the stop, a run-time error or
// an interrupt unwinds to the entry point, so every resource (the terminal
// mode above all) is released by its owner on the way out.
#pragma once

#include <string>

struct ProgramExit {
    int status = 0;
    // Written to the error output once the display has been given back.
    std::string errorReport;
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitRuntimeError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;
