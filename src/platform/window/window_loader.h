// The program's side of the window display. The window presenter lives in a
// module of its own (presenter_module.h), loaded only when a window is
// wanted, so plain and terminal runs never load the window system.
#pragma once

#include <memory>
#include <string>

#include "platform/hub/presenter.h"

namespace window {
inline constexpr const char* kModuleFile = "varnplot-window.so";
}

// True when a graphical display is there to open a window on.
bool graphicalDisplayAvailable();

// The window presenter, or null with the reason in `error`. `moduleFailed`,
// when given, tells whether the module itself could not be loaded (an
// incomplete install) rather than the display refused a window.
std::unique_ptr<Presenter> loadWindowPresenter(std::string& error, bool* moduleFailed = nullptr);
