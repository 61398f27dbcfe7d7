// Keyboard answers, pauses, the stop and the run-time error report.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "platform/hub/platform.h"
#include "platform/io/console.h"
#include "platform/io/console_state.h"
#include "platform/io/line_editor.h"
#include "platform/process/program_exit.h"
#include "platform/screen/vga_screen.h"
#include "support/run_end.h"
#include "support/scripted_presenter.h"

namespace {

// Runs the console's blocking calls with a substitute presenter in place of a real keyboard. A
// test hands the platform a presenter, makes the call, then compares the variable, the screen and
// the number of waits with what the typed lines should give. Where a call ends the run, exitOf
// hands back its status and report as a ProgramExit. Screen and presenter live in the one Platform
// instance, so a fresh run has to come before the presenter is installed and before output whose
// row is checked.
vga::VirtualScreen& screen() { return Platform::instance().screen(); }

// Trailing blanks are cut. On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to
// 0, so the result is the empty string. The screen is a parameter so that a picture kept from a
// wait can be read like the live one.
std::string rowText(const vga::VirtualScreen& s, int row) {
    std::string text;
    for (int column = 0; column < vga::kColumns; ++column)
        text.push_back(static_cast<char>(s.cell(row, column).byte));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
std::string rowText(int row) { return rowText(screen(), row); }

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override { StartFreshRun(); }
    // Keyboard lines for the next waits; end of input after the last.
    ScriptedPresenter& type(std::vector<std::string> lines) {
        auto presenter = std::make_unique<ScriptedPresenter>(std::move(lines));
        // Taken before the move, because the move leaves the unique_ptr empty. The platform then
        // owns the presenter, so the reference serves only while that presenter stays installed.
        ScriptedPresenter& kept = *presenter;
        Platform::instance().setPresenter(std::move(presenter));
        return kept;
    }
};

TEST_F(Keyboard, ReadIntegerTakesTheFirstValueOfTheFirstLineThatIsNotBlank) {
    // A blank line costs one more wait: "", "  " and a tab before "7" make four. A comma or slash
    // ahead of any value is an answer too, one that leaves the variable alone, so "  ,5" keeps 42
    // and does not read the 5. Leading zeros do not count towards the range: a minus, 5000 zeros
    // and 2147483648 still give INT_MIN.
    const struct {
        std::vector<std::string> lines;
        std::int32_t value;  // the variable starts at 42
        std::size_t waits;
    } cases[] = {
        {{"7"}, 7, 1},
        {{"", "  ", "\t", "7"}, 7, 4},
        {{"1 0"}, 1, 1},
        {{"-5"}, -5, 1},
        {{"+5"}, 5, 1},
        {{"123"}, 123, 1},
        {{"\t12\t"}, 12, 1},
        {{"5,abc"}, 5, 1},
        {{"5/x"}, 5, 1},
        {{"5 x.y"}, 5, 1},
        {{"-2147483648"}, INT_MIN, 1},
        {{"2147483647"}, INT_MAX, 1},
        {{","}, 42, 1},
        {{"/"}, 42, 1},
        {{"  ,5"}, 42, 1},
        // However long the line, its first value counts.
        {{std::string(130, ' ') + "1", "3"}, 1, 1},
        {{std::string(130, '0') + "1"}, 1, 1},
        {{"-" + std::string(5000, '0') + "2147483648"}, INT_MIN, 1},
        {{std::string(5000, '\t') + "+0" + std::string(5000, '0') + "7 " + std::string(5000, 'x')}, 7, 1},
        {{std::string(300, ' ') + "," + std::string(300, '9')}, 42, 1},
        {{std::string(300, ' '), "\t" + std::string(300, ' ') + "5"}, 5, 2},
    };
    for (const auto& c : cases) {
        // The fixture prepares one run per test, so the loop has to start a new one for each
        // further row of the table.
        SetUp();
        ScriptedPresenter& keyboard = type(c.lines);
        // 42 is no row's typed value, so finding it afterwards shows that nothing was stored.
        std::int32_t variable = 42;
        ReadInteger(variable);
        EXPECT_EQ(variable, c.value) << '"' << c.lines.back() << '"';
        EXPECT_EQ(keyboard.screensAtWaits.size(), c.waits) << '"' << c.lines.back() << '"';
        EXPECT_FALSE(ConsoleLinePending());
    }
}

TEST_F(Keyboard, AnswersThatAreNotIntegersEndTheRunNamingTheKeyboard) {
    // 1003 stands for text that is not an integer, 1004 for an integer outside 32 bits. The limits
    // are tried one step beyond: 2147483648 and -2147483649 fail, while their inner neighbours are
    // accepted in the test above.
    const struct {
        std::string line;
        int number;
    } cases[] = {
        {"1.5", 1003}, {"abc", 1003},         {"+", 1003},          {"-", 1003},
        {"2*5", 1003}, {"5;", 1003},          {"1e3", 1003},        {"12a", 1003},
        {"'7'", 1003}, {"99999999999", 1004}, {"2147483648", 1004}, {"-2147483649", 1004},
    };
    for (const auto& c : cases) {
        SetUp();
        type({c.line});
        std::int32_t variable = 42;
        const ProgramExit end = exitOf([&] { ReadInteger(variable); });
        EXPECT_EQ(end.status, kExitRuntimeError) << c.line;
        char head[64];
        std::snprintf(head, sizeof head, "\nrun-time error F%04d: READ(CON)\n- ", c.number);
        // rfind with start position 0 can match only at the very beginning, so this is a
        // starts-with test that leaves the rest of the report open.
        EXPECT_EQ(end.errorReport.rfind(head, 0), 0u) << c.line << ": " << end.errorReport;
        EXPECT_NE(end.errorReport.find("\"" + c.line + "\""), std::string::npos) << end.errorReport;
        EXPECT_EQ(variable, 42);
    }
}

// The report quotes a long answer's first 64 bytes and tells its length.
TEST_F(Keyboard, ALongRejectedAnswerIsQuotedByItsStart) {
    // Blanks before the answer are not counted: 70 blanks, a minus, 63 nines and an x make 65
    // characters. That is one more than is quoted, so dots and the length follow. Exactly 64 bytes
    // are quoted whole without them. In the last row the blank ends the answer, so the "1" behind
    // it is neither quoted nor counted.
    const struct {
        std::string line;
        int number;
        std::string quoted;
    } cases[] = {
        {"1" + std::string(200, '0'), 1004, "\"1" + std::string(63, '0') + "\"... (201 characters)"},
        {std::string(200, '0') + "x", 1003, "\"" + std::string(64, '0') + "\"... (201 characters)"},
        {std::string(70, ' ') + "-" + std::string(63, '9') + "x", 1003,
         "\"-" + std::string(63, '9') + "\"... (65 characters)"},
        {"-" + std::string(63, '9'), 1004, "\"-" + std::string(63, '9') + "\" is outside"},
        {std::string(64, 'x') + " 1", 1003, "\"" + std::string(64, 'x') + "\" is not"},
    };
    for (const auto& c : cases) {
        SetUp();
        type({c.line});
        std::int32_t variable = 42;
        const ProgramExit end = exitOf([&] { ReadInteger(variable); });
        char head[64];
        // The head takes 46 characters and its terminator, which fits the 64 bytes; a longer
        // wording would be cut by snprintf and the comparison would then fail.
        std::snprintf(head, sizeof head, "\nrun-time error F%04d: READ(CON)\n- the answer ", c.number);
        EXPECT_EQ(end.errorReport.rfind(head + c.quoted, 0), 0u) << end.errorReport;
        EXPECT_EQ(variable, 42);
    }
}

TEST_F(Keyboard, ReportsHaveTheirExactLayout) {
    type({"1.5"});
    std::int32_t variable = 0;
    EXPECT_EQ(exitOf([&] { ReadInteger(variable); }).errorReport,
              "\nrun-time error F1003: READ(CON)\n"
              "- the answer \"1.5\" is not an integer, so the run has ended; start the program again and "
              "answer with a whole number such as 0 or 1\n");

    // With no lines scripted, the first wait already meets the end of input.
    type({});
    EXPECT_EQ(exitOf([&] { ReadInteger(variable); }).errorReport,
              "\nrun-time error F1002: READ(CON)\n"
              "- end of file: the keyboard input ended while an integer answer was awaited\n");

    // The report function ends the run itself, so it too has to be called inside exitOf. The
    // number is padded to four digits, 7 becoming F0007, and the operation and file name replace
    // READ(CON).
    const ProgramExit open = exitOf([] { RuntimeErrorReport(7, FailedOperation::Open, "VARNFLD", "why"); });
    EXPECT_EQ(open.status, 1);
    EXPECT_EQ(open.errorReport, "\nrun-time error F0007: OPEN(VARNFLD)\n- why\n");
}

TEST_F(Keyboard, EndOfInputEndsTheRunAfterTheBlankLinesBeforeIt) {
    ScriptedPresenter& keyboard = type({"", "  "});
    std::int32_t variable = 0;
    const ProgramExit end = exitOf([&] { ReadInteger(variable); });
    EXPECT_EQ(end.status, kExitRuntimeError);
    // Two waits for the blank lines and a third that finds the end of input.
    EXPECT_EQ(keyboard.screensAtWaits.size(), 3u);
    // Nothing is echoed for the end of input: two blank lines moved down twice.
    EXPECT_EQ(screen().cursorRow(), 2);
    EXPECT_EQ(screen().cursorColumn(), 0);
}

TEST_F(Keyboard, AnswerIsEchoedBehindThePromptAndEndsThePendingLine) {
    type({"5"});
    // The slash ends an empty record on row 0, so the text lands on row 1. Its leading blank is
    // carriage control and is not shown, which is why the row reads PROMPT5 from its first column.
    WriteRecords("(/' PROMPT')");
    std::int32_t variable = 0;
    ReadInteger(variable);
    EXPECT_EQ(rowText(1), "PROMPT5");
    EXPECT_EQ(screen().cursorRow(), 2);
    EXPECT_EQ(screen().cursorColumn(), 0);
    // The line is no longer pending: the next record starts right here.
    WriteRecords("(' NEXT')");
    EXPECT_EQ(rowText(2), "NEXT");
}

TEST_F(Keyboard, ARejectedAnswerIsEchoedWithItsLineBreak) {
    type({"x1"});
    WriteRecords("(' ?')");
    std::int32_t variable = 0;
    // The result is not needed here; exitOf is called because the rejected answer ends the run,
    // and the screen is examined after that.
    exitOf([&] { ReadInteger(variable); });
    EXPECT_EQ(rowText(0), "?x1");
    EXPECT_EQ(screen().cursorRow(), 1);
    EXPECT_EQ(screen().cursorColumn(), 0);
}

TEST_F(Keyboard, PauseClosesThePendingLineWritesExactlyItsTextAndWaits) {
    ScriptedPresenter& keyboard = type({"typed"});
    WriteRecords("(' A')");
    // The length decides what is written: 7 bytes are P, R, E, S, S, the zero byte and X. A zero
    // byte inside the text does not end it, and what follows the seventh byte must not appear.
    PauseForEnter("PRESS\0X-not-this", 7);
    ASSERT_EQ(keyboard.screensAtWaits.size(), 1u);
    const vga::VirtualScreen& atWait = keyboard.screensAtWaits[0];
    EXPECT_EQ(rowText(atWait, 0), "A");
    // The length is given here as well, since a std::string made from the bare literal would stop
    // at the zero byte.
    EXPECT_EQ(rowText(atWait, 1), std::string("PRESS\0X", 7));
    EXPECT_EQ(atWait.cursorRow(), 2);
    EXPECT_EQ(atWait.cursorColumn(), 0);
    EXPECT_EQ(rowText(2), "typed");  // echoed on the row below the text
    EXPECT_EQ(screen().cursorRow(), 3);
    // The pause does not end the pending line: the next record moves down first.
    EXPECT_TRUE(ConsoleLinePending());
    WriteRecords("(' B')");
    // The cursor stood on row 3 after ENTER. The line that " A" left pending still counts, so the
    // record first moves down, leaving row 3 empty and putting B on row 4.
    EXPECT_EQ(rowText(3), "");
    EXPECT_EQ(rowText(4), "B");
}

TEST_F(Keyboard, PauseWithoutAPendingLineStartsWhereTheCursorIs) {
    type({""});
    PauseForEnter("GO", 2);
    EXPECT_EQ(rowText(0), "GO");
    // GO stands on row 0, its line break leads to row 1 and ENTER to row 2.
    EXPECT_EQ(screen().cursorRow(), 2);
}

TEST_F(Keyboard, PauseAtEndOfInputIsARunTimeError) {
    type({});
    const ProgramExit end = exitOf([] { PauseForEnter("GO", 2); });
    EXPECT_EQ(end.errorReport,
              "\nrun-time error F1002: READ(CON)\n- end of file: the keyboard input ended while waiting for "
              "ENTER\n");
}

TEST_F(Keyboard, ThreeEmptyRecordsAndAPauseAtTheFootOfThePageScrollIt) {
    // Where the title page leaves the cursor: row 23, column 2.
    ScriptedPresenter& keyboard = type({""});
    screen().setTextCell(23, 2);
    // Three empty records go from 0-based row 22 to row 24, the last one. Closing the pending line
    // scrolls once, the text is written on row 24, and its own line break scrolls it up to row 23,
    // where the wait finds it.
    WriteRecords("(//)");
    PauseForEnter("MESSAGE", 7);
    const vga::VirtualScreen& atWait = keyboard.screensAtWaits.at(0);
    EXPECT_EQ(rowText(atWait, 23), "MESSAGE");
    EXPECT_EQ(atWait.cursorRow(), 24);
    // ENTER scrolls once more.
    EXPECT_EQ(rowText(22), "MESSAGE");
    EXPECT_EQ(screen().cursorRow(), 24);
}

TEST_F(Keyboard, ClosingPauseOnTheGraphicsScreen) {
    ScriptedPresenter& keyboard = type({"ok"});
    screen().setMode(18);
    screen().setTextCell(27, 6);
    // Two empty records leave the cursor on 0-based row 27. The pause closes that line, writes on
    // row 28 and waits on row 29, the last row in this mode.
    WriteRecords("(/)");
    PauseForEnter(" PRESS KEY", 10);
    const vga::VirtualScreen& atWait = keyboard.screensAtWaits.at(0);
    // The leading blank is shown: a pause text has no carriage control, unlike a record.
    EXPECT_EQ(rowText(atWait, 28), " PRESS KEY");
    EXPECT_EQ(atWait.cursorRow(), 29);
    EXPECT_EQ(rowText(28), "ok");  // the page scrolled on ENTER
    EXPECT_EQ(screen().cursorRow(), 29);
}

TEST_F(Keyboard, StopMessageStandsBelowAnEmptyRowAfterThePause) {
    type({""});
    WriteRecords("(/)");
    PauseForEnter("P", 1);
    // Neither clearing the screen nor changing the mode ends the pending line. The stop message
    // therefore moves down first, from row 0 to row 1.
    screen().clearScreen(0);
    screen().setMode(-1);
    const ProgramExit end = exitOf([] { StopProgram(); });
    EXPECT_EQ(end.status, kExitNormal);
    EXPECT_EQ(end.errorReport, "");
    EXPECT_EQ(rowText(0), "");
    EXPECT_EQ(rowText(1), "Stop - Program terminated.");
    EXPECT_EQ(screen().cursorRow(), 2);
    EXPECT_EQ(screen().cursorColumn(), 0);
}

TEST_F(Keyboard, StopAfterACompletedAnswerStartsOnTheCursorRow) {
    type({"0"});
    std::int32_t variable = 1;
    ReadInteger(variable);
    // ReadInteger has ended the pending line and left the cursor on row 1, so here the message
    // needs no further move down.
    exitOf([] { StopProgram(); });
    EXPECT_EQ(rowText(1), "Stop - Program terminated.");
    EXPECT_EQ(rowText(0), "0");
}

// A line is read as it is typed, and Backspace takes back exactly the last
// byte, however long the line and wherever in it: the answer is that of the
// line as it then stands, and the echo stands behind each byte not taken back.
TEST_F(Keyboard, BackspaceLeavesTheAnswerOfTheLineAsItThenStands) {
    // Each row makes Backspace cross a point where the reading of the line changes: the first
    // digit, the comma, the edge of the range, the blank that ends the value. "2147483647" with
    // 100 nines is far out of range, and after 100 erasures it must again give 2147483647.
    const struct {
        const char* name;
        std::string typed;
        std::size_t erased;
    } cases[] = {
        {"into the leading blanks", std::string(200, ' ') + "12", 3},
        {"back to the comma", std::string(100, ' ') + ",9999", 4},
        {"the comma itself", "  ,9", 2},
        {"back into the leading zeros", std::string(150, '0') + "12", 2},
        {"past the range and back into it", "2147483647" + std::string(100, '9'), 100},
        {"past the range and back to its edge", "-2147483648" + std::string(100, '9'), 100},
        {"a letter far out taken back", std::string(140, '7') + "x", 1},
        {"a letter after the value's end kept", "5 " + std::string(300, 'x'), 200},
        {"the value's end taken back", "5 x", 2},
        {"the sign alone left", "-" + std::string(200, '1'), 200},
        {"a letter before the sign's digits", "+x" + std::string(100, '1'), 100},
        {"everything and more", std::string(200, '9'), 250},
    };
    for (const auto& c : cases) {
        SetUp();
        LineEditor line(screen());
        for (char byte : c.typed) line.type(static_cast<std::uint8_t>(byte));
        for (std::size_t i = 0; i < c.erased; ++i) line.erase();
        // The subtraction is unsigned, so 200 typed and 250 erased would wrap to a huge number.
        // The surplus erasures must have no effect on an empty line.
        const std::size_t shown = c.typed.size() > c.erased ? c.typed.size() - c.erased : 0;
        // The expected answer comes from a second editor that is given just the bytes left
        // standing, so the test needs no table of results.
        LineEditor typedAsItStands(screen());
        for (char byte : c.typed.substr(0, shown)) typedAsItStands.type(static_cast<std::uint8_t>(byte));
        const FreeFormAnswer got = line.answer(), want = typedAsItStands.answer();
        EXPECT_EQ(got.kind, want.kind) << c.name;
        EXPECT_EQ(got.value, want.value) << c.name;
        EXPECT_EQ(got.text, want.text) << c.name;
        EXPECT_EQ(got.length, want.length) << c.name;
        EXPECT_EQ(line.empty(), shown == 0) << c.name;
        // The echo: the cursor stands behind every byte not taken back.
        SetUp();
        // The two editors above have echoed on the same screen, hence the fresh run before this
        // one: the cursor must start at row 0, column 0 for the sum below. With 302 typed and 200
        // erased, 102 remain, which is row 1, column 22.
        LineEditor echoed(screen());
        for (char byte : c.typed) echoed.type(static_cast<std::uint8_t>(byte));
        for (std::size_t i = 0; i < c.erased; ++i) echoed.erase();
        EXPECT_EQ(screen().cursorRow(), static_cast<int>(shown / vga::kColumns)) << c.name;
        EXPECT_EQ(screen().cursorColumn(), static_cast<int>(shown % vga::kColumns)) << c.name;
    }
}

TEST_F(Keyboard, AnEndlessLineTakesNoMoreMemory) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak so far and does not fall, so the difference shows growth beyond the
    // earlier peak. An editor that stored its bytes would add some 64 MB against the 16 MB
    // allowed.
    const long before = usage.ru_maxrss;
    LineEditor line(screen());
    for (int i = 0; i < 1000; ++i) line.type(' ');
    for (long i = 0; i < 64L * 1024 * 1024; ++i) line.type(i < 32L * 1024 * 1024 ? '0' : '7');  // 64 MB
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - before, 16 * 1024) << "kilobytes";
    const FreeFormAnswer answer = line.answer();
    EXPECT_EQ(answer.kind, FreeFormAnswer::Kind::OutOfRange);
    // The 1000 leading blanks are not part of the length. The quoted start is made of zeros
    // because the first 32 MB of the answer are zeros.
    EXPECT_EQ(answer.length, 64u * 1024 * 1024);
    EXPECT_EQ(answer.text, std::string(FreeFormReading::kShownBytes, '0'));
}

