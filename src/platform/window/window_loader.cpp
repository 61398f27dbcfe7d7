#include "window_loader.h"

#include "platform/display/environment.h"
#include "platform/hub/presenter_module.h"
#include "platform/io/line_editor.h"
#include "platform/recording/snapshot_writer.h"
#include "platform/screen/vga_screen.h"
#include "window_module.h"

namespace {

// The program's side of the module interface. Stateless, so one instance
// serves every presenter for the whole run.
class ProgramHost final : public window::Host {
public:
    void render(const vga::VirtualScreen& screen, std::span<std::uint32_t> out,
                bool blinkVisible) const override {
        screen.render(out, blinkVisible);
    }
    vga::Cell cell(const vga::VirtualScreen& screen, int row, int column) const override {
        return screen.row(row)[static_cast<std::size_t>(column)];
    }
    std::optional<LineEnd> press(LineEditor& line, LineKey key) const override { return line.press(key); }
    std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const override { return vga::glyph(byte); }
    void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) const override {
        ::writePng(screen, file);
    }
};

const ProgramHost& programHost() {
    static const ProgramHost host;
    return host;
}

}  // namespace

bool graphicalDisplayAvailable() {
    return display::environmentNames("DISPLAY") || display::environmentNames("WAYLAND_DISPLAY");
}

std::unique_ptr<Presenter> loadWindowPresenter(std::string& error, bool* moduleFailed) {
    auto factory = reinterpret_cast<VarnWindowFactory>(
        loadModuleSymbol("the window module", window::kModuleFile, window::kFactorySymbol, error));
    if (moduleFailed) *moduleFailed = !factory;
    if (!factory) return nullptr;
    char reason[512] = {};
    Presenter* presenter = factory(window::kModuleInterfaceVersion, &programHost(), reason, sizeof reason);
    if (!presenter) {
        error = reason[0] ? reason : "the window could not be opened";
        return nullptr;
    }
    return std::unique_ptr<Presenter>(presenter);
}
