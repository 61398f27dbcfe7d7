// What a run writes must not destroy what it reads or what it writes
// besides: the field file is only ever read, and no output may be one that
// another output of the same run replaces.
#pragma once

#include <filesystem>
#include <vector>

#include "driver/options.h"

// Returns -1 when the outputs `options` ask for clash with nothing;
// otherwise writes why on the error output and returns the status of a bad
// command line. Refused (links followed throughout, since a link is written
// through: the same device and inode, or, while one of them is not there,
// the same place to create it, since a run creates an absent field file):
// - the trace file, or a snapshot name in the snapshot folder, that is one
//   of `fieldFiles` (every field file the run may read);
// - a snapshot folder that is a field file, or would be made inside one:
//   the folder would stand where the field file is to be;
// - a trace file that a snapshot would replace (a snapshot's name in the
//   snapshot folder, reached by whatever path), or that the snapshot folder
//   is or would be made in.
// To be asked before anything is opened for writing.
int RefuseClashingOutputs(const Options& options, const std::vector<std::filesystem::path>& fieldFiles);
