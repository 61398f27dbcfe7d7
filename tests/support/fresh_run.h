// A fresh display and console, as at the start of a run, for tests that run
// phases in turn in one process.
#pragma once

#include "platform/hub/platform.h"
#include "platform/io/console_state.h"

inline void StartFreshRun() {
    Platform::instance().reset();
    ResetConsole();
}
