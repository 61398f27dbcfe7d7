// Asking the terminal what it can show: the answers told apart from what
// the user types meanwhile, and the short wait.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_query.h"
#include "support/pseudo_terminal.h"

using namespace term;

namespace {

// Checks one split from two sides: replies from the terminal become TerminalAnswers, and whatever
// else arrives comes back byte for byte as typed input. The table cases feed literal bytes
// straight into AnswerParser. The fixture cases run askTerminal over a pseudo-terminal, with the
// test playing the terminal through received() and answer(). Both sides lean on the device
// attributes being asked last, since their reply ends the wait.
struct AnswerCase {
    const char* name;
    std::vector<std::string> pieces;  // as they arrive
    TerminalAnswers answers;
    std::string typed;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AnswerCase.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

// Even without sixel this differs from TerminalAnswers{}, which the cases with no attributes reply
// expect.
TerminalAnswers attributes(bool sixel) {
    TerminalAnswers a;
    a.deviceAttributes = true;
    a.sixel = sixel;
    return a;
}

TerminalAnswers xtermWithSixel() {
    TerminalAnswers a = attributes(true);
    // Height comes first in these replies: "4;480;800t" is 480 high and 800 wide.
    a.windowHeight = 480, a.windowWidth = 800;
    a.cellHeight = 16, a.cellWidth = 10;
    a.sixelMaxWidth = 1000, a.sixelMaxHeight = 1000;
    return a;
}

TerminalAnswers kitty() {
    TerminalAnswers a = attributes(false);
    a.kitty = true;
    return a;
}

class AnswerParsing : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerParsing, SortsAnswersFromTyping) {
    const AnswerCase& c = GetParam();
    AnswerParser parser;
    // A sequence may be cut anywhere between pieces, even right after its ESC, so the parser has
    // to carry its state from one feed() to the next.
    for (const std::string& piece : c.pieces) parser.feed(piece);
    // A trailing ESC could still begin an answer; only the end of input settles that it was a key,
    // as in "7\x1b".
    parser.finish();
    EXPECT_EQ(parser.answers(), c.answers);
    EXPECT_EQ(parser.typed(), c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, AnswerParsing,
    ::testing::Values(
        AnswerCase{"vt340_sixel", {"\x1b[?63;1;2;4;6;9;15;16;22;28;29c"}, attributes(true), ""},
        AnswerCase{"vt220_without_sixel", {"\x1b[?62;1;6;22c"}, attributes(false), ""},
        // Attribute 4 counts only as an attribute, not as the class.
        AnswerCase{"class_4_is_no_sixel", {"\x1b[?4;6c"}, attributes(false), ""},
        AnswerCase{"xterm_all_answers_in_pieces",
                   {"\x1b[4;480;8", "00t\x1b", "[6;16;10t\x1b[?2;0;1000;1000S\x1b[?6", "3;4c"},
                   xtermWithSixel(),
                   ""},
        AnswerCase{"kitty_ok", {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, kitty(), ""},
        AnswerCase{
            "kitty_error_is_no_kitty", {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;c"}, attributes(false), ""},
        // A failed sixel geometry query tells no size.
        AnswerCase{"sixel_geometry_refused", {"\x1b[?2;3;0;0S\x1b[?62;4c"}, attributes(true), ""},
        AnswerCase{"typing_around_and_between", {"1", "2\x1b[?62;4c", "\r"}, attributes(true), "12\r"},
        // Keys with sequences of their own stay whole for the key decoder.
        AnswerCase{"arrow_key_and_function_key", {"\x1b[A\x1b[15~5"}, TerminalAnswers{}, "\x1b[A\x1b[15~5"},
        AnswerCase{"lone_escape_at_the_end_is_the_escape_key", {"7\x1b"}, TerminalAnswers{}, "7\x1b"},
        AnswerCase{"nothing_answered", {}, TerminalAnswers{}, ""},
        // Sizes nobody's screen has are unknown rather than trusted.
        AnswerCase{"absurd_sizes_are_unknown",
                   {"\x1b[6;0;99999999999t\x1b[4;-5;7t\x1b[?62c"},
                   attributes(false),
                   ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(TerminalQuery, KittyIsAskedOnlyWhereItCanBeAsked) {
    const std::string all = terminalQueries(true), plain = terminalQueries(false);
    EXPECT_TRUE(all.starts_with("\x1b_G")) << "kitty first: its answer must come before the attributes";
    EXPECT_TRUE(all.ends_with("\x1b[c")) << "the device attributes last: their answer closes the wait";
    EXPECT_EQ(plain.find("\x1b_G"), std::string::npos);
    // The replies to these are the ones parsed above: 14t brings "4;height;width t", 16t brings
    // "6;height;width t", and the last a "?2;...S".
    EXPECT_NE(plain.find("\x1b[14t"), std::string::npos);
    EXPECT_NE(plain.find("\x1b[16t"), std::string::npos);
    EXPECT_NE(plain.find("\x1b[?2;1;0S"), std::string::npos);
}

// The far end of a pseudo-terminal, as the terminal the program asks.
class QueriedTerminal : public ::testing::Test {
protected:
    // In line mode the terminal would hold back replies, which have no newline, and echo them.
    void SetUp() override { pty_.makeRaw(); }
    // What the program sent, once its last query came.
    std::string received() {
        pty_.readUntil(0, [](std::string_view out) { return out.ends_with("\x1b[c"); });
        return pty_.output();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    void answer(std::string_view bytes) { ASSERT_TRUE(pty_.type(bytes)); }
    int program() const { return pty_.programEnd(); }

    PseudoTerminal pty_;
};

using Clock = std::chrono::steady_clock;

TEST_F(QueriedTerminal, ASilentTerminalCostsAtMostTheTimeout) {
    answer("x");  // typed before the program asked
    const auto start = Clock::now();
    const AnswerParser asked = askTerminal(program(), program(), true, 100);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(asked.complete());
    EXPECT_EQ(asked.typed(), "x");
    // "x" arrives at once, so the lower bound shows that typing does not end the wait.
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::milliseconds(300));
    EXPECT_EQ(received(), terminalQueries(true));
}

TEST_F(QueriedTerminal, NoWaitingOnceTheAttributesAreIn) {
    // askTerminal blocks this thread, so the replies must come from another.
    std::thread terminal([&] {
        (void)received();
        // Attribute 4 after class 65 means sixel; the "4" between the sequences is the key.
        answer("\x1b[6;20;10t4\x1b[?65;4;1c");
    });
    const auto start = Clock::now();
    const AnswerParser asked = askTerminal(program(), program(), true, 5000);
    const auto took = Clock::now() - start;
    // Joined before the checks, as destroying a joinable thread terminates the program.
    terminal.join();
    EXPECT_TRUE(asked.complete());
    EXPECT_TRUE(asked.answers().sixel);
    EXPECT_EQ(asked.answers().cellHeight, 20);
    EXPECT_EQ(asked.typed(), "4") << "a key typed between the answers stays input";
    // Far below the 5000 ms timeout, so only the attributes reply can have ended the wait.
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

}  // namespace
