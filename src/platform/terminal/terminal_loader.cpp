#include "terminal_loader.h"

#include <unistd.h>

#include "platform/presenter_module.h"
#include "terminal_module.h"

bool terminalAvailable() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

std::unique_ptr<Presenter> loadTerminalPresenter(std::string& error) {
    auto factory = reinterpret_cast<VarnTerminalFactory>(
        loadModuleSymbol("the terminal module", term::kModuleFile, term::kFactorySymbol, error));
    if (!factory) return nullptr;
    Presenter* presenter = factory(term::kModuleInterfaceVersion);
    if (!presenter) error = std::string("the terminal module ") + term::kModuleFile + " is from another build";
    return std::unique_ptr<Presenter>(presenter);
}
