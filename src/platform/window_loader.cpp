#include "window_loader.h"

bool graphicalDisplayAvailable() { return false; }

std::unique_ptr<Presenter> loadWindowPresenter(std::string& error) {
    error = "this build has no window display";
    return nullptr;
}
