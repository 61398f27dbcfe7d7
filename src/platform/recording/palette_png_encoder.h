// The PNG encoder of the module varnplot-png.so, on libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/recording/png_encoder.h"

// Keeps its buffers, and the memory libpng and zlib work in, from one
// picture to the next: a run writes several pictures, and fresh memory for
// each costs more than compressing it.
class PalettePngEncoder final : public PngEncoder {
public:
    PalettePngEncoder() = default;

    std::span<const std::uint8_t> encode(int width, int height, std::span<const std::uint8_t> packed,
                                         const std::array<vga::Rgb, 16>& palette) override;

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