// Reports an interrupt at once without typing anything, so the caller must act on the returned
// LineEnd and not on the line.
class InterruptingPresenter : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen&, LineEditor&) override { return LineEnd::Interrupted; }
    void finish(const vga::VirtualScreen&, int) override {}
};

// A display may offer a pause's ENTER its own way (a tap on the page's
// screen), so it must be told a pause from a question.
class KindRecordingPresenter : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        kinds.push_back(line.kind());
        // A question needs a value: an empty line would make ReadInteger wait again, and as this
        // presenter returns Enter each time, that would not end.
        if (line.kind() == LineKind::Answer) line.type('0');
        return LineEnd::Enter;
    }
    void finish(const vga::VirtualScreen&, int) override {}
    std::vector<LineKind> kinds;
};

TEST_F(Keyboard, TheDisplayIsToldAPauseFromAQuestion) {
    auto presenter = std::make_unique<KindRecordingPresenter>();
    KindRecordingPresenter& recorded = *presenter;
    Platform::instance().setPresenter(std::move(presenter));
    std::int32_t variable = 1;
    PauseForEnter("P", 1);
    ReadInteger(variable);
    // A pause without text must still reach the display as a pause.
    PauseForEnter(nullptr, 0);
    EXPECT_EQ(recorded.kinds, (std::vector{LineKind::Pause, LineKind::Answer, LineKind::Pause}));
    EXPECT_EQ(variable, 0);
}

TEST_F(Keyboard, AnInterruptEndsTheRunWithItsOwnStatus) {
    Platform::instance().setPresenter(std::make_unique<InterruptingPresenter>());
    std::int32_t variable = 0;
    EXPECT_EQ(exitOf([&] { ReadInteger(variable); }).status, kExitInterrupted);
    // The same presenter serves both calls, so a question and a pause are shown to end alike.
    EXPECT_EQ(exitOf([] { PauseForEnter("P", 1); }).status, kExitInterrupted);
}

}  // namespace
