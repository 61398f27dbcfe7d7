// The presenter for an ANSI terminal on standard input and output.
#pragma once

#include <memory>

#include "platform/presenter.h"

// Takes over the terminal (raw mode, alternate screen) from the first wait
// for the keyboard until finish() or destruction, whichever comes first;
// both give it back as it was. finish() then prints the last page as plain
// lines, so that its text stays in the user's terminal.
//
// The environment chooses how: COLORTERM=truecolor|24bit gives exact
// colours, a TERM with 256color the nearest of 256, otherwise 16 colours;
// VARNPLOT_GRAPHICS=symbols|sixel|kitty|iterm|none overrides how the
// graphics screen is shown (by default the best image kind the terminal is
// known to have, block art inside tmux or screen).
std::unique_ptr<Presenter> makeTerminalPresenter();
