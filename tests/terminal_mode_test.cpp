// Taking over a terminal and giving it back: on a pseudo-terminal, in this
// process and in children that are signalled, stopped and continued.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/terminal/terminal_mode.h"
#include "terminal_scenario.h"

using namespace term;

namespace {

// Runs TerminalMode on a pseudo-terminal and checks that the settings and the screen come back
// however it ends: by restore(), by destructor, by signal, by abort or by a stop. The slave end is
// what TerminalMode takes over; the master end collects what it writes. Signals that end or stop a
// process are tried in child processes, which inherit the slave, report over a pipe and are then
// watched with waitpid. The settings saved when the pair is opened are the measure for every
// comparison.
struct Pty {
    Pty() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        // Without this, reading in output() would block once the terminal has nothing more to
        // give.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        // Children get the slave end but must not hold the master open.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        tcgetattr(slave, &original);
    }
    ~Pty() {
        close(master);
        close(slave);
    }
    // Everything written to the terminal so far.
    std::string output() {
        char buffer[4096];
        ssize_t n;
        // Ends when read gives -1 because nothing is waiting. Reading empties the terminal, so the
        // text is added to written and callers see the whole history.
        while ((n = read(master, buffer, sizeof buffer)) > 0)
            written.append(buffer, static_cast<std::size_t>(n));
        return written;
    }
    termios now() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    int master = -1, slave = -1;
    termios original{};
    std::string written;
};

// Compares the flags and control characters one by one, since the struct may contain padding. Line
// discipline and speeds are not looked at.
bool same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
// Raw here means no line buffering, no echo, no signals from keys and no CR turned into LF. One of
// these flags still set is enough to make it false.
bool raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & ICRNL) == 0; }

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

// Waits for a condition for up to five seconds.
template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, so that a change during it still counts.
    return condition();
}

TEST(TerminalMode, RawWhileTakenThenExactlyAsBefore) {
    Pty pty;
    ASSERT_FALSE(raw(pty.original));
    {
        TerminalMode mode(pty.slave, pty.slave, "<extra>");
        EXPECT_TRUE(raw(pty.now()));
        // A read waits for at least one byte instead of returning empty.
        EXPECT_EQ(pty.now().c_cc[VMIN], 1);
        EXPECT_NE(pty.output().find(kEnterAlternate), std::string::npos);
        mode.write("hello");
        EXPECT_TRUE(pty.output().ends_with("hello"));

        mode.restore();
        EXPECT_TRUE(same(pty.now(), pty.original));
        const std::string out = pty.output();
        // The order is checked too: the caller's extra text, attributes reset and cursor shown,
        // and the alternate screen left last.
        EXPECT_TRUE(
            out.ends_with(std::string("<extra>") + "\x1b[0m\x1b[?25h" + std::string(kLeaveAlternate)));

        mode.restore();
        // The destructor, after restore(), writes nothing more either.
    }
    // written was last filled before the second restore() and the destructor, so anything they had
    // sent would make the next output() longer.
    const std::size_t before = pty.written.size();
    EXPECT_EQ(pty.output().size(), before);
    EXPECT_TRUE(same(pty.now(), pty.original));
}

TEST(TerminalMode, DestructorGivesTheTerminalBack) {
    Pty pty;
    { TerminalMode mode(pty.slave, pty.slave); }
    EXPECT_TRUE(same(pty.now(), pty.original));
    EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate));
}

TEST(TerminalMode, OneAtATimeAndOnlyOnATerminal) {
    Pty pty;
    {
        TerminalMode mode(pty.slave, pty.slave);
        // The second object is refused while the first holds the terminal.
        EXPECT_THROW(TerminalMode(pty.slave, pty.slave), std::logic_error);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A pipe is no terminal. The refusal must also leave the way free for the object made below.
    EXPECT_THROW(TerminalMode(fds[0], fds[1]), std::runtime_error);
    close(fds[0]);
    close(fds[1]);
    // Usable again after both.
    TerminalMode again(pty.slave, pty.slave);
    EXPECT_TRUE(raw(pty.now()));
}

TEST(TerminalMode, ResizeWakesTheLoopAndTheSizeIsRead) {
    Pty pty;
    winsize ws{};
    // Rows, columns, then the size in pixels, in the same order as TermSize below.
    ws.ws_row = 40;
    ws.ws_col = 100;
    ws.ws_xpixel = 1000;
    ws.ws_ypixel = 800;
    ASSERT_EQ(ioctl(pty.master, TIOCSWINSZ, &ws), 0);
    TerminalMode mode(pty.slave, pty.slave);
    EXPECT_EQ(mode.size(), (TermSize{40, 100, 1000, 800}));
    EXPECT_FALSE(mode.takeRedrawRequest());
    // raise() returns after the handler has run, so the wake descriptor should be readable at
    // once.
    raise(SIGWINCH);
    pollfd pfd{mode.wakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 1000), 1);
    EXPECT_TRUE(mode.takeRedrawRequest());
    // Taking the request clears it, so one resize asks for one redraw.
    EXPECT_FALSE(mode.takeRedrawRequest());
}

