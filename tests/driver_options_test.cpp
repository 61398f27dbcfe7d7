#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"

namespace {

struct Case {
    std::vector<std::string> args;
    int status;  // -1: run
    DisplayChoice display = DisplayChoice::Auto;
};

int parse(std::vector<std::string> args, Options& options) {
    args.insert(args.begin(), "varnplot");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options);
}

TEST(Options, StatusAndDisplayForEachCommandLine) {
    const Case cases[] = {
        {{}, -1},
        {{"--display=plain"}, -1, DisplayChoice::Plain},
        {{"--display=terminal"}, -1, DisplayChoice::Terminal},
        {{"--display", "window"}, -1, DisplayChoice::Window},
        {{"--display=auto"}, -1, DisplayChoice::Auto},
        {{"--display=vga"}, 2},
        {{"--display"}, 2},
        {{"--trace"}, 2},
        {{"--trace="}, 2},
        {{"--snapshot-dir="}, 2},
        {{"-x"}, 2},
        {{"--no-such-option"}, 2},
        {{"VARNFLD"}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const Case& c : cases) {
        Options options;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = parse(c.args, options);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(status, c.status) << line;
        if (c.status == -1) {
            EXPECT_EQ(options.display, c.display) << line;
        }
        if (c.status == 2) {
            EXPECT_NE(err.find("varnplot: "), std::string::npos) << line;
        }
    }
}

TEST(Options, RecordingOptionsKeepTheirArguments) {
    Options options;
    ASSERT_EQ(parse({"--snapshot-dir", "shots", "--trace=run.trace", "--dump-field"}, options), -1);
    EXPECT_EQ(options.snapshotDir, "shots");
    EXPECT_EQ(options.traceFile, "run.trace");
    EXPECT_TRUE(options.dumpField);
}

}  // namespace
