#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/cp866.h"
#include "platform/screen/screen.h"
#include "textscreens_pages.h"

using namespace textpages;

namespace {

// The page as the program writes it, before the console moves anything.
ModelPage TitlePageAsWritten() {
    ModelPage page;  // cleared with the start-up colours: grey on black
    page.put(4, 27, "КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ", 0x0A);
    page.blanks(4, 51, 4, 0x0A);
    page.put(7, 31, "П Р О Г Р А М М А", 0x0D);
    page.blanks(7, 48, 4, 0x0D);
    // Banner: the characters are the design's; the cells each row's pieces
    // and their zero bytes cover are these.
    page.blanks(9, 13, 70 - 13 + 1, 0x0F);
    page.blanks(10, 13, 67 - 13 + 1, 0x0F);
    page.blanks(11, 13, 70 - 13 + 1, 0x0D);
    page.blanks(12, 13, 67 - 13 + 1, 0x0F);
    page.blanks(13, 13, 68 - 13 + 1, 0x0F);
    // White on brown, columns 18 to 64.
    page.blanks(17, 18, 47, 0x6F);
    page.put(17, 28, "ГРАФИЧЕСКИЙ ВЫВОД НА ЭКРАН");
    page.blanks(18, 18, 47, 0x6F);
    page.put(18, 26, "ДВУХМЕРНЫХ ТЕМПЕРАТУРНЫХ ПОЛЕЙ");
    page.put(22, 3, "автор -  Я.Я.ЗЮКЛЯВИНА", 0x0A);
    page.blanks(22, 25, 4, 0x0A);
    // Black on light grey to the right edge, and one cell wrapped onto row 23.
    page.blanks(22, 42, 80 - 42 + 1, 0x70);
    page.put(22, 44, "версия 1 *  февраль 1994 (учебная)");
    page.blanks(23, 1, 1, 0x70);
    page.cursor(23, 2);
    return page;
}

// The text position is row 23, column 2: the first of the three empty
// records stays there, the other two move down to row 25. The pause closes
// that line (the page scrolls), writes its prompt on the last row and ends its
// own line (the page scrolls again).
ModelPage TitlePageAtPause() {
    ModelPage page = TitlePageAsWritten();
    page.scroll();
    page.put(25, 1, " ДЛЯ НАЧАЛА РАБОТЫ НАЖМИТЕ КЛАВИШУ \"ENTER\"");
    page.scroll();
    page.cursor(25, 1);
    return page;
}

bool BannerCharacter(int row, int column, int firstRow) {
    return row >= firstRow && row < firstRow + 5 && column >= 13 && column <= 66;
}

TEST(TitleScreen, PageAtThePauseCellByCell) {
    const ScreenRun run = RunTextScreens({""}, false);
    ASSERT_FALSE(run.exit) << run.exit->errorReport;
    ASSERT_EQ(run.waits.size(), 1u);
    // Two scrolls: screen row 9 of the banner is now row 7.
    EXPECT_EQ(
        Differences(TitlePageAtPause(), run.waits[0], [](int r, int c) { return BannerCharacter(r, c, 7); }),
        "");
}

TEST(TitleScreen, EnterEndsThePauseOnTheNextLine) {
    const ScreenRun run = RunTextScreens({"typed and ignored"}, false);
    ASSERT_FALSE(run.exit);
    ModelPage page = TitlePageAtPause();
    page.put(25, 1, "typed and ignored");
    page.scroll();
    page.cursor(25, 1);
    EXPECT_EQ(Differences(page, run.end, [](int r, int c) { return BannerCharacter(r, c, 6); }), "");
    // Left for the dialogue, which sets its own.
    EXPECT_EQ(run.end.textColour(), 0);
    EXPECT_EQ(run.end.background(), 7);
}

TEST(TitleScreen, BannerIsMadeOfBlocksAndBlanksOnly) {
    const ScreenRun run = RunTextScreens({""}, false);
    ASSERT_EQ(run.waits.size(), 1u);
    const vga::VirtualScreen& screen = run.waits[0];
    std::string picture;
    for (int row = 7; row <= 11; ++row) picture += RowText(screen, row) + "\n";
    SCOPED_TRACE(picture);
    for (int row = 7; row <= 11; ++row) {
        int marks = 0;
        for (int column = 13; column <= 66; ++column) {
            const std::uint8_t byte = screen.cell(row - 1, column - 1).byte;
            EXPECT_TRUE(byte == 0 || byte == ' ' || byte == 219 || byte == 220 || byte == 223)
                << "row " << row << " column " << column << " holds byte " << int{byte};
            if (byte == 219 || byte == 220 || byte == 223) ++marks;
        }
        EXPECT_GT(marks, 0) << "banner row " << row + 2 << " is empty";
    }
}

// Whatever the screen showed before, the title page stands alone: nothing
// of it shows through between the page's own texts.
TEST(TitleScreen, NothingShownBeforeShowsThrough) {
    const ScreenRun run = RunTextScreens({""}, false, [] {
        SetTextColour(14);
        SetBackground(1);
        SetTextCell(1, 1);
        const std::string junk(vga::kColumns * vga::kTextRows - 1, 'X');
        WriteText(junk.data(), static_cast<int>(junk.size()));
        SetTextColour(7);
        SetBackground(0);
    });
    ASSERT_FALSE(run.exit);
    ASSERT_EQ(run.waits.size(), 1u);
    EXPECT_EQ(
        Differences(TitlePageAtPause(), run.waits[0], [](int r, int c) { return BannerCharacter(r, c, 7); }),
        "");
}

}  // namespace
