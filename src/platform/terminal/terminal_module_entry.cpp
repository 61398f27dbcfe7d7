// The entry point of the terminal module (presenter_module.h); the only
// symbol it exports.

#include "platform/hub/presenter_module.h"
#include "terminal_presenter.h"

namespace {

Presenter* openTerminal(const ModuleHost& host, char* error, std::size_t errorSize) {
    return presenterOrReason([&] { return makeTerminalPresenter(host); }, error, errorSize);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const PresenterModule varnplot_presenter_module{kModuleInterface, openTerminal};
