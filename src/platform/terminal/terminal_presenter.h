// The presenter for an ANSI terminal on standard input and output.
#pragma once

#include <memory>

#include "platform/presenter.h"

// Takes over the terminal (raw mode, alternate screen) until finish() or
// destruction, whichever comes first; both give it back as it was.
std::unique_ptr<Presenter> makeTerminalPresenter();
