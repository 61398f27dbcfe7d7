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
#include <optional>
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

// Below the picture the window keeps a bar of its own, one line of the
// font with a margin, for what the window says beside the screen (the
// probe's readout, the F12 notice): never drawn into the picture. It is as
// tall at every scale, so that it costs a window no scale it had before.
inline constexpr int kBarHeight = 24;

// Where the picture and the bar go in a drawable of outW x outH: the picture
// as pictureArea places it in what the bar leaves (the whole drawable when
// that is no more than the bar), the bar the full width below it, empty when
// there is no room for one.
struct WindowLayout {
    Rect picture, bar;
};
constexpr WindowLayout windowLayout(int outW, int outH) {
    if (outW <= 0 || outH <= kBarHeight) return {pictureArea(outW, outH), {}};
    const Rect picture = pictureArea(outW, outH - kBarHeight);
    const int below = picture.y + picture.h;
    return {picture, {0, below, outW, outH - below}};
}

// The room a window's frame takes around its drawable area: title bar,
// borders. Unknown until the window is on the screen.
struct Decoration {
    int w = 0, h = 0;
};
// What a new window leaves for its frame and for panels the display does not
// report, before the real frame is known: a title bar and some. With the
// bar, 80 pixels in all, as it was before the window had one.
inline constexpr Decoration kDecorationGuess{16, 80 - kBarHeight};

// The whole scale of a window whose frame takes `frame`: the largest at
// which the window, its bar and its frame fit in the usable area of the
// display, at least 1.
constexpr int fittingScale(int usableW, int usableH, Decoration frame = kDecorationGuess) {
    // At most usableW / 640, so an int.
    return static_cast<int>(
        std::max(1L, display::wholeScale(long{usableW} - frame.w, long{usableH} - frame.h - kBarHeight,
                                         kAreaWidth, kAreaHeight)));
}

// The drawable of a window at whole scale `scale`: the picture and the bar.
constexpr int windowWidth(int scale) { return kAreaWidth * scale; }
constexpr int windowHeight(int scale) { return kAreaHeight * scale + kBarHeight; }

// The pixel of a w x h picture shown in `area` under the drawable's point
// (x, y), or none outside the picture.
struct Pixel {
    int x = 0, y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
constexpr std::optional<Pixel> picturePixelAt(const Rect& area, int w, int h, double x, double y) {
    if (area.w <= 0 || area.h <= 0 || w <= 0 || h <= 0) return std::nullopt;
    const double px = (x - area.x) * w / area.w, py = (y - area.y) * h / area.h;
    if (!(px >= 0 && px < w && py >= 0 && py < h)) return std::nullopt;
    return Pixel{static_cast<int>(px), static_cast<int>(py)};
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
