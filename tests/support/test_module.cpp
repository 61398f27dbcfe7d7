// A display module for the loader's tests, built as a module is: its
// presenter types "42" and ENTER through the host table, as a display
// module hands keys to the program. Built twice: as this build's, and
// (VARN_OTHER_BUILD) as a module of another build, whose open() the loader
// must never call.

#include <cstdlib>
#include <initializer_list>

#include "platform/hub/presenter_module.h"

namespace {

class TypingPresenter final : public Presenter {
public:
    explicit TypingPresenter(const ModuleHost& host) : host_(host) {}
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        for (const LineKey key : {LineKey{LineKey::Kind::Typed, '4'}, LineKey{LineKey::Kind::Typed, '2'},
                                  LineKey{LineKey::Kind::Enter}})
            if (const std::optional<LineEnd> end = host_.press(line, key)) return *end;
        return LineEnd::EndOfInput;
    }
    void finish(const vga::VirtualScreen&, int) override {}

private:
    const ModuleHost& host_;
};

// Says that it was called, and refuses where the test asks it to.
Presenter* openTyping(const ModuleHost& host, char* error, std::size_t errorSize) {
    ::setenv("VARN_TEST_MODULE_OPENED", "1", 1);
    if (std::getenv("VARN_TEST_MODULE_REFUSES")) {
        copyReason("the test module has no display", error, errorSize);
        return nullptr;
    }
    return new TypingPresenter(host);
}

#ifdef VARN_OTHER_BUILD
constexpr const char* kInterface = "another build";
#else
constexpr const char* kInterface = kModuleInterface;
#endif

}  // namespace

extern "C" __attribute__((visibility("default")))
const PresenterModule varnplot_presenter_module{kInterface, openTyping};
