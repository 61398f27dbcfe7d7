// How the window shows the virtual screen: where the picture goes in the
// window and how it is scaled. The cursor and the blink clock are those of
// every display (platform/display/).
//
// The screen is shown like a VGA monitor shows it: the picture always fills
// a 4:3 area. Mode 18 (640 x 480) has square pixels there; the 640 x 400
// text page is stretched to the same 4:3 area, so its pixels are 1.2 times
// taller than wide, as on the monitor. The area is a whole multiple of
// 640 x 480 whenever the window is large enough (black bars around it), so
// the frame is replicated pixel for pixel. The text page's 1.2 stretch cannot
// be whole: it is first replicated by whole factors and only the remaining
// fraction is filtered, which keeps the glyphs sharp and every row of them
// equally tall.
//
// Header only: the window module and the tests use it without linking the
// platform library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/display/scale.h"

namespace window {

inline constexpr int kAreaWidth = 640;  // the 4:3 shape of the monitor
inline constexpr int kAreaHeight = 480;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The 4:3 area in a drawable of outW x outH pixels, centred: the largest
// whole multiple of 640 x 480 that fits, or, in a smaller drawable, the
// largest 4:3 rectangle that fits. Empty for an empty drawable.
constexpr Rect pictureArea(int outW, int outH) {
    if (outW <= 0 || outH <= 0) return {};
    int w = 0, h = 0;
    const auto scale = static_cast<int>(display::wholeScale(outW, outH, kAreaWidth, kAreaHeight));
    if (scale >= 1) {
        w = kAreaWidth * scale;
        h = kAreaHeight * scale;
    } else if (static_cast<long long>(outW) * 3 <= static_cast<long long>(outH) * 4) {
        w = outW;
        h = std::max(1, outW * 3 / 4);
    } else {
        h = outH;
        w = std::max(1, outH * 4 / 3);
    }
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

// The room a window's frame takes around its drawable area: title bar,
// borders. Unknown until the window is on the screen.
struct Decoration {
    int w = 0, h = 0;
};
// What a new window leaves for its frame and for panels the display does not
// report, before the real frame is known: a title bar and some.
inline constexpr Decoration kDecorationGuess{16, 80};

// The whole scale of a window whose frame takes `frame`: the largest at
// which the window and its frame fit in the usable area of the display, at
// least 1.
constexpr int fittingScale(int usableW, int usableH, Decoration frame = kDecorationGuess) {
    // At most usableW / 640, so an int.
    return static_cast<int>(std::max(
        1L, display::wholeScale(long{usableW} - frame.w, long{usableH} - frame.h, kAreaWidth, kAreaHeight)));
}

// How a w x h picture reaches an area: replicated by whole factors in
// software into a texture of texW x texH, which the renderer then scales to
// the area, filtered only when a fraction is left.
struct Upscale {
    int factorX = 1, factorY = 1;
    int texW = 0, texH = 0;
    bool filtered = false;
    friend bool operator==(const Upscale&, const Upscale&) = default;
};

constexpr Upscale upscaleFor(int w, int h, const Rect& area) {
    if (w <= 0 || h <= 0) return {};
    const int fx = std::max(1, area.w / w);
    const int fy = std::max(1, area.h / h);
    if (w * fx == area.w && h * fy == area.h) {
        // Whole factors: the renderer replicates the picture itself.
        return {1, 1, w, h, false};
    }
    return {fx, fy, w * fx, h * fy, true};
}

// Replicates each pixel of `part` of a w x h picture into fx x fy pixels of
// `out`, which points at where the part's first pixel goes and whose rows are
// `pitch` pixels apart (pitch >= part.w * fx). A part that does not lie
// inside the picture is not copied.
inline void replicate(std::span<const std::uint32_t> in, int w, int h, const Rect& part, int fx, int fy,
                      std::uint32_t* out, int pitch) {
    if (w <= 0 || h <= 0 || fx <= 0 || fy <= 0) return;
    if (in.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
    if (part.x < 0 || part.y < 0 || part.w <= 0 || part.h <= 0 || part.x + part.w > w || part.y + part.h > h)
        return;
    for (int y = 0; y < part.h; ++y) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * fy * pitch;
        const std::uint32_t* src = in.data() + static_cast<std::ptrdiff_t>(part.y + y) * w + part.x;
        for (int x = 0; x < part.w; ++x) std::fill_n(row + static_cast<std::ptrdiff_t>(x) * fx, fx, src[x]);
        for (int k = 1; k < fy; ++k)
            std::copy_n(row, static_cast<std::ptrdiff_t>(part.w) * fx,
                        row + static_cast<std::ptrdiff_t>(k) * pitch);
    }
}

// The pixels of the 8 x 16 text cell at a 0-based row and column.
constexpr Rect cellPixels(int row, int column) { return {column * 8, row * 16, 8, 16}; }

}  // namespace window
