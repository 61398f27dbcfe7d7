// Displays that need libraries of their own (the window system, terminal
// images) are modules, loaded with dlopen only when a run shows that
// display: a plain run, a snapshot run and a field dump load none of them.
#pragma once

#include <string>
#include <string_view>

// The address of `symbol` in the module `file`, or null with the reason in
// `error`, which calls the module by `what` ("the window module"). The module is looked for beside the
// program (a build tree), then in ../lib/varnplot/ beside the program's folder (an installed tree, which may
// be moved as a whole). A module once loaded stays for the whole run: the presenter it made lives until the
// program exits.
void* loadModuleSymbol(std::string_view what, std::string_view file, const char* symbol, std::string& error);
