#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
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
    EXPECT_EQ(Differences(TitlePageAtPause(), run.waits[0],
                          [](int r, int c) { return BannerCharacter(r, c, 7); }),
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
    for (int row = 7; row <= 11; ++row) {
        int marks = 0;
        for (int column = 13; column <= 66; ++column) {
            const std::uint8_t byte = screen.cell(row - 1, column - 1).byte;
            EXPECT_TRUE(byte == 0 || byte == ' ' || byte == 219 || byte == 220 || byte == 223)
                << "row " << row << " column " << column << " holds byte " << int{byte};
            if (byte == 219 || byte == 220 || byte == 223) ++marks;
        }
        EXPECT_GT(marks, 0) << "banner row " << row + 2 << " is empty";
        picture += RowText(screen, row) + "\n";
    }
    SCOPED_TRACE(picture);
}

TEST(TitleScreen, ScreenCallsInOrder) {
    const ScreenRun run = RunTextScreens({""}, false);
    ASSERT_FALSE(run.exit);
    auto text = [](std::string_view bytes, int zeros = 4) {
        return "WriteText " + std::to_string(bytes.size() + static_cast<std::size_t>(zeros)) + " " +
               Hex(bytes) + std::string(2 * static_cast<std::size_t>(zeros), '0');
    };
    // Banner pieces: only their length is fixed; their bytes are checked below.
    const std::string banner = "WriteText ";
    const std::vector<std::string> expected = {
        "ClearScreen 0",
        "SetTextColour 10", "SetTextCell 4 27", text(cp866text<"КАФЕДРА ВАРНОЛОГИИ ЗЮКГУ">),
        "SetTextColour 13", "SetTextCell 7 31", text(cp866text<"П Р О Г Р А М М А">),
        "SetTextColour 15",
        "SetTextCell 9 13", banner + "48", "SetTextCell 9 57", banner + "14",
        "SetTextCell 10 13", banner + "48", "SetTextCell 10 57", banner + "11",
        "SetTextColour 13",
        "SetTextCell 11 13", banner + "48", "SetTextCell 11 57", banner + "14",
        "SetTextColour 15",
        "SetTextCell 12 13", banner + "49", "SetTextCell 12 57", banner + "11",
        "SetTextCell 13 13", banner + "49", "SetTextCell 13 57", banner + "12",
        "SetBackground 14", "SetTextColour 15",
        "SetTextCell 17 18", text(cp866text<"          ГРАФИЧЕСКИЙ ВЫВОД НА ЭКРАН       ">),
        "SetTextCell 18 18", text(cp866text<"        ДВУХМЕРНЫХ ТЕМПЕРАТУРНЫХ ПОЛЕЙ     ">),
        "SetBackground 0", "SetTextColour 10",
        "SetTextCell 22 3", text(cp866text<"автор -  Я.Я.ЗЮКЛЯВИНА">),
        "SetBackground 15", "SetTextColour 0",
        "SetTextCell 22 42", text(cp866text<"  версия 1 *  февраль 1994 (учебная)">),
    };
    ASSERT_EQ(run.trace.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (expected[k].starts_with(banner) && expected[k].size() <= banner.size() + 2) {
            // "WriteText <n> <hex>": n bytes, the last four zero.
            const std::string& line = run.trace[k];
            const std::string prefix = expected[k] + " ";
            ASSERT_TRUE(line.starts_with(prefix)) << line;
            const std::string hex = line.substr(prefix.size());
            const int n = std::stoi(expected[k].substr(banner.size()));
            ASSERT_EQ(hex.size(), 2u * static_cast<std::size_t>(n)) << line;
            EXPECT_TRUE(hex.ends_with("00000000")) << line;
            for (int b = 0; b < n - 4; ++b) {
                const std::string byte = hex.substr(2 * static_cast<std::size_t>(b), 2);
                EXPECT_TRUE(byte == "20" || byte == "db" || byte == "dc" || byte == "df") << line;
            }
            // The first pieces of rows 12 and 13 end in a blank.
            if (n == 49) {
                EXPECT_EQ(hex.substr(2 * 44, 2), "20") << line;
            }
        } else {
            EXPECT_EQ(run.trace[k], expected[k]) << "screen call " << k + 1;
        }
    }
}

}  // namespace
