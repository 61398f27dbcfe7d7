#include "window_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "line_editor.h"
#include "snapshot_writer.h"
#include "vga_screen.h"
#include "window/window_module.h"

#ifndef VARN_MODULE_DIR
#define VARN_MODULE_DIR "/usr/local/lib/varnplot"
#endif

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
        return screen.cell(row, column);
    }
    std::uint32_t textColour(int index) const override {
        const vga::Rgb c = vga::kStandardPalette[static_cast<std::size_t>(index & 0x0F)];
        return std::uint32_t{vga::to8bit(c.r)} << 16 | std::uint32_t{vga::to8bit(c.g)} << 8 | vga::to8bit(c.b);
    }
    void type(LineEditor& line, std::uint8_t byte) const override { line.type(byte); }
    void erase(LineEditor& line) const override { line.erase(); }
    void writePng(const vga::VirtualScreen& screen, const std::filesystem::path& file) const override {
        ::writePng(screen, file);
    }
};

const ProgramHost& programHost() {
    static const ProgramHost host;
    return host;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Where the module may be: beside the program first (a build tree, or a
// copy of the program moved together with its module), then where it is
// installed.
std::vector<std::filesystem::path> moduleCandidates() {
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && self.has_parent_path()) candidates.push_back(self.parent_path() / window::kModuleFile);
    candidates.push_back(std::filesystem::path(VARN_MODULE_DIR) / window::kModuleFile);
    return candidates;
}

}  // namespace

bool graphicalDisplayAvailable() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

// The module stays loaded for the rest of the run: the presenter's code must
// outlive the presenter, which is destroyed as late as the program's exit.
std::unique_ptr<Presenter> loadWindowPresenter(std::string& error) {
    std::string tried;
    for (const std::filesystem::path& file : moduleCandidates()) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + file.parent_path().string();
            continue;
        }
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = dlerror();
            error = std::string("cannot load the window module: ") + (reason ? reason : file.c_str());
            return nullptr;
        }
        auto factory = reinterpret_cast<VarnWindowFactory>(dlsym(module, window::kFactorySymbol));
        if (!factory) {
            error = "the window module " + file.string() + " has no entry point " + window::kFactorySymbol;
            return nullptr;
        }
        char reason[512] = {};
        Presenter* presenter = factory(window::kModuleInterfaceVersion, &programHost(), reason, sizeof reason);
        if (!presenter) {
            error = reason[0] ? reason : "the window could not be opened";
            return nullptr;
        }
        error.clear();
        return std::unique_ptr<Presenter>(presenter);
    }
    error = std::string("the window module ") + window::kModuleFile + " is not installed (looked in " + tried + ")";
    return nullptr;
}
