/*
 * Finds out, within a deadline, whether an X11 or Wayland display server responds to the first
 * bytes of its protocol. probeX11 and probeWayland turn a display name into socket addresses and
 * hand them in turn to one Probe, which connects, sends the request and waits for something to
 * happen on the connection. An address that refuses is noted and leads on to the next, while an
 * answer or a silence ends the search at once. The Probe fixes its deadline when it is built, so
 * its addresses share that time rather than getting a fresh allowance each. On an answer, the open
 * connection moves out to the caller inside the result.
 */
#include "display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/io/printable_text.h"

namespace window {

namespace {

using Clock = std::chrono::steady_clock;
using Verdict = ProbeResult::Verdict;

constexpr int kX11TcpPort = 6000;
constexpr const char* kX11SocketStem = "/tmp/.X11-unix/X";

std::string seconds(std::chrono::milliseconds deadline) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(deadline.count()) / 1000.0);
    return text;
}

// Never negative, because poll takes a negative timeout as "wait for ever"; a deadline already
// past gives 0, a check that does not wait.
int msLeft(Clock::time_point until) {
    const long long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// The events that came on `fd` by `until`; none at the deadline.
short awaitEvents(int fd, short events, Clock::time_point until) {
    // A signal can interrupt the wait. The remaining time is worked out again on each round, so
    // interruptions do not push the deadline back.
    for (;;) {
        pollfd watched{fd, events, 0};
        const int n = ::poll(&watched, 1, msLeft(until));
        if (n > 0) return watched.revents;
        if (n == 0) return 0;
        // A failed poll must not look like a timeout, which is 0, so it comes back as an error
        // event.
        if (errno != EINTR) return POLLERR;
    }
}

// `socket` holds a descriptor only when Connected; the other outcomes carry an empty one.
struct Attempt {
    enum class Outcome { Connected, Refused, NoAnswer } outcome = Outcome::Refused;
    ProbeConnection socket;
    int error = 0;  // Refused: why
};

// Connects without blocking, and waits for the connection until `until`.
Attempt connectTo(const sockaddr* address, socklen_t length, Clock::time_point until) {
    using Outcome = Attempt::Outcome;
    // Non-blocking, so that connect returns at once and the waiting is left to poll with its
    // deadline. Close-on-exec keeps the descriptor out of programs started later.
    ProbeConnection s(::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // errno is copied into the result before `s` is destroyed, since closing a descriptor may
    // change it.
    if (s.fd() < 0) return {Outcome::Refused, ProbeConnection(), errno};
    if (::connect(s.fd(), address, length) == 0) return {Outcome::Connected, std::move(s), 0};
    // A local socket whose queue is full: its server takes no connections.
    if (errno == EAGAIN) return {Outcome::NoAnswer, ProbeConnection(), 0};
    // An interrupted connect goes on in the background just as one in progress does, so both are
    // waited for below.
    if (errno != EINPROGRESS && errno != EINTR) return {Outcome::Refused, ProbeConnection(), errno};
    if (awaitEvents(s.fd(), POLLOUT, until) == 0) return {Outcome::NoAnswer, ProbeConnection(), 0};
    int error = 0;
    socklen_t size = sizeof error;
    // The socket becomes writable when the connection fails as well as when it succeeds; SO_ERROR
    // tells which, with 0 for success.
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error != 0) return {Outcome::Refused, ProbeConnection(), error};
    return {Outcome::Connected, std::move(s), 0};
}

// Sends the first request of the protocol and waits for the first byte of
// any answer. A server that closes or resets the connection has answered
// too: the window system finds out quickly what it means.
Verdict askForAnswer(const ProbeConnection& s, const void* request, std::size_t size,
                     Clock::time_point until) {
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
    // by default end the program. Here it is an ordinary error and counts as an answer.
    if (::send(s.fd(), request, size, MSG_NOSIGNAL) < 0 && errno != EAGAIN) return Verdict::Answers;
    // Nothing is read: any event, a hang-up included, settles the verdict.
    return awaitEvents(s.fd(), POLLIN, until) == 0 ? Verdict::Silent : Verdict::Answers;
}

// A local socket's address; false when the path is too long for one.
bool unixAddress(const std::string& path, bool abstract, sockaddr_un& address, socklen_t& length) {
    address = {};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    // Room is kept for a closing zero byte. With the 108 bytes of Linux, a file path may have 107
    // characters and an abstract name 106.
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // The length of an abstract name is part of the name, so no closing zero is counted there,
    // while a file path counts its own. "/tmp/.X11-unix/X0" has 17 characters: 2 + 0 + 17 + 1 = 20
    // as a file, 2 + 1 + 17 + 0 = 20 as an abstract name.
    length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return true;
}

// One server asked at the addresses it may be found at, in turn.
class Probe {
public:
    Probe(std::string shown, const void* request, std::size_t size, std::chrono::milliseconds deadline)
        : shown_(printable(shown)),
          request_(request),
          size_(size),
          deadline_(deadline),
          until_(Clock::now() + deadline) {}

    // A verdict, or none when nothing listens there (the next address is tried).
    // `where` is made of what the environment names, as `shown` is: both are
    // spelt out before a message repeats them.
    std::optional<ProbeResult> at(const sockaddr* address, socklen_t length, const std::string& named) {
        const std::string where = printable(named);
        Attempt attempt = connectTo(address, length, until_);
        switch (attempt.outcome) {
        case Attempt::Outcome::Refused:
            tried_ += (tried_.empty() ? "" : "; ") + where + ": " + std::strerror(attempt.error);
            lastError_ = attempt.error;
            return std::nullopt;
        case Attempt::Outcome::NoAnswer:
            return ProbeResult{Verdict::Silent, "the display server on " + shown_ + " (" + where +
                                                    ") takes no connection within " + seconds(deadline_)};
        case Attempt::Outcome::Connected: break;
        }
        // The connection moves into the result on an answer; on silence it is closed when
        // `attempt` goes out of scope.
        if (askForAnswer(attempt.socket, request_, size_, until_) == Verdict::Answers)
            return ProbeResult{Verdict::Answers, "", std::move(attempt.socket)};
        return ProbeResult{Verdict::Silent, "the display server on " + shown_ + " (" + where +
                                                ") took the connection but did not answer within " +
                                                seconds(deadline_)};
    }

    std::optional<ProbeResult> atLocal(const std::string& path, bool abstract) {
        sockaddr_un address;
        socklen_t length = 0;
        if (!unixAddress(path, abstract, address, length)) {
            tried_ += (tried_.empty() ? "" : "; ") + printable(path) + ": the name is too long for a socket";
            lastError_ = ENAMETOOLONG;
            return std::nullopt;
        }
        return at(reinterpret_cast<const sockaddr*>(&address), length, abstract ? "@" + path : path);
    }

    std::optional<ProbeResult> atHost(const std::string& host, int port, int family) {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
            tried_ += (tried_.empty() ? "" : "; ") + printable(host) + ": " + ::gai_strerror(error);
            // getaddrinfo has error codes of its own, which are not errno values, so a fixed errno
            // stands in for them.
            lastError_ = EHOSTUNREACH;
            return std::nullopt;
        }
        std::optional<ProbeResult> result;
        // A host may have several addresses; the loop stops at the first that gives a verdict,
        // Silent included. The list can be freed afterwards because the result keeps nothing of
        // it.
        for (const addrinfo* a = found; a && !result; a = a->ai_next)
            result = at(a->ai_addr, a->ai_addrlen, host + " port " + service);
        ::freeaddrinfo(found);
        return result;
    }

    int lastError() const { return lastError_; }

    // Callers pass this to value_or, which evaluates it even when there is a verdict. The attempt
    // to its left runs first, so `tried_` is already filled in.
    ProbeResult nothingThere() const {
        return {Verdict::Unreachable, "no display server listens on " + shown_ + " (" + tried_ + ")"};
    }

private:
    std::string shown_;
    // Not owned: the bytes must outlive the Probe, which is why both callers use static arrays.
    const void* request_;
    std::size_t size_;
    std::chrono::milliseconds deadline_;
    Clock::time_point until_;
    std::string tried_;
    int lastError_ = 0;
};

