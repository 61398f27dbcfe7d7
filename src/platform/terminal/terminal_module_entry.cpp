// The entry point of the terminal module; the only symbol it exports.

#include "terminal_module.h"
#include "terminal_presenter.h"

extern "C" __attribute__((visibility("default"))) Presenter* varnplot_terminal_presenter(
    int interfaceVersion) {
    if (interfaceVersion != term::kModuleInterfaceVersion) return nullptr;
    return makeTerminalPresenter().release();
}
