// Whether the display servers the environment names answer, asked before the
// window system is started on them. A server that takes the connection and
// never answers (a frozen server, a stale forwarded connection) would hang
// the window system's start for ever, before the title page, where nothing
// can tell the user why.
//
// Only the first bytes of each protocol are exchanged: the X connection
// set-up (any answer will do, a refusal too) and a Wayland round trip.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace window {

inline constexpr std::chrono::milliseconds kProbeDeadline{1500};

// How long a display server is given to answer: VARNPLOT_DISPLAY_WAIT in
// seconds (a decimal number from 0.1 to 60), for a link slower than the
// default allows for; anything else gives the default.
std::chrono::milliseconds probeDeadline(std::string_view seconds);

// A connection the probe made, closed with this object.
class ProbeConnection {
public:
    ProbeConnection() = default;
    explicit ProbeConnection(int fd) : fd_(fd) {}
    ~ProbeConnection();
    ProbeConnection(ProbeConnection&& other) noexcept;
    ProbeConnection& operator=(ProbeConnection&& other) noexcept;
    ProbeConnection(const ProbeConnection&) = delete;
    ProbeConnection& operator=(const ProbeConnection&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct ProbeResult {
    enum class Verdict {
        Answers,      // it said something, or closed at once: the window system may try
        Silent,       // it took the connection, or is still being reached, and said nothing in time
        Unreachable,  // nothing is there to connect to
        Unknown,      // a name this probe does not read: left to the window system
    };
    Verdict verdict = Verdict::Unknown;
    std::string why;  // Silent and Unreachable: what was tried, for a report
    // Answers: the connection that was answered, to be kept until the window
    // system has its own. An X server that loses its last client resets
    // itself (a virtual one without a desktop, some 20 ms), and the window
    // system's connection would wait for that.
    ProbeConnection connection{};
};

// An X display name, [PROTOCOL/][HOST]:NUMBER[.SCREEN], or the path of a
// socket ("/path/to/socket:NUMBER").
struct X11DisplayName {
    std::string protocol;  // "" when none is given
    std::string host;      // "" or "unix": this machine's socket
    int number = 0;
    std::string socketPath;  // set for a name that is a path
};
// Empty for a name this probe does not read (DECnet's HOST::N, no number).
std::optional<X11DisplayName> parseX11Display(std::string_view name);

// The X server DISPLAY names, where the X library would connect: this
// machine's socket (the abstract one first, then /tmp/.X11-unix/XN, then
// TCP on localhost), or TCP port 6000 + N on HOST.
ProbeResult probeX11(std::string_view display, std::chrono::milliseconds deadline = kProbeDeadline);

// The Wayland compositor WAYLAND_DISPLAY names: its socket in `runtimeDir`
// (XDG_RUNTIME_DIR, which must be an absolute path), or the absolute path
// it is itself.
ProbeResult probeWayland(std::string_view waylandDisplay, const char* runtimeDir,
                         std::chrono::milliseconds deadline = kProbeDeadline);

}  // namespace window
