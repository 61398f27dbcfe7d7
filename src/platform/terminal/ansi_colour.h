// Colours on an ANSI terminal: how many it has, and the SGR parameters that
// come closest to a VGA colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen/vga_screen.h"

namespace term {

// Ansi16: the 16 ANSI colours as terminals show them, where colour 3 is a
// dark yellow; Vga16: the same 16 as the Linux console shows them, the
// VGA's own colours (3 is brown there).
enum class ColourDepth { Ansi16, Vga16, Indexed256, TrueColour };

// From COLORTERM and TERM, as terminals announce themselves.
ColourDepth detectColourDepth(std::string_view colorterm, std::string_view termName);

// The nearest entry 16..255 of the xterm 256-colour palette (the colour cube
// and the grey ramp; entries 0..15 are left out because every terminal theme
// redefines them).
int nearest256(std::uint32_t rgb);
// The nearest of the 16 standard VGA colours, as a VGA index 0..15.
int nearestVga(std::uint32_t rgb);
// The ANSI colour number 0..7 of VGA colour 0..7: the two number their
// colours with red and blue swapped (VGA 1 is blue, ANSI 1 is red).
constexpr int ansiFromVga(int vga) { return ((vga & 1) << 2) | (vga & 2) | ((vga & 4) >> 2); }

// SGR parameters (without CSI and 'm') for a text or background colour.
std::string sgrForeground(std::uint32_t rgb, ColourDepth depth);
std::string sgrBackground(std::uint32_t rgb, ColourDepth depth);

// Both, for text in `foreground` on `background`. With 16 ANSI colours a
// pair the terminal would show with too little contrast (white on brown,
// which most terminals show as white on yellow) gets the background nearest
// to its own that keeps the contrast.
std::string sgrColours(std::uint32_t foreground, std::uint32_t background, ColourDepth depth);

}  // namespace term
