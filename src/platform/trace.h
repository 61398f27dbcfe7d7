// One line per screen call of the program's own code, for comparing runs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "shortest_real.h"

class Trace {
public:
    // Opens (creates or truncates) the trace file; throws std::runtime_error.
    explicit Trace(const std::filesystem::path& file);
    // Writes to a stream the caller owns (tests).
    explicit Trace(std::FILE* stream);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Builds one line: the operation's name, then its fields, each behind one blank.
    Trace& op(std::string_view name);
    Trace& integer(long long value);
    // Shortest form that reads back to the same double.
    Trace& real(double value);
    // The length, then exactly that many bytes as lowercase hex.
    Trace& bytes(const char* data, int length);
    // Ends the line and writes it out.
    void end();

private:
    std::FILE* stream_;
    bool owned_;
    std::string line_;
};
