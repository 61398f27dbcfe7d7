// The folder a run works in: the current one, or the FOLDER named on the
// command line, entered as if the program had been started there.
#pragma once

#include "driver/options.h"

// Makes the files of `options` absolute against the folder the user started
// in, then enters options.folder (a folder, or a file named VARNFLD, whose
// folder is meant). False after saying why on the error output.
bool EnterWorkFolder(Options& options);
