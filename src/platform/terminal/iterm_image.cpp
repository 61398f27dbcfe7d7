/*
 * Turns a frame of palette indices into one iTerm2 inline image sequence. The frame is checked,
 * enlarged while still indexed, written by libpng to memory as a colour-mapped PNG, and wrapped in
 * base64. A failed step gives an empty string, so no partial sequence is returned.
 */
#include "iterm_image.h"

#include <glib.h>
#include <png.h>

#include <memory>
#include <vector>

#include "scaled_frame.h"

namespace term {

std::string encodeIterm(std::span<const std::uint8_t> pixels, int width, int height,
                        const std::array<vga::Rgb, 16>& palette, int scale) {
    if (!drawableFrame(pixels, width, height, scale)) return {};
    const std::size_t outWidth = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
    const std::size_t outHeight = static_cast<std::size_t>(height) * static_cast<std::size_t>(scale);
    const std::vector<std::uint8_t> indices = scaledIndices(pixels, width, height, scale);
    const auto colours = paletteRgb(palette);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(outWidth);
    image.height = static_cast<png_uint_32>(outHeight);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    // Asked once for the size, then written.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the bytes needed in size. The row stride of 0 says
    // that the index rows follow each other without padding.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, colours.data()->data()))
        return {};
    std::vector<std::uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, indices.data(), 0, colours.data()->data()))
        return {};
    // GLib allocated this text, so it has to be released with g_free.
    const std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(png.data(), size), g_free);
    // The size field counts the PNG's bytes before base64, and the px suffix makes the dimensions
    // pixels instead of character cells.
    return "\x1b]1337;File=inline=1;size=" + std::to_string(size) + ";width=" + std::to_string(outWidth) +
           "px;height=" + std::to_string(outHeight) + "px;preserveAspectRatio=1:" + base64.get() + "\a";
}

}  // namespace term
