// The ANSI renderer: what it writes, replayed on a small model of a
// terminal, must show the wanted cells; and it writes only what changed.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/screen/cp866.h"
#include "platform/terminal/ansi_text_renderer.h"
#include "platform/terminal/text_page.h"

using namespace term;

namespace {

// Just enough of a terminal to replay the renderer's output: cursor
// positioning, erase display, SGR in true colour, cursor visibility.
struct FakeTerminal {
    // Starts with cells no frame here contains, so a cell the renderer leaves out shows up in the
    // comparison.
    FakeTerminal(int rows, int columns) : grid(rows, columns, TermCell{U'?', 1, 1, false}) {}

    // Plays the bytes onto the grid. Position, colours and blink carry over between calls, so a
    // later update is tested on what the earlier one left. A failed assertion leaves only this
    // function, not the test.
    void replay(std::string_view out) {
        std::size_t i = 0;
        while (i < out.size()) {
            if (out[i] == '\x1b') {
                ASSERT_LT(i + 1, out.size());
                ASSERT_EQ(out[i + 1], '[') << "only CSI sequences expected";
                // Looks for the final byte, 0x40 to 0x7E. For "\x1b[2J" at 0, j stops at 3, the
                // parameters are "2", and reading goes on at 4.
                std::size_t j = i + 2;
                while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
                ASSERT_LT(j, out.size());
                csi(out.substr(i + 2, j - i - 2), out[j]);
                i = j + 1;
                continue;
            }
            // Plain char may be signed, and a UTF-8 lead byte would then be negative and fail the
            // check below. As newlines fail too, rows must be reached by cursor positioning.
            const auto b = static_cast<unsigned char>(out[i]);
            ASSERT_GE(b, 0x20) << "control byte written";
            const char32_t ch = cp866::decodeUtf8(out, i);
            // There is no line wrap: after the last column the cursor must be positioned before
            // the next write, or this fails.
            ASSERT_TRUE(grid.contains(row, column)) << "write outside the grid";
            grid.at(row, column) = TermCell{ch, fg, bg, blink};
            ++written;
            ++column;
        }
    }

    // The question mark is stripped only for the number list; 'h' and 'l' compare the whole
    // parameter text. FAIL returns from here, and replay then goes on.
    void csi(std::string_view params, char final) {
        std::string_view body = params;
        if (!body.empty() && body[0] == '?') body.remove_prefix(1);
        std::vector<int> p;
        std::stringstream ss{std::string(body)};
        std::string item;
        while (std::getline(ss, item, ';')) p.push_back(item.empty() ? 0 : std::stoi(item));
        switch (final) {
        case 'H':
            // The sequence counts from 1 and the grid from 0: "4;8H" gives row 3, column 7, and a
            // bare "H" the top left.
            row = p.size() > 0 ? p[0] - 1 : 0;
            column = p.size() > 1 ? p[1] - 1 : 0;
            break;
        case 'J':
            // Clears to the default colours, not the current background, so a coloured surround
            // must be written cell by cell to show here.
            for (int r = 0; r < grid.rows(); ++r)
                for (int c = 0; c < grid.columns(); ++c) grid.at(r, c) = TermCell{U' ', 0xAAAAAA, 0, false};
            break;
        case 'h':
            if (params == "?25") cursorVisible = true;
            break;
        case 'l':
            if (params == "?25") cursorVisible = false;
            break;
        case 'm':
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 0) fg = 0xAAAAAA, bg = 0, blink = false;
                else if (p[k] == 5) blink = true;
                else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                    // 38;2;170;85;0 gives 0xAA5500.
                    const auto rgb =
                        static_cast<std::uint32_t>((p[k + 2] << 16) | (p[k + 3] << 8) | p[k + 4]);
                    (p[k] == 38 ? fg : bg) = rgb;
                    // Skips the colour's own numbers; otherwise a component of 0 would be read as
                    // a reset and a 5 as blink.
                    k += 4;
                } else FAIL() << "unexpected SGR " << p[k];
            }
            break;
        default: FAIL() << "unexpected CSI " << final;
        }
    }

    TermGrid grid;
    int row = 0, column = 0;
    // The same colours that SGR 0 restores.
    std::uint32_t fg = 0xAAAAAA, bg = 0;
    bool blink = false;
    bool cursorVisible = true;
    // Counts characters put on the grid, not bytes; tests set it to 0 to measure a single update.
    int written = 0;
};

