/*
 * Sets the title through SDL, then on X11 writes it again as a window property over SDL's own
 * connection; a failed lookup leaves SDL's title standing.
 */
#include "window_title.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace window {

namespace {

using InternAtom = Atom (*)(Display*, const char*, Bool);
using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using Flush = int (*)(Display*);

}  // namespace

void setTitle(SDL_Window* window, const std::string& utf8) {
    SDL_SetWindowTitle(window, utf8.c_str());
    SDL_SysWMinfo info;
    // The query below fails unless the struct carries the SDL version it was built for.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Xlib is SDL's, loaded already: this module does not link it.
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    const auto internAtom = reinterpret_cast<InternAtom>(::dlsym(xlib, "XInternAtom"));
    const auto changeProperty = reinterpret_cast<ChangeProperty>(::dlsym(xlib, "XChangeProperty"));
    const auto flush = reinterpret_cast<Flush>(::dlsym(xlib, "XFlush"));
    ::dlclose(xlib);
    // The pointers outlive the dlclose, which drops only the reference taken here; SDL keeps its
    // own.
    if (!internAtom || !changeProperty || !flush) return;
    Display* display = info.info.x11.display;
    const Atom name = internAtom(display, "_NET_WM_NAME", False);
    const Atom type = internAtom(display, "UTF8_STRING", False);
    if (name == None || type == None) return;
    // Format 8 makes the length a count of bytes, not characters: "°C" goes out as 3, without the
    // terminating zero.
    changeProperty(display, info.info.x11.window, name, type, 8, PropModeReplace,
                   reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // Xlib only queues the change; unflushed, it could wait for later traffic.
    flush(display);
}

}  // namespace window
