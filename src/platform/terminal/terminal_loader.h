// The program's side of the terminal display: whether there is a terminal,
// and the presenter from the terminal module (presenter_module.h). The
// presenter needs libchafa, and with it glib, which no other display needs.
#pragma once

#include <memory>
#include <string>

#include "platform/hub/presenter.h"

namespace term {
inline constexpr const char* kModuleFile = "varnplot-terminal.so";
}

// Standard input and output are both terminals, as the presenter needs,
// and the terminal takes escape sequences: not TERM=dumb, and not TERM
// unset with nothing else to go by. Otherwise the run shows plain text.
bool terminalAvailable();

// The terminal presenter, or null with the reason in `error`.
std::unique_ptr<Presenter> loadTerminalPresenter(std::string& error);