// A pattern in which misplaced cells are likely to show: letters run on across rows, the
// foreground repeats every three columns, odd rows have a coloured background, and column 2
// blinks. Neighbours in a row differ in foreground.
TermGrid sample(int rows, int columns) {
    TermGrid g(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.at(r, c) = TermCell{static_cast<char32_t>(U'a' + (r * columns + c) % 26),
                                  static_cast<std::uint32_t>(0x102030 * (c % 3)),
                                  static_cast<std::uint32_t>(r % 2 ? 0xAA5500 : 0), c == 2};
    return g;
}

TEST(TerminalRenderer, FirstUpdateDrawsEveryCell) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    FakeTerminal terminal(5, 12);
    const Frame frame{sample(5, 12), Cursor{3, 7, true}};
    terminal.replay(renderer.update(frame));
    EXPECT_EQ(terminal.grid, [&] {
        // The fill is overwritten completely, so the wanted grid is the frame's own.
        TermGrid want(5, 12, TermCell{U' ', 0xAAAAAA, 0, false});
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 12; ++c) want.at(r, c) = frame.grid.at(r, c);
        return want;
    }());
    // Drawing moves the cursor, so it has to be put back at the end.
    EXPECT_EQ(terminal.row, 3);
    EXPECT_EQ(terminal.column, 7);
    EXPECT_TRUE(terminal.cursorVisible);
}

TEST(TerminalRenderer, LaterUpdatesWriteOnlyChangedCells) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    FakeTerminal terminal(4, 10);
    Frame frame{sample(4, 10), Cursor{0, 0, true}};
    terminal.replay(renderer.update(frame));

    // The renderer remembers the frame it last wrote and compares against it.
    EXPECT_EQ(renderer.update(frame), "") << "nothing changed, nothing written";

    // An echo: two cells typed at the cursor, which moves on.
    frame.grid.at(2, 4) = TermCell{U'Ж', 0xFFFFFF, 0, false};
    frame.grid.at(2, 5) = TermCell{U'1', 0xFFFFFF, 0, false};
    // The bottom right corner, away from the other two changes and from where the cursor must end.
    frame.grid.at(3, 9) = TermCell{U'x', 0xFFFFFF, 0, true};
    frame.cursor = Cursor{2, 6, true};
    // Drops the 40 cells of the first drawing from the count.
    terminal.written = 0;
    terminal.replay(renderer.update(frame));
    EXPECT_EQ(terminal.written, 3);
    EXPECT_EQ(terminal.grid, frame.grid);
    EXPECT_EQ(terminal.row, 2);
    EXPECT_EQ(terminal.column, 6);

    // Only the cursor moves.
    frame.cursor = Cursor{1, 1, false};
    const std::string out = renderer.update(frame);
    terminal.written = 0;
    terminal.replay(out);
    EXPECT_EQ(terminal.written, 0);
    EXPECT_FALSE(terminal.cursorVisible);
}

TEST(TerminalRenderer, BlinkEndsWithTheCellThatHasIt) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    FakeTerminal terminal(1, 3);
    TermGrid g(1, 3, TermCell{U'a', 0xFFFFFF, 0, false});
    // The neighbours share its colours, so only the blink differs. The model ends blink with SGR 0
    // alone, which must come before the third cell.
    g.at(0, 1).blink = true;
    terminal.replay(renderer.update(Frame{g, {}}));
    EXPECT_EQ(terminal.grid, g);
}

TEST(TerminalRenderer, InvalidateOrNewSizeRedrawsEverything) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    const Frame frame{sample(3, 8), {}};
    // This output is thrown away: the renderer now takes the frame as shown, while the terminal
    // made below has received nothing.
    renderer.update(frame);

    // Without this the next update would be empty.
    renderer.invalidate();
    FakeTerminal terminal(3, 8);
    terminal.replay(renderer.update(frame));
    EXPECT_EQ(terminal.written, 24);
    EXPECT_EQ(terminal.grid, frame.grid);

    // No invalidate() here: the change from 3x8 to 2x5 must be enough to redraw all 10 cells.
    FakeTerminal smaller(2, 5);
    const Frame resized{sample(2, 5), {}};
    smaller.replay(renderer.update(resized));
    EXPECT_EQ(smaller.written, 10);
    EXPECT_EQ(smaller.grid, resized.grid);
}

