// What a display module calls of the program: the host table.
//
// A module links nothing of the core, since a second copy would be a second
// virtual screen and a second platform. What it uses of the core is either
// header only (the screen's layout and its inline readers, CP866, the rule of
// typed characters, platform/display/) or called through this table, which
// the program hands it when it opens the module (presenter_module.h). So the
// program exports no symbol, and a module's only undefined symbols are those
// of its own libraries and of the C and C++ runtimes.
#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/io/line_editor.h"
#include "platform/screen/plot_record.h"
#include "platform/screen/vga_screen.h"

class ModuleHost {
public:
    // VirtualScreen::render: the shown picture as 0x00RRGGBB pixels.
    virtual void render(const vga::VirtualScreen& screen, std::span<std::uint32_t> out,
                        bool blinkVisible) const = 0;
    // VirtualScreen::intactText: the cells of a row still shown as text.
    virtual std::bitset<vga::kColumns> intactText(const vga::VirtualScreen& screen, int row) const = 0;
    // shownLines: the screen as a person reads it off, as UTF-8 lines.
    virtual std::vector<std::string> shownLines(const vga::VirtualScreen& screen) const = 0;
    // vga::glyph: the 16 rows of the font's glyph for a CP866 byte.
    virtual std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const = 0;
    // LineEditor::press: what a key does to the line being typed.
    virtual std::optional<LineEnd> press(LineEditor& line, LineKey key) const = 0;
    // writePng: the screen as a PNG file; throws std::runtime_error when the
    // file cannot be written.
    virtual void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) const = 0;
    // What the plot shows while it stands on the screen (plot_record.h),
    // else null; valid until the program next changes the screen, so read
    // it afresh at each wait.
    virtual const vga::PlotRecord* plotRecord() const = 0;
    // pictureFolder (recording/picture_folder.h): where F12 pictures go.
    virtual std::filesystem::path pictureFolder() const = 0;

protected:
    ~ModuleHost() = default;
};

// The program's host: the core itself. It holds no state, so the one
// instance serves every module for the whole run (and the tests that run a
// display's code in their own process).
const ModuleHost& programHost();
