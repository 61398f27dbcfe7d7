// A fresh display and console, as at the start of a run, for tests that run
// phases in turn in one process.
#pragma once

#include "platform/console_state.h"
#include "platform/platform.h"

inline void StartFreshRun() {
    Platform::instance().reset();
    ResetConsole();
}
