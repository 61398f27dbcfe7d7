#include "kitty_image.h"

#include <glib.h>
#include <zlib.h>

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
    std::vector<std::uint8_t> raw;
    raw.reserve(outWidth * outHeight * 3);
    for (const std::uint8_t index : scaledIndices(pixels, width, height, scale))
        raw.insert(raw.end(), rgb[index].begin(), rgb[index].end());
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) !=
        Z_OK)
        return {};
    const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(packed.data(), packedSize),
                                                           g_free);
    const std::string_view data(base64.get());

    std::string sequence =
        "\x1b_Ga=T,f=24,o=z,q=2,C=1,s=" + std::to_string(outWidth) + ",v=" + std::to_string(outHeight);
    for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
        if (at > 0) sequence += "\x1b_G";
        else sequence += ',';
        sequence += at + kChunk < data.size() ? "m=1;" : "m=0;";
        sequence += data.substr(at, kChunk);
        sequence += "\x1b\\";
        if (data.empty()) break;
    }
    return sequence;
}

}  // namespace term
