// Text pages on the terminal: cell colours, what a small terminal shows,
// and the plain lines left behind at the end.
#include <gtest/gtest.h>

#include "platform/screen/cp866.h"
#include "platform/terminal/ansi_colour.h"
#include "platform/terminal/text_page.h"

using namespace term;

namespace {

std::uint32_t standard(int i) { return vga::packRgb(vga::kStandardPalette[static_cast<std::size_t>(i)]); }

struct Page {
    explicit Page(int rows = vga::kTextRows)
        : rows(rows), cells(static_cast<std::size_t>(rows) * vga::kColumns) {}
    void write(int row, int column, std::string_view bytes, std::uint8_t attr) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            cells[static_cast<std::size_t>(row) * vga::kColumns + static_cast<std::size_t>(column) + i] =
                vga::Cell{static_cast<std::uint8_t>(bytes[i]), attr};
    }
    PageView view() const { return PageView{rows, cells}; }
    int rows;
    std::vector<vga::Cell> cells;
};

std::string rowText(const TermGrid& g, int row) {
    std::string s;
    for (int c = 0; c < g.columns(); ++c) cp866::appendUtf8(s, g.at(row, c).ch);
    return s;
}

TEST(TerminalTextPage, AttributesGiveColoursAndBlink) {
    Page page;
    page.write(16, 17, "\x20\x83", 0x6F);  // white on brown ("Г")
    page.write(3, 26, "A", 0x8A);          // light green, blinking (colour 26)
    page.write(0, 0, std::string_view("\0", 1), 0x07);
    page.write(0, 1, "\xdb\xb0\x01", 0x70);  // full block, light shade, a control byte's glyph
    const TermGrid g = textPageCells(page.view());
    ASSERT_EQ(g.rows(), 25);
    ASSERT_EQ(g.columns(), 80);
    EXPECT_EQ(g.at(16, 18), (TermCell{U'Г', standard(15), standard(6), false}));
    EXPECT_EQ(g.at(3, 26), (TermCell{U'A', standard(10), standard(0), true}));
    EXPECT_EQ(g.at(0, 0).ch, U' ');
    EXPECT_EQ(g.at(0, 1), (TermCell{U'█', standard(0), standard(7), false}));
    EXPECT_EQ(g.at(0, 2).ch, U'░');
    EXPECT_EQ(g.at(0, 3).ch, U'☺');
}

TEST(TerminalTextPage, GraphicsTextInTheBackgroundColourStaysHidden) {
    Page page(vga::kGraphicsRows);
    page.write(26, 10, "PRESS", 15);
    page.write(1, 4, "  1", 0);  // axis numbers written in colour 0
    std::array<vga::Rgb, 16> palette = vga::kStandardPalette;
    palette[0] = vga::Rgb{7, 0, 0};
    const TermGrid g = graphicsTextCells(page.view(), palette);
    ASSERT_EQ(g.rows(), 30);
    const std::uint32_t background = vga::packRgb(palette[0]);
    EXPECT_EQ(g.at(26, 10), (TermCell{U'P', standard(15), background, false}));
    EXPECT_EQ(g.at(1, 6), (TermCell{U' ', background, background, false}));
}

TEST(TerminalTextPage, PageThatFitsIsShownWholeWithoutNotice) {
    const TermGrid page = textPageCells(Page().view());
    for (TermSize size : {TermSize{25, 80}, TermSize{50, 132}}) {
        const Frame f = fitPage(page, 24, 79, size);
        EXPECT_EQ(f.grid, page);
        EXPECT_EQ(f.cursor, (Cursor{24, 79, true}));
    }
}

TEST(TerminalTextPage, LargeTerminalShowsThePageInTheMiddleOnItsOwnBackground) {
    const TermGrid page = textPageCells(Page().view());
    const TermCell around{U' ', 0x0000AA, 0x0000AA, false};
    const Frame f = centred(fitPage(page, 24, 79, TermSize{60, 200}), TermSize{60, 200}, around);
    // Only the page is held, placed in the middle of the terminal.
    EXPECT_EQ(f.grid, page);
    EXPECT_EQ(f.top, 17);
    EXPECT_EQ(f.left, 60);
    EXPECT_EQ(f.terminalRows, 60);
    EXPECT_EQ(f.terminalColumns, 200);
    EXPECT_EQ(f.around, around);
    EXPECT_EQ(f.cursor, (Cursor{24, 79, true})) << "on the page";
    // A page as large as the terminal stays where it is; one cut to its
    // rows still stands in the middle of a wider one.
    const Frame exact = centred(fitPage(page, 24, 79, TermSize{25, 80}), TermSize{25, 80}, around);
    EXPECT_EQ(exact.top, 0);
    EXPECT_EQ(exact.left, 0);
    const Frame cut = centred(fitPage(page, 24, 79, TermSize{20, 100}), TermSize{20, 100}, around);
    EXPECT_EQ(cut.grid.rows(), 20);
    EXPECT_EQ(cut.top, 0);
    EXPECT_EQ(cut.left, 10);
}

