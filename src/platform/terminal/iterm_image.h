// The mode-18 picture as an iTerm2 inline image: an indexed PNG of the
// screen's exact palette at a whole-number scale, shown at exactly its own
// pixel size so the terminal does not resample it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/screen/vga_screen.h"

namespace term {

// `pixels` holds width x height palette indices (0..15), row by row; every
// pixel becomes a scale x scale square. Empty for a scale below 1, too few
// pixels, or a PNG that could not be made.
std::string encodeIterm(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale);

}  // namespace term
