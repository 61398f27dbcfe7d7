// The mode-18 picture as a kitty graphics image: the screen's exact RGB at
// a whole-number scale, so the terminal neither blends nor re-quantises it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/screen/vga_screen.h"

namespace term {

// `pixels` holds width x height palette indices (0..15), row by row; every
// pixel becomes a scale x scale square. Sent compressed, in the protocol's
// chunks, placed at the cursor without moving it. Empty for a scale below 1
// or too few pixels.
std::string encodeKitty(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale);

// Removes every kitty image: they are kept apart from the text.
inline constexpr std::string_view kDeleteKittyImages = "\x1b_Ga=d\x1b\\";

}  // namespace term
