// The folder a run works in: the current one, or the FOLDER named on the
// command line, entered as if the program had been started there.
#pragma once

#include <filesystem>
#include <string>

#include "driver/options.h"

// Makes the files of `options` absolute against the folder the user started
// in, so that they stay where they were named when another folder is
// entered.
void KeepOutputsWhereStarted(Options& options);

// Keeps the outputs where they were named, then finds the folder that
// options.folder means (a folder, or a file named VARNFLD, whose folder is
// meant) into `folder`, without entering it: empty for the current one.
// Empty when the run can work there, else why not (one line, without the
// program's name).
std::string FindWorkFolder(Options& options, std::filesystem::path& folder);

// Enters `folder` (nothing to do when it is empty), as if the program had
// been started there. Empty when it did, else why not.
std::string EnterWorkFolder(const std::filesystem::path& folder);
