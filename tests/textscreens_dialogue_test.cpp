#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/screen/cp866.h"
#include "textscreens_pages.h"

using namespace textpages;

namespace {

// The explanation page with its first record on `firstRow`: rows of text
// are records 10 to 14, shown from column 15.
ModelPage ExplanationPage(int firstRow) {
    ModelPage page;
    const int r = firstRow - 1;  // the row of record 1 is r + 1
    page.put(r + 10, 15, "ДЛЯ ПРАВИЛЬНОЙ ОБРАБОТКИ ИНФОРМАЦИИ ПРОГРАММЕ НЕОБХОДИМ");
    page.put(r + 11, 15, "ТИП   ГЕОМЕТРИЧЕСКОЙ   КОНФИГУРАЦИИ  РАСЧЕТНОЙ   СХЕМЫ,");
    page.put(r + 12, 15, "ПРИНЯТОЙ ПРИ  РАСЧЕТЕ  ТЕМПЕРАТУРНОГО  ПОЛЯ В ПРОГРАММЕ");
    page.put(r + 13, 15 + 23, "\" VARN-1 \" .");
    page.put(r + 14, 15, "ТИП КОНФИГУРАЦИИ  ОПРЕДЕЛЯЕТСЯ В СООТВЕТСТВИИ С ТАБЛ.1.");
    // The pause closes the line of record 17, writes its text and ends it.
    page.put(r + 18, 15, "ДЛЯ ВЫВОДА ТАБЛ.1 НА ЭКРАН НАЖМИТЕ \" ENTER \"");
    page.cursor(r + 19, 1);
    return page;
}

// Table 1 and the prompt. The pause before left a line pending, so record 1
// is on row 2 and record k on row k + 1; text from column 10.
struct TableLine {
    int record;
    const char* text;
};
const TableLine kTable[] = {
    {2, "                 Табл.1  ▄▄▄▄ ТИП ЗАДАЧИ ▄▄▄▄ "},
    {4, " СИММЕТРИЧНЫЕ ЗАДАЧИ -  ТИП  0   НЕСИММЕТРИЧНЫЕ ЗАДАЧИ - ТИП 1"},
    {6, " опирание перекрытия на стену    углы каменных стен"},
    {7, " │        │                      ┌───────────────────── "},
    {8, " │        │                      │                      "},
    {9, " │    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒   │                      "},
    {10, " │    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒   │        ┌──────────── "},
    {11, " │        │                      │        │             "},
    {12, " │        │                      │        │             "},
    {14, " вертикальные стыки панелей      угловые стыки панелей  "},
    {15, " ─────────────┐ ┌─────────────   ┌──────────┐ ┌───────────────"},
    {16, " ░░░░░░░░░░ ┌─┘ └─┐ ░░░░░░░░░░   │ ░░░░   ┌─┘ └─┐  ░░░░░░░░░░░"},
    {17, " ░░░░░░░░░░ │░░░░░│ ░░░░░░░░░░   │ ░░░░ ┌─┘░░░░░│  ░░░░░░░░░░░"},
    {18, " ───────────┘┌───┐└───────────   │ ░░░░ │       └─────────────"},
    {19, "             │   │               │ ░░░░ │               "},
    {20, "             │   │               │ ░░░░ │               "},
};

ModelPage TablePage() {
    ModelPage page;
    for (const TableLine& line : kTable) page.put(line.record + 1, 10, line.text);
    page.put(23, 10, "* ? * ВВЕДИТЕ ТИП ЗАДАЧИ");
    page.cursor(23, 34);
    return page;
}

const char* const kQuestion = "ВЫ ХОТИТЕ ВHЕСТИ ИЗМЕHЕHИЯ ?  ЕСЛИ ДА, ВВЕДИТЕ 1,  ЕСЛИ НЕТ - 0";

// The type answer typed behind the prompt; its ENTER ends the line, so the
// echo (no line pending) starts at column 1 of row 24, and the question is on
// row 25.
ModelPage QuestionPage(const char* typed, const char* shownType) {
    ModelPage page = TablePage();
    page.put(23, 34, typed);
    page.put(24, 28, "ТИП ЗАДАЧИ - ");
    page.put(24, 41, shownType);
    page.put(25, 10, kQuestion);
    page.cursor(25, 73);
    return page;
}

TEST(ProblemTypeDialogue, OnePassPageByPage) {
    const ScreenRun run = RunTextScreens({"", "", "0", "0"});
    ASSERT_FALSE(run.exit) << run.exit->errorReport;
    ASSERT_EQ(run.waits.size(), 4u);
    // The title's pause left a line pending: one row below the top.
    EXPECT_EQ(Differences(ExplanationPage(2), run.waits[1]), "");
    EXPECT_EQ(Differences(TablePage(), run.waits[2]), "");
    EXPECT_EQ(Differences(QuestionPage("0", " 0"), run.waits[3]), "");
    // The last ENTER is on the last row: the page scrolls.
    ModelPage end = QuestionPage("0", " 0");
    end.put(25, 73, "0");
    end.scroll();
    end.cursor(25, 1);
    EXPECT_EQ(Differences(end, run.end), "");
    EXPECT_EQ(Shared.ProblemType, 0);
    EXPECT_EQ(Shared.ChangeAnswer, 0);
}

TEST(ProblemTypeDialogue, EchoShowsTheTypeInTwoPositions) {
    const struct {
        const char* typed;
        const char* shown;
        std::int32_t value;
    } cases[] = {
        {"1", " 1", 1},     {"-5", "-5", -5},   {"99", "99", 99},
        {"123", "**", 123}, {"-10", "**", -10}, {"+7", " 7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const ScreenRun run = RunTextScreens({"", "", c.typed, "0"});
        ASSERT_FALSE(run.exit) << run.exit->errorReport;
        ASSERT_EQ(run.waits.size(), 4u);
        EXPECT_EQ(Differences(QuestionPage(c.typed, c.shown), run.waits[3]), "");
        EXPECT_EQ(Shared.ProblemType, c.value);
    }
}

TEST(ProblemTypeDialogue, QuestionUsesLatinH) {
    const ScreenRun run = RunTextScreens({"", "", "0", "0"});
    ASSERT_EQ(run.waits.size(), 4u);
    const vga::VirtualScreen& screen = run.waits[3];
    // "ВЫ ХОТИТЕ ВHЕСТИ ИЗМЕHЕHИЯ": columns 21, 31 and 33 of row 25.
    for (int column : {21, 31, 33}) EXPECT_EQ(screen.cell(24, column - 1).byte, 'H') << column;
    // ... while "НЕТ" keeps the Cyrillic letter.
    EXPECT_EQ(screen.cell(24, 66 - 1).byte, 0x8D);
}

TEST(ProblemTypeDialogue, TablePicturesAreTheCodePageBytes) {
    const ScreenRun run = RunTextScreens({"", "", "0", "0"});
    ASSERT_EQ(run.waits.size(), 4u);
    const struct {
        char32_t shown;
        int byte;
    } pictureBytes[] = {
        {U'▄', 220}, {U'▒', 177}, {U'░', 176}, {U'│', 179}, {U'─', 196},
        {U'┌', 218}, {U'┐', 191}, {U'└', 192}, {U'┘', 217},
    };
    int checked = 0;
    for (int row = 1; row <= 21; ++row) {
        for (int column = 1; column <= vga::kColumns; ++column) {
            const std::uint8_t byte = run.waits[2].cell(row - 1, column - 1).byte;
            for (const auto& p : pictureBytes) {
                if (Shown(run.waits[2].cell(row - 1, column - 1)) != p.shown) continue;
                EXPECT_EQ(byte, p.byte) << "row " << row << " column " << column;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 300);
}

TEST(ProblemTypeDialogue, AnswersAreReadAsTheDialogueGoesOn) {
    // Each line typed is one wait; the pages at some of them, and the type
    // the dialogue ends with (the change answer is then 0).
    struct Page {
        std::size_t wait;
        ModelPage page;
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::vector<Page> pages;
        int problemType;
    } cases[] = {
        // 0, 1, then 1, 0: the second pass follows a completed keyboard
        // read, so its explanation page starts on the top line; Table 1
        // always starts one row below the top.
        {"a change answer of 1 repeats the whole pass",
         {"", "", "0", "1", "", "1", "0"},
         {{1, ExplanationPage(2)},
          {3, QuestionPage("0", " 0")},
          {4, ExplanationPage(1)},
          {5, TablePage()},
          {6, QuestionPage("1", " 1")}},
         1},
        {"any change answer but 0 repeats",
         {"", "", "1", "-1", "", "1", "2", "", "0", "0"},
         {{7, ExplanationPage(1)}, {9, QuestionPage("0", " 0")}},
         0},
        {"a second value on the type line is not the change answer",
         {"", "", "1 0", "0"},
         {{3, QuestionPage("1 0", " 1")}},
         1},
        // First pass: the type stays 0. Second pass: 1 from the first stays.
        {"a lone comma keeps the type of the pass before",
         {"", "", ",", "1", "", "1", "1", "", ",", "0"},
         {{3, QuestionPage(",", " 0")}, {9, QuestionPage(",", " 1")}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRun run = RunTextScreens(c.lines);
        ASSERT_FALSE(run.exit) << run.exit->errorReport;
        ASSERT_EQ(run.waits.size(), c.lines.size());
        for (const Page& p : c.pages)
            EXPECT_EQ(Differences(p.page, run.waits[p.wait]), "") << "wait " << p.wait;
        EXPECT_EQ(Shared.ProblemType, c.problemType);
        EXPECT_EQ(Shared.ChangeAnswer, 0);
    }
}

TEST(ProblemTypeDialogue, EmptyLinesAreSkippedAtBothPrompts) {
    const ScreenRun run = RunTextScreens({"", "", "", "   ", "1", "", "0"});
    ASSERT_FALSE(run.exit) << run.exit->errorReport;
    // A wait for every line read: two at the pauses, three for the type,
    // two for the change answer.
    ASSERT_EQ(run.waits.size(), 7u);
    ModelPage page = TablePage();
    EXPECT_EQ(Differences(page, run.waits[2]), "");
    // The empty line ended the prompt's line; the next one is typed on row 24.
    page.cursor(24, 1);
    EXPECT_EQ(Differences(page, run.waits[3]), "");
    page.put(24, 1, "   ");
    page.cursor(25, 1);
    EXPECT_EQ(Differences(page, run.waits[4]), "");
    // "1" on row 25; its ENTER scrolls, and the echo starts on the new last
    // row; the question's record then moves down once more.
    page.put(25, 1, "1");
    page.scroll();
    page.put(25, 28, "ТИП ЗАДАЧИ -  1");
    page.scroll();
    page.put(25, 10, kQuestion);
    page.cursor(25, 73);
    EXPECT_EQ(Differences(page, run.waits[5]), "");
    page.scroll();
    page.cursor(25, 1);
    EXPECT_EQ(Differences(page, run.waits[6]), "");
    EXPECT_EQ(Shared.ProblemType, 1);
}

ModelPage RejectedAtTypePrompt(const char* typed) {
    ModelPage page = TablePage();
    page.put(23, 34, typed);
    page.cursor(24, 1);
    return page;
}

TEST(ProblemTypeDialogue, UnreadableAnswerEndsTheRunNamingTheKeyboard) {
    // The rejected answer stays on the screen with its line break.
    ModelPage rejectedChange = QuestionPage("0", " 0");
    rejectedChange.put(25, 73, "x");
    rejectedChange.scroll();
    rejectedChange.cursor(25, 1);
    const struct {
        std::vector<std::string> lines;
        std::size_t waits;
        ModelPage end;
    } cases[] = {
        {{"", "", "ДА"}, 3, RejectedAtTypePrompt("ДА")},
        {{"", "", "1.5"}, 3, RejectedAtTypePrompt("1.5")},
        {{"", "", "0", "x"}, 4, rejectedChange},
        {{"", "", "1", "1", "", "?"}, 6, RejectedAtTypePrompt("?")},
        {{"", ""}, 3, TablePage()},  // the keyboard ends: nothing is echoed
    };
    const std::regex report("\nrun-time error F[0-9]{4}: READ\\(CON\\)\n- [^\n]+\n");
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        for (const std::string& line : c.lines) {
            // Answers are CP866 bytes.
            std::string bytes;
            for (std::size_t i = 0; i < line.size();) {
                bytes.push_back(static_cast<char>(cp866::fromUnicode(cp866::decodeUtf8(line, i))));
            }
            lines.push_back(bytes);
        }
        SCOPED_TRACE(c.lines.back());
        const ScreenRun run = RunTextScreens(lines);
        ASSERT_TRUE(run.exit);
        EXPECT_EQ(run.exit->status, 1);
        EXPECT_TRUE(std::regex_match(run.exit->errorReport, report)) << run.exit->errorReport;
        EXPECT_EQ(run.waits.size(), c.waits);
        EXPECT_EQ(Differences(c.end, run.end), "");
    }
}

TEST(ProblemTypeDialogue, ScreenCallsOfTwoPasses) {
    const ScreenRun run = RunTextScreens({"", "", "0", "1", "", "0", "0"});
    ASSERT_FALSE(run.exit);
    // The title's calls first; the dialogue's own are the last eight.
    ASSERT_GE(run.trace.size(), 8u);
    const std::vector<std::string> dialogue(run.trace.end() - 8, run.trace.end());
    const std::vector<std::string> onePass = {"SetBackground 0", "SetTextColour 7", "ClearScreen 0",
                                              "ClearScreen 0"};
    std::vector<std::string> expected = onePass;
    expected.insert(expected.end(), onePass.begin(), onePass.end());
    EXPECT_EQ(dialogue, expected);
    EXPECT_EQ(run.trace[run.trace.size() - 9].substr(0, 20), "WriteText 40 2020a2a");
}

}  // namespace
