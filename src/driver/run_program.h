// The whole run of the program: its phases in their fixed order.
#pragma once

// Ends inside ClosePlot (the stop) or with a run-time error; never returns.
[[noreturn]] void RunProgram();
