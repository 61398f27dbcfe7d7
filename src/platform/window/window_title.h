// The window's title, which may hold any UTF-8 (the field's title, the
// probe's readout). SDL hands an X server the UTF-8 form (_NET_WM_NAME) only
// where Xlib's locale converts it, which in a C locale, the program's, it
// never does for anything but ASCII: window managers would go on showing
// the last ASCII title. So on X11 the UTF-8 form is set here as well.
#pragma once

#include <SDL.h>

#include <string>

namespace window {

void setTitle(SDL_Window* window, const std::string& utf8);

}  // namespace window
