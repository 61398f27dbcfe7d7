// The field file is only ever read: no output of a run may land on it.
#pragma once

#include <filesystem>

#include "driver/options.h"

// Returns -1 when neither the trace file nor any snapshot that `options`
// ask for would be written over `fieldFile` (links followed: the same
// device and inode, or, while one of them is not there, the same place to
// create it, since a run creates an absent field file); otherwise writes why
// on the error output and returns the status of a bad command line. To be
// asked before anything is opened for writing.
int RefuseOutputsOverFieldFile(const Options& options, const std::filesystem::path& fieldFile);
