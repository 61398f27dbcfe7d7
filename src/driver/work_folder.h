// The folder a run works in: the current one, or the FOLDER named on the
// command line, entered as if the program had been started there.
#pragma once

#include <string>

#include "driver/options.h"

// Makes the files of `options` absolute against the folder the user started
// in, so that they stay where they were named when another folder is
// entered.
void KeepOutputsWhereStarted(Options& options);

// Keeps the outputs where they were named, then enters options.folder (a
// folder, or a file named VARNFLD, whose folder is meant). Empty when it
// did, else why not (one line, without the program's name).
std::string EnterWorkFolder(Options& options);
