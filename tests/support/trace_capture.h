// The trace of some calls, as the file a run would leave.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/hub/platform.h"
#include "platform/recording/trace.h"

// Runs `calls` with a trace kept in a scratch file and returns the file's
// text once the trace is closed.
template <class Calls>
std::string traceTextOf(Calls calls) {
    const auto file = std::filesystem::temp_directory_path() / ("varn-trace-" + std::to_string(::getpid()));
    Platform::instance().keepTrace(std::make_unique<Trace>(file));
    calls();
    Platform::instance().keepTrace(nullptr);
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    return text;
}
