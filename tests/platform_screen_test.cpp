// The virtual VGA screen: every operation the program's screens depend on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

namespace {

using vga::Cell;
using vga::Mode;
using vga::Rgb;
using vga::VirtualScreen;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Passes the length of the view, so zero bytes inside a text reach the screen as well.
void write(VirtualScreen& s, std::string_view text) {
    s.writeText(text.data(), static_cast<int>(text.size()));
}

// The defaulted comparison lets whole pixel lists be compared with one EXPECT_EQ.
struct Point {
    int x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

// Every pixel whose index is not 0, in raster order.
std::vector<Point> litPixels(const VirtualScreen& s) {
    // The fixed order makes two lists equal whenever the same pixels are lit, whatever order they
    // were drawn in.
    std::vector<Point> out;
    for (int y = 0; y < vga::kHeight; ++y)
        for (int x = 0; x < vga::kWidth; ++x)
            if (s.pixel(x, y) != 0) out.push_back({x, y});
    return out;
}

// The screen is 300 KB: keep it off the stack.
class ScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<VirtualScreen> screen = std::make_unique<VirtualScreen>();
    // Must stay below `screen`: members are initialised in the order of declaration, and this one
    // refers to the object the pointer owns.
    VirtualScreen& s = *screen;

    // Also a full reset: pixels, cells, palette, colours and position start afresh, so tests call
    // it again to get an empty page.
    void graphics() { s.setMode(18); }
    // Leaves the current position at the second point.
    void line(double x0, double y0, double x1, double y1) {
        s.moveTo(x0, y0);
        s.lineTo(x1, y1);
    }
};

TEST_F(ScreenTest, StartsInTheStartUpTextMode) {
    EXPECT_EQ(s.mode(), Mode::Text);
    EXPECT_EQ(s.rows(), 25);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(s.cell(r, c), (Cell{' ', 0x07})) << r << "," << c;
    EXPECT_EQ(s.textColour(), 7);
    EXPECT_EQ(s.background(), 0);
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
    EXPECT_EQ(s.palette(), vga::kStandardPalette);
}

TEST(StandardPalette, HoldsTheSixteenVgaColours) {
    // clang-format off
    const std::array<Rgb, 16> expected = {{{0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42},
                                           {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
                                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}}};
    // clang-format on
    EXPECT_EQ(vga::kStandardPalette, expected);
    // The palette has components from 0 to 63. A third of that range, 21, becomes a third of 255,
    // which is 85.
    EXPECT_EQ(vga::to8bit(0), 0);
    EXPECT_EQ(vga::to8bit(21), 85);
    EXPECT_EQ(vga::to8bit(42), 170);
    EXPECT_EQ(vga::to8bit(63), 255);
    // Red takes the highest of the three bytes: 7 of 63 becomes 28, or 0x1C.
    EXPECT_EQ(vga::packRgb({7, 0, 0}), 0x1c0000u);
    EXPECT_EQ(vga::packRgb({21, 63, 42}), 0x55ffaau);
}

TEST_F(ScreenTest, TextColourRangesDependOnTheMode) {
    struct Case {
        bool graphics;
        int value, expected;
    };
    // Text mode takes 0 to 31, the upper half being the blinking colours; graphics stops at 15.
    // Anything outside becomes 15.
    const Case cases[] = {
        {false, 0, 0},   {false, 15, 15}, {false, 16, 16},   {false, 31, 31},
        {false, 32, 15}, {false, -1, 15}, {false, 1000, 15}, {true, 0, 0},
        {true, 15, 15},  {true, 16, 15},  {true, 31, 15},    {true, -1, 15},
    };
    for (const Case& c : cases) {
        s.setMode(c.graphics ? 18 : -1);
        // A value different from each expected result, so that ignoring a bad colour would not
        // pass for turning it into 15.
        s.setTextColour(3);
        s.setTextColour(c.value);
        EXPECT_EQ(s.textColour(), c.expected) << "graphics " << c.graphics << " value " << c.value;
    }
}

TEST_F(ScreenTest, TextModeAttributeOfWrittenText) {
    struct Case {
        int colour;
        std::int32_t background;
        std::uint8_t attr;
    };
    // The attribute holds the colour in bits 0 to 3, the background AND 7 in bits 4 to 6, and
    // blinking in bit 7. Colour 20 on background 3 gives 4 + 0x30 + 0x80 = 0xB4.
    const Case cases[] = {
        {10, 0, 0x0A},        {15, 14, 0x6F},  // 14 AND 7: brown, not yellow
        {0, 15, 0x70},                         // 15 AND 7: light grey, not white
        {20, 3, 0xB4},                         // 16..31 blink
        {31, 8, 0x8F},        {7, -1, 0x77},   // negative values are masked too
        {7, INT32_MIN, 0x07}, {40, 0, 0x0F},   // out of range: 15
    };
    for (const Case& c : cases) {
        // Setting the mode again brings the cursor back to the first cell, where the next
        // character is looked for.
        s.setMode(-1);
        s.setBackground(c.background);
        s.setTextColour(c.colour);
        write(s, "x");
        EXPECT_EQ(s.cell(0, 0), (Cell{'x', c.attr}))
            << "colour " << c.colour << " background " << c.background;
        EXPECT_EQ(s.background(), c.background & 7);
    }
}

TEST_F(ScreenTest, GraphicsBackgroundLoadsPaletteEntryZero) {
    const Rgb standard0 = vga::kStandardPalette[0];
    struct Case {
        std::int32_t value;
        Rgb entry0;
    };
    // Red is the lowest byte of the value: 0x00010203 loads red 3, green 2 and blue 1.
    const Case cases[] = {
        {7, {7, 0, 0}},  // near-black dark red, not light grey
        {0x003F3F3F, {63, 63, 63}},
        {0x00010203, {3, 2, 1}},
        {0x00200000, {0, 0, 32}},
        {0, {0, 0, 0}},
        {0x40, standard0},  // a component above 63: no change
        {0x00004000, standard0},
        {0x01000000, standard0},
        {-1, standard0},
        {INT32_MIN, standard0},
    };
    for (const Case& c : cases) {
        // Brings the standard palette back, so a rejected value can be told by entry 0 still being
        // the standard one.
        graphics();
        const auto before = s.pixelVersion();
        s.setBackground(c.value);
        EXPECT_EQ(s.palette()[0], c.entry0) << std::hex << c.value;
        for (int i = 1; i < 16; ++i) EXPECT_EQ(s.palette()[i], vga::kStandardPalette[i]);
        // A value is taken when no byte has a bit above its lowest six and the top byte is zero.
        // Loading 0 over black counts as well: the pixel version changes though the colour is the
        // same.
        const bool loaded = (c.value & ~0x003F3F3F) == 0;
        EXPECT_EQ(s.pixelVersion() != before, loaded) << std::hex << c.value;
    }
}

TEST_F(ScreenTest, GraphicsBackgroundShowsAtOnceOnEveryIndexZeroPixel) {
    graphics();
    s.setDrawColour(12);
    line(0, 0, 639, 0);
    // Set after the line was drawn: pixels hold indices, and the colour is looked up when the
    // picture is rendered.
    s.setBackground(7);
    std::vector<std::uint32_t> out(640 * 480);
    s.render(out);
    EXPECT_EQ(out[0], vga::packRgb(vga::kStandardPalette[12]));
    EXPECT_EQ(out[640 * 479 + 639], 0x1C0000u);  // (7, 0, 0) on the 8-bit scale
    EXPECT_EQ(out[640 * 240 + 320], 0x1C0000u);
}

TEST_F(ScreenTest, SetModeSwitchesAndResets) {
    // Whatever the mode before and whatever was set in it, a mode starts as
    // it started the first time.
    struct Case {
        const char* name;
        int from, to;
        Mode mode;
        int rows, textColour;
        Cell blank;
    };
    // clang-format off
    const Case cases[] = {
        {"text to graphics",     -1, 18, Mode::Graphics, 30, 15, Cell{' ', 0x00}},
        {"graphics to graphics", 18, 18, Mode::Graphics, 30, 15, Cell{' ', 0x00}},
        {"graphics to text",     18, -1, Mode::Text,     25,  7, Cell{' ', 0x07}},
        {"text to text",         -1, -1, Mode::Text,     25,  7, Cell{' ', 0x07}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.setMode(c.from);
        // Colours valid in the mode being left and different from its start values, so that a
        // missed reset shows.
        s.setTextColour(c.from == 18 ? 9 : 20);
        s.setBackground(c.from == 18 ? 7 : 5);
        s.setDrawColour(3);
        line(5, 5, 100, 5);
        s.setTextCell(10, 10);
        write(s, "abc");

        s.setMode(c.to);
        EXPECT_EQ(s.mode(), c.mode);
        EXPECT_EQ(s.rows(), c.rows);
        EXPECT_EQ(s.textColour(), c.textColour);
        EXPECT_EQ(s.background(), 0);
        EXPECT_EQ(s.palette(), vga::kStandardPalette);
        EXPECT_EQ(s.cursorRow(), 0);
        EXPECT_EQ(s.cursorColumn(), 0);
        // Counted and compared once, so a missed clear gives one failure instead of thousands.
        int otherCells = 0;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < vga::kColumns; ++col) otherCells += s.cell(r, col) != c.blank;
        EXPECT_EQ(otherCells, 0);
        // The drawing state is looked at in graphics only; text mode ignores drawing and keeps the
        // draw colour it was left with.
        if (c.mode == Mode::Graphics) {
            EXPECT_EQ(s.drawColour(), 15);
            EXPECT_EQ(s.currentX(), 0);
            EXPECT_EQ(s.currentY(), 0);
            EXPECT_TRUE(litPixels(s).empty());
        }
    }
}

TEST_F(ScreenTest, OtherModeValuesChangeNothing) {
    for (bool inGraphics : {false, true}) {
        s.setMode(inGraphics ? 18 : -1);
        s.setTextColour(4);
        s.setTextCell(3, 4);
        write(s, "q");
        // Taken after the write, so that a rejected mode shows as no change at all, not even a
        // redraw.
        const auto version = s.version();
        // Includes the neighbours of both accepted values, -2 beside -1, and 17 and 19 beside 18.
        for (int mode : {0, 3, 12, 17, 19, -2, 0x7FFF, -32768}) {
            s.setMode(mode);
            EXPECT_EQ(s.mode(), inGraphics ? Mode::Graphics : Mode::Text) << mode;
            EXPECT_EQ(s.textColour(), 4);
            EXPECT_EQ(s.cursorColumn(), 4);
            EXPECT_EQ(s.cell(2, 3).byte, 'q');
            EXPECT_EQ(s.version(), version);
        }
    }
}

TEST_F(ScreenTest, SetTextCellClampsIntoTheGrid) {
    struct Case {
        bool graphics;
        int row, column, expectRow, expectColumn;
    };
    // Rows and columns go in counted from 1 and come out counted from 0: 27, 6 becomes 26, 5.
    // Subtracting 1 from INT32_MIN before clamping would overflow.
    const Case cases[] = {
        {false, 1, 1, 0, 0},     {false, 25, 80, 24, 79},
        {false, 26, 81, 24, 79}, {false, 0, 0, 0, 0},
        {false, -7, 40, 0, 39},  {false, 30, 1, 24, 0},
        {true, 30, 80, 29, 79},  {true, 31, 100, 29, 79},
        {true, 27, 6, 26, 5},    {true, INT32_MIN, INT32_MAX, 0, 79},
    };
    for (const Case& c : cases) {
        s.setMode(c.graphics ? 18 : -1);
        s.setTextCell(c.row, c.column);
        EXPECT_EQ(s.cursorRow(), c.expectRow) << c.row << "," << c.column;
        EXPECT_EQ(s.cursorColumn(), c.expectColumn) << c.row << "," << c.column;
    }
}

TEST_F(ScreenTest, ClearScreenInTextModeUsesTheCurrentColours) {
    s.setTextCell(5, 5);
    write(s, "abc");
    s.setTextColour(20);
    s.setBackground(3);
    s.clearScreen(0);
    // 0xB4 is blinking red on background 3: the blanks take the blink bit along with the colours.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) ASSERT_EQ(s.cell(r, c), (Cell{' ', 0xB4}));
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
}

TEST_F(ScreenTest, ClearScreenInGraphicsKeepsThePalette) {
    graphics();
    s.setBackground(7);
    s.setDrawColour(9);
    s.drawBox(2, 10, 10, 300, 300);
    s.setTextCell(12, 12);
    write(s, "text");
    s.clearScreen(0);
    EXPECT_TRUE(litPixels(s).empty());
    // Unlike setMode, clearing leaves a loaded background colour in place.
    EXPECT_EQ(s.palette()[0], (Rgb{7, 0, 0}));
    EXPECT_EQ(s.cell(11, 11).byte, ' ');
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
}

TEST_F(ScreenTest, WriteTextWritesExactlyLengthBytes) {
    const char bytes[] = "ABCDEF";
    s.writeText(bytes, 3);
    EXPECT_EQ(s.cell(0, 2).byte, 'C');
    EXPECT_EQ(s.cell(0, 3).byte, ' ');
    EXPECT_EQ(s.cursorColumn(), 3);
    const auto version = s.version();
    // No length below 1 and no null pointer may move the cursor or make the screen count as
    // changed.
    for (int length : {0, -1, INT32_MIN}) s.writeText(bytes, length);
    s.writeText(nullptr, 5);
    EXPECT_EQ(s.cursorColumn(), 3);
    EXPECT_EQ(s.version(), version);
}

// The version line of the title page: 36 characters and four zero bytes from
// row 22, column 42 leave the last blank cell on row 23.
TEST_F(ScreenTest, WriteTextWrapsEagerlyPastColumn80) {
    constexpr auto version =
        cp866::join(cp866text<"  версия 1 *  февраль 1994 (учебная)">, cp866::zeros<4>());
    // Columns 42 to 80 hold 39 of the 40 bytes, so the last zero goes to the first cell of the
    // next row.
    static_assert(version.size() == 40);
    s.setBackground(15);
    s.setTextColour(0);
    s.setTextCell(22, 42);
    write(s, version);
    // Background 15 AND 7 is 7, and with colour 0 that makes 0x70.
    EXPECT_EQ(s.cell(21, 41), (Cell{' ', 0x70}));
    EXPECT_EQ(s.cell(21, 43), (Cell{0xA2, 0x70}));  // в
    EXPECT_EQ(s.cell(21, 76), (Cell{')', 0x70}));
    for (int c = 77; c < 80; ++c) EXPECT_EQ(s.cell(21, c), (Cell{0, 0x70})) << c;
    // The fortieth byte. Its neighbour was never written and still has the start-up attribute.
    EXPECT_EQ(s.cell(22, 0), (Cell{0, 0x70}));
    EXPECT_EQ(s.cell(22, 1), (Cell{' ', 0x07}));
    EXPECT_EQ(s.cell(21, 40), (Cell{' ', 0x07}));
    EXPECT_EQ(s.cursorRow(), 22);
    EXPECT_EQ(s.cursorColumn(), 1);

    // A byte landing in column 80 moves the position at once.
    s.setTextCell(5, 80);
    write(s, "z");
    EXPECT_EQ(s.cursorRow(), 5);
    EXPECT_EQ(s.cursorColumn(), 0);
}

TEST_F(ScreenTest, WrapBelowTheLastTextRowScrollsThePage) {
    s.setTextColour(12);
    s.setTextCell(2, 1);
    write(s, "top");
    s.setTextCell(25, 79);
    write(s, "XY");  // Y lands in column 80: the wrap leaves the last row
    // Written on row 2, now on row 1: one wrap scrolls the page by one row.
    EXPECT_EQ(s.cell(0, 0), (Cell{'t', 0x0C}));
    EXPECT_EQ(s.cell(23, 78), (Cell{'X', 0x0C}));
    EXPECT_EQ(s.cell(23, 79), (Cell{'Y', 0x0C}));
    // The row that comes in has attribute 0x07, not the current colour 12.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(s.cell(24, c), (Cell{' ', 0x07}));
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 0);

