// The mode-18 picture as a sixel image with the screen's own palette.
//
// A general-purpose encoder maps the picture onto a palette of its own
// choosing, and the VGA colours drift (the plot's near-black dark red turns
// grey). An indexed picture of 16 colours needs no choice at all: the
// palette is defined as it is, and each six-row band is written colour by
// colour with run-length codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/screen/vga_screen.h"

namespace term {

// `pixels` holds width x height palette indices (0..15), row by row; every
// pixel becomes a scale x scale square. Empty for a scale below 1 or too
// few pixels. The image starts at the cursor. It is filled out to whole
// cells of cellWidth x cellHeight pixels in the background (index 0): a
// terminal shows the part of a cell that a picture leaves in its own
// colours (a white band under the plot on a light terminal).
std::string encodeSixel(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale, int cellWidth = 1,
                        int cellHeight = 1);

// A DAC component 0..63 as the percentage 0..100 that sixel colours take.
constexpr int sixelPercent(std::uint8_t dac) { return (dac * 200 + 63) / 126; }

}  // namespace term
