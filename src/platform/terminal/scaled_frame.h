// What the image encoders share: the screen's index frame, checked and
// enlarged by a whole number, and its palette as 8-bit components.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/screen/vga_screen.h"

namespace term {

// `pixels` holds at least width x height indices and can be shown at `scale`.
inline bool drawableFrame(std::span<const std::uint8_t> pixels, int width, int height, int scale) {
    return scale >= 1 && width > 0 && height > 0 &&
           pixels.size() >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The frame with every pixel a scale x scale square, indices 0..15, row by
// row. The frame must be drawable.
inline std::vector<std::uint8_t> scaledIndices(std::span<const std::uint8_t> pixels, int width, int height,
                                               int scale) {
    const auto s = static_cast<std::size_t>(scale), w = static_cast<std::size_t>(width);
    const std::size_t outWidth = w * s, outHeight = static_cast<std::size_t>(height) * s;
    std::vector<std::uint8_t> out(outWidth * outHeight);
    for (std::size_t y = 0; y < outHeight; ++y) {
        const std::uint8_t* row = pixels.data() + (y / s) * w;
        for (std::size_t x = 0; x < outWidth; ++x) out[y * outWidth + x] = row[x / s] & 15u;
    }
    return out;
}

// Red, green and blue of each palette entry, 8 bits each, as the display
// shows them.
inline std::array<std::array<std::uint8_t, 3>, 16> paletteRgb(const std::array<vga::Rgb, 16>& palette) {
    std::array<std::array<std::uint8_t, 3>, 16> rgb{};
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint32_t c = vga::packRgb(palette[i]);
        rgb[i] = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                  static_cast<std::uint8_t>(c)};
    }
    return rgb;
}

}  // namespace term