    // Writing on the last row without leaving it does not scroll.
    write(s, "W");
    EXPECT_EQ(s.cell(24, 0).byte, 'W');
    EXPECT_EQ(s.cell(0, 0).byte, 't');
}

TEST_F(ScreenTest, WrapBelowRow30ScrollsPixelsAndCells) {
    graphics();
    s.setDrawColour(5);
    // A text row is 16 pixels high, so row 2 covers y 16 to 31 and this is its top line.
    line(0, 16, 639, 16);    // on text row 2
    line(0, 479, 639, 479);  // on the last text row
    s.setTextColour(14);
    s.setTextCell(30, 80);
    write(s, "A");
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(s.pixel(x, 0), 5) << x;  // row 2 moved up to row 1
        ASSERT_EQ(s.pixel(x, 16), 0) << x;
        // The A covered x 632 to 639 before the page scrolled and hid that part of the line, which
        // went from y 479 to 463.
        if (x < 632) {
            ASSERT_EQ(s.pixel(x, 463), 5) << x;  // the last row moved up
        }
    }
    for (int y = 464; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
    // One byte for each pixel row, the highest bit leftmost, hence the mask 0x80 >> x below.
    const auto a = vga::glyph('A');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(s.pixel(632 + x, 448 + y), (a[y] & (0x80 >> x)) ? 14 : 0) << x << "," << y;
    EXPECT_EQ(s.cell(28, 79), (Cell{'A', 14}));
    EXPECT_EQ(s.cell(29, 79).byte, ' ');
    EXPECT_EQ(s.cursorRow(), 29);
    EXPECT_EQ(s.cursorColumn(), 0);
}

