#include "terminal_loader.h"

#include <unistd.h>

#include <string_view>

#include "platform/display/environment.h"
#include "platform/hub/presenter_module.h"

bool terminalTakesEscapes() {
    const std::string_view name = display::environmentValue("TERM");
    // With TERM unset, only a terminal that names itself otherwise is
    // trusted with escape sequences.
    if (name.empty())
        return display::environmentNames("COLORTERM") || display::environmentNames("TERM_PROGRAM");
    return name != "dumb";
}

bool terminalAvailable() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && terminalTakesEscapes();
}

std::unique_ptr<Presenter> loadTerminalPresenter(std::string& error) {
    return loadPresenterModule("the terminal module", term::kModuleFile, error);
}
