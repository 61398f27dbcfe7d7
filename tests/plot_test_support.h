// What the plot tests share: a fresh run state for every test, and the trace
// of a phase as a list of lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_program.h"
#include "platform/hub/platform.h"
#include "platform/io/console_state.h"
#include "platform/io/hex_bytes.h"
#include "platform/recording/trace.h"
#include "plot/plot.h"
#include "plot/plot_state.h"
#include "state/shared_state.h"
#include "support/trace_capture.h"

using TraceLines = std::vector<std::string>;

class PlotTest : public ::testing::Test {
protected:
    void SetUp() override { StartFreshRun(); }
    void TearDown() override { StartFreshRun(); }

    static vga::VirtualScreen& screen() { return Platform::instance().screen(); }

    // Runs `phase` with a trace kept and returns the trace's lines.
    template <class Phase>
    static TraceLines traced(Phase phase) {
        TraceLines lines;
        std::istringstream in(traceTextOf(phase));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Every cell of TempGrid set to `value`.
    static void FillTemperatures(float value) {
        for (int j = 1; j <= 20; ++j)
            for (int i = 1; i <= 20; ++i) Shared.TempGrid(i, j) = value;
    }
};

// "WriteText n hex..." for a text given as bytes.
inline std::string WriteTextLine(std::string_view bytes) {
    return "WriteText " + std::to_string(bytes.size()) + " " + hex::bytes(bytes);
}

// The lines `count` times.
inline TraceLines Repeated(const std::string& line, int count) {
    return TraceLines(static_cast<std::size_t>(count), line);
}

// Concatenation of trace pieces.
inline TraceLines Join(std::initializer_list<TraceLines> pieces) {
    TraceLines all;
    for (const TraceLines& p : pieces) all.insert(all.end(), p.begin(), p.end());
    return all;
}
