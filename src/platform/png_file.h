// The screen as a PNG file: the pictures of snapshots and screenshots.
//
// The one part of the core that needs libpng; builds without it (the web
// page, which makes its PNGs in the browser) leave this file out.
#pragma once

#include <filesystem>

namespace vga { class VirtualScreen; }

// Writes the screen as an 8-bit RGB PNG; throws std::runtime_error.
void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file);
