/*
 * Renders the screen to 32-bit pixels, repacks them as three bytes each and has libpng write the
 * file in one call, throwing with its message on failure.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "vga_screen.h"

void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) {
    const int width = screen.renderWidth();
    const int height = screen.renderHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    screen.render(pixels);
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Red lies in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the casts drop the
        // rest: 0x00AA5500 becomes AA 55 00.
        rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The stride of 0 tells libpng that the rows follow each other without padding.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot write " + file.string() + ": " + why);
    }
}