TEST_F(ScreenTest, ZeroByteIsABlankCell) {
    for (std::uint8_t row : vga::glyph(0)) EXPECT_EQ(row, 0);

    s.setBackground(1);
    s.setTextColour(14);
    const char bytes[] = {'a', 0, ' '};
    s.writeText(bytes, 3);
    // The cell keeps the byte 0 and is not turned into a space, though the two look the same.
    EXPECT_EQ(s.cell(0, 1), (Cell{0, 0x1E}));
    std::vector<std::uint32_t> out(640 * 400);
    s.render(out);
    // Compares the cell of the zero byte with the cell of the space beside it, pixel by pixel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(out[y * 640 + 8 + x], out[y * 640 + 16 + x]);
    EXPECT_EQ(out[8], vga::packRgb(vga::kStandardPalette[1]));

    graphics();
    s.setDrawColour(3);
    // Fills the whole page first, so a blank that left its cell unpainted would show colour 3.
    s.drawBox(3, 0, 0, 639, 479);
    s.writeText(bytes, 3);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 24; ++x) ASSERT_EQ(s.pixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(s.pixel(24, 0), 3);
}

// A cell is painted whole: its background pixels take index 0 and hide what
// lay beneath, and text in colour 0 leaves only background.
TEST_F(ScreenTest, GraphicsCellsArePaintedWhole) {
    graphics();
    s.setDrawColour(10);
    line(4, 20, 636, 20);
    s.setTextColour(0);
    s.setTextCell(2, 5);
    constexpr auto label = cp866::join(cp866text<"  1 ">, cp866::zeros<2>());
    write(s, label);
    for (int x = 0; x < 640; ++x) {
        // Column 5 begins at x 32, and six cells of 8 pixels reach x 79. The line runs on at both
        // sides of them.
        const bool covered = x >= 32 && x < 80;
        ASSERT_EQ(s.pixel(x, 20), (covered || x < 4 || x > 636) ? 0 : 10) << x;
    }
    // The record still names the character and its colour, though nothing of it can be seen.
    EXPECT_EQ(s.cell(1, 6), (Cell{'1', 0}));

    s.setTextColour(13);
    s.setTextCell(10, 10);
    write(s, "\xDB");  // full block
    // Row 10 and column 10 begin at y 144 and x 72, which is 9 * 16 and 9 * 8.
    for (int y = 144; y < 160; ++y)
        for (int x = 72; x < 80; ++x) ASSERT_EQ(s.pixel(x, y), 13);
}

