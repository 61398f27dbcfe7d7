// The screen as a PNG file: the pictures of snapshots and screenshots, made
// by the PNG module (png_encoder.h).
//
// Builds without dlopen (the web page, which makes its PNGs in the browser)
// leave this file out.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/recording/png_encoder.h"

namespace vga {
class VirtualScreen;
}

// An encoder of the PNG module (dlopen'ed by the first call, kept open for
// the run); throws std::runtime_error saying why the module cannot be loaded.
std::unique_ptr<PngEncoder> loadPngEncoder();

// One picture alone (the window's F12): the shown picture written into
// `file`. Throws std::runtime_error naming the file and the reason.
void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file);
