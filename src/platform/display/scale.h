// The largest whole scale at which a picture fits: every display shows the
// screen at whole multiples of its pixels, never a blurred scale between.
#pragma once

#include <algorithm>

namespace display {

// The largest n at which n * width x n * height fits in room, 0 when not even
// 1 does (or nothing is to be fitted).
constexpr long wholeScale(long roomWidth, long roomHeight, long width, long height) {
    if (width <= 0 || height <= 0 || roomWidth < width || roomHeight < height) return 0;
    return std::min(roomWidth / width, roomHeight / height);
}

}  // namespace display