// A presenter may show a cell as a character only while its pixels are
// still the glyph the record names; whatever is drawn over it later turns
// it into graphics, and painting it again makes it text again.
TEST_F(ScreenTest, IntactTextFollowsThePixelsOfEachCell) {
    graphics();
    s.setTextColour(14);
    s.setTextCell(4, 45);
    write(s,
          " -20 \xF8"
          "C ");
    s.setDrawColour(7);
    line(0, 100, 639, 100);  // row 7 (y 96..111), every cell
    line(367, 56, 367, 56);  // one pixel of the blank cell at column 46 of row 4
    // intactText counts rows from 0, so 3 is the row written above, y 48 to 63. The pixel at x 367
    // belongs to cell 367 / 8 = 45, and its written neighbours stay intact.
    const std::bitset<vga::kColumns> row4 = s.intactText(3);
    EXPECT_TRUE(row4[44] && row4[46] && row4[47] && row4[50]) << "written cells";
    EXPECT_FALSE(row4[45]) << "a pixel drawn into a written blank";
    EXPECT_TRUE(row4[0]) << "a cleared cell with nothing drawn is a background blank";
    EXPECT_TRUE(s.intactText(6).none()) << "a line across the row";
    // A glyph pixel drawn again in the glyph's own colour leaves the cell as written.
    s.setDrawColour(14);
    s.setTextCell(7, 1);
    write(s, "\xDB");
    line(0, 100, 7, 100);
    // The long line had spoilt this cell; painting the block made it text again, and the short
    // line in the same colour changed no pixel. The next cell still carries the long line.
    EXPECT_TRUE(s.intactText(6)[0]);
    EXPECT_FALSE(s.intactText(6)[1]);

    s.setMode(-1);
    EXPECT_TRUE(s.intactText(0).all()) << "text mode has nothing but cells";
    // The limit follows the mode: text mode has rows 0 to 24.
    EXPECT_THROW((void)s.intactText(25), std::out_of_range);
}

