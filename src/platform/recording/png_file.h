// The screen as a PNG file: the pictures of snapshots and screenshots.
//
// The one part of the core that needs libpng; builds without it (the web
// page, which makes its PNGs in the browser) leave this file out.
//
// The pictures are 16-colour palette images: colour type 3, 4 bits a pixel,
// the palette the screen shows as the PLTE chunk. A third of the size of
// the same picture in RGB before compression, and quick to compress.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "platform/screen/vga_screen.h"

// Keeps its buffers, and the memory libpng and zlib work in, from one
// picture to the next: a run writes several pictures, and fresh memory for
// each costs more than compressing it.
class PalettePngEncoder {
public:
    PalettePngEncoder() = default;
    PalettePngEncoder(const PalettePngEncoder&) = delete;
    PalettePngEncoder& operator=(const PalettePngEncoder&) = delete;

    // `packed` holds the rows of palette indices 0..15 as PNG packs 4-bit
    // rows: two pixels a byte, the left one in the high half, (width + 1) / 2
    // bytes a row. Returns the whole PNG file, valid until the next call;
    // throws std::runtime_error when libpng cannot make it.
    std::span<const std::uint8_t> encode(int width, int height, std::span<const std::uint8_t> packed,
                                         const std::array<vga::Rgb, 16>& palette);

    // libpng's allocations during one picture: from `pool_` while it lasts,
    // from the heap after that (and the pool is made larger for the next).
    void* allocate(std::size_t size);
    void release(void* block);

private:
    std::vector<std::uint8_t*> rows_;
    std::vector<std::uint8_t> file_;
    // Left uninitialised: libpng and zlib set what they use.
    std::unique_ptr<std::max_align_t[]> pool_;
    std::size_t poolSize_ = 0;  // bytes
    std::size_t poolUsed_ = 0;  // bytes
    std::size_t overflowBytes_ = 0;
    std::vector<void*> overflow_;
};

// Writes the shown picture as a 16-colour palette PNG, keeping its buffers
// for the next picture.
class ScreenPngWriter {
public:
    // Throws std::runtime_error naming the file and the reason.
    void write(const vga::VirtualScreen& screen, const std::filesystem::path& file);

private:
    PalettePngEncoder encoder_;
    std::vector<std::uint8_t> packed_;
};

// One picture alone (the window's F12); throws as ScreenPngWriter::write.
void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file);
