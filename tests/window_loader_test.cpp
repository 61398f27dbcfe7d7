#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/window_loader.h"
#include "platform/window/window_module.h"

namespace {

// Sets or removes environment variables for one test, and puts them back.
class Environment {
public:
    void set(const char* name, const char* value) {
        remember(name);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~Environment() {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        for (auto& entry : saved_)
            if (entry.first == name) return;
        const char* value = std::getenv(name);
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
class UnusedHost final : public window::Host {
public:
    void render(const vga::VirtualScreen&, std::span<std::uint32_t>, bool) const override { ADD_FAILURE(); }
    vga::Cell cell(const vga::VirtualScreen&, int, int) const override {
        ADD_FAILURE();
        return {};
    }
    std::optional<LineEnd> press(LineEditor&, LineKey) const override {
        ADD_FAILURE();
        return std::nullopt;
    }
    std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) const override {
        ADD_FAILURE();
        return vga::glyph(byte);
    }
    void writePng(const vga::VirtualScreen&, const std::filesystem::path&) const override { ADD_FAILURE(); }
};

class WindowModule : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = std::filesystem::path(VARN_BINARY).parent_path() / window::kModuleFile;
        module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        factory_ = reinterpret_cast<VarnWindowFactory>(dlsym(module_, window::kFactorySymbol));
        ASSERT_NE(factory_, nullptr) << dlerror();
    }
    // Returns the factory's reason; the factory must have refused.
    std::string refusal(int version, const window::Host* host) {
        char error[256] = "untouched";
        Presenter* presenter = factory_(version, host, error, sizeof error);
        EXPECT_EQ(presenter, nullptr);
        delete presenter;
        return error;
    }
    void* module_ = nullptr;
    VarnWindowFactory factory_ = nullptr;
    UnusedHost host_;
};

TEST_F(WindowModule, RefusesAProgramOfAnotherBuild) {
    EXPECT_NE(refusal(window::kModuleInterfaceVersion + 1, &host_).find("another build"), std::string::npos);
    EXPECT_NE(refusal(window::kModuleInterfaceVersion, nullptr).find("another build"), std::string::npos);
}

TEST_F(WindowModule, WithoutADisplaySaysWhyAndKeepsTheReasonWithinItsBuffer) {
    Environment env;
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    env.set("SDL_VIDEODRIVER", "x11");
    EXPECT_NE(refusal(window::kModuleInterfaceVersion, &host_).find("the window system did not start"),
              std::string::npos);

    char tiny[8];
    std::fill(std::begin(tiny), std::end(tiny), 'x');
    EXPECT_EQ(factory_(window::kModuleInterfaceVersion, &host_, tiny, sizeof tiny), nullptr);
    EXPECT_EQ(std::string(tiny), "the win");
}

}  // namespace
