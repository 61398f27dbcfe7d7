/*
 * Saves the virtual screen as numbered files in one folder: a PNG of the rendered picture in
 * either mode and, in text mode, a text file of the characters and attributes as well. The
 * constructor creates the folder or throws, and each write takes the next number, so the order of
 * calls decides the names. A number is used up even when its write throws.
 */
#include "snapshot_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "cp866.h"
#include "hex_bytes.h"
#include "vga_screen.h"

SnapshotWriter::SnapshotWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec || !std::filesystem::is_directory(folder_))
        throw std::runtime_error("cannot use the snapshot folder " + folder_.string() +
                                 (ec ? ": " + ec.message() : ""));
}

void SnapshotWriter::write(const vga::VirtualScreen& screen) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%03d", next_++);
    writePng(screen, folder_ / (std::string(stem) + ".png"));
    if (screen.mode() == vga::Mode::Text) {
        const auto file = folder_ / (std::string(stem) + ".txt");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << textDump(screen);
        // Stream output fails silently, so this pushes out the buffered bytes and also catches an
        // earlier failed open or write.
        if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
    }
}

std::string textDump(const vga::VirtualScreen& screen) {
    std::string out;
    const int rows = screen.rows();
    for (int r = 0; r < rows; ++r) {
        for (const vga::Cell& cell : screen.row(r)) cp866::appendUtf8(out, cp866::displayedCharacter(cell.byte));
        out += '\n';
    }
    // The blank line parts the characters from the attributes, which follow in the same row order.
    out += '\n';
    for (int r = 0; r < rows; ++r) {
        for (const vga::Cell& cell : screen.row(r)) hex::appendByte(out, cell.attr);
        out += '\n';
    }
    return out;
}

void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) {
    const int width = screen.renderWidth();
    const int height = screen.renderHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    screen.render(pixels);
    std::vector<std::uint8_t> rgb(pixels.size() * 3);
    // Shifts pick out the components, so the bytes come out as R, G, B whatever the machine's byte
    // order: 0x00AA5500 gives AA, 55, 00.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 tells libpng that the rows are packed without padding, width * 3 bytes each, as
    // rgb is filled.
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw std::runtime_error("cannot write " + file.string() + ": " + why);
    }
}