TEST(TerminalRenderer, AFramePlacedOnALargerTerminalIsSurroundedOnce) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    FakeTerminal terminal(7, 20);
    // The cursor is relative to the frame: (1, 2) with top 2 and left 6 ends at (3, 8) on the
    // terminal.
    Frame frame{sample(3, 8), Cursor{1, 2, true}};
    frame.top = 2;
    frame.left = 6;
    frame.terminalRows = 7;
    frame.terminalColumns = 20;
    frame.around = TermCell{U' ', 0x1C0000, 0x1C0000, false};
    terminal.replay(renderer.update(frame));
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 20; ++c) {
            // Three rows from 2 and eight columns from 6 belong to the frame, the rest to the
            // surround.
            const bool inside = r >= 2 && r < 5 && c >= 6 && c < 14;
            ASSERT_EQ(terminal.grid.at(r, c), inside ? frame.grid.at(r - 2, c - 6) : frame.around)
                << r << ',' << c;
        }
    EXPECT_EQ(terminal.row, 3);
    EXPECT_EQ(terminal.column, 8);

    // Later only what changed, where it stands.
    frame.grid.at(0, 0) = TermCell{U'Z', 0xFFFFFF, 0, false};
    terminal.written = 0;
    terminal.replay(renderer.update(frame));
    EXPECT_EQ(terminal.written, 1);
    EXPECT_EQ(terminal.grid.at(2, 6).ch, U'Z');

    // Moved: drawn anew.
    frame.left = 0;
    terminal.written = 0;
    terminal.replay(renderer.update(frame));
    EXPECT_EQ(terminal.written, 7 * 20);
    EXPECT_EQ(terminal.grid.at(2, 0).ch, U'Z');
    EXPECT_EQ(terminal.grid.at(2, 10), frame.around);
}

// A terminal may claim any size (up to 65535 x 65535): what is written for
// it follows the frame, not the claim.
TEST(TerminalRenderer, AnEnormousTerminalCostsNoMoreThanItsFrame) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    Frame frame{sample(25, 80), Cursor{0, 0, true}};
    // 0x1C0000 is the 28;0;0 in the sequence expected below.
    frame.around = TermCell{U' ', 0x1C0000, 0x1C0000, false};
    // The baseline: a terminal just as large as the frame, with no surround to draw.
    const std::string small = renderer.update(centred(frame, TermSize{25, 80}, frame.around));
    for (const TermSize size : {TermSize{10000, 10000}, TermSize{65535, 65535}}) {
        // Makes each output a full drawing, comparable with the baseline.
        renderer.invalidate();
        const std::string out = renderer.update(centred(frame, size, frame.around));
        // The allowance covers the clearing and the longer row and column numbers. Filling 10000 x
        // 10000 cells would exceed it by far.
        EXPECT_LT(out.size(), small.size() + 1024) << size.rows;
        // Cleared in the surround's colour, for terminals that clear so.
        EXPECT_EQ(out.rfind("\x1b[?25l\x1b[0;38;2;28;0;0;48;2;28;0;0m\x1b[H\x1b[2J", 0), 0u);
    }
}

TEST(TerminalRenderer, ControlCharactersNeverReachTheTerminal) {
    AnsiRenderer renderer(ColourDepth::TrueColour);
    TermGrid g(1, 4);
    g.at(0, 0).ch = U'\x1b';
    g.at(0, 1).ch = U'\n';
    g.at(0, 2).ch = U'\x9b';  // CSI as a C1 control
    // Replay's control byte check lets this one pass, as it does the two-byte form of U+009B, so
    // the comparison with blanks below is what catches them.
    g.at(0, 3).ch = U'\x7f';
    FakeTerminal terminal(1, 4);
    terminal.replay(renderer.update(Frame{g, {}}));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(terminal.grid.at(0, c).ch, U' ');
}

TEST(TerminalRenderer, ColourDepthDecidesTheSgrForm) {
    // The colours are 170, 85, 0 on 0, 0, 170. Each check uses a new renderer, so the cell is
    // drawn in full.
    TermGrid g(1, 1, TermCell{U'A', 0xAA5500, 0x0000AA, false});
    EXPECT_NE(
        AnsiRenderer(ColourDepth::TrueColour).update(Frame{g, {}}).find("\x1b[0;38;2;170;85;0;48;2;0;0;170m"),
        std::string::npos);
    // In the 256-colour cube the nearest levels are 3, 1, 0 and 0, 0, 3: 16 + 36*3 + 6*1 + 0 = 130
    // and 16 + 3 = 19.
    EXPECT_NE(AnsiRenderer(ColourDepth::Indexed256).update(Frame{g, {}}).find("\x1b[0;38;5;130;48;5;19m"),
              std::string::npos);
    EXPECT_NE(AnsiRenderer(ColourDepth::Ansi16).update(Frame{g, {}}).find("\x1b[0;33;44m"),
              std::string::npos);
}

}  // namespace
