// The PNG encoder as the program sees it: a module of its own
// (varnplot-png.so, the one part of the program that needs libpng and zlib),
// loaded only by a run that writes a picture, so that a plain run starts
// without either library. It is loaded as the display modules are
// (hub/module_loader.h): it exports one descriptor, a PngModule.
//
// The pictures are 16-colour palette images: colour type 3, 4 bits a pixel,
// the palette the screen shows as the PLTE chunk. A third of the size of
// the same picture in RGB before compression, and quick to compress.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/screen/vga_screen.h"

inline constexpr const char* kPngModuleFile = "varnplot-png.so";
inline constexpr const char* kPngModuleSymbol = "varnplot_png_module";

class PngEncoder {
public:
    virtual ~PngEncoder() = default;
    PngEncoder() = default;
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // `packed` holds the rows of palette indices 0..15 as PNG packs 4-bit
    // rows: two pixels a byte, the left one in the high half, (width + 1) / 2
    // bytes a row. Returns the whole PNG file, valid until the next call;
    // throws std::runtime_error when it cannot be made.
    virtual std::span<const std::uint8_t> encode(int width, int height, std::span<const std::uint8_t> packed,
                                                 const std::array<vga::Rgb, 16>& palette) = 0;
};

// What the module's one exported symbol, kPngModuleSymbol, holds.
struct PngModule {
    // First, as in every module: the kModuleInterface of the build that made it.
    const char* interface;
    // An encoder the caller owns, or null with the reason (at most
    // errorSize - 1 characters) in `error`.
    PngEncoder* (*open)(char* error, std::size_t errorSize);
};
