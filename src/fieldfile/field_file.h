// The field file phase: reads VARNFLD into the shared grids.
#pragma once

// Opens VARNFLD in the current folder, reads its 43 lines into CodeGrid and
// TempGrid and closes it. A file that cannot be read ends the run with the
// console's run-time error report.
void LoadFieldFile();
