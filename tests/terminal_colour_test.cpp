// Colour mapping of the terminal presenter: VGA colours on 16, 256 and
// true-colour terminals.
#include <gtest/gtest.h>

#include "platform/terminal/ansi_colour.h"

using namespace term;

namespace {

// The standard colours as a display shows them, 8 bits per component.
constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(TerminalColour, StandardPaletteReachesTheDisplayAtFullRange) {
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(vga::packRgb(vga::kStandardPalette[static_cast<std::size_t>(i)]), kVga[i])
            << "colour " << i;
}

TEST(TerminalColour, SixteenColoursUseAnsiNumbering) {
    // VGA numbers blue 1 and red 4; ANSI red 1 and blue 4.
    const char* foreground[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                  "90", "94", "92", "96", "91", "95", "93", "97"};
    const char* background[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
    for (const ColourDepth depth : {ColourDepth::Ansi16, ColourDepth::Vga16})
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(sgrForeground(kVga[i], depth), foreground[i]) << "colour " << i;
            if (i < 8) { EXPECT_EQ(sgrBackground(kVga[i], depth), background[i]) << "colour " << i; }
        }
}

// Most terminals show ANSI 3 as a dark yellow: the title page's white on
// brown band would be white on yellow. Where a pair would lose its contrast
// so, the nearest background that keeps it is taken; the Linux console
// shows the VGA's own brown and keeps it.
TEST(TerminalColour, SixteenColoursKeepTheContrastOfEachPair) {
    const struct {
        int fg, bg;
        const char* ansi16;
        // clang-format off
    } cases[] = {
        {15, 6, "97;41"},   // white on brown: on red
        {14, 6, "93;41"},   // yellow on brown
        {0, 7, "30;47"},    // black on light grey, as it is
        {10, 0, "92;40"},   {7, 0, "37;40"},  {6, 0, "33;40"},
        {0, 6, "30;43"},    // black on the dark yellow reads well
        {6, 6, "33;43"},    // a blank in the band: nothing to read
        {15, 1, "97;44"},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(sgrColours(kVga[c.fg], kVga[c.bg], ColourDepth::Ansi16), c.ansi16)
            << c.fg << " on " << c.bg;
        EXPECT_EQ(sgrColours(kVga[c.fg], kVga[c.bg], ColourDepth::Vga16),
                  sgrForeground(kVga[c.fg], ColourDepth::Vga16) + ';' +
                      sgrBackground(kVga[c.bg], ColourDepth::Vga16));
    }
    EXPECT_EQ(sgrColours(kVga[15], kVga[6], ColourDepth::TrueColour), "38;2;255;255;255;48;2;170;85;0");
}

TEST(TerminalColour, SixteenColoursTakeTheNearestForOtherShades) {
    // The near-black dark red that a background value of 7 gives in mode 18.
    EXPECT_EQ(nearestVga(0x1C0000), 0);
    EXPECT_EQ(nearestVga(0xB06010), 6);  // brownish
    EXPECT_EQ(nearestVga(0xF0F0F0), 15);
}

TEST(TerminalColour, Indexed256TakesTheNearestCubeOrGreyEntry) {
    const struct {
        std::uint32_t rgb;
        int index;
    } cases[] = {
        {0x000000, 16},  {0xFFFFFF, 231}, {0xAAAAAA, 248},  // light grey: grey ramp 168
        {0x555555, 240},                                    // dark grey: grey ramp 88
        {0xAA5500, 130},                                    // brown stays brown (175,95,0)
        {0x0000AA, 19},  {0x55FF55, 83},  {0xFFFF55, 227},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest256(c.rgb), c.index) << std::hex << c.rgb;
    EXPECT_EQ(sgrForeground(0xAA5500, ColourDepth::Indexed256), "38;5;130");
    EXPECT_EQ(sgrBackground(0xAA5500, ColourDepth::Indexed256), "48;5;130");
}

TEST(TerminalColour, TrueColourIsExact) {
    EXPECT_EQ(sgrForeground(0xAA5500, ColourDepth::TrueColour), "38;2;170;85;0");
    EXPECT_EQ(sgrBackground(0x1C0000, ColourDepth::TrueColour), "48;2;28;0;0");
}

TEST(TerminalColour, DepthFromTheEnvironment) {
    const struct {
        const char* colorterm;
        const char* term;
        ColourDepth depth;
    } cases[] = {
        {"truecolor", "xterm", ColourDepth::TrueColour},
        {"24bit", "", ColourDepth::TrueColour},
        {"", "xterm-256color", ColourDepth::Indexed256},
        {"", "tmux-256color", ColourDepth::Indexed256},
        {"", "xterm", ColourDepth::Ansi16},
        {"", "linux", ColourDepth::Vga16},
        {"", "", ColourDepth::Ansi16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectColourDepth(c.colorterm, c.term), c.depth) << c.colorterm << " / " << c.term;
}

}  // namespace
