// How a run ends from deep inside the console: the stop, a run-time error or
// an interrupt unwinds to the entry point, so every resource (the terminal
// mode above all) is released by its owner on the way out.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "platform/io/printable_text.h"
#include "platform/process/memory_exhaustion.h"

struct ProgramExit {
    int status = 0;
    // Written to the error output once the display has been given back.
    std::string errorReport;
};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitRuntimeError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// The report of a failure that ends a run, or adds to how it ended (memory
// that ran out told as such).
inline std::string failureReport(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return std::string(kNotEnoughMemory);
    return "varnplot: " + printable(e.what()) + "\n";
}

// How the exception that ended a run ends it: the program's own ends as
// they are, any other failure as a run-time error with its reason (made
// printable: it may name a file from the command line). An
// exception of no standard type goes on (it is a fault, not an end).
inline ProgramExit programExitOf(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const ProgramExit& end) { return end; } catch (const std::exception& e) {
        return {kExitRuntimeError, failureReport(e)};
    }
}
