// What the program and the terminal module exchange.
//
// The terminal presenter needs libchafa (and with it glib), which no other
// display needs, so it is a module loaded with dlopen only when a run shows
// the terminal. Unlike the window module it calls the platform core
// directly: the program exports the core's symbols, and the module links no
// second copy of them, so there is one virtual screen and one platform.
#pragma once

#include "platform/hub/presenter.h"

namespace term {

// Raised whenever the presenter interface or the core it calls changes
// shape, so a module from another build is refused instead of called wrongly.
inline constexpr int kModuleInterfaceVersion = 1;

inline constexpr const char* kModuleFile = "varnplot-terminal.so";
inline constexpr const char* kFactorySymbol = "varnplot_terminal_presenter";

}  // namespace term

// The module's one entry point: a presenter the caller owns, or null for a
// program of another build.
extern "C" {
using VarnTerminalFactory = Presenter* (*)(int interfaceVersion);
}
