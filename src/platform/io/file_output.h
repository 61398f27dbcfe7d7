// Writing bytes out so that a failure is never lost: every short write is
// continued (write_all.h), every error is told with its reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Makes `file` hold exactly `bytes` (created, or written over and cut to
// length). Throws
// std::runtime_error "cannot write FILE: REASON" when it cannot, the close
// included, where a full disk may show first.
void writeWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Makes `file` hold exactly `bytes` in one step: they are written under a
// temporary name in the same folder (".NAME.PID-N.tmp"), which is then
// renamed to `file`. Whoever reads the file, another run writing it at the
// same time, a run killed midway and a full disk never find part of a file
// under its name: there is the old file, a whole new one, or for a moment
// none. `file` itself is never written through (a link is replaced, not
// followed). Throws std::runtime_error "cannot write FILE: REASON" as
// writeWholeFile, the temporary file removed again.
void replaceWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Flushes `stream` and throws std::runtime_error "cannot write WHAT: REASON"
// if it, or any write before it, failed.
void flushStream(std::FILE* stream, std::string_view what);

// "cannot write WHAT: strerror(error)", the one form of these reports.
std::string writeFailure(std::string_view what, int error);
