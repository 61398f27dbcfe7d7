// Finding and opening a module of this build: the display modules
// (presenter_module.h) and the PNG encoder (recording/png_encoder.h), each
// loaded with dlopen only by a run that needs it.
//
// A module and the program that loads it must come from one build, or the
// host table and the screen's layout would be read wrongly. The build
// computes what they must agree on (kModuleInterface: a hash of every core
// header a module may compile against, and of the compiler). Every module
// exports one descriptor whose first member is the kModuleInterface of the
// build that made it, and the loader refuses a module whose own differs
// before it calls anything in it.
#pragma once

#include <string>
#include <string_view>

#include "platform/hub/module_interface.h"  // made by the build: tools/module-interface.cmake

inline constexpr const char* kModuleInterface = VARN_MODULE_INTERFACE;

// The descriptor `symbol` of the module `file`, whose first member is a
// C string equal to kModuleInterface; or null with the reason in `error`,
// which calls the module by `what` ("the window module"). A module once
// opened stays for the whole run.
//
// The module is looked for beside the program (a build tree), then in
// ../lib/varnplot/ beside the program's folder (an installed tree, which may
// be moved as a whole).
const void* openModuleDescriptor(std::string_view what, std::string_view file, const char* symbol,
                                 std::string& error);
