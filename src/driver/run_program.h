// The whole run of the program: its phases in their fixed order.
#pragma once

// Ends inside ClosePlot (the stop) or with a run-time error; never returns.
[[noreturn]] void RunProgram();

// Every static state of a run as a new process has it: the phases' shared
// state, the plot's, the console's and the platform's (no display, no
// records, a blank screen). The program starts with it; so does each run of
// phases that the tests make in turn in one process.
void StartFreshRun();
