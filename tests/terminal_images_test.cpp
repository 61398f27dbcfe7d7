// Pixel images of the screen: sixel and kitty, read back and compared with
// the screen's own indices and palette.
#include <gtest/gtest.h>

#include <glib.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen/vga_screen.h"
#include "platform/terminal/iterm_image.h"
#include "platform/terminal/kitty_image.h"
#include "platform/terminal/sixel_image.h"

using namespace term;

namespace {

// Encodes indexed pictures as sixel, kitty and iterm escape sequences, decodes the text again and
// compares it pixel by pixel with what went in. Sixel goes through a small reader written here,
// which fills a struct of size, register per pixel and palette. The other two are unpacked with
// GLib, zlib and libpng, so the encoders are never checked against their own code. Picture
// supplies indices and palette to all tests, and a decoded pixel (x, y) must match the source
// pixel (x / scale, y / scale).
struct Decoded {
    int width = 0, height = 0;
    std::vector<int> pixels;                       // colour register, -1 never painted
    std::array<std::array<int, 3>, 16> colours{};  // percentages as defined
};

// Reads decimal digits from i and leaves i on the first character that is not one. With no digit
// there it gives 0 and does not move, so callers step over separators themselves.
int number(std::string_view s, std::size_t& i) {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
}

// A sixel reader for what the encoder may write: raster attributes, colour
// definitions and selections, runs, carriage returns and new lines.
Decoded readSixel(std::string_view s) {
    Decoded d;
    std::size_t i = s.find('q');
    // Text without the opening, the q or the closing ESC backslash gives an empty Decoded, whose
    // zero size then fails the callers' size checks.
    if (!s.starts_with("\x1bP") || i == std::string_view::npos || !s.ends_with("\x1b\\")) return d;
    ++i;
    if (s[i] == '"') {
        ++i;
        // The first two raster numbers, the pixel aspect, are passed over; the next two are width
        // and height.
        number(s, i), ++i, number(s, i), ++i;
        d.width = number(s, i);
        ++i;
        d.height = number(s, i);
    }
    // -1 is no register, so a pixel the encoder leaves out cannot pass for one painted in colour
    // 0.
    d.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), -1);
    int colour = 0, x = 0, band = 0;
    // The closing ESC backslash is cut off, or the loop would take ESC as picture data: 27 - 63 is
    // negative.
    const std::string_view body = s.substr(0, s.size() - 2);
    while (i < body.size()) {
        const char c = body[i];
        if (c == '#') {
            ++i;
            colour = number(body, i);
            // A number alone selects a register; followed by a semicolon it also defines that
            // register, as colour space 2 and three percentages. In both cases the register stays
            // selected for the data that follows.
            if (i < body.size() && body[i] == ';') {
                ++i;
                EXPECT_EQ(number(body, i), 2) << "RGB colour space";
                for (int k = 0; k < 3; ++k) {
                    ++i;
                    d.colours[static_cast<std::size_t>(colour)][static_cast<std::size_t>(k)] =
                        number(body, i);
                }
            }
            continue;
        }
        // Back to the left edge of the same band, so that another colour can be laid over it. Bits
        // that are 0 leave what earlier passes painted.
        if (c == '$') {
            x = 0;
            ++i;
            continue;
        }
        if (c == '-') {
            x = 0;
            ++band;
            ++i;
            continue;
        }
        int repeat = 1;
        // After a run's count, i stands on the character to repeat, which is then read below like
        // a single one.
        if (c == '!') {
            ++i;
            repeat = number(body, i);
        }
        // A data character holds six pixels of one column, the lowest bit on top: '?' is 0 and
        // paints nothing, '~' is 63 and paints all six.
        const int bits = body[i++] - 63;
        EXPECT_TRUE(bits >= 0 && bits < 64);
        // x advances even where nothing is painted. The bounds matter in the last band: 14 rows
        // need three bands, and of the third, rows 12 to 17, two rows belong to the picture.
        for (int r = 0; r < repeat; ++r, ++x)
            for (int k = 0; k < 6; ++k)
                if ((bits & (1 << k)) && x < d.width && band * 6 + k < d.height)
                    d.pixels[static_cast<std::size_t>((band * 6 + k) * d.width + x)] = colour;
    }
    return d;
}

