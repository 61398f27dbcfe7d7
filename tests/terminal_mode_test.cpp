// Taking over a terminal and giving it back: on a pseudo-terminal, in this
// process and in children that are signalled, stopped and continued.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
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
#include "support/pseudo_terminal.h"
#include "terminal_scenario.h"

using namespace term;

namespace {

// Compared field by field, because a memcmp over the whole struct would take in padding bytes too.
// The line speeds are not part of the comparison.
bool same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
// All four flags must be off, so a terminal caught halfway, say with ECHO still set, does not
// count as raw. Not raw is therefore weaker than being as before, which same() checks.
bool raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0 && (t.c_iflag & ICRNL) == 0; }

constexpr std::string_view kEnterAlternate = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

// Waits for a condition for up to five seconds.
template <class Condition>
bool eventually(Condition condition) {
    // 500 rounds of 10 ms make the five seconds; time spent in the condition itself comes on top.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look after the last sleep, so that a condition that came true during it still
    // counts.
    return condition();
}

TEST(TerminalMode, RawWhileTakenThenExactlyAsBefore) {
    PseudoTerminal pty;
    // Were the pseudo-terminal raw from the start, the check for raw below would prove nothing.
    ASSERT_FALSE(raw(pty.original()));
    std::size_t restored = 0;  // what was written until the terminal was given back
    {
        TerminalMode mode(pty.programEnd(), pty.programEnd(), "<extra>");
        EXPECT_TRUE(raw(pty.settings()));
        // Without line mode, a VMIN of 1 makes a blocking read wait for at least one byte.
        EXPECT_EQ(pty.settings().c_cc[VMIN], 1);
        EXPECT_NE(pty.output().find(kEnterAlternate), std::string::npos);
        mode.write("hello");
        EXPECT_TRUE(pty.output().ends_with("hello"));

        mode.restore();
        EXPECT_TRUE(same(pty.settings(), pty.original()));
        const std::string out = pty.output();
        restored = out.size();
        // The order matters: the extra text, the attribute reset and the cursor switch go out
        // while the alternate screen is still up, and leaving it comes last.
        EXPECT_TRUE(
            out.ends_with(std::string("<extra>") + "\x1b[0m\x1b[?25h" + std::string(kLeaveAlternate)));

        mode.restore();
        // The destructor, after restore(), writes nothing more either.
    }
    // The size was noted outside the block so that it outlives the object: a single byte more from
    // the second restore() or from the destructor shows up here.
    EXPECT_EQ(pty.output().size(), restored);
    EXPECT_TRUE(same(pty.settings(), pty.original()));
}

TEST(TerminalMode, DestructorGivesTheTerminalBack) {
    PseudoTerminal pty;
    { TerminalMode mode(pty.programEnd(), pty.programEnd()); }
    EXPECT_TRUE(same(pty.settings(), pty.original()));
    EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate));
}

TEST(TerminalMode, OneAtATimeAndOnlyOnATerminal) {
    PseudoTerminal pty;
    {
        TerminalMode mode(pty.programEnd(), pty.programEnd());
        // The first object is still alive here. std::logic_error and std::runtime_error are
        // unrelated types, so this refusal cannot be mistaken for the one for a pipe below.
        EXPECT_THROW(TerminalMode(pty.programEnd(), pty.programEnd()), std::logic_error);
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_THROW(TerminalMode(fds[0], fds[1]), std::runtime_error);
    close(fds[0]);
    close(fds[1]);
    // Usable again after both.
    TerminalMode again(pty.programEnd(), pty.programEnd());
    // A failed constructor that left the terminal marked as taken would already have made the
    // third construction throw.
    EXPECT_TRUE(raw(pty.settings()));
}

TEST(TerminalMode, ResizeWakesTheLoopAndTheSizeIsRead) {
    PseudoTerminal pty;
    winsize ws{};
    ws.ws_row = 40;
    ws.ws_col = 100;
    ws.ws_xpixel = 1000;
    ws.ws_ypixel = 800;
    // The size belongs to the pseudo-terminal, so what is set through one end is read through the
    // other.
    ASSERT_EQ(ioctl(pty.terminalEnd(), TIOCSWINSZ, &ws), 0);
    TerminalMode mode(pty.programEnd(), pty.programEnd());
    EXPECT_EQ(mode.size(), (TermSize{40, 100, 1000, 800}));
    EXPECT_FALSE(mode.takeRedrawRequest());
    // raise() returns after the handler has run, so the wake-up is already due when poll() starts.
    raise(SIGWINCH);
    pollfd pfd{mode.wakeFd(), POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 1000), 1);
    EXPECT_TRUE(mode.takeRedrawRequest());
    // Taking the request clears it: one signal, one redraw.
    EXPECT_FALSE(mode.takeRedrawRequest());
}

