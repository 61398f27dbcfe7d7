/*
 * Turns a frame of palette indices into kitty graphics sequences that carry zlib-compressed RGB.
 * Each enlarged row is built in one reused buffer and deflated at once. The finished stream is
 * then encoded in base64 and cut into chunks, of which only the first describes the image.
 */
#include "kitty_image.h"

#include <glib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "scaled_frame.h"

namespace term {

namespace {

// Base64 bytes per escape sequence, as the protocol allows.
constexpr std::size_t kChunk = 4096;

}  // namespace

std::string encodeKitty(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale) {
    if (!drawableFrame(pixels, width, height, scale)) return {};
    const std::size_t outWidth = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
    const std::size_t outHeight = static_cast<std::size_t>(height) * static_cast<std::size_t>(scale);
    const auto rgb = paletteRgb(palette);
    // Compressed a row at a time, so that only the compressed picture is
    // ever held, however large the scale.
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK) return {};
    std::vector<Bytef> packed;
    std::vector<Bytef> row(outWidth * 3);
    std::array<Bytef, 16384> chunk{};
    bool ok = true;
    // A completely filled chunk means deflate may hold more output, so it is called again until
    // space is left over; by then the row's input is used up too. Errors clear ok instead of
    // leaving encodeKitty, so that deflateEnd still runs.
    const auto pump = [&](int flush) {
        do {
            zs.next_out = chunk.data();
            zs.avail_out = static_cast<uInt>(chunk.size());
            const int status = deflate(&zs, flush);
            if (status == Z_STREAM_ERROR) {
                ok = false;
                return;
            }
            packed.insert(packed.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    for (std::size_t y = 0; y < outHeight && ok; ++y) {
        // At scale 3, output rows 0 to 2 all read source row 0, and the columns repeat in the same
        // way.
        const std::uint8_t* source =
            pixels.data() + (y / static_cast<std::size_t>(scale)) * static_cast<std::size_t>(width);
        for (std::size_t x = 0; x < outWidth; ++x) {
            const auto& c = rgb[source[x / static_cast<std::size_t>(scale)] & 15u];
            std::copy(c.begin(), c.end(), row.begin() + static_cast<std::ptrdiff_t>(x * 3));
        }
        zs.next_in = row.data();
        zs.avail_in = static_cast<uInt>(row.size());
        pump(Z_NO_FLUSH);
    }
    // Writes what deflate still buffers and the end of the stream, without which the data could
    // not be unpacked completely.
    if (ok) pump(Z_FINISH);
    deflateEnd(&zs);
    if (!ok) return {};
    const uLongf packedSize = packed.size();
    const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(packed.data(), packedSize),
                                                           g_free);
    const std::string_view data(base64.get());

    // q=2 keeps the terminal from replying, since a reply would arrive among the keystrokes. s and
    // v give the enlarged size in pixels.
    std::string sequence =
        "\x1b_Ga=T,f=24,o=z,q=2,C=1,s=" + std::to_string(outWidth) + ",v=" + std::to_string(outHeight);
    for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
        if (at > 0) sequence += "\x1b_G";
        else sequence += ',';
        // For 10000 base64 characters the chunks hold 4096, 4096 and 1808, marked m=1, m=1 and
        // m=0. Exactly 4096 characters make a single chunk with m=0.
        sequence += at + kChunk < data.size() ? "m=1;" : "m=0;";
        sequence += data.substr(at, kChunk);
        sequence += "\x1b\\";
        if (data.empty()) break;
    }
    return sequence;
}

}  // namespace term
