#include "terminal_presenter.h"

#include "platform/plain_presenter.h"

// Until the terminal presenter exists, a terminal gets the plain screens.
std::unique_ptr<Presenter> makeTerminalPresenter() { return makePlainPresenter(); }
