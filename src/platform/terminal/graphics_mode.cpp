/*
 * Decides how a picture is sent to the terminal and prepares the indexed picture for it. The
 * choice comes from an override name, read by parseGraphicsMode, or else from what the terminal
 * has confirmed. The picture helpers share one convention: the low four bits of a pixel are its
 * palette index, and index 0 is background. For cells, a picture is first shrunk to its final
 * pixel size, then reduced to one colour per cell, and toRgb8 comes last because it drops the
 * indices the other two count. No state is kept between calls.
 */
#include "graphics_mode.h"

#include <algorithm>
#include <cmath>

namespace term {

std::optional<GraphicsMode> parseGraphicsMode(std::string_view name) {
    if (name == "symbols") return GraphicsMode::Symbols;
    if (name == "sixel") return GraphicsMode::Sixel;
    if (name == "kitty") return GraphicsMode::Kitty;
    if (name == "iterm") return GraphicsMode::Iterm;
    if (name == "none") return GraphicsMode::None;
    return std::nullopt;
}

GraphicsMode chooseGraphicsMode(std::string_view override, bool insideMultiplexer, ImageSupport support) {
    // An empty or misspelt override parses to nullopt and falls through to detection, whereas
    // "none" is a real value and returns here.
    if (auto chosen = parseGraphicsMode(override)) return *chosen;
    if (insideMultiplexer) return GraphicsMode::Symbols;
    if (support.kitty) return GraphicsMode::Kitty;
    if (support.iterm) return GraphicsMode::Iterm;
    if (support.sixel) return GraphicsMode::Sixel;
    return GraphicsMode::Symbols;
}

IndexedImage shrinkKeepingLines(const IndexedImage& image, int width, int height) {
    IndexedImage out;
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return out;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // Source columns [x0, x1) of each new column; at least one each, so a
    // picture that grows repeats pixels instead of leaving gaps.
    std::vector<int> columnStart(static_cast<std::size_t>(width) + 1);
    // Runs up to and including width, so the last entry is image.width and the final column has an
    // end. Ten source columns on four new ones start at 0, 2, 5, 7 and end at 10, which gives
    // widths of 2, 3, 2 and 3.
    for (int x = 0; x <= width; ++x)
        columnStart[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long>(x) * image.width / width);
    // Shared by all the new pixels, so it must be all zero again before the next one starts
    // counting.
    std::array<int, 16> count{};
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<long>(y) * image.height / height);
        // When two rows grow to four, y0 is 0, 0, 1, 1 and each range is one row. Since y0 is at
        // most image.height - 1, the forced extra row stays inside the picture.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long>(y + 1) * image.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = columnStart[static_cast<std::size_t>(x)];
            const int x1 = std::max(x0 + 1, columnStart[static_cast<std::size_t>(x) + 1]);
            // The most common colour but the background, the lowest index
            // among equals, counted as the pixels come.
            std::uint8_t best = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row =
                    &image.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width)];
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t c = row[sx] & 0x0F;
                    if (c == 0) continue;
                    const int n = ++count[c];
                    // Tracking the leader while counting saves a second pass over the sixteen
                    // counts. For pixels 9, 3, 9 the leader goes 9, then 3 on the tie, then 9 with
                    // two.
                    if (best == 0 || n > count[best] || (n == count[best] && c < best)) best = c;
                }
            }
            // Only what was counted is set back.
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row =
                    &image.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width)];
                for (int sx = x0; sx < x1; ++sx) count[row[sx] & 0x0F] = 0;
            }
            out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] = best;
        }
    }
    return out;
}

void keepOneColourPerCell(IndexedImage& image, int cellWidth, int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return;
    // Taken before any block is recoloured and not updated afterwards, so the result doesn't
    // depend on the order in which blocks are visited.
    std::array<long, 16> total{};
    for (std::uint8_t p : image.pixels) ++total[p & 0x0F];
    auto at = [&](int x, int y) -> std::uint8_t& {
        return image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)];
    };
    for (int y0 = 0; y0 < image.height; y0 += cellHeight) {
        // Blocks at the right and bottom edges may be smaller than a cell.
        const int y1 = std::min(y0 + cellHeight, image.height);
        for (int x0 = 0; x0 < image.width; x0 += cellWidth) {
            const int x1 = std::min(x0 + cellWidth, image.width);
            std::array<long, 16> count{};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ++count[at(x, y) & 0x0F];
            std::size_t best = 0;
            for (std::size_t i = 1; i < 16; ++i) {
                // count[i] / total[i] > count[best] / total[best], without division.
                if (count[i] == 0) continue;
                // With 6 of 600 pixels of colour 8 and 3 of 30 of colour 4 in a block, 3 * 600
                // beats 6 * 30, so colour 4 wins although it has fewer pixels here. A tie keeps
                // the lower index.
                if (best == 0 || count[i] * total[best] > count[best] * total[i]) best = i;
            }
            if (best == 0) continue;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (at(x, y) != 0) at(x, y) = static_cast<std::uint8_t>(best);
        }
    }
}

std::vector<std::uint8_t> toRgb8(const IndexedImage& image, const std::array<std::uint32_t, 16>& palette) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (std::uint8_t index : image.pixels) {
        const std::uint32_t c = palette[index & 0x0F];
        // The casts keep the low byte, so 0x12AB34 is stored as 12, AB, 34.
        rgb.push_back(static_cast<std::uint8_t>(c >> 16));
        rgb.push_back(static_cast<std::uint8_t>(c >> 8));
        rgb.push_back(static_cast<std::uint8_t>(c));
    }
    return rgb;
}

}  // namespace term