TEST_F(ScreenTest, CoordinatesRoundToNearestHalvesToEven) {
    // clang-format off
    graphics();
    struct Case { double value; int expected; };
    // Adding 0.5 and cutting off would fail here: 0.49999999999999994 + 0.5 rounds up to 1. Huge
    // and infinite values stop at 2^30 on either side, so they still have a whole number to stand
    // for them.
    const Case cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},    {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
        {0.49999999999999994, 0}, {2.5000000000000004, 3}, {97.5, 98}, {-0.7, -1}, {639.4, 639},
        {1e300, 1 << 30}, {kInf, 1 << 30}, {-kInf, -(1 << 30)}, {-1e300, -(1 << 30)},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The other coordinate stays at 7, so each axis is tested by itself.
        s.moveTo(c.value, 7.0);
        EXPECT_EQ(s.currentX(), c.expected) << c.value;
        s.moveTo(7.0, c.value);
        EXPECT_EQ(s.currentY(), c.expected) << c.value;
    }
}

TEST_F(ScreenTest, LinesIncludeBothEndsAndAreSymmetric) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {40, 40, 40, 420}, {40, 40, 440, 40},  {10, 10, 10, 10},    {0, 0, 639, 479},
        {5, 7, 12, 10},    {100, 50, 97, 200}, {300, 300, 10, 290}, {0, 479, 639, 0},
        {20, 20, 21, 22},  {20, 20, 23, 21},   {10, 10, 14, 11},  // the last: a half-way step
    };
    for (const Case& c : cases) {
        graphics();
        s.setDrawColour(6);
        line(c.x0, c.y0, c.x1, c.y1);
        const auto forward = litPixels(s);
        EXPECT_EQ(s.pixel(c.x0, c.y0), 6);
        EXPECT_EQ(s.pixel(c.x1, c.y1), 6);
        EXPECT_EQ(s.currentX(), c.x1);
        EXPECT_EQ(s.currentY(), c.y1);
        // One pixel for every step along the longer axis, each within half a
        // pixel of the true line, so consecutive pixels touch.
        const int dx = c.x1 - c.x0, dy = c.y1 - c.y0;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        // From (5, 7) to (12, 10) the longer axis takes 7 steps, which makes 8 pixels with both
        // ends.
        EXPECT_EQ(forward.size(), static_cast<std::size_t>(steps + 1));
        for (const Point& p : forward) {
            const int major = xMajor ? p.x - c.x0 : p.y - c.y0;
            const int minor = xMajor ? p.y - c.y0 : p.x - c.x0;
            // A line of one point has no longer axis to divide by.
            const double slope =
                steps == 0 ? 0.0 : static_cast<double>(xMajor ? dy : dx) / (xMajor ? dx : dy);
            const double ideal = major * slope;
            // Half-way steps pass with either pixel: from (10, 10) to (14, 11) the true line is at
            // 10.5 where x is 12. The comparison with the reverse line below settles that both
            // directions pick the same one.
            EXPECT_LE(std::abs(minor - ideal), 0.5) << p.x << "," << p.y;
        }

        graphics();
        s.setDrawColour(6);
        line(c.x1, c.y1, c.x0, c.y0);
        EXPECT_EQ(litPixels(s), forward) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// A line with far ends shows on the screen exactly the pixels of its part
// that lies there, and costs no more than that part.
TEST_F(ScreenTest, FarLinesAreClippedExactlyAndFast) {
    graphics();
    s.setDrawColour(4);
    line(-1000, -500, 2000, 1000);  // slope one half, through (0, 0)
    const auto clipped = litPixels(s);
    graphics();
    s.setDrawColour(4);
    // The same slope, 319 over 638, with both ends on the screen. At x 639 the true line is at
    // 319.5, so that pixel is added as a line of one point.
    line(0, 0, 638, 319);
    line(639, 320, 639, 320);
    EXPECT_EQ(litPixels(s), clipped);

    const auto start = std::chrono::steady_clock::now();
    graphics();
    for (int i = 0; i < 500; ++i) {
        // Infinite ends are limited to 2^30, so walking the whole length would take about 2^31
        // steps for this line alone.
        line(-kInf, 240, kInf, 240);
        line(-1e300, -1e300, 1e300, 1e300);
        line(320, -1e18, 320, 1e18);
        line(1e9, 1e9, 2e9, 3e9);  // entirely off the screen
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, 240), 15) << x;
    for (int y = 0; y < 480; ++y) {
        ASSERT_EQ(s.pixel(320, y), 15) << y;
        ASSERT_EQ(s.pixel(y, y), 15) << y;
    }
    // The lines cross at (320, 240), (240, 240) and (320, 320), three different pixels that the
    // sum counts twice.
    EXPECT_EQ(litPixels(s).size(), 640u + 480u + 480u - 3u);  // less the three crossings
}

TEST_F(ScreenTest, NotANumberStaysOffTheScreen) {
    graphics();
    // Both ends have no number for x, which puts the whole line off the left edge although one y
    // is real.
    line(kNaN, kNaN, kNaN, 100);
    line(kNaN, 5, kNaN, kNaN);
    s.drawBox(2, kNaN, kNaN, kNaN, kNaN);
    EXPECT_TRUE(litPixels(s).empty());
    // From a real point towards NaN the line leaves the screen at the top left.
    line(10, 10, kNaN, kNaN);
    // NaN counts as equally far out on both axes, so the line is the diagonal from (10, 10) to (0,
    // 0), 11 pixels.
    EXPECT_EQ(litPixels(s).size(), 11u);
    EXPECT_EQ(s.pixel(0, 0), 15);
}