TEST(TerminalTextPage, SmallTerminalShowsThePartWithTheCursorAndSaysSo) {
    Page source;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            source.write(r, c, std::string(1, static_cast<char>('A' + (r * 80 + c) % 26)),
                         static_cast<std::uint8_t>((r % 8) << 4 | c % 16));
    const TermGrid page = textPageCells(source.view());
    const struct {
        TermSize size;
        int cursorRow, cursorColumn;
        int top, left;  // page cell on the terminal's top left
        Cursor cursor;
        std::string notice;
        // clang-format off
    } cases[] = {
        {{24, 80}, 24, 41, 2, 0, {22, 41, true}, "Terminal too small (80x24 < 80x25): rows 3-25 shown"},
        {{24, 80}, 3, 0, 0, 0, {3, 0, true}, "Terminal too small (80x24 < 80x25): rows 1-23 shown"},
        {{10, 40}, 20, 60, 12, 21, {8, 39, true}, "Too small: rows 13-21, cols 22-61"},
        {{30, 60}, 0, 0, 0, 0, {0, 0, true}, "Terminal too small (60x30 < 80x25): columns 1-60 shown"},
        {{6, 20}, 0, 0, 0, 0, {0, 0, true}, "rows 1-5, cols 1-20"},
        {{6, 12}, 0, 0, 0, 0, {0, 0, true}, "rows 1-5, co"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Frame f = fitPage(page, c.cursorRow, c.cursorColumn, c.size);
        const int shownRows = std::min(c.size.rows - 1, 25);
        const int shownColumns = std::min(c.size.columns, 80);
        ASSERT_EQ(f.grid.rows(), shownRows + 1) << c.notice;
        ASSERT_EQ(f.grid.columns(), shownColumns);
        for (int r = 0; r < shownRows; ++r)
            for (int col = 0; col < shownColumns; ++col)
                ASSERT_EQ(f.grid.at(r, col), page.at(c.top + r, c.left + col))
                    << c.notice << " at " << r << ',' << col;
        EXPECT_EQ(f.cursor, c.cursor) << c.notice;
        std::string notice = rowText(f.grid, shownRows);
        notice.erase(notice.find_last_not_of(' ') + 1);
        EXPECT_EQ(notice, c.notice) << "the longest form that fits the width";
        EXPECT_EQ(f.grid.at(shownRows, 0).bg, standard(7)) << "notice stands out";
    }
}

// A page like the title page: text rows among runs of blank ones, one row
// of blanks in another colour (a bar), the cursor on the blank last row.
// What a short terminal shows of it, as the page rows in order: a letter for
// a text row (A for row 0), 'b' for the bar, '.' for a blank row.
std::string rowsShown(const Frame& f, int rows) {
    std::string shown;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < f.grid.columns(); ++c) cp866::appendUtf8(row, f.grid.at(r, c).ch);
        if (f.grid.at(r, 0).bg == standard(1)) shown += 'b';
        else if (row.find_first_not_of(' ') == std::string::npos) shown += '.';
        else shown += static_cast<char>('A' + std::stoi(row.substr(row.find_first_not_of(' '))));
    }
    return shown;
}

TEST(TerminalTextPage, BlankRowsGoFirstFromTheLongestRuns) {
    Page source;
    const int textRows[] = {1, 4, 6, 7, 8, 9, 10, 14, 15, 19, 23};
    for (int r : textRows) source.write(r, 3, std::to_string(r), 0x07);
    for (int c = 0; c < 80; ++c) source.write(12, c, " ", 0x17);  // blanks on blue
    const TermGrid page = textPageCells(source.view());
    const struct {
        int rows;
        std::string shown;  // page rows 1..25 as rowsShown tells them
        std::string notice;
        // clang-format off
    } cases[] = {
        {25, ".B..E.GHIJK.b.OP...T...X.", ""},
        {24, ".B..E.GHIJK.b.OP..T...X.", ""},
        {23, ".B..E.GHIJK.b.OP..T..X.", ""},
        {18, "BE.GHIJK.b.OP.T.X.", ""},
        {13, "BEGHIJKbOPTX.", ""},
        {11, "HIJKbOPTX.", "Terminal too small (80x11 < 80x25): rows 8-25 shown"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const Frame f = fitPage(page, 24, 0, TermSize{c.rows, 80}, standard(0));
        const int shownRows = c.notice.empty() ? f.grid.rows() : f.grid.rows() - 1;
        EXPECT_EQ(rowsShown(f, shownRows), c.shown) << c.rows << " rows";
        EXPECT_LE(f.grid.rows(), c.rows);
        std::string notice;
        if (!c.notice.empty()) {
            for (int col = 0; col < f.grid.columns(); ++col)
                cp866::appendUtf8(notice, f.grid.at(shownRows, col).ch);
            notice.erase(notice.find_last_not_of(' ') + 1);
        }
        EXPECT_EQ(notice, c.notice) << c.rows << " rows";
        EXPECT_EQ(f.cursor, (Cursor{shownRows - 1, 0, true})) << "the cursor's blank row stays";
    }
    // Without a background to know blanks by, rows are only cut.
    EXPECT_EQ(fitPage(page, 24, 0, TermSize{24, 80}).grid.rows(), 24);
    EXPECT_EQ(rowsShown(fitPage(page, 24, 0, TermSize{24, 80}), 23), "..E.GHIJK.b.OP...T...X.");
}

TEST(TerminalTextPage, TinyTerminalsDoNotBreakIt) {
    const TermGrid page = textPageCells(Page().view());
    for (TermSize size : {TermSize{1, 80}, TermSize{1, 1}, TermSize{0, 0}, TermSize{5, 0}, TermSize{0, 5}}) {
        const Frame f = fitPage(page, 24, 79, size);
        EXPECT_LE(f.grid.rows(), std::max(size.rows, 0));
        EXPECT_LE(f.grid.columns(), std::max(size.columns, 0));
        EXPECT_FALSE(f.cursor.visible);
    }
}

}  // namespace
