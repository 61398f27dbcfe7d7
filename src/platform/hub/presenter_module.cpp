/*
 * Turns a module file into an owned presenter in two stages, loading the descriptor and then
 * opening the display, with a separate failure reason for each.
 */
#include "platform/hub/presenter_module.h"

std::unique_ptr<Presenter> loadPresenterModule(std::string_view what, std::string_view file,
                                               std::string& error, bool* moduleFailed) {
    // Set before any check, so both early returns below blame the module.
    if (moduleFailed) *moduleFailed = true;
    const auto* module =
        static_cast<const PresenterModule*>(openModuleDescriptor(what, file, kModuleSymbol, error));
    if (!module) return nullptr;
    if (!module->open) {
        error = std::string(what) + " " + std::string(file) + " is from another build of the program";
        return nullptr;
    }
    if (moduleFailed) *moduleFailed = false;
    // Zeroed so that a module leaving no reason gets the fallback text.
    char reason[512] = {};
    Presenter* presenter = module->open(programHost(), reason, sizeof reason);
    if (!presenter) {
        error = reason[0] ? reason : std::string(what) + " made no presenter";
        return nullptr;
    }
    error.clear();
    return std::unique_ptr<Presenter>(presenter);
}
