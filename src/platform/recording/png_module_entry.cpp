// The entry point of the PNG module (png_encoder.h); the only symbol it
// exports.

#include <cstdio>
#include <exception>

#include "platform/hub/module_loader.h"
#include "platform/recording/palette_png_encoder.h"

namespace {

PngEncoder* openEncoder(char* error, std::size_t errorSize) noexcept {
    try {
        return new PalettePngEncoder();
    } catch (const std::exception& e) {
        if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", e.what());
    }
    return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const PngModule varnplot_png_module{kModuleInterface, openEncoder};