// A small screen of indices with every colour and runs of every length.
struct Picture {
    // Not constant, because the kitty test makes the picture larger. at() uses the current width,
    // so pixels must be refilled whenever the size changes.
    int width = 37, height = 14;
    std::vector<std::uint8_t> pixels;
    std::array<vga::Rgb, 16> palette = vga::kStandardPalette;
    // Row y has runs of 1 + y % 5 pixels: row 0 changes colour at each pixel and goes through all
    // 16, row 4 starts with five pixels of colour 4, then five of colour 5.
    Picture() {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<std::uint8_t>((x / (1 + y % 5) + y) % 16));
        palette[0] = vga::Rgb{7, 0, 0};  // the plot's background
    }
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class SixelScale : public ::testing::TestWithParam<int> {};

TEST_P(SixelScale, ReadsBackAsTheScreenAtAWholeScale) {
    const int scale = GetParam();
    const Picture p;
    const Decoded d = readSixel(encodeSixel(p.pixels, p.width, p.height, p.palette, scale));
    ASSERT_EQ(d.width, p.width * scale);
    ASSERT_EQ(d.height, p.height * scale);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            ASSERT_EQ(d.pixels[static_cast<std::size_t>(y * d.width + x)], p.at(x / scale, y / scale))
                << x << ',' << y;
}
// The heights become 14, 28 and 42, so the last band of six holds 2, 4 and 6 rows.
INSTANTIATE_TEST_SUITE_P(Scales, SixelScale, ::testing::Values(1, 2, 3));

// A picture that ends inside a cell leaves the rest of that cell to the
// terminal's own colours (a light band on a light terminal); filled out to
// whole cells in the background, every pixel of them is written.
TEST(SixelImage, FillsWholeCellsInTheBackground) {
    const Picture p;
    // Expected sizes are rounded up to whole cells: at scale 2 the picture is 74 by 28, and cells
    // of 9 by 17 make that 81 by 34. The last two cases already fit and must not grow.
    const struct {
        int scale, cellWidth, cellHeight, width, height;
    } cases[] = {{1, 10, 20, 40, 20}, {2, 9, 17, 81, 34}, {3, 1, 1, 111, 42}, {1, 37, 7, 37, 14}};
    for (const auto& c : cases) {
        const Decoded d = readSixel(
            encodeSixel(p.pixels, p.width, p.height, p.palette, c.scale, c.cellWidth, c.cellHeight));
        ASSERT_EQ(d.width, c.width) << c.cellWidth;
        ASSERT_EQ(d.height, c.height) << c.cellHeight;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                // Outside the scaled picture register 0 is expected, not -1: the filling has to be
                // painted.
                const bool picture = x < p.width * c.scale && y < p.height * c.scale;
                ASSERT_EQ(d.pixels[static_cast<std::size_t>(y * d.width + x)],
                          picture ? p.at(x / c.scale, y / c.scale) : 0)
                    << x << ',' << y << " in cells of " << c.cellWidth << 'x' << c.cellHeight;
            }
    }
}

// Palette entries run from 0 to 63 and sixel wants percentages, rounded to the nearest: 42 * 100 /
// 63 is 66.7 and becomes 67, 21 gives 33.3 and becomes 33. Entry 0 is not black here, so a skipped
// definition would show.
TEST(SixelImage, PaletteIsTheScreensOwnEntryZeroIncluded) {
    const Picture p;
    const Decoded d = readSixel(encodeSixel(p.pixels, p.width, p.height, p.palette, 1));
    EXPECT_EQ(d.colours[0], (std::array<int, 3>{11, 0, 0})) << "7 of 63 is 11%";
    EXPECT_EQ(d.colours[6], (std::array<int, 3>{67, 33, 0})) << "brown 42,21,0";
    EXPECT_EQ(d.colours[15], (std::array<int, 3>{100, 100, 100}));
    EXPECT_EQ(sixelPercent(63), 100);
    EXPECT_EQ(sixelPercent(0), 0);
}

// A scale of 0, or 10 pixels where 37 * 14 = 518 are needed, gives an empty string.
TEST(SixelImage, RefusesWhatItCannotEncode) {
    const Picture p;
    EXPECT_TRUE(encodeSixel(p.pixels, p.width, p.height, p.palette, 0).empty());
    EXPECT_TRUE(encodeSixel(std::span(p.pixels).first(10), p.width, p.height, p.palette, 1).empty());
}

