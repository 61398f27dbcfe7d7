// Displays that need libraries of their own (the window system, terminal
// images) are modules, loaded with dlopen only when a run shows that display:
// a plain run, a snapshot run and a field dump load none of them. Every
// module is loaded the same way: it exports one symbol, a PresenterModule,
// and reaches the program only through the host table handed to its open()
// (module_host.h). It is found and checked to be of this build as every
// module is (module_loader.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hub/module_host.h"
#include "platform/hub/module_loader.h"
#include "platform/hub/presenter.h"

inline constexpr const char* kModuleSymbol = "varnplot_presenter_module";

// What a module's one exported symbol, kModuleSymbol, holds.
struct PresenterModule {
    // First, and in every build a C string: the kModuleInterface of the build
    // that made the module, read before anything else of it.
    const char* interface;
    // A presenter the caller owns, or null with the reason (at most
    // errorSize - 1 characters) in `error`. `host` outlives the presenter.
    Presenter* (*open)(const ModuleHost& host, char* error, std::size_t errorSize);
};

// For a module's open(): `reason` in the caller's buffer, cut to fit.
inline void copyReason(std::string_view reason, char* error, std::size_t errorSize) {
    if (!error || errorSize == 0) return;
    std::snprintf(error, errorSize, "%.*s", static_cast<int>(reason.size()), reason.data());
}

// For a module's open(), which throws nothing back into the program: the
// presenter that `make` returns (a unique_ptr), or null with the reason
// that it threw.
template <class Make>
Presenter* presenterOrReason(Make&& make, char* error, std::size_t errorSize) noexcept {
    try {
        return make().release();
    } catch (const std::exception& e) { copyReason(e.what(), error, errorSize); } catch (...) {
        copyReason("the module failed for a reason it cannot tell", error, errorSize);
    }
    return nullptr;
}

// The program's side. The presenter of the module `file`, opened with the
// program's host, or null with the reason in `error`, which calls the module
// by `what` ("the window module"). `moduleFailed`, when given, tells whether
// the module itself is at fault (not installed, not loadable, from another
// build) rather than its display (no window system to open a window on).
//
// The module is looked for where openModuleDescriptor looks. A module once
// opened stays for the whole run: the presenter it made lives until the
// program exits.
std::unique_ptr<Presenter> loadPresenterModule(std::string_view what, std::string_view file,
                                               std::string& error, bool* moduleFailed = nullptr);
