// Records on the display: edit lists, carriage control, the pending line,
// and how records meet the wrap and the scroll of the screen.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "platform/hub/platform.h"
#include "platform/io/console.h"
#include "platform/io/console_state.h"
#include "platform/io/edit_list.h"
#include "platform/io/formatted_output.h"
#include "platform/screen/vga_screen.h"

namespace {

// Writes edit lists through WriteRecords and reads the result back from the cells, the pixels and
// the cursor of the platform's screen. A record's first byte is carriage control and is not shown;
// together with the cursor and the pending-line flag left by earlier calls, it decides the row
// where the record lands. Because that state outlasts a call, the order of calls matters and table
// loops start a fresh run for each case. The last tests call the parser, the record builder and
// the integer formatter directly, without the screen.
vga::VirtualScreen& screen() { return Platform::instance().screen(); }

// Row `row` (0-based) as bytes, trailing blanks cut.
std::string rowText(int row) {
    std::string text;
    for (int column = 0; column < vga::kColumns; ++column)
        text.push_back(static_cast<char>(screen().cell(row, column).byte));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class ConsoleOutput : public ::testing::Test {
protected:
    void SetUp() override { StartFreshRun(); }
};

// The last entry of rows is the row the cursor stands on, so cursorRow is rows.size() - 1, and
// empty records at the end have to be listed as empty strings.
struct RecordsCase {
    const char* name;
    std::vector<std::string> lists;  // WriteRecords calls, in order
    std::vector<std::string> rows;   // the first rows of the page afterwards
    int cursorRow, cursorColumn;     // 0-based
};

TEST_F(ConsoleOutput, RecordsLandWhereThePendingLineRulePutsThem) {
    // In "(10X,'TEXT')" the first of ten blanks is the carriage control, so nine are shown and the
    // cursor ends at 9 + 4 = 13. In the list ending in 2/, the first slash closes B and the second
    // closes an empty record, which leaves another empty one, four in total.
    const RecordsCase cases[] = {
        {"first record stays on the first row", {"(' AB')"}, {"AB"}, 0, 2},
        {"a second record moves down first", {"(' AB')", "(' CD')"}, {"AB", "CD"}, 1, 2},
        {"slash ends a record", {"(' A'/' B')"}, {"A", "B"}, 1, 1},
        {"commas beside a slash", {"(' A',/,' B',2/)"}, {"A", "B", "", ""}, 3, 0},
        {"two slashes are three empty records", {"(//)"}, {"", "", ""}, 2, 0},
        {"one slash is two empty records", {"(/)"}, {"", ""}, 1, 0},
        {"empty records after text", {"(' A')", "(/)"}, {"A", "", ""}, 2, 0},
        {"nX blanks include the carriage control", {"(10X,'TEXT')"}, {"         TEXT"}, 0, 13},
        {"two texts follow each other", {"(10X,'AB','CD')"}, {"         ABCD"}, 0, 13},
        {"apostrophe doubled in a text", {"(' IT''S')"}, {"IT'S"}, 0, 4},
        {"repeated group with a slash", {"(3(' A'/))"}, {"A", "A", "A", ""}, 3, 0},
        {"repeat counts on texts and groups", {"(' ',2('XY'),2X,'Z')"}, {"XYXY  Z"}, 0, 7},
        {"blanks and lower case in the list", {"( 1 0 x , 'a' )"}, {"         a"}, 0, 10},
        {"'0' leaves one blank line", {"(' A')", "('0B')"}, {"A", "", "B"}, 2, 1},
        {"'0' on a fresh line still leaves one", {"('0B')"}, {"", "B"}, 1, 1},
        {"'+' overwrites the current row", {"(' ABCD')", "('+XY')"}, {"XYCD"}, 0, 2},
        {"other carriage control acts as a blank", {"(' A')", "('XB')"}, {"A", "B"}, 1, 1},
        {"empty list is one empty record", {"(' A')", "()", "(' B')"}, {"A", "", "B"}, 2, 1},
    };
    for (const RecordsCase& c : cases) {
        SetUp();
        for (const std::string& list : c.lists) WriteRecords(list);
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(rowText(static_cast<int>(row)), c.rows[row]) << c.name << ", row " << row;
        // The row after the listed ones must be blank too, which catches a record too many.
        EXPECT_EQ(rowText(static_cast<int>(c.rows.size())), "") << c.name;
        EXPECT_EQ(screen().cursorRow(), c.cursorRow) << c.name;
        EXPECT_EQ(screen().cursorColumn(), c.cursorColumn) << c.name;
        // WriteRecords leaves its last line pending even if that record is empty; the move down is
        // made by the next output.
        EXPECT_TRUE(ConsoleLinePending()) << c.name;
    }
}

TEST_F(ConsoleOutput, NewPageCarriageControlClearsTheScreen) {
    WriteRecords("(' A'/' B'/' C')");
    // The line of C is still pending, yet the new page starts on row 0 and not one below it. The
    // '1' itself is not shown, so the cursor stands at column 3.
    WriteRecords("('1TOP')");
    EXPECT_EQ(rowText(0), "TOP");
    EXPECT_EQ(rowText(1), "");
    EXPECT_EQ(rowText(2), "");
    EXPECT_EQ(screen().cursorRow(), 0);
    EXPECT_EQ(screen().cursorColumn(), 3);
}

TEST_F(ConsoleOutput, OutputStartsWhereTheScreenLeftTheTextPosition) {
    screen().setTextCell(5, 20);
    WriteRecords("(' X')");
    // setTextCell counts from 1 and cell from 0, so (5, 20) is (4, 19) here.
    EXPECT_EQ(screen().cell(4, 19).byte, 'X');
}

TEST_F(ConsoleOutput, AFullRowWrapsAtOnceSoTheNextRecordLeavesARowEmpty) {
    // The leading blank is carriage control, so the 80 letters fill the row exactly. The cursor
    // wraps with the last letter, but the line stays pending, and the next record moves down once
    // more, from row 1 to row 2.
    WriteRecords("(' " + std::string(80, 'a') + "')");
    EXPECT_EQ(rowText(0), std::string(80, 'a'));
    EXPECT_EQ(screen().cursorRow(), 1);
    EXPECT_EQ(screen().cursorColumn(), 0);
    WriteRecords("(' B')");
    EXPECT_EQ(rowText(1), "");
    EXPECT_EQ(rowText(2), "B");
}

TEST_F(ConsoleOutput, RecordsBelowTheLastRowScrollThePage) {
    // The first record stays on row 0, so LINE k stands on row k and the loop fills the page
    // without scrolling. The record after it moves LINE0 off the top.
    for (int k = 0; k < vga::kTextRows; ++k) WriteRecords("(' LINE" + std::to_string(k) + "')");
    EXPECT_EQ(rowText(vga::kTextRows - 1), "LINE24");
    WriteRecords("(' LAST')");
    EXPECT_EQ(rowText(0), "LINE1");
    EXPECT_EQ(rowText(vga::kTextRows - 2), "LINE24");
    EXPECT_EQ(rowText(vga::kTextRows - 1), "LAST");
    EXPECT_EQ(screen().cursorRow(), vga::kTextRows - 1);
}

TEST_F(ConsoleOutput, TextModeOutputKeepsTheAttributesOfTheCells) {
    screen().setTextColour(14);
    screen().setBackground(1);
    // Gives four cells the attribute 0x1E, background 1 in the high half and colour 14 in the low
    // half. The record then replaces the bytes of three of them; the fifth cell keeps 0x07.
    screen().writeText("    ", 4);
    screen().setTextCell(1, 1);
    WriteRecords("(' ABC')");
    EXPECT_EQ(screen().cell(0, 0).byte, 'A');
    EXPECT_EQ(screen().cell(0, 0).attr, 0x1E);
    EXPECT_EQ(screen().cell(0, 3).attr, 0x1E);
    EXPECT_EQ(screen().cell(0, 4).attr, 0x07);
}

TEST_F(ConsoleOutput, GraphicsModeOutputIsPaintedInWhite) {
    screen().setMode(18);
    WriteRecords("(' A')");
    // A character is 8 pixels wide and 16 high, so the second row covers y 16 to 31. The full
    // block leaves no gaps, so a single pixel of another colour fails the test.
    WriteRecords("(' " + std::string(1, '\xDB') + "')");  // full block: every pixel lit
    // The second record went to the second row.
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(screen().pixel(x, y), 15) << x << "," << y;
}

// The report of a run-time error written on the screen, as the PC showed it:
// from the console position on, its line breaks as the console's, its UTF-8
// in CP866, what CP866 lacks (and control characters) as '?'.
TEST_F(ConsoleOutput, AnErrorReportIsConsoleOutputFromTheConsolePosition) {
    WriteRecords("(' QUESTION')");
    // The report's leading line break takes it off the row of QUESTION. Its text has no carriage
    // control, so the first letter of a line is shown.
    WriteReportOnScreen("\nrun-time error F1003: READ(CON)\n- \"\u0445\u20ac\tz\"\n");
    EXPECT_EQ(rowText(0), "QUESTION");
    EXPECT_EQ(rowText(1), "run-time error F1003: READ(CON)");
    // The euro sign is three bytes in UTF-8 but gives a single '?', so replacement works by
    // character and not by byte.
    EXPECT_EQ(rowText(2), "- \"\xE5??z\"");  // х is E5 in CP866; no euro sign, no tab
    EXPECT_EQ(screen().cursorRow(), 3);
    EXPECT_EQ(screen().cursorColumn(), 0);
}

// A reason longer than a row breaks between words; a word longer than a
// row is cut where the row ends, wherever it starts.
TEST_F(ConsoleOutput, AnErrorReportBreaksLongLinesBetweenWords) {
    const std::string reason =
        "- the answer \"x\" is not an integer, so the run has ended; start the program again and answer "
        "with a whole number such as 0 or 1";
    const std::string path(100, 'p');
    WriteReportOnScreen("\nrun-time error F1003: READ(CON)\n" + reason + "\nin " + path + " now\n");
    EXPECT_EQ(rowText(1), "run-time error F1003: READ(CON)");
    // This part is 75 characters long, and " again" would make it 81, one too many for the row.
    // The blank at the break is dropped, so the next row starts with the word.
    EXPECT_EQ(rowText(2), "- the answer \"x\" is not an integer, so the run has ended; start the program");
    EXPECT_EQ(rowText(3), "again and answer with a whole number such as 0 or 1");
    // "in " and 77 letters fill the 80 columns; the other 23 of the 100 go to the next row, and "
    // now" follows them there.
    EXPECT_EQ(rowText(4), "in " + std::string(77, 'p'));
    EXPECT_EQ(rowText(5), std::string(23, 'p') + " now");
    EXPECT_EQ(screen().cursorRow(), 6);
    EXPECT_EQ(screen().cursorColumn(), 0);
}

TEST_F(ConsoleOutput, AnErrorReportOnTheFrameIsPaintedInWhiteAndScrollsIt) {
    screen().setMode(18);
    screen().setTextCell(30, 1);
    // The cursor is on the last of 30 rows, so the line break scrolls and the character lands on
    // that same row, at y 464. The byte that a record shows as a full block is read as UTF-8 here,
    // hence the question mark.
    WriteReportOnScreen("\n" + std::string(1, '\xDB'));  // not UTF-8: one '?'
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(screen().pixel(x, 29 * 16 + y),
                      (vga::glyph('?')[static_cast<std::size_t>(y)] & (0x80 >> x)) ? 15 : 0)
                << x << "," << y;
}

TEST_F(ConsoleOutput, IntegerValueIsRightJustifiedOrAsterisks) {
    // The sign takes a column: -9 just fits I2, while -10 needs three and gives asterisks instead
    // of losing a digit.
    const struct {
        int value;
        const char* shown;
    } cases[] = {{0, " 0"},  {5, " 5"},   {-5, "-5"},  {-9, "-9"},
                 {99, "99"}, {-10, "**"}, {100, "**"}, {123, "**"}};
    for (const auto& c : cases) {
        SetUp();
        WriteRecords("(' TYPE -',I2,' END')", c.value);
        EXPECT_EQ(rowText(0), std::string("TYPE -") + c.shown + " END") << c.value;
    }
}

TEST_F(ConsoleOutput, WithoutAValueOutputStopsAtTheIItem) {
    WriteRecords("(' A',I2,' B'/' C')");
    EXPECT_EQ(rowText(0), "A");
    EXPECT_EQ(rowText(1), "");
    EXPECT_EQ(screen().cursorRow(), 0);
}

TEST(FormatIntegerField, FitsOrFillsTheWidthWithAsterisks) {
    // The smallest int needs 11 columns and has no positive counterpart in an int, so the digits
    // cannot come from simply negating the value. A width of 0 gives an empty field.
    const struct {
        int value, width;
        const char* text;
        // clang-format off
    } cases[] = {
        {5, 3, "  5"},        {-99, 3, "-99"},    {999, 3, "999"}, {1000, 3, "***"}, {-100, 3, "***"},
        {10, 2, "10"},        {0, 1, "0"},        {-1, 1, "*"},    {0, 0, ""},
        {-2147483647 - 1, 11, "-2147483648"}, {2147483647, 10, "2147483647"}, {2147483647, 9, "*********"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(FormatIntegerField(c.value, c.width), c.text) << c.value << " I" << c.width;
}

TEST(FormatInteger, WritesTheFieldThenBlanksAndNothingBeyondTheText) {
    // The field is made at its width first and then cut or padded to the length: 5 in width 3 is "
    // 5", of which a length of 2 keeps two blanks and loses the digit.
    const struct {
        int length, value, width;
        const char* text;
    } cases[] = {
        {4, 5, 3, "  5 "}, {4, -12, 3, "-12 "}, {4, 1000, 3, "*** "},
        {2, 10, 2, "10"},  {2, 5, 3, "  "},     {3, 7, 0, "   "},
    };
    for (const auto& c : cases) {
        char buffer[8];
        // The '#' on either side of the text shows a write out of bounds, including a terminating
        // zero, which must not be added.
        std::memset(buffer, '#', sizeof buffer);
        FormatInteger(buffer + 1, c.length, c.value, c.width);
        EXPECT_EQ(std::string(buffer + 1, static_cast<std::size_t>(c.length)), c.text) << c.value;
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[1 + c.length], '#') << c.value;
    }
}

TEST(EditList, MalformedListsAreFaultsOfTheProgram) {
    // Nested repeats multiply: 1000 times 1000 times 1000X would be a billion blanks, so the list
    // must be refused and not expanded.
    const char* lists[] = {
        "",         "I3",           "(I3",    "(I3))",   "(I)",
        "(F6)",     "(F6.)",        "('abc)", "(I3 I3)", "(,I3)",
        "(I3,)",    "(0I3)",        "(Q)",    "(I0)",    "(A0)",
        "(I3,,I3)", "(99999999I3)", "(,/)",   "(/,)",    "(1000(1000(1000X)))",
    };
    for (const char* list : lists) EXPECT_THROW(editlist::Parse(list), editlist::EditListError) << list;
}

TEST(EditList, ExpandsRepeatsAndKeepsItemDetails) {
    using Kind = editlist::Step::Kind;
    // 2X becomes one step of width 2, while 2I3 becomes two steps. An A without a width is kept as
    // width 0, although a written A0 is a fault.
    const auto steps = editlist::Parse("(I2,2X,2I3/1X,F6.1,a,A4,'it''s')");
    const std::vector<std::pair<Kind, int>> expected = {
        {Kind::Integer, 2},    {Kind::Skip, 2}, {Kind::Integer, 3}, {Kind::Integer, 3},
        {Kind::RecordEnd, 0},  {Kind::Skip, 1}, {Kind::Real, 6},    {Kind::Characters, 0},
        {Kind::Characters, 4}, {Kind::Text, 0},
    };
    // This has to stop the test on a mismatch, because the lines below index the steps up to 9.
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].kind, expected[k].first) << k;
        EXPECT_EQ(steps[k].width, expected[k].second) << k;
    }
    EXPECT_EQ(steps[6].decimals, 1);
    EXPECT_EQ(steps[9].text, "it's");
}

TEST(EditList, ValuesThatFindNoIntegerItemAreFaults) {
    EXPECT_THROW(BuildOutputRecords("(' A')", 5), editlist::EditListError);
    // An F item does not take an integer value, so the value counts as unplaced.
    EXPECT_THROW(BuildOutputRecords("(' A',F6.1)", 5), editlist::EditListError);
    // The records still hold their carriage control: " A", "  7" and " B" join to " A  7 B". The
    // slash at the end opens one more record, which stays empty.
    EXPECT_EQ(BuildOutputRecords("(' A',I3,' B'/)", 7), (std::vector<std::string>{" A  7 B", ""}));
}

}  // namespace
