#include "terminal_loader.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/hub/presenter_module.h"
#include "terminal_module.h"

bool terminalTakesEscapes() {
    const char* name = std::getenv("TERM");
    // With TERM unset, only a terminal that names itself otherwise is
    // trusted with escape sequences.
    if (name == nullptr || *name == '\0')
        return std::getenv("COLORTERM") != nullptr || std::getenv("TERM_PROGRAM") != nullptr;
    return std::string_view(name) != "dumb";
}

bool terminalAvailable() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && terminalTakesEscapes();
}

std::unique_ptr<Presenter> loadTerminalPresenter(std::string& error) {
    auto factory = reinterpret_cast<VarnTerminalFactory>(
        loadModuleSymbol("the terminal module", term::kModuleFile, term::kFactorySymbol, error));
    if (!factory) return nullptr;
    Presenter* presenter = factory(term::kModuleInterfaceVersion);
    if (!presenter)
        error = std::string("the terminal module ") + term::kModuleFile + " is from another build";
    return std::unique_ptr<Presenter>(presenter);
}
