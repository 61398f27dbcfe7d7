// The presenter for an ANSI terminal on standard input and output.
#pragma once

#include <memory>

#include "platform/hub/module_host.h"
#include "platform/hub/presenter.h"

// Takes over the terminal (raw mode, alternate screen) from the first wait
// for the keyboard until finish() or destruction, whichever comes first;
// both give it back as it was. finish() then prints the last page as plain
// lines, so that its text stays in the user's terminal.
//
// The environment chooses the colours: COLORTERM=truecolor|24bit gives
// exact colours, a TERM with 256color the nearest of 256, TERM=linux and
// anything else 16 colours. How the graphics screen is shown is what the
// terminal answers when asked at start (sixel, kitty; iTerm2 by its name),
// Braille symbols otherwise and always inside tmux or screen;
// VARNPLOT_GRAPHICS=symbols|sixel|kitty|iterm|none overrides it.
// What it needs of the program's code it calls through `host` (the terminal
// module's, or programHost() where the core is linked), which must outlive
// the presenter.
std::unique_ptr<Presenter> makeTerminalPresenter(const ModuleHost& host);