// Digits only, so a sign is refused before from_chars, which would accept a minus.
bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "N" or "N.S"; the display number, or -1.
int displayNumber(std::string_view text) {
    const std::size_t dot = text.find('.');
    const std::string_view number = text.substr(0, dot);
    // "10.1" gives 10, the screen being checked and then dropped; "1." and ".0" give -1. A number
    // too large for an int fails in from_chars below and gives -1 too.
    if (!isDigits(number) || (dot != std::string_view::npos && !isDigits(text.substr(dot + 1)))) return -1;
    int value = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc{} && end == number.data() + number.size() ? value : -1;
}

}  // namespace

ProbeConnection::~ProbeConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so that only one object closes the descriptor.
ProbeConnection::ProbeConnection(ProbeConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ProbeConnection& ProbeConnection::operator=(ProbeConnection&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it is to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::chrono::milliseconds probeDeadline(std::string_view seconds) {
    double value = 0;
    const char* const end = seconds.data() + seconds.size();
    const auto [stop, error] = std::from_chars(seconds.data(), end, value, std::chars_format::fixed);
    // Text after the number is refused through `stop`. The range test is negated so that a NaN,
    // which from_chars can read and which fails every comparison, also gives the default.
    if (seconds.empty() || error != std::errc() || stop != end || !(value >= 0.1 && value <= 60))
        return kProbeDeadline;
    // Rounded to the nearest millisecond: "1.2346" becomes 1234.6 + 0.5 and is cut to 1235.
    return std::chrono::milliseconds(static_cast<long long>(value * 1000 + 0.5));
}

std::optional<X11DisplayName> parseX11Display(std::string_view name) {
    X11DisplayName parsed;
    if (name.empty()) return std::nullopt;
    if (name.front() == '/') {
        const std::size_t colon = name.rfind(':');
        // Only a valid number after the last colon is taken off: "/tmp/sock:0" gives the path
        // "/tmp/sock", while "/tmp/a:b" stays whole.
        if (colon != std::string_view::npos && displayNumber(name.substr(colon + 1)) >= 0) {
            parsed.number = displayNumber(name.substr(colon + 1));
            name = name.substr(0, colon);
        }
        parsed.socketPath = std::string(name);
        return parsed;
    }
    if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
        parsed.protocol = std::string(name.substr(0, slash));
        name.remove_prefix(slash + 1);
    }
    // The last colon, since an IPv6 host has colons of its own: "[::1]:0" splits into "[::1]" and
    // "0", and the brackets are removed below.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = name.substr(0, colon);
    if (!host.empty() && host.back() == ':') return std::nullopt;  // DECnet
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    parsed.host = std::string(host);
    parsed.number = displayNumber(name.substr(colon + 1));
    if (parsed.number < 0) return std::nullopt;
    return parsed;
}

ProbeResult probeX11(std::string_view display, std::chrono::milliseconds deadline) {
    const std::optional<X11DisplayName> name = parseX11Display(display);
    // The default result is Unknown, with no reason given.
    if (!name) return {};
    // The connection set-up, least significant byte first, with no
    // authorisation: a server that wants one still answers, with a refusal.
    static constexpr unsigned char kSetUp[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Probe probe("DISPLAY=" + std::string(display), kSetUp, sizeof kSetUp, deadline);
    if (!name->socketPath.empty())
        return probe.atLocal(name->socketPath, false).value_or(probe.nothingThere());

    const bool local = name->protocol == "unix" || name->host.empty() || name->host == "unix";
    if (local) {
        const std::string path = kX11SocketStem + std::to_string(name->number);
        if (auto verdict = probe.atLocal(path, true)) return std::move(*verdict);
        // The X library goes on to the socket file only when nothing was there.
        if (probe.lastError() != ENOENT && probe.lastError() != ECONNREFUSED) return probe.nothingThere();
        if (auto verdict = probe.atLocal(path, false)) return std::move(*verdict);
        // Only a name with neither protocol nor host, such as ":0", goes on to TCP on localhost;
        // "unix:0" ends here.
        if (!name->protocol.empty() || !name->host.empty()) return probe.nothingThere();
    }
    const int family = name->protocol == "inet" ? AF_INET : name->protocol == "inet6" ? AF_INET6 : AF_UNSPEC;
    const std::string host = local ? "localhost" : name->host;
    // "box:10.0" is asked on port 6000 + 10 = 6010.
    return probe.atHost(host, kX11TcpPort + name->number, family).value_or(probe.nothingThere());
}

ProbeResult probeWayland(std::string_view waylandDisplay, const char* runtimeDir,
                         std::chrono::milliseconds deadline) {
    if (waylandDisplay.empty()) return {};
    const std::string shown = "WAYLAND_DISPLAY=" + std::string(waylandDisplay);
    std::string path(waylandDisplay);
    if (waylandDisplay.front() != '/') {
        if (!runtimeDir || runtimeDir[0] != '/')
            return {Verdict::Unreachable,
                    printable(shown) + " names a socket in XDG_RUNTIME_DIR, which is not set to a folder"};
        // "wayland-0" with the folder "/run/user/1000" gives "/run/user/1000/wayland-0".
        path = std::string(runtimeDir) + "/" + path;
    }
    // wl_display.sync (object 1, request 0, 12 bytes), its callback object 2.
    static const std::uint32_t kSync[3] = {1, 12u << 16, 2};
    Probe probe(shown, kSync, sizeof kSync, deadline);
    return probe.atLocal(path, false).value_or(probe.nothingThere());
}

}  // namespace window
