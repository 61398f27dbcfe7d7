// A short message the window shows over its picture for a moment (the F12
// confirmation). It belongs to the window alone: drawn after the picture is
// copied to the window, never into the virtual screen, so no snapshot or
// screenshot holds it.
//
// Header only: the window module and the tests use it without linking the
// platform library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "presentation.h"

namespace window {

inline constexpr std::uint64_t kNoticeMs = 2500;
inline constexpr int kNoticeMargin = 4;                   // pixels around the text
inline constexpr std::uint32_t kNoticeText = 0xFFFF55;    // VGA yellow
inline constexpr std::uint32_t kNoticeGround = 0x0000AA;  // on VGA blue
// The bar's own line (the probe's readout, the field's title): VGA light
// grey on the black around the picture.
inline constexpr std::uint32_t kBarText = 0xAAAAAA;
inline constexpr std::uint32_t kBarGround = 0x000000;

struct NoticePicture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};

// CP866 `text` in the 8 x 16 font, one line, with a margin. `glyph` gives
// the 16 rows of a byte's glyph, most significant bit leftmost.
template <class GlyphOf>
NoticePicture paintNotice(std::string_view text, GlyphOf glyph, std::uint32_t ink = kNoticeText,
                          std::uint32_t ground = kNoticeGround) {
    NoticePicture out;
    out.w = static_cast<int>(text.size()) * 8 + 2 * kNoticeMargin;
    out.h = 16 + 2 * kNoticeMargin;
    out.pixels.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), ground);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::span<const std::uint8_t, 16> rows = glyph(static_cast<std::uint8_t>(text[i]));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[static_cast<std::size_t>(y)] & (0x80 >> x))
                    out.pixels[static_cast<std::size_t>(kNoticeMargin + y) * static_cast<std::size_t>(out.w) +
                               static_cast<std::size_t>(kNoticeMargin) + i * 8 +
                               static_cast<std::size_t>(x)] = ink;
    }
    return out;
}

// Where a w x h notice goes in a drawable of outW x outH whose picture lies
// in `area`: at the picture's whole scale, in the bar below the picture when
// it fits there (full screen, a tall window), else over the picture's lower
// left corner. Narrowed to the drawable if the text is wider.
constexpr Rect noticePlace(int outW, int outH, const Rect& area, int w, int h) {
    if (outW <= 0 || outH <= 0 || w <= 0 || h <= 0) return {};
    const int scale = std::max(1, area.w / kAreaWidth);
    const int nw = std::min(w * scale, outW), nh = std::min(h * scale, outH);
    const int below = outH - (area.y + area.h);
    const int x = std::clamp(area.x, 0, outW - nw);
    if (below >= nh) return {x, area.y + area.h + (below - nh) / 2, nw, nh};
    return {x, std::clamp(area.y + area.h - nh, 0, outH - nh), nw, nh};
}

}  // namespace window
