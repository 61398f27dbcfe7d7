#include "terminal_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/io/write_all.h"
#include "platform/process/ending_signals.h"

namespace term {

namespace {

constexpr std::string_view kEnterSequence = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
constexpr std::string_view kLeaveSequence = "\x1b[0m\x1b[?25h\x1b[?1049l";
// The pointer's reports, which the plot switches on, go off on every way out
// too, first; switching off a mode that was never on does nothing.
constexpr std::string_view kPointerReportsOff = "\x1b[?1003l\x1b[?1006l";

// Faults that recur when the handler returns, reaching the previous action.
bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// What the signal handlers need, prepared beforehand so that they only
// make async-signal-safe calls. Signal handlers can reach nothing but
// static data, and there is only one terminal to give back.
struct Shared {
    int inputFd = -1, outputFd = -1;
    termios saved{}, raw{};
    char restore[256]{};
    std::size_t restoreLength = 0;
    int wakeRead = -1, wakeWrite = -1;
    volatile sig_atomic_t taken = 0;
    // By signal number.
    std::array<struct sigaction, NSIG> oldFatal{};
    std::array<bool, NSIG> installed{};
    struct sigaction oldTstp {
    }, oldCont{}, oldWinch{};
};
Shared g;
bool g_exists = false;

// A terminal that has gone away cannot be given anything back: what could
// not be written is let go.
void writeOut(int fd, std::string_view bytes) {
    [[maybe_unused]] const int ignored = writeAll(fd, bytes.data(), bytes.size());
}

void giveBack() {
    writeOut(g.outputFd, std::string_view(g.restore, g.restoreLength));
    tcsetattr(g.inputFd, TCSADRAIN, &g.saved);
}

void takeAgain() {
    tcsetattr(g.inputFd, TCSADRAIN, &g.raw);
    writeOut(g.outputFd, kEnterSequence);
}

void wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g.wakeWrite, &byte, 1);
}

void onFatal(int sig) {
    const int savedErrno = errno;
    if (g.taken) {
        g.taken = 0;
        giveBack();
    }
    if (sig > 0 && sig < NSIG) sigaction(sig, &g.oldFatal[static_cast<std::size_t>(sig)], nullptr);
    // The signal is blocked while this runs; it reaches the previous action
    // (normally the default: the process ends) as soon as this returns.
    if (!isFault(sig)) raise(sig);
    errno = savedErrno;
}

void onStop(int) {
    const int savedErrno = errno;
    const bool wasTaken = g.taken != 0;
    if (wasTaken) giveBack();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t tstp, before;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, &before);  // stops here until continued
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    if (wasTaken && g.taken) takeAgain();
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    // Also after a stop that did not pass through onStop (SIGSTOP), when
    // the shell may have set its own modes meanwhile.
    if (g.taken) tcsetattr(g.inputFd, TCSADRAIN, &g.raw);
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    wake();
    errno = savedErrno;
}

void keepRestoreText(std::string_view extraRestore) {
    const std::string restoreText =
        std::string(kPointerReportsOff) + std::string(extraRestore) + std::string(kLeaveSequence);
    g.restoreLength = std::min(restoreText.size(), sizeof g.restore);
    std::memcpy(g.restore, restoreText.data(), g.restoreLength);
}

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    platform::forEachEndingSignal([&](int sig) { sigaddset(&set, sig); });
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

void install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = handledSignals();
    sa.sa_flags = flags;
    sigaction(sig, &sa, old);
}

}  // namespace

TerminalMode::TerminalMode(int inputFd, int outputFd, std::string extraRestore)
    : inputFd_(inputFd), outputFd_(outputFd) {
    if (g_exists) throw std::logic_error("the terminal is already taken over");
    termios saved{};
    if (tcgetattr(inputFd, &saved) != 0)
        throw std::runtime_error(std::string("terminal: ") + std::strerror(errno));
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error(std::string("terminal: ") + std::strerror(errno));
    for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    g = Shared{};
    g_exists = true;
    g.inputFd = inputFd;
    g.outputFd = outputFd;
    g.saved = saved;
    g.wakeRead = fds[0];
    g.wakeWrite = fds[1];
    keepRestoreText(extraRestore);

    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g.raw = raw;

    const sigset_t handled = handledSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    platform::forEachEndingSignal([](int sig) {
        const auto at = static_cast<std::size_t>(sig);
        if (at >= g.installed.size()) return;
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (old.sa_handler == SIG_IGN) return;
        install(sig, onFatal, 0, &g.oldFatal[at]);
        g.installed[at] = true;
    });
    install(SIGTSTP, onStop, SA_RESTART, &g.oldTstp);
    install(SIGCONT, onContinue, SA_RESTART, &g.oldCont);
    install(SIGWINCH, onResize, SA_RESTART, &g.oldWinch);
    g.taken = 1;
    active_ = true;
    takeAgain();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

TerminalMode::~TerminalMode() {
    restore();
    close(g.wakeRead);
    close(g.wakeWrite);
    g_exists = false;
}

void TerminalMode::restore() {
    if (!active_) return;
    active_ = false;
    const sigset_t handled = handledSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    if (g.taken) {
        g.taken = 0;
        giveBack();
    }
    for (std::size_t sig = 0; sig < g.installed.size(); ++sig)
        if (g.installed[sig]) sigaction(static_cast<int>(sig), &g.oldFatal[sig], nullptr);
    sigaction(SIGTSTP, &g.oldTstp, nullptr);
    sigaction(SIGCONT, &g.oldCont, nullptr);
    sigaction(SIGWINCH, &g.oldWinch, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalMode::suspend() {
    if (!active_) return;
    // As the terminal would have done it without raw mode: the whole
    // foreground group stops (a wrapper script too, so that the shell gets
    // the terminal back); this process passes through onStop.
    kill(0, SIGTSTP);
}

void TerminalMode::setExtraRestore(std::string_view extraRestore) {
    // The handlers read the text: they wait while it changes.
    const sigset_t handled = handledSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    keepRestoreText(extraRestore);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

int TerminalMode::wakeFd() const { return g.wakeRead; }

bool TerminalMode::takeRedrawRequest() {
    char buffer[64];
    bool any = false;
    while (::read(g.wakeRead, buffer, sizeof buffer) > 0) any = true;
    return any;
}

TermSize TerminalMode::size() const {
    winsize ws{};
    if (ioctl(outputFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        if (ioctl(inputFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return TermSize{};
    }
    return TermSize{ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
}

void TerminalMode::write(std::string_view bytes) const { writeOut(outputFd_, bytes); }

}  // namespace term