TEST_F(ScreenTest, DrawColourClampsAndIsIgnoredInTextMode) {
    struct Case {
        int value, expected;
    };
    const Case cases[] = {{0, 0}, {8, 8}, {15, 15}, {16, 15}, {-1, 15}, {INT32_MIN, 15}};
    graphics();
    for (const Case& c : cases) {
        s.setDrawColour(c.value);
        EXPECT_EQ(s.drawColour(), c.expected) << c.value;
    }
    s.setDrawColour(3);
    s.setMode(-1);
    s.setDrawColour(9);
    // The draw colour set in graphics outlives the switch to text mode, where the new value 9 is
    // ignored.
    EXPECT_EQ(s.drawColour(), 3);
}

TEST_F(ScreenTest, DrawingDoesNothingInTextMode) {
    const auto version = s.version();
    s.moveTo(5, 5);
    s.lineTo(100, 100);
    s.drawBox(2, 0, 0, 50, 50);
    s.drawBox(3, 0, 0, 50, 50);
    EXPECT_EQ(s.version(), version);
    // moveTo is ignored as well, not just the drawing.
    EXPECT_EQ(s.currentX(), 0);
}

TEST_F(ScreenTest, DrawBoxDrawsTheFourSidesOnly) {
    graphics();
    // A position away from every corner of the box, to show that drawBox does not move it.
    s.moveTo(7, 9);
    s.setDrawColour(8);
    s.drawBox(2, 440, 420, 40, 40);  // corners in either order
    EXPECT_EQ(s.currentX(), 7);
    EXPECT_EQ(s.currentY(), 9);
    for (int x = 40; x <= 440; ++x) {
        ASSERT_EQ(s.pixel(x, 40), 8) << x;
        ASSERT_EQ(s.pixel(x, 420), 8) << x;
    }
    for (int y = 40; y <= 420; ++y) {
        ASSERT_EQ(s.pixel(40, y), 8) << y;
        ASSERT_EQ(s.pixel(440, y), 8) << y;
    }
    // Two sides from x 40 to 440 make 401 pixels each; the other two add 379 each, as their
    // corners are already counted.
    EXPECT_EQ(litPixels(s).size(), 2u * 401u + 2u * 379u);

    // Sides beyond the screen are clipped; other controls draw nothing.
    graphics();
    s.drawBox(2, -10, -10, 2000, 100);
    // Of this box only the bottom side, y 100, crosses the screen.
    EXPECT_EQ(litPixels(s).size(), 640u);
    graphics();
    for (int control : {0, 1, 4, -2}) s.drawBox(control, 10, 10, 20, 20);
    EXPECT_TRUE(litPixels(s).empty());
    s.drawBox(3, 630, 470, 1e9, 1e9);
    // Control 3 fills the box: x 630 to 639 by y 470 to 479 is 100 pixels.
    EXPECT_EQ(litPixels(s).size(), 100u);
}

