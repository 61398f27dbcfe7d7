// What the program and the window module exchange.
//
// The module is loaded into the running program with dlopen. It links
// nothing of the platform library: a second copy would be a second virtual
// screen model and a second platform singleton. Everything of the program it
// needs is called through the host below, whose functions live in the
// program, so the module's only undefined symbols are those of SDL and the
// C and C++ runtimes, and it exports nothing but its factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/hub/presenter.h"
#include "platform/io/line_editor.h"
#include "platform/screen/vga_screen.h"

namespace window {

// Raised whenever the host or the presenter interface changes shape, so a
// module from another build is refused instead of called wrongly.
inline constexpr int kModuleInterfaceVersion = 4;

inline constexpr const char* kModuleFile = "varnplot-window.so";
inline constexpr const char* kFactorySymbol = "varnplot_window_presenter";

class Host {
public:
    virtual void render(const vga::VirtualScreen& screen, std::span<std::uint32_t> out,
                        bool blinkVisible) const = 0;
    virtual vga::Cell cell(const vga::VirtualScreen& screen, int row, int column) const = 0;
    // LineEditor::press: what a key does to the line.
    virtual std::optional<LineEnd> press(LineEditor& line, LineKey key) const = 0;
    // The 16 rows of the VGA font's glyph for a CP866 byte.
    virtual std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const = 0;
    // Throws std::runtime_error when the file cannot be written.
    virtual void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) const = 0;

protected:
    ~Host() = default;
};

}  // namespace window

// The module's one entry point. `host` must outlive the presenter. Returns a
// presenter the caller owns, or null with a reason of at most errorSize - 1
// characters in `error`.
extern "C" {
using VarnWindowFactory = Presenter* (*)(int interfaceVersion, const window::Host* host, char* error,
                                         std::size_t errorSize);
}
