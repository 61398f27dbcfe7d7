// How a piece of the program ended the run: the stop, a run-time error and
// an interrupt all unwind as ProgramExit.
#pragma once

#include <gtest/gtest.h>

#include "platform/process/program_exit.h"

template <class Action>
ProgramExit exitOf(Action action) {
    try {
        action();
    } catch (const ProgramExit& end) { return end; }
    ADD_FAILURE() << "the run did not end";
    return {-1, ""};
}
