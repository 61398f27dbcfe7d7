#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/trace.h"

namespace {

// Runs `calls` with a trace kept and returns what was written.
template <class F>
std::string traceOf(F calls) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    Platform::instance().reset();
    Platform::instance().keepTrace(std::make_unique<Trace>(stream));
    calls();
    Platform::instance().reset();
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(Trace, LinesAreTheCallsAsPassed) {
    const std::string text = traceOf([] {
        SetMode(18);
        SetTextColour(10);
        SetBackground(7);
        SetDrawColour(99);          // clamped by the screen, traced as passed
        ClearScreen(0);
        SetTextCell(4, 270);
        WriteText(" -10  ", 6);
        WriteText("\0\xf8", 2);     // a zero byte and a byte above 0x7f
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

TEST(Trace, RealsReadBackExactly) {
    const struct { double value; const char* text; } cases[] = {
        {50.0, "50"}, {97.5, "97.5"}, {-0.5, "-0.5"}, {0.0, "0"}, {-0.0, "-0"},
        {1.0 / 3.0, "0.3333333333333333"}, {1e300, "1e+300"}, {static_cast<double>(0.1f), "0.10000000149011612"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestReal(c.value), c.text);
    EXPECT_EQ(shortestReal(-0.7f), "-0.7");
    EXPECT_EQ(shortestReal(21.5f), "21.5");
    EXPECT_EQ(shortestReal(-0.0f), "-0");
}

TEST(Trace, NothingIsWrittenWithoutATrace) {
    Platform::instance().reset();
    ASSERT_EQ(Platform::instance().trace(), nullptr);
    SetTextColour(3);  // must not crash
    EXPECT_EQ(Platform::instance().screen().textColour(), 3);
}

}  // namespace