TEST(KittyImage, CarriesTheExactRgbAtAWholeScale) {
    // Noise, so that the packed picture still needs several chunks.
    Picture p;
    p.width = 160, p.height = 120;
    p.pixels.clear();
    // A fixed seed gives the same noise on each run. Bits 16 to 19 are taken because the low bits
    // of such a generator repeat quickly; the mask keeps them inside the palette.
    std::uint32_t seed = 12345;
    for (int i = 0; i < p.width * p.height; ++i) {
        seed = seed * 1103515245u + 12345u;
        p.pixels.push_back(static_cast<std::uint8_t>((seed >> 16) & 15));
    }
    const int scale = 2;
    const std::string out = encodeKitty(p.pixels, p.width, p.height, p.palette, scale);
    ASSERT_TRUE(out.starts_with("\x1b_Ga=T,f=24,o=z,"));
    EXPECT_NE(out.find("s=" + std::to_string(p.width * scale) + ",v=" + std::to_string(p.height * scale)),
              std::string::npos);
    // The chunks' payloads joined, then unpacked.
    std::string base64;
    bool last = false;
    int chunks = 0;
    // Each round finds one chunk and continues from its terminator. The keys before the payload
    // are separated by commas, so the first semicolon is where the payload starts.
    for (std::size_t at = 0; (at = out.find("\x1b_G", at)) != std::string::npos;) {
        const std::size_t semicolon = out.find(';', at), end = out.find("\x1b\\", at);
        ASSERT_FALSE(last) << "a chunk after the one that said it was the last";
        // The test relies on m being the last key, right before the semicolon. m=0 marks the final
        // chunk, and the check above fails if another follows it.
        last = out.compare(semicolon - 3, 3, "m=0") == 0;
        base64 += out.substr(semicolon + 1, end - semicolon - 1);
        EXPECT_LE(end - semicolon - 1, 4096u);
        ++chunks;
        at = end;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1);
    gsize packedSize = 0;
    // GLib allocates the decoded bytes, so they are released with g_free.
    const std::unique_ptr<guchar, decltype(&g_free)> packed(g_base64_decode(base64.c_str(), &packedSize),
                                                            g_free);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(p.width * scale * p.height * scale) * 3);
    // Goes in as the room available and comes back as the bytes unpacked: 320 * 240 * 3 = 230400.
    // Too much data makes uncompress fail, too little fails the size check.
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.get(), packedSize), Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (int y = 0; y < p.height * scale; ++y)
        for (int x = 0; x < p.width * scale; ++x) {
            const std::uint32_t want =
                vga::packRgb(p.palette[static_cast<std::size_t>(p.at(x / scale, y / scale))]);
            const std::uint8_t* got = &rgb[static_cast<std::size_t>(y * p.width * scale + x) * 3];
            ASSERT_EQ((std::uint32_t{got[0]} << 16) | (std::uint32_t{got[1]} << 8) | got[2], want)
                << x << ',' << y;
        }
}

TEST(ItermImage, AnIndexedPngOfTheExactColoursAtItsOwnPixelSize) {
    const Picture p;
    const int scale = 3;
    const std::string out = encodeIterm(p.pixels, p.width, p.height, p.palette, scale);
    const std::string head = "\x1b]1337;File=inline=1;size=";
    ASSERT_TRUE(out.starts_with(head));
    ASSERT_TRUE(out.ends_with("\a"));
    // The picture is 37 by 14, so at scale 3 it is 111 by 42 pixels.
    EXPECT_NE(out.find(";width=111px;height=42px;"), std::string::npos)
        << "shown at its own size, not resampled";
    const std::size_t colon = out.find(':');
    // The 2 taken off stands for the colon and the closing BEL, neither of which is base64.
    const std::string base64 = out.substr(colon + 1, out.size() - colon - 2);
    gsize size = 0;
    const std::unique_ptr<guchar, decltype(&g_free)> png(g_base64_decode(base64.c_str(), &size), g_free);
    // The size announced in the header counts the PNG's bytes, not the longer base64 text.
    EXPECT_EQ(out.substr(head.size(), out.find(';', head.size()) - head.size()), std::to_string(size));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.get(), size));
    // Beginning the read sets format to what the file holds, so this has to be looked at before
    // RGB is asked for below.
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << "indexed: the palette is the screen's";
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, 111u);
    ASSERT_EQ(image.height, 42u);
    // The size follows from the format, so the buffer is made after the change to RGB: 111 * 42 *
    // 3 bytes.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 111; ++x) {
            const std::uint32_t want =
                vga::packRgb(p.palette[static_cast<std::size_t>(p.at(x / scale, y / scale))]);
            const std::uint8_t* got = &rgb[static_cast<std::size_t>(y * 111 + x) * 3];
            ASSERT_EQ((std::uint32_t{got[0]} << 16) | (std::uint32_t{got[1]} << 8) | got[2], want)
                << x << ',' << y;
        }
}

}  // namespace
