/*
 * Draws on virtual screens and checks the UTF-8 lines that shownLines reads back, then checks that
 * appendShownPage adds those same lines to a page. Each test sets mode, colours and cell first,
 * since writeText takes only bytes and a length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/screen_text.h"
#include "platform/screen/vga_screen.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ShownLines, TextUpToTheLastLineWithoutTrailingBlanks) {
    vga::VirtualScreen screen;
    EXPECT_TRUE(shownLines(screen).empty());

    screen.setTextCell(2, 1);
    screen.writeText("Stop - Program terminated.", 26);
    // Cells are given as row, column from 1, so text in row 2 leaves one empty line before it.
    EXPECT_EQ(shownLines(screen), (Lines{"", "Stop - Program terminated."}));

    screen.setTextColour(15);
    screen.setBackground(1);
    screen.setTextCell(5, 10);
    screen.writeText("\x92\x88\x8f  1", 6);  // ТИП  1
    // Same row as the text above, far to the right: were zero bytes kept, that line would gain a
    // long tail.
    screen.setTextCell(5, 71);
    screen.writeText("\0\0", 2);  // zero bytes are blanks
    EXPECT_EQ(shownLines(screen), (Lines{"", "Stop - Program terminated.", "", "", "         ТИП  1"}));
}

TEST(ShownLines, TextInTheBackgroundColourDoesNotShowOnTheGraphicsScreen) {
    vga::VirtualScreen screen;
    screen.setMode(18);
    screen.setTextColour(0);
    screen.setTextCell(2, 5);
    screen.writeText("  1         5", 13);
    screen.setTextColour(14);
    screen.setTextCell(4, 45);
    // The literal is split because \xf8 followed directly by C would be read as one longer hex
    // escape.
    screen.writeText(
        " -26 \xf8"
        "C",
        7);
    EXPECT_EQ(shownLines(screen), (Lines{"", "", "", std::string(44, ' ') + " -26 °C"}));
}

// The page the plain display prints is those lines, each ended, after what
// the page already held: nothing for a blank screen.
TEST(ShownPage, IsTheShownLinesEachEnded) {
    vga::VirtualScreen blank, text, graphics;
    text.setTextCell(2, 1);
    text.writeText("Stop - Program terminated.", 26);
    text.setTextCell(5, 71);
    text.writeText("\x92\x88\x8f  1", 6);
    graphics.setMode(18);
    graphics.setTextColour(0);
    graphics.setTextCell(2, 5);
    graphics.writeText("hidden", 6);
    graphics.setTextColour(14);
    graphics.setTextCell(3, 1);
    graphics.writeText("shown", 5);
    for (const vga::VirtualScreen* screen : {&blank, &text, &graphics}) {
        // Starting with text shows that the page is appended to, not replaced.
        std::string expected = "before\n";
        for (const std::string& line : shownLines(*screen)) expected += line + "\n";
        std::string page = "before\n";
        appendShownPage(*screen, page);
        EXPECT_EQ(page, expected);
    }
}

}  // namespace
