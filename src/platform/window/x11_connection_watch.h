// What happens when the X server goes away during a window run (a server
// crash, a logout, a dropped forward).
//
// Left to Xlib, it prints its own message and exits from inside whichever
// call found out; the exit's destructors then close the window over the dead
// connection, and Xlib's wait for the closing event spins for ever. Watched,
// the loss is only noted and Xlib's calls on the connection return at once:
// the presenter sees it at its next wait and ends the run as for a run-time
// error, with one line of its own and without touching the window again.
// Where returning is not safe (a loss during a call that waits inside Xlib
// for the server's answer, or on a connection SDL opened besides the
// window's), the process ends at once instead: the same line, status 1, and
// the trace written out by the core's quick-exit handler.
//
// Another client may also destroy the window itself (a task manager, `xdotool
// windowclose`): Xlib's default handler of the protocol errors that follow
// would print its own lines and exit. Watched, the errors about the window
// and its destruction are noted as a loss of the window, and the run ends as
// it ends for a lost connection, with its own line.
//
// Xlib is reached through the copy SDL loaded, so the module links nothing
// of it; an Xlib too old to let a program live on after the loss gets the
// immediate end.
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>

namespace window {

class X11ConnectionWatch {
public:
    X11ConnectionWatch() = default;
    ~X11ConnectionWatch();
    X11ConnectionWatch(const X11ConnectionWatch&) = delete;
    X11ConnectionWatch& operator=(const X11ConnectionWatch&) = delete;

    // Watches the connection `window` is shown over, if it is an X one.
    // `report` says what happened, for the run's report of the loss, and
    // `goneReport` for that of the window destroyed by another client.
    void watch(SDL_Window* window, const std::string& report, const std::string& goneReport);
    // The connection or the window is gone: nothing is to be drawn again.
    bool lost() const { return lost_.load() || windowGone_.load(); }
    // The X connection's descriptor, to sleep on; -1 for another driver.
    int connectionFd() const { return connectionFd_; }
    const std::string& report() const { return windowGone_.load() && !lost_.load() ? goneReport_ : report_; }
    // An event of the window system (SDL_SYSWMEVENT): notes the window's
    // destruction.
    void noteEvent(const SDL_SysWMmsg* message);
    // The report as the error output shows it, for an end on the spot.
    const std::string& reportLine() const { return reportLine_; }

    // Lives around an SDL call that waits inside Xlib for an answer from the
    // server (showing or closing the window).
    class WaitingForServer {
    public:
        explicit WaitingForServer(X11ConnectionWatch& watch) : watch_(watch) { ++watch_.waiting_; }
        ~WaitingForServer() { --watch_.waiting_; }
        WaitingForServer(const WaitingForServer&) = delete;
        WaitingForServer& operator=(const WaitingForServer&) = delete;

    private:
        X11ConnectionWatch& watch_;
    };

    // For Xlib's handlers.
    bool watches(const void* display) const { return display_ && display == display_; }
    bool waiting() const { return waiting_.load() > 0; }
    void markLost() { lost_.store(true); }
    bool isTheWindow(unsigned long id) const { return window_ != 0 && id == window_; }
    void markWindowGone() { windowGone_.store(true); }

private:
    void* display_ = nullptr;  // the Display of the window's connection
    int connectionFd_ = -1;
    void* restoreExit_ = nullptr;  // Xlib's XSetIOErrorExitHandler, to give the connection back
    unsigned long window_ = 0;     // its X id
    std::string report_, reportLine_, goneReport_;
    std::atomic<bool> lost_{false}, windowGone_{false};
    std::atomic<int> waiting_{0};
};

}  // namespace window
