#include "sixel_image.h"

#include <algorithm>
#include <vector>

#include "scaled_frame.h"

namespace term {

namespace {

void appendNumber(std::string& out, int n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) out += digits[--count];
}

// `count` copies of one sixel: literally when that is shorter than "!n".
void appendRun(std::string& out, char sixel, int count) {
    if (count > 3) {
        out += '!';
        appendNumber(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

std::string encodeSixel(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale, int cellWidth, int cellHeight) {
    if (!drawableFrame(pixels, width, height, scale)) return {};
    const int pictureWidth = width * scale, pictureHeight = height * scale;
    const auto wholeCells = [](int pixelCount, int cell) {
        return cell > 1 ? (pixelCount + cell - 1) / cell * cell : pixelCount;
    };
    const int outWidth = wholeCells(pictureWidth, cellWidth),
              outHeight = wholeCells(pictureHeight, cellHeight);
    const int padWidth = outWidth - pictureWidth;
    std::string out;
    // About what a band of the plot takes; the picture grows by its bands.
    out.reserve(static_cast<std::size_t>(outHeight) * 48);
    // P2 = 1: every pixel is written, none left to a background of the
    // terminal's choosing; aspect 1:1 and the size in the raster attributes.
    out += "\x1bP0;1;0q\"1;1;";
    appendNumber(out, outWidth);
    out += ';';
    appendNumber(out, outHeight);
    for (int i = 0; i < 16; ++i) {
        const vga::Rgb& c = palette[static_cast<std::size_t>(i)];
        out += '#';
        appendNumber(out, i);
        out += ";2;";
        appendNumber(out, sixelPercent(c.r));
        out += ';';
        appendNumber(out, sixelPercent(c.g));
        out += ';';
        appendNumber(out, sixelPercent(c.b));
    }

    // Six-bit masks per colour and source column for one band; a scaled
    // picture repeats each column, so runs are counted in source columns.
    std::vector<std::uint8_t> masks(static_cast<std::size_t>(16) * static_cast<std::size_t>(width));
    for (int top = 0; top < outHeight; top += 6) {
        std::fill(masks.begin(), masks.end(), std::uint8_t{0});
        std::uint16_t used = 0;
        std::uint8_t bandRows = 0;
        for (int k = 0; k < 6 && top + k < outHeight; ++k) {
            const auto bit = static_cast<std::uint8_t>(1u << k);
            bandRows = static_cast<std::uint8_t>(bandRows | bit);
            if (top + k >= pictureHeight) {
                // Below the picture, to the cell's end: background.
                for (int x = 0; x < width; ++x) masks[static_cast<std::size_t>(x)] |= bit;
                used = static_cast<std::uint16_t>(used | 1u);
                continue;
            }
            const std::uint8_t* row =
                pixels.data() + static_cast<std::size_t>((top + k) / scale) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) {
                const unsigned colour = row[x] & 15u;
                masks[colour * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] |= bit;
                used = static_cast<std::uint16_t>(used | (1u << colour));
            }
        }
        if (padWidth > 0) used = static_cast<std::uint16_t>(used | 1u);
        bool firstColour = true;
        for (int colour = 0; colour < 16; ++colour) {
            if ((used & (1u << colour)) == 0) continue;
            if (!firstColour) out += '$';  // back to the band's start for the next colour
            firstColour = false;
            out += '#';
            appendNumber(out, colour);
            const std::uint8_t* mask =
                masks.data() + static_cast<std::size_t>(colour) * static_cast<std::size_t>(width);
            // Columns after the last one set need not be written, unless
            // the background goes on to the cell's end.
            const bool padded = colour == 0 && padWidth > 0;
            int end = width;
            while (!padded && end > 0 && mask[end - 1] == 0) --end;
            for (int x = 0; x < end;) {
                int run = x + 1;
                while (run < end && mask[run] == mask[x]) ++run;
                appendRun(out, static_cast<char>(63 + mask[x]), (run - x) * scale);
                x = run;
            }
            if (padded) appendRun(out, static_cast<char>(63 + bandRows), padWidth);
        }
        if (top + 6 < outHeight) out += '-';
    }
    out += "\x1b\\";
    return out;
}

}  // namespace term
