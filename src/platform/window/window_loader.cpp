/*
 * Checks whether the environment names an X or Wayland display, and passes the loading of the
 * window presenter to the module loader.
 */
#include "window_loader.h"

#include "platform/display/environment.h"
#include "platform/hub/presenter_module.h"

bool graphicalDisplayAvailable() {
    return display::environmentNames("DISPLAY") || display::environmentNames("WAYLAND_DISPLAY");
}

std::unique_ptr<Presenter> loadWindowPresenter(std::string& error, bool* moduleFailed) {
    return loadPresenterModule("the window module", window::kModuleFile, error, moduleFailed);
}
