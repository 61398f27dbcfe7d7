// The presenter for a standard output that is not a terminal: every screen
// the program waits on is printed as readable UTF-8 text, and keyboard lines
// come from standard input. No escape sequence is ever written.
#pragma once

#include <memory>

#include "platform/hub/presenter.h"

std::unique_ptr<Presenter> makePlainPresenter();
