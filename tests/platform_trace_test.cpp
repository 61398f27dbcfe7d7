#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "platform/hub/platform.h"
#include "platform/recording/trace.h"
#include "platform/screen/screen.h"
#include "support/trace_capture.h"

namespace {

template <class F>
std::string traceOf(F calls) {
    Platform::instance().reset();
    return traceTextOf(calls);
}

TEST(Trace, LinesAreTheCallsAsPassed) {
    const std::string text = traceOf([] {
        SetMode(18);
        SetTextColour(10);
        SetBackground(7);
        SetDrawColour(99);  // clamped by the screen, traced as passed
        ClearScreen(0);
        SetTextCell(4, 270);
        WriteText(" -10  ", 6);
        WriteText("\0\xf8", 2);  // a zero byte and a byte above 0x7f
        MoveTo(50, 90);
        LineTo(60, 97.5);
        MoveTo(-0.5, 0.1);
        DrawBox(2, 4, 20, 636, 440);
        SetBackground(-1);
        SetMode(-1);
    });
    EXPECT_EQ(text,
              "SetMode 18\n"
              "SetTextColour 10\n"
              "SetBackground 7\n"
              "SetDrawColour 99\n"
              "ClearScreen 0\n"
              "SetTextCell 4 270\n"
              "WriteText 6 202d31302020\n"
              "WriteText 2 00f8\n"
              "MoveTo 50 90\n"
              "LineTo 60 97.5\n"
              "MoveTo -0.5 0.1\n"
              "DrawBox 2 4 20 636 440\n"
              "SetBackground -1\n"
              "SetMode -1\n");
}

// clang-format off
TEST(Trace, RealsReadBackExactly) {
    const struct { double value; const char* text; } cases[] = {
        {50.0, "50"}, {97.5, "97.5"}, {-0.5, "-0.5"}, {0.0, "0"}, {-0.0, "-0"},
        {1.0 / 3.0, "0.3333333333333333"}, {1e300, "1e+300"}, {static_cast<double>(0.1f), "0.10000000149011612"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(shortestReal(c.value), c.text);
    EXPECT_EQ(shortestReal(-0.7f), "-0.7");
    EXPECT_EQ(shortestReal(21.5f), "21.5");
    EXPECT_EQ(shortestReal(-0.0f), "-0");
}

// Whole numbers take a quicker path; it must give exactly what the general
// conversion gives, up to and past the point where the exponent form wins.
TEST(Trace, WholeNumbersReadAsTheGeneralConversionWrites) {
    auto general = [](double v) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    };
    for (double v = -100500; v <= 100500; v += 1) ASSERT_EQ(shortestReal(v), general(v)) << v;
    for (double v : {1e5, -1e5, 99999.0, 10000.0, 1e6, 1e15, 1e16, 1e300, 4503599627370496.0, 0.5, -0.0, 0.0,
                     std::nextafter(1e5, 0.0), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(shortestReal(v), general(v)) << v;
}

TEST(Trace, NothingIsWrittenWithoutATrace) {
    Platform::instance().reset();
    ASSERT_EQ(Platform::instance().trace(), nullptr);
    SetTextColour(3);  // must not crash
    EXPECT_EQ(Platform::instance().screen().textColour(), 3);
}

// A signal that ends the run finds lines still in memory: they must reach
// the file before the process ends, by that same signal, through whatever
// action was there before the trace.
struct EndingSignal {
    int number;
    const char* name;
};

void PrintTo(const EndingSignal& s, std::ostream* os) { *os << s.name; }

class TraceAtASignal : public ::testing::TestWithParam<EndingSignal> {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() / ("varn-trace-signal-" + std::to_string(::getpid()));
        marker_ = file_.string() + ".previous";
        std::filesystem::remove(file_);
        std::filesystem::remove(marker_);
    }
    void TearDown() override {
        std::filesystem::remove(file_);
        std::filesystem::remove(marker_);
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path file_;
    std::string marker_;
};
// (The death tests fork without starting the program again, so the child
// writes to the file this fixture named.)

// The action before the trace's: it leaves a mark, then ends the process by
// the default action of the same signal.
std::string g_marker;
void previousAction(int sig) {
    const int fd = ::open(g_marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "previous", 8);
        ::close(fd);
    }
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

TEST_P(TraceAtASignal, LinesInMemoryAreWrittenAndThePreviousActionEndsTheRun) {
    const EndingSignal& s = GetParam();
    g_marker = marker_;
    EXPECT_EXIT(
        {
            std::signal(s.number, previousAction);
            Platform::instance().reset();
            Platform::instance().keepTrace(std::make_unique<Trace>(file_));
            SetMode(18);
            for (int i = 0; i < 6000; ++i)
                LineTo(i, 0.5);  // more than the buffer holds: part written, part not
            WriteText("ab", 2);
            ::kill(::getpid(), s.number);
            std::_Exit(0);  // not reached: the signal ends the process
        },
        ::testing::KilledBySignal(s.number), "");
    std::string expected = "SetMode 18\n";
    for (int i = 0; i < 6000; ++i) expected += "LineTo " + std::to_string(i) + " 0.5\n";
    expected += "WriteText 2 6162\n";
    const std::string written = read(file_);
    EXPECT_TRUE(written == expected) << written.size() << " bytes written of " << expected.size()
                                     << "; the last line: "
                                     << written.substr(written.rfind('\n', written.size() - 2) + 1);
    EXPECT_EQ(read(marker_), "previous");
}

// A display that cannot go on ends the process with quick_exit, past every
// destructor (the window's, over a dead connection): the trace is written.
TEST_F(TraceAtASignal, LinesInMemoryAreWrittenAtAQuickExit) {
    EXPECT_EXIT(
        {
            Platform::instance().reset();
            Platform::instance().keepTrace(std::make_unique<Trace>(file_));
            SetMode(18);
            WriteText("ab", 2);
            std::quick_exit(1);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(read(file_), "SetMode 18\nWriteText 2 6162\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TraceAtASignal,
                         ::testing::Values(EndingSignal{SIGTERM, "SIGTERM"}, EndingSignal{SIGINT, "SIGINT"},
                                           EndingSignal{SIGHUP, "SIGHUP"}, EndingSignal{SIGPIPE, "SIGPIPE"},
                                           EndingSignal{SIGUSR1, "SIGUSR1"}, EndingSignal{SIGALRM, "SIGALRM"},
                                           EndingSignal{SIGXFSZ, "SIGXFSZ"},
                                           EndingSignal{SIGSEGV, "SIGSEGV sent by kill"},
                                           EndingSignal{SIGRTMIN + 2, "SIGRTMIN+2"}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) {
                             return std::to_string(info.param.number);
                         });

}  // namespace
