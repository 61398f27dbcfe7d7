/*
 * Puts one screen on disk as a PNG, with the encoding left to a module opened at run time. Palette
 * indices go from the screen into a buffer, through the encoder together with the shown palette,
 * and out in one write; a module that does not load ends this before the screen is read.
 */
#include "platform/recording/png_file.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hub/module_loader.h"
#include "platform/io/file_output.h"
#include "platform/screen/vga_screen.h"

std::unique_ptr<PngEncoder> loadPngEncoder() {
    std::string error;
    const auto* module = static_cast<const PngModule*>(
        openModuleDescriptor("the PNG module", kPngModuleFile, kPngModuleSymbol, error));
    if (module && !module->open)
        error = std::string("the PNG module ") + kPngModuleFile + " is from another build of the program";
    if (!module || !module->open) throw std::runtime_error(error);
    // Zeroed, so that a module that returns null without a reason is told from one that wrote it.
    char reason[256] = {};
    PngEncoder* encoder = module->open(reason, sizeof reason);
    if (!encoder) throw std::runtime_error(reason[0] ? reason : "the PNG module made no encoder");
    return std::unique_ptr<PngEncoder>(encoder);
}

void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) {
    std::unique_ptr<PngEncoder> encoder;
    try {
        encoder = loadPngEncoder();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot write " + file.string() + ": " + e.what());
    }
    // Two pixels share a byte, so a row of 640 takes 320.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(vga::kWidth / 2) *
                                     static_cast<std::size_t>(screen.renderHeight()));
    screen.renderPackedIndices(packed);
    // The span owns no bytes, so the file is written while the encoder is still alive.
    const std::span<const std::uint8_t> png =
        encoder->encode(screen.renderWidth(), screen.renderHeight(), packed, screen.shownPalette());
    writeWholeFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}