// Child processes: each takes over the terminal passed to it, says when it
// is ready, and then waits to be signalled, aborts, or suspends itself.
void takeOverAndWait(bool thenAbort) {
    // Ending by abort or SIGQUIT would otherwise leave core files behind.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const int fd = terminal_scenario::number("VARN_TERMINAL_FD");
    TerminalMode mode(fd, fd);
    const char byte = 1;
    // Sent after the terminal is taken, so the parent does not signal a child that has no handlers
    // yet. _exit skips the destructors.
    if (write(terminal_scenario::number("VARN_TERMINAL_READY"), &byte, 1) != 1) _exit(97);
    if (thenAbort) abort();
    // pause() returns after each handled signal, for example when the child is continued, so it is
    // called again.
    for (;;) pause();
}
void suspendScenario() {
    const int fd = terminal_scenario::number("VARN_TERMINAL_FD");
    TerminalMode mode(fd, fd);
    // The process stops inside this call; the lines below run after SIGCONT.
    mode.suspend();
    // Continued: raw again, and a redraw is asked for.
    termios t{};
    tcgetattr(fd, &t);
    const char result = raw(t) && mode.takeRedrawRequest() ? 'y' : 'n';
    if (write(terminal_scenario::number("VARN_TERMINAL_READY"), &result, 1) != 1) _exit(97);
    mode.restore();
}
// Called while the program's globals are initialised, ahead of the tests. The value itself is not
// read anywhere.
[[maybe_unused]] const bool kScenarioRan = terminal_scenario::runIfAsked({
    {"hold terminal", [] { takeOverAndWait(false); }},
    {"abort with terminal", [] { takeOverAndWait(true); }},
    {"suspend", suspendScenario},
});

// Starts a child scenario in a process group of its own (so that it can be
// stopped) and waits for its first byte on the ready pipe.
pid_t childWithTerminal(Pty& pty, const char* scenario) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    // The child is to inherit the writing end and not this one.
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const pid_t pid = terminal_scenario::spawn(
        scenario,
        {{"VARN_TERMINAL_FD", std::to_string(pty.slave)}, {"VARN_TERMINAL_READY", std::to_string(ready[1])}},
        -1, true);
    // With the parent's copy closed, a child that dies early ends the pipe: read gives 0 and the
    // failure is noted without the full wait of five seconds.
    close(ready[1]);
    char byte = 0;
    pollfd pfd{ready[0], POLLIN, 0};
    if (poll(&pfd, 1, 5000) != 1 || read(ready[0], &byte, 1) != 1)
        ADD_FAILURE() << scenario << ": child not ready";
    close(ready[0]);
    return pid;
}

// Every signal whose default action ends the process, the realtime ones
// at both ends of their range.
TEST(TerminalMode, FatalSignalsGiveTheTerminalBackAndStillEndTheProcess) {
    for (int sig : {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT,   SIGPIPE,      SIGUSR1, SIGUSR2,
                    SIGALRM, SIGXCPU, SIGXFSZ,   SIGVTALRM, SIGPROF,      SIGSYS,  SIGTRAP,
                    SIGIO,   SIGPWR,  SIGSTKFLT, SIGRTMIN,  SIGRTMIN + 1, SIGRTMAX}) {
        Pty pty;
        const pid_t pid = childWithTerminal(pty, "hold terminal");
        EXPECT_TRUE(eventually([&] { return raw(pty.now()); }));
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The handler may not simply exit: the parent has to see the process ended by that very
        // signal, as if it had not been caught.
        EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
        if (WIFSIGNALED(status)) { EXPECT_EQ(WTERMSIG(status), sig); }
        // The parent's own slave descriptor still works after the child is gone, so the settings
        // can be read.
        EXPECT_TRUE(same(pty.now(), pty.original)) << strsignal(sig);
        EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate)) << strsignal(sig);
    }
}

TEST(TerminalMode, AbortGivesTheTerminalBack) {
    Pty pty;
    // There is no wait for raw mode here: the child aborts right after its ready byte and may
    // already have given the terminal back.
    const pid_t pid = childWithTerminal(pty, "abort with terminal");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    EXPECT_TRUE(same(pty.now(), pty.original));
}

TEST(TerminalMode, StoppedWithTheTerminalGivenBackAndTakenAgainOnContinue) {
    Pty pty;
    const pid_t pid = childWithTerminal(pty, "hold terminal");
    EXPECT_TRUE(eventually([&] { return raw(pty.now()); }));

    kill(pid, SIGTSTP);
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too, not just for one that has ended. The
    // terminal is then checked while the child stands still.
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.now(), pty.original));
    EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate));

    kill(pid, SIGCONT);
    // The child wakes in its own time, so the parent has to look repeatedly instead of once.
    EXPECT_TRUE(eventually([&] { return raw(pty.now()); }));
    EXPECT_TRUE(eventually([&] { return pty.output().ends_with("\x1b[2J"); })) << "alternate screen again";

    // The handler is in place again: a second stop is like the first.
    kill(pid, SIGTSTP);
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.now(), pty.original));
    kill(pid, SIGCONT);
    EXPECT_TRUE(eventually([&] { return raw(pty.now()); }));

    // After two rounds of stop and continue a fatal signal must still restore the first settings,
    // not some taken along the way.
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(same(pty.now(), pty.original));
}

TEST(TerminalMode, SuspendStopsAndComesBack) {
    // Ctrl-Z reaches a program in raw mode as a byte, which it turns into
    // suspend().
    Pty pty;
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    fcntl(done[0], F_SETFD, FD_CLOEXEC);
    // Started directly because this child writes its byte after it is continued; childWithTerminal
    // would wait for it while the child is stopped.
    const pid_t pid = terminal_scenario::spawn(
        "suspend",
        {{"VARN_TERMINAL_FD", std::to_string(pty.slave)}, {"VARN_TERMINAL_READY", std::to_string(done[1])}},
        -1, true);
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.now(), pty.original));
    kill(pid, SIGCONT);
    char result = 0;
    pollfd pfd{done[0], POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 5000), 1);
    ASSERT_EQ(read(done[0], &result, 1), 1);
    // y means raw mode was back and a redraw was requested; either one missing gives n.
    EXPECT_EQ(result, 'y');
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exit status 0 shows that the scenario ran to its end instead of being killed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(same(pty.now(), pty.original));
    close(done[0]);
}

}  // namespace
