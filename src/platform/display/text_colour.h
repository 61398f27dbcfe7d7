// The colours of the text page, as a display shows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen/vga_screen.h"

namespace display {

// 0x00RRGGBB of a text-mode colour 0..15 (an attribute's text colour, or a
// background 0..7); higher bits are ignored.
constexpr std::uint32_t textRgb(int colour) {
    return vga::packRgb(vga::kStandardPalette[static_cast<std::size_t>(colour & 0x0F)]);
}

}  // namespace display
