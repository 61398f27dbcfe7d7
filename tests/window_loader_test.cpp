/*
 * Checks when a graphical display counts as available, and how the window module behaves when it
 * is loaded from the program's folder and has no display to open. The environment decides both, so
 * the tests change it through a guard object that restores the old values when it goes out of
 * scope. The module tests load the library and look up its descriptor anew before each test, then
 * call open with a host whose every method records a failure.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/hub/module_host.h"
#include "platform/hub/presenter_module.h"
#include "platform/io/line_editor.h"
#include "platform/screen/vga_screen.h"
#include "platform/window/window_loader.h"

namespace {

// Sets or removes environment variables for one test, and puts them back.
class Environment {
public:
    // A null value removes the variable, while "" leaves it set but empty; the display cases need
    // both. The old value has to be saved before the change.
    void set(const char* name, const char* value) {
        remember(name);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Also runs when a failed assertion leaves the test early, so later tests in the process see
    // the old environment.
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        // Only the first call for a name saves anything. If DISPLAY is set twice, the second call
        // would otherwise save the test's own value as the original.
        for (auto& entry : saved_)
            if (entry.first == name) return;
        const char* value = std::getenv(name);
        // The text is copied, since a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set.
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WindowDisplay, AvailableWhenAnX11OrWaylandDisplayIsNamed) {
    const struct {
        const char* display;
        const char* wayland;
        bool available;
    } cases[] = {
        {nullptr, nullptr, false},    {"", "", false},         {":0", nullptr, true},
        {nullptr, "wayland-0", true}, {"", "wayland-0", true}, {":99", "", true},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so no case inherits the variables of the one before.
        Environment env;
        env.set("DISPLAY", c.display);
        env.set("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(graphicalDisplayAvailable(), c.available)
            << "DISPLAY=" << (c.display ? c.display : "(unset)")
            << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
    }
}

// The module as the program loads it, with a host that must never be called:
// every case here fails before a window exists.
class UnusedHost final : public ModuleHost {
public:
    // ADD_FAILURE records the failure but does not return, so the methods with a result still have
    // to supply one.
    void render(const vga::VirtualScreen&, std::span<std::uint32_t>, bool) const override { ADD_FAILURE(); }
    std::bitset<vga::kColumns> intactText(const vga::VirtualScreen&, int) const override {
        ADD_FAILURE();
        return {};
    }
    std::vector<std::string> shownLines(const vga::VirtualScreen&) const override {
        ADD_FAILURE();
        return {};
    }
    std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const override {
        ADD_FAILURE();
        // A span of fixed extent 16 cannot be empty, so a real glyph is returned.
        return vga::glyph(byte);
    }
    std::optional<LineEnd> press(LineEditor&, LineKey) const override {
        ADD_FAILURE();
        return std::nullopt;
    }
    void writePng(const vga::VirtualScreen&, const std::filesystem::path&) const override { ADD_FAILURE(); }
    const vga::PlotRecord* plotRecord() const override {
        ADD_FAILURE();
        return nullptr;
    }
    std::filesystem::path pictureFolder() const override {
        ADD_FAILURE();
        return {};
    }
};

class WindowModule : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = std::filesystem::path(VARN_BINARY).parent_path() / window::kModuleFile;
        // RTLD_NOW resolves every function at load time, so a missing one fails here with a
        // message and not at its first call.
        module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        descriptor_ = static_cast<const PresenterModule*>(dlsym(module_, kModuleSymbol));
        // A failed assertion in SetUp skips the test body, so the tests can use the descriptor
        // without checking it.
        ASSERT_NE(descriptor_, nullptr) << dlerror();
    }
    void* module_ = nullptr;
    const PresenterModule* descriptor_ = nullptr;
    UnusedHost host_;
};

TEST_F(WindowModule, IsOfThisBuild) { EXPECT_STREQ(descriptor_->interface, kModuleInterface); }

TEST_F(WindowModule, WithoutADisplaySaysWhyAndKeepsTheReasonWithinItsBuffer) {
    Environment env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    // Holds SDL to a driver that needs a display, so it cannot start on some other one.
    env.set("SDL_VIDEODRIVER", "x11");
    char error[256] = "untouched";
    EXPECT_EQ(descriptor_->open(host_, error, sizeof error), nullptr);
    EXPECT_NE(std::string(error).find("the window system did not start"), std::string::npos) << error;

    char tiny[8];
    // Leaves no terminator in the buffer, so the one found below must come from open. Eight bytes
    // hold seven characters and the terminator, hence "the win".
    std::fill(std::begin(tiny), std::end(tiny), 'x');
    EXPECT_EQ(descriptor_->open(host_, tiny, sizeof tiny), nullptr);
    EXPECT_EQ(std::string(tiny), "the win");
}

}  // namespace
