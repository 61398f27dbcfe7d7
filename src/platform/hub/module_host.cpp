/*
 * Implements the host table by forwarding every call to the core's function or to the object
 * passed in, so that display modules use the program's own copy of that code.
 */
#include "platform/hub/module_host.h"

#include "platform/recording/picture_folder.h"
#include "platform/recording/png_file.h"
#include "platform/screen/plot_record.h"
#include "platform/screen/screen_text.h"

namespace {

class CoreHost final : public ModuleHost {
public:
    void render(const vga::VirtualScreen& screen, std::span<std::uint32_t> out,
                bool blinkVisible) const override {
        screen.render(out, blinkVisible);
    }
    std::bitset<vga::kColumns> intactText(const vga::VirtualScreen& screen, int row) const override {
        return screen.intactText(row);
    }
    std::vector<std::string> shownLines(const vga::VirtualScreen& screen) const override {
        // The leading :: reaches the free function; without it the name would find this member,
        // which would call itself without end.
        return ::shownLines(screen);
    }
    std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const override { return vga::glyph(byte); }
    std::optional<LineEnd> press(LineEditor& line, LineKey key) const override { return line.press(key); }
    void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) const override {
        ::writePng(screen, file);
    }
    const vga::PlotRecord* plotRecord() const override { return ShownPlotRecord(); }
    std::filesystem::path pictureFolder() const override { return ::pictureFolder(); }
};

}  // namespace

const ModuleHost& programHost() {
    // Made on the first call and kept until the process exits, so the reference stays valid
    // between calls.
    static const CoreHost host;
    return host;
}