// The frames and grid of the plot, drawn as the plot set-up draws them.
TEST_F(ScreenTest, PlotGridPixels) {
    graphics();
    s.setBackground(7);
    s.setDrawColour(10);
    s.drawBox(2, 4, 20, 636, 440);
    s.setDrawColour(14);
    s.drawBox(2, 490, 280, 610, 400);
    s.setDrawColour(8);
    s.drawBox(2, 40, 40, 440, 420);
    for (int i = 0; i < 20; ++i) {
        // Whole numbers of this size are exact as float, so the nodes stay on their pixels: 40, 60
        // and so on up to 420.
        const double node = static_cast<float>(40 + 20 * i);
        line(node, 40.0, node, 420.0);
    }
    for (int i = 0; i < 20; ++i) {
        const double node = static_cast<float>(40 + 20 * i);
        line(40.0, node, 440.0, node);
    }
    struct Case {
        int x, y, index;
    };
    // The grid has lines at y 400 and x 440 but none below y 420, where index 0 must show up to
    // the outer frame at 440.
    const Case cases[] = {
        {430, 400, 8},  {440, 400, 8},  {420, 420, 8}, {420, 421, 0},  {420, 439, 0},
        {440, 421, 0},  {60, 425, 0},   {4, 20, 10},   {636, 440, 10}, {300, 440, 10},
        {490, 280, 14}, {610, 400, 14}, {0, 0, 0},     {639, 479, 0},  {50, 50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(s.pixel(c.x, c.y), c.index) << c.x << "," << c.y;
    // The end of the last horizontal line; the boxes before it have no part in the position.
    EXPECT_EQ(s.currentX(), 440);
    EXPECT_EQ(s.currentY(), 420);
    std::vector<std::uint32_t> out(640 * 480);
    s.render(out);
    EXPECT_EQ(out[0], 0x1C0000u);
    EXPECT_EQ(out[400 * 640 + 430], vga::packRgb(vga::kStandardPalette[8]));
}

TEST_F(ScreenTest, ConsoleKeepsTextModeAttributes) {
    s.setTextColour(0);
    s.setBackground(15);
    s.setTextCell(22, 78);
    write(s, "abc");
    s.setTextCell(22, 78);
    // The console takes over the attribute each cell already has. The first three characters land
    // on cells written as 0x70, the fourth on one that still has 0x07 although the current colours
    // would give 0x70.
    for (char c : std::string_view("XYZ!")) s.consolePut(static_cast<std::uint8_t>(c));
    EXPECT_EQ(s.cell(21, 77), (Cell{'X', 0x70}));
    EXPECT_EQ(s.cell(21, 79), (Cell{'Z', 0x70}));
    EXPECT_EQ(s.cell(22, 0), (Cell{'!', 0x07}));  // wrapped into an untouched cell
    EXPECT_EQ(s.cursorRow(), 22);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST_F(ScreenTest, ConsoleLineBreakScrollsAtTheLastRow) {
    s.setTextColour(2);
    s.setBackground(4);
    s.clearScreen(0);  // every cell 0x42
    s.setTextCell(1, 1);
    write(s, "first");
    s.setTextCell(24, 10);
    // From row 24 the break moves down to the last row without scrolling; the next one has no row
    // left and scrolls.
    s.consoleLineBreak();
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 0);
    EXPECT_EQ(s.cell(0, 0).byte, 'f');
    s.consoleLineBreak();
    EXPECT_EQ(s.cursorRow(), 24);
    // The cleared second row has moved up and replaced "first".
    EXPECT_EQ(s.cell(0, 0), (Cell{' ', 0x42}));
    for (int c = 0; c < 80; ++c) {
        // The row scrolled in has 0x07, while the cells from the clear keep 0x42.
        ASSERT_EQ(s.cell(24, c), (Cell{' ', 0x07})) << c;
        ASSERT_EQ(s.cell(23, c), (Cell{' ', 0x42})) << c;
    }

    graphics();
    s.setTextCell(30, 5);
    s.consolePut('A');
    s.consoleLineBreak();
    EXPECT_EQ(s.cell(28, 4), (Cell{'A', 15}));
    EXPECT_EQ(s.cursorRow(), 29);
    const auto a = vga::glyph('A');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(s.pixel(32 + x, 448 + y), (a[y] & (0x80 >> x)) ? 15 : 0) << x << "," << y;
    // Row 30 begins at y 464, so nothing may be lit there once the page has scrolled.
    for (const Point& p : litPixels(s)) ASSERT_LT(p.y, 464) << p.x;
}

TEST_F(ScreenTest, ConsoleInGraphicsPaintsWhite) {
    graphics();
    // Text colour 0 would make the character invisible; the console paints with 15 whatever the
    // text colour is.
    s.setTextColour(0);
    s.setDrawColour(2);
    s.drawBox(3, 0, 0, 639, 479);
    s.setTextCell(27, 6);
    s.consolePut('P');
    const auto p = vga::glyph('P');
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(s.pixel(40 + x, 416 + y), (p[y] & (0x80 >> x)) ? 15 : 0) << x << "," << y;
    EXPECT_EQ(s.cell(26, 5), (Cell{'P', 15}));
    // The first pixel right of the cell still shows the fill, so no more than 8 columns were
    // painted.
    EXPECT_EQ(s.pixel(48, 416), 2);
}

TEST_F(ScreenTest, BackspaceTakesBackAcrossAWrappedRow) {
    s.setTextColour(14);
    s.setBackground(1);
    s.setTextCell(3, 80);
    // Fills column 80, so the cursor has already wrapped to the next row when the backspace comes.
    write(s, "k");
    ASSERT_EQ(s.cursorRow(), 3);
    ASSERT_EQ(s.cursorColumn(), 0);
    s.consoleBackspace();
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.cursorColumn(), 79);
    // The blank keeps the attribute of the character it replaces.
    EXPECT_EQ(s.cell(2, 79), (Cell{' ', 0x1E}));
    s.consoleBackspace();
    EXPECT_EQ(s.cursorColumn(), 78);

    s.setTextCell(1, 1);
    const auto version = s.version();
    // There is no cell before the first one, so neither the cursor nor the version may change.
    s.consoleBackspace();
    EXPECT_EQ(s.cursorRow(), 0);
    EXPECT_EQ(s.cursorColumn(), 0);
    EXPECT_EQ(s.version(), version);

    graphics();
    s.setTextCell(5, 80);
    s.consolePut(0xDB);
    s.consoleBackspace();
    // The block's pixels must go too, not just the record of the cell.
    EXPECT_TRUE(litPixels(s).empty());
    EXPECT_EQ(s.cell(4, 79).byte, ' ');
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorColumn(), 79);
}

TEST_F(ScreenTest, RenderDrawsTextCellsFromTheFont) {
    s.setTextColour(14);
    s.setBackground(1);
    s.setTextCell(2, 3);
    write(s, "A");
    // 16 + 12 is light red, blinking.
    s.setTextColour(16 + 12);
    write(s, "A");
    ASSERT_EQ(s.renderWidth(), 640);
    ASSERT_EQ(s.renderHeight(), 400);
    const std::uint32_t yellow = 0xFFFF55, blue = 0x0000AA, lightRed = 0xFF5555, black = 0;
    const auto a = vga::glyph('A');
    // Makes sure the glyph has both empty and inked rows; without ink the comparison below would
    // prove little.
    EXPECT_EQ(a[0], 0);
    EXPECT_NE(a[7], 0);
    for (bool blinkVisible : {true, false}) {
        // Filled with a colour that is not in the palette, so a pixel that render() skips stands
        // out.
        std::vector<std::uint32_t> out(640 * 400, 0x123456);
        s.render(out, blinkVisible);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool ink = a[y] & (0x80 >> x);
                ASSERT_EQ(out[(16 + y) * 640 + 16 + x], ink ? yellow : blue);
                // In the hidden phase a blinking character takes the background colour, while the
                // steady one beside it stays as it is.
                ASSERT_EQ(out[(16 + y) * 640 + 24 + x], ink && blinkVisible ? lightRed : blue);
            }
        }
        EXPECT_EQ(out[0], black);
        EXPECT_EQ(out[399 * 640 + 639], black);
    }
    // One pixel short of the page must be refused, not written past.
    std::vector<std::uint32_t> tooSmall(640 * 400 - 1);
    EXPECT_THROW(s.render(tooSmall), std::invalid_argument);
}

