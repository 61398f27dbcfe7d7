// The console's own state between calls: whether a line is pending, and the
// open file units.
#pragma once

// Back to the state of a fresh run: no line pending, no unit open.
void ResetConsole();

// Whether the next record first moves to a new line.
bool ConsoleLinePending();
