#include "x11_connection_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace window {

namespace {

using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

// Xlib's I/O error handler is one for the whole process and takes no data
// of its own, so the watch it serves is kept here.
std::atomic<X11ConnectionWatch*> g_watch{nullptr};
// The protocol error handler before ours (Xlib's default, which prints and
// exits), for the errors that are not about the window.
std::atomic<XErrorHandler> g_otherErrors{nullptr};

[[noreturn]] void endRunNow(const char* line) {
    for (std::size_t left = std::strlen(line); left > 0;) {
        const ssize_t n = ::write(STDERR_FILENO, line, left);
        if (n <= 0) break;
        line += n;
        left -= static_cast<std::size_t>(n);
    }
    std::quick_exit(1);
}

// Called first on a loss; Xlib's own prints its message and exits.
int onIOError(Display* display) {
    X11ConnectionWatch* watch = g_watch.load();
    if (watch && watch->watches(display) && !watch->waiting()) return 0;  // onIOErrorExit follows
    if (watch) watch->markLost();
    endRunNow(watch ? watch->reportLine().c_str()
                    : "varnplot: the connection to the display server was lost\n");
}

// Called next, where Xlib would exit; the connection's calls return at once
// from now on.
void onIOErrorExit(Display*, void* data) { static_cast<X11ConnectionWatch*>(data)->markLost(); }

// A request on the window after another client destroyed it (drawing,
// moving, destroying it): the window is gone, nothing else is wrong.
int onXError(Display* display, XErrorEvent* error) {
    X11ConnectionWatch* watch = g_watch.load();
    if (watch && watch->watches(display) &&
        (watch->isTheWindow(error->resourceid) ||
         (watch->lost() && (error->error_code == BadWindow || error->error_code == BadDrawable)))) {
        watch->markWindowGone();
        return 0;
    }
    const XErrorHandler other = g_otherErrors.load();
    return other ? other(display, error) : 0;
}

}  // namespace

void X11ConnectionWatch::noteEvent(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && isTheWindow(event.xdestroywindow.window)) markWindowGone();
}

void X11ConnectionWatch::watch(SDL_Window* window, const std::string& report, const std::string& goneReport) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    connectionFd_ = ConnectionNumber(info.info.x11.display);
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    const auto setHandler = reinterpret_cast<SetIOErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    const auto setExitHandler =
        reinterpret_cast<SetIOErrorExitHandler>(::dlsym(xlib, "XSetIOErrorExitHandler"));
    const auto setErrorHandler = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"));
    ::dlclose(xlib);  // SDL holds the library
    if (!setHandler) return;
    report_ = report;
    reportLine_ = "varnplot: " + report + "\n";
    goneReport_ = goneReport;
    // Without the exit handler (an Xlib before 1.7) nothing may return from
    // a loss: onIOError ends the run for every connection.
    if (setExitHandler) {
        display_ = info.info.x11.display;
        restoreExit_ = reinterpret_cast<void*>(setExitHandler);
        setExitHandler(info.info.x11.display, onIOErrorExit, this);
    }
    g_watch.store(this);
    setHandler(onIOError);
    if (setErrorHandler && display_) {
        window_ = info.info.x11.window;
        const XErrorHandler before = setErrorHandler(onXError);
        if (before != onXError) g_otherErrors.store(before);
    }
}

X11ConnectionWatch::~X11ConnectionWatch() {
    if (g_watch.load() == this) g_watch.store(nullptr);
    // A live connection gets Xlib's own end back; a dead one is left alone.
    if (restoreExit_ && !lost())
        reinterpret_cast<SetIOErrorExitHandler>(restoreExit_)(static_cast<Display*>(display_), nullptr,
                                                              nullptr);
}

}  // namespace window