// Child processes: each takes over the terminal passed to it, says when it
// is ready, and then waits to be signalled, aborts, or suspends itself.
void takeOverAndWait(bool thenAbort) {
    // Keeps abort() and signals such as SIGQUIT from leaving core files behind.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    const int fd = terminal_scenario::number("VARN_TERMINAL_FD");
    TerminalMode mode(fd, fd);
    const char byte = 1;
    // Sent after the constructor is through, so a parent that has read the byte knows the terminal
    // was taken. An exit with 97 reaches the parent as a normal exit and fails its WIFSIGNALED
    // checks.
    if (write(terminal_scenario::number("VARN_TERMINAL_READY"), &byte, 1) != 1) _exit(97);
    // abort() runs no destructors, so the terminal has to be given back on the way through
    // SIGABRT.
    if (thenAbort) abort();
    // pause() returns whenever a handler has run; the loop keeps the child alive across a stop and
    // a continue.
    for (;;) pause();
}
void suspendScenario() {
    const int fd = terminal_scenario::number("VARN_TERMINAL_FD");
    TerminalMode mode(fd, fd);
    mode.suspend();
    // Continued: raw again, and a redraw is asked for.
    termios t{};
    tcgetattr(fd, &t);
    // The verdict travels as a byte because a failed expectation in the child would not count in
    // the parent's test.
    const char result = raw(t) && mode.takeRedrawRequest() ? 'y' : 'n';
    if (write(terminal_scenario::number("VARN_TERMINAL_READY"), &result, 1) != 1) _exit(97);
    mode.restore();
}
// As the initialiser of a namespace-scope constant this runs before main(), hence before any test.
// The names must match those given to spawn() below.
[[maybe_unused]] const bool kScenarioRan = terminal_scenario::runIfAsked({
    {"hold terminal", [] { takeOverAndWait(false); }},
    {"abort with terminal", [] { takeOverAndWait(true); }},
    {"suspend", suspendScenario},
});

// Starts a child scenario in a process group of its own (so that it can be
// stopped) and waits for its first byte on the ready pipe.
pid_t childWithTerminal(PseudoTerminal& pty, const char* scenario) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const pid_t pid = terminal_scenario::spawn(scenario,
                                               {{"VARN_TERMINAL_FD", std::to_string(pty.programEnd())},
                                                {"VARN_TERMINAL_READY", std::to_string(ready[1])}},
                                               -1, true);
    // With the parent's copy closed, a child that dies early ends the pipe: poll() wakes at once,
    // read() returns 0, and the failure is reported without the five-second wait.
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
        PseudoTerminal pty;
        const pid_t pid = childWithTerminal(pty, "hold terminal");
        EXPECT_TRUE(eventually([&] { return raw(pty.settings()); }));
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A handler that gave the terminal back and then called exit would fail here: the process
        // has to die of the signal itself.
        EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
        if (WIFSIGNALED(status)) { EXPECT_EQ(WTERMSIG(status), sig); }
        // The settings outlive the child, and waitpid() has returned, so no waiting is needed.
        EXPECT_TRUE(same(pty.settings(), pty.original())) << strsignal(sig);
        EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate)) << strsignal(sig);
    }
}

TEST(TerminalMode, AbortGivesTheTerminalBack) {
    PseudoTerminal pty;
    // No check for raw here: the child aborts right after its ready byte, and the terminal may
    // already be back.
    const pid_t pid = childWithTerminal(pty, "abort with terminal");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    EXPECT_TRUE(same(pty.settings(), pty.original()));
}

TEST(TerminalMode, StoppedWithTheTerminalGivenBackAndTakenAgainOnContinue) {
    PseudoTerminal pty;
    const pid_t pid = childWithTerminal(pty, "hold terminal");
    EXPECT_TRUE(eventually([&] { return raw(pty.settings()); }));

    kill(pid, SIGTSTP);
    int status = 0;
    // WUNTRACED makes waitpid() report a stop as well as an end. Once it returns, the terminal
    // must already have been given back.
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.settings(), pty.original()));
    EXPECT_TRUE(pty.output().ends_with(kLeaveAlternate));

    kill(pid, SIGCONT);
    // kill() returns before the child has necessarily run again, so this has to be waited for.
    EXPECT_TRUE(eventually([&] { return raw(pty.settings()); }));
    EXPECT_TRUE(eventually([&] { return pty.output().ends_with("\x1b[2J"); })) << "alternate screen again";

    // The handler is in place again: a second stop is like the first.
    kill(pid, SIGTSTP);
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.settings(), pty.original()));
    kill(pid, SIGCONT);
    // Waiting for raw again makes the last check meaningful: otherwise SIGTERM could find the
    // terminal still as it was during the stop.
    EXPECT_TRUE(eventually([&] { return raw(pty.settings()); }));

    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(same(pty.settings(), pty.original()));
}

TEST(TerminalMode, SuspendStopsAndComesBack) {
    // Ctrl-Z reaches a program in raw mode as a byte, which it turns into
    // suspend().
    PseudoTerminal pty;
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    fcntl(done[0], F_SETFD, FD_CLOEXEC);
    const pid_t pid = terminal_scenario::spawn("suspend",
                                               {{"VARN_TERMINAL_FD", std::to_string(pty.programEnd())},
                                                {"VARN_TERMINAL_READY", std::to_string(done[1])}},
                                               -1, true);
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    // Has to be an ASSERT: a child that had ended would be reaped by now, and its pid no longer
    // its own to signal.
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(same(pty.settings(), pty.original()));
    kill(pid, SIGCONT);
    char result = 0;
    pollfd pfd{done[0], POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 5000), 1);
    ASSERT_EQ(read(done[0], &result, 1), 1);
    EXPECT_EQ(result, 'y');
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The write to the pipe came before the child's restore(), so the settings are compared after
    // its end.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(same(pty.settings(), pty.original()));
    close(done[0]);
}

}  // namespace