// The packed indices a snapshot is made from show, through shownPalette(),
// exactly the picture render() gives a presenter: text pages with blinking
// cells in both phases, and mode 18 with a changed palette entry.
TEST_F(ScreenTest, PackedIndicesShowWhatRenderShows) {
    VirtualScreen text;
    text.setTextColour(20);  // blinking red
    text.setBackground(1);
    text.writeText("\x01\xdb Ab", 5);
    text.setTextCell(25, 78);
    text.setTextColour(14);
    text.writeText("\xb0\xb1\xb2", 3);  // past the last column: wraps and scrolls
    VirtualScreen graphics;
    graphics.setMode(18);
    // Each component is below 64, so entry 0 is loaded: red 0x30, green 0x20 and blue 0x10.
    graphics.setBackground(0x00102030);
    graphics.setDrawColour(9);
    graphics.drawBox(2, 1, 1, 638, 478);
    graphics.moveTo(0, 479);
    graphics.lineTo(639, 0);
    for (const VirtualScreen* screen : {&text, &graphics}) {
        for (bool blinkVisible : {true, false}) {
            const std::size_t count =
                static_cast<std::size_t>(screen->renderWidth() * screen->renderHeight());
            std::vector<std::uint32_t> shown(count);
            screen->render(shown, blinkVisible);
            // Two pixels share a byte, which is why half the count is enough.
            std::vector<std::uint8_t> packed(count / 2);
            screen->renderPackedIndices(packed, blinkVisible);
            for (std::size_t i = 0; i < count; ++i) {
                // The left pixel of a pair sits in the high four bits: pixel 6 is the upper half
                // of byte 3, pixel 7 the lower.
                const int index = i % 2 ? packed[i / 2] & 15 : packed[i / 2] >> 4;
                ASSERT_EQ(vga::packRgb(screen->shownPalette()[static_cast<std::size_t>(index)]), shown[i])
                    << (screen == &text ? "text" : "mode 18") << ", blink " << blinkVisible << ", pixel "
                    << i;
            }
            std::vector<std::uint8_t> tooSmall(count / 2 - 1);
            EXPECT_THROW(screen->renderPackedIndices(tooSmall), std::invalid_argument);
        }
    }
}

TEST_F(ScreenTest, VersionsFollowWhatIsShown) {
    struct Step {
        const char* what;
        void (*run)(VirtualScreen&);
        // `shown` expects version() to change, `pixels` expects pixelVersion() to. A cursor move
        // in graphics changes the first alone.
        bool shown, pixels;
    };
    // The steps run in this order on one screen and build on each other: "same cursor" needs the
    // step before it, and the lines start where the moves left the position.
    const Step steps[] = {
        {"text colour", [](VirtualScreen& v) { v.setTextColour(3); }, false, false},
        {"text background", [](VirtualScreen& v) { v.setBackground(3); }, false, false},
        {"text write", [](VirtualScreen& v) { v.writeText("a", 1); }, true, false},
        {"text cursor", [](VirtualScreen& v) { v.setTextCell(9, 9); }, true, false},
        {"same cursor", [](VirtualScreen& v) { v.setTextCell(9, 9); }, false, false},
        {"console", [](VirtualScreen& v) { v.consolePut('b'); }, true, false},
        {"mode 18", [](VirtualScreen& v) { v.setMode(18); }, true, true},
        {"move", [](VirtualScreen& v) { v.moveTo(3, 3); }, false, false},
        {"line", [](VirtualScreen& v) { v.lineTo(30, 3); }, true, true},
        {"move off the screen", [](VirtualScreen& v) { v.moveTo(-50, -50); }, false, false},
        {"off-screen line", [](VirtualScreen& v) { v.lineTo(-10, -90); }, false, false},
        {"graphics write", [](VirtualScreen& v) { v.writeText("a", 1); }, true, true},
        {"graphics cursor", [](VirtualScreen& v) { v.setTextCell(2, 2); }, true, false},
        {"background", [](VirtualScreen& v) { v.setBackground(7); }, true, true},
        {"rejected background", [](VirtualScreen& v) { v.setBackground(64); }, false, false},
        {"clear", [](VirtualScreen& v) { v.clearScreen(0); }, true, true},
        {"text mode", [](VirtualScreen& v) { v.setMode(-1); }, true, true},
    };
    for (const Step& step : steps) {
        // Read anew before each step and compared for change only, so a step may raise a version
        // by any amount.
        const auto version = s.version(), pixels = s.pixelVersion();
        step.run(s);
        EXPECT_EQ(s.version() != version, step.shown) << step.what;
        EXPECT_EQ(s.pixelVersion() != pixels, step.pixels) << step.what;
    }
}

TEST_F(ScreenTest, AccessorsRejectIndicesOutsideTheScreen) {
    EXPECT_THROW(s.cell(25, 0), std::out_of_range);  // text mode has 25 rows
    EXPECT_THROW(s.cell(0, 80), std::out_of_range);
    EXPECT_THROW(s.cell(-1, 0), std::out_of_range);
    EXPECT_THROW(s.pixel(640, 0), std::out_of_range);
    EXPECT_THROW(s.pixel(0, -1), std::out_of_range);
    graphics();
    // The last row and column of graphics; this row does not exist in text mode, so the check has
    // to follow the current mode.
    EXPECT_NO_THROW(s.cell(29, 79));
    EXPECT_THROW(s.cell(30, 0), std::out_of_range);
    EXPECT_NO_THROW(s.pixel(639, 479));
}

}  // namespace
