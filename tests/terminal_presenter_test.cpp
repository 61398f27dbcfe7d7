// The terminal presenter driven through a pseudo-terminal: keystrokes into
// the line editor, what reaches the terminal, and the terminal afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/hub/module_host.h"
#include "platform/io/line_editor.h"
#include "platform/screen/vga_screen.h"
#include "platform/terminal/terminal_presenter.h"
#include "support/pseudo_terminal.h"
#include "terminal_scenario.h"

namespace {

const char* name(LineEnd end) {
    switch (end) {
    case LineEnd::Enter: return "enter";
    case LineEnd::EndOfInput: return "end";
    case LineEnd::Interrupted: return "interrupt";
    }
    return "?";
}

// A child process with the pseudo-terminal as standard input and output
// runs a scenario, which reports on a pipe; the parent types and watches.
class PresenterRun {
public:
    using Environment = std::vector<std::pair<const char*, std::string>>;
    // `environment` comes on top of a true-colour xterm outside tmux told to
    // draw symbols.
    explicit PresenterRun(const char* scenario, const Environment& environment = {}, int rows = 25,
                          int columns = 80)
        : pty_(rows, columns) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
        fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        Environment all = {{"VARN_TERMINAL_REPORT", std::to_string(pipeFds[1])},
                           {"TERM", "xterm"},
                           {"COLORTERM", "truecolor"},
                           {"TMUX", ""},
                           {"STY", ""},
                           {"SSH_CONNECTION", ""},
                           {"SSH_CLIENT", ""},
                           {"SSH_TTY", ""},
                           {"VARNPLOT_GRAPHICS", "symbols"}};
        all.insert(all.end(), environment.begin(), environment.end());
        pid_ = terminal_scenario::spawn(scenario, all, pty_.programEnd());
        close(pipeFds[1]);
        results_ = pipeFds[0];
    }
    ~PresenterRun() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(results_);
    }

    void type(std::string_view keys) { ASSERT_TRUE(pty_.type(keys)); }

    // Reads the terminal until `done` holds for what came since `from`,
    // for up to five seconds.
    bool readUntil(std::size_t from, const std::function<bool(std::string_view)>& done) {
        return pty_.readUntil(from, done);
    }

    // Everything the child reported, once it has ended; its exit status.
    int finish(std::string& reported) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = -1;
        while (!waited_ && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) waited_ = true;
            else pty_.await(std::chrono::milliseconds(20));
        }
        if (!waited_) {
            ADD_FAILURE() << "the presenter did not finish";
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            waited_ = true;
        }
        char buffer[512];
        ssize_t n;
        while ((n = read(results_, buffer, sizeof buffer)) > 0)
            reported.append(buffer, static_cast<std::size_t>(n));
        return status;
    }

    termios now() const { return pty_.settings(); }
    const termios& original() const { return pty_.original(); }
    // What reached the terminal so far.
    const std::string& output() { return pty_.output(); }

private:
    PseudoTerminal pty_;
    int results_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
};

void report(std::string_view text) {
    static const int fd = terminal_scenario::number("VARN_TERMINAL_REPORT");
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(97);
}

// Reads lines until the presenter stops giving them, reporting each.
void readLines(vga::VirtualScreen& screen, int count) {
    auto presenter = makeTerminalPresenter(programHost());
    for (int i = 0; i < count; ++i) {
        LineEditor line(screen);
        std::string typed;
        line.copyInto(&typed);
        const LineEnd end = presenter->readLine(screen, line);
        report(std::string(name(end)) + ':' + typed + ';');
        if (end != LineEnd::Enter) break;
        screen.consoleLineBreak();
    }
    screen.writeText("Stop - Program terminated.", 26);
    presenter->finish(screen, 0);
}

// The programs the child processes run.
void linesScenario() {
    vga::VirtualScreen screen;
    screen.writeText("ANSWER:", 7);
    readLines(screen, 5);
}
void blankScenario() {
    vga::VirtualScreen screen;
    readLines(screen, 1);
}
void textPageScenario() {
    vga::VirtualScreen screen;
    for (int r = 1; r <= 24; ++r) screen.writeText("text page text page text page text page ", 40);
    screen.writeText("ANSWER:", 7);
    readLines(screen, 1);
}
void plotScenario() {
    vga::VirtualScreen screen;
    screen.setMode(18);
    screen.setBackground(7);
    screen.setDrawColour(10);
    for (int x = 0; x < 640; x += 20) {
        screen.moveTo(x, 0);
        screen.lineTo(639 - x, 479);
    }
    screen.setTextCell(29, 1);
    screen.writeText("PRESS", 5);
    readLines(screen, 1);
}
[[maybe_unused]] const bool kScenarioRan = terminal_scenario::runIfAsked({
    {"lines", linesScenario},
    {"blank", blankScenario},
    {"text page", textPageScenario},
    {"plot", plotScenario},
});

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(TerminalPresenter, KeysMakeLinesAndTypeAheadWaitsForTheNextRead) {
    PresenterRun run("lines");
    ASSERT_TRUE(
        run.readUntil(0, [](std::string_view out) { return out.find("ANSWER:") != std::string_view::npos; }));
    // Backspace takes back; ENTER ends the line; what follows it belongs
    // to the next reads; Ctrl-D counts only on an empty line.
    run.type(
        "1\x7f"
        "2\r-3\x1b[A\r");
    run.type("4\x04\r");
    run.type("Ж\x04\x7f");
    run.type("\x04");
    std::string reported;
    const int status = run.finish(reported);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(reported, "enter:2;enter:-3;enter:4;end:;");
    EXPECT_TRUE(sameSettings(run.now(), run.original()));
    // The last page stays behind as plain lines, after the alternate screen.
    const std::size_t left = run.output().rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(run.output().find("ANSWER:2", left), std::string::npos);
    EXPECT_NE(run.output().find("Stop - Program terminated.", left), std::string::npos);
    EXPECT_EQ(run.output().find('\x1b', left + 1), std::string::npos) << "plain lines only";
}

TEST(TerminalPresenter, CtrlCInterrupts) {
    PresenterRun run("blank");
    ASSERT_TRUE(run.readUntil(
        0, [](std::string_view out) { return out.find("\x1b[?1049h") != std::string_view::npos; }));
    run.type("12\x03");
    std::string reported;
    run.finish(reported);
    EXPECT_EQ(reported, "interrupt:12;");
    EXPECT_TRUE(sameSettings(run.now(), run.original()));
}

// Bytes written for one keystroke once the screen is up.
std::size_t bytesForOneKey(PresenterRun& run, std::string_view first) {
    if (!run.readUntil(0, [&](std::string_view out) {
            return out.find(first) != std::string_view::npos && out.ends_with("\x1b[?25h");
        }))
        return 0;
    const std::size_t before = run.output().size();
    run.type("7");
    run.readUntil(before, [](std::string_view out) { return out.ends_with("\x1b[?25h"); });
    return run.output().size() - before;
}

TEST(TerminalPresenter, AKeystrokeRedrawsOnlyWhatChanged) {
    PresenterRun text("text page");
    const std::size_t textBytes = bytesForOneKey(text, "ANSWER:");
    EXPECT_GT(textBytes, 0u);
    EXPECT_LT(textBytes, 120u) << "one cell and the cursor";
    text.type("\r");

    PresenterRun plot("plot");
    const std::size_t plotBytes = bytesForOneKey(plot, "\x1b[?25h");
    EXPECT_GT(plotBytes, 0u);
    EXPECT_LT(plotBytes, 600u) << "the echo cells of the symbols, not the whole picture";
    EXPECT_NE(plot.output().find("\xE2\xA0"), std::string::npos) << "Braille symbols (U+2800..U+283F)";
    plot.type("\r");
}

// What a terminal that asks nothing of the environment gets: the answers
// decide. Typing while the program waits for them is kept.
struct AskedCase {
    const char* name;
    PresenterRun::Environment environment;
    std::string answers;
    bool sixel;
};
void PrintTo(const AskedCase& c, std::ostream* os) { *os << c.name; }

class AskedTerminal : public ::testing::TestWithParam<AskedCase> {};

TEST_P(AskedTerminal, AnswersChooseThePicture) {
    const AskedCase& c = GetParam();
    PresenterRun run("plot", c.environment, 40, 100);
    ASSERT_TRUE(run.readUntil(0, [](std::string_view out) {
        return out.find("\x1b[c") != std::string_view::npos;
    })) << "the terminal was not asked";
    run.type("5");
    run.type(c.answers);
    const bool shown = run.readUntil(0, [](std::string_view out) { return out.ends_with("\x1b[?25h"); });
    run.type("\r");
    std::string reported;
    run.finish(reported);
    ASSERT_TRUE(shown);
    EXPECT_EQ(reported, "enter:5;") << "typed while the answers came";
    const std::size_t sixel = run.output().find("\x1bP0;1;0q");
    if (c.sixel) {
        ASSERT_NE(sixel, std::string::npos);
        // The plot's background 7,0,0 of 63 exactly.
        EXPECT_NE(run.output().find("#0;2;11;0;0", sixel), std::string::npos);
        EXPECT_NE(run.output().find("\"1;1;640;480", sixel), std::string::npos)
            << "1x: 2x does not fit 800x624";
    } else {
        EXPECT_EQ(sixel, std::string::npos);
        EXPECT_EQ(run.output().find("\x1b_Ga=T"), std::string::npos) << "no kitty image";
        EXPECT_NE(run.output().find("PRESS"), std::string::npos) << "the text shows as text";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, AskedTerminal,
    ::testing::Values(
        AskedCase{"sixel_by_attributes", {{"VARNPLOT_GRAPHICS", ""}, {"TERM", "xterm-256color"}},
                  "\x1b[6;16;8t\x1b[?2;0;4096;4096S\x1b[?63;1;4c", true},
        AskedCase{"kitty_name_without_kitty",
                  {{"VARNPLOT_GRAPHICS", ""}, {"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}},
                  "\x1b[6;16;8t\x1b[?62;22c", false}),
    [](const ::testing::TestParamInfo<AskedCase>& info) { return std::string(info.param.name); });
// clang-format on

// Where answers would choose nothing, nothing is asked: inside tmux or
// screen no picture is chosen (the multiplexer would have to pass it on)
// and a query they do not know becomes the pane's title; a choice made by
// hand needs no answers, a picture only where it goes.
struct QuietCase {
    const char* name;
    PresenterRun::Environment environment;
    bool whereItGoes;  // the cell and window size, the largest sixel, the attributes
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

class QuietTerminal : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietTerminal, AsksOnlyWhatTheChoiceNeeds) {
    const QuietCase& c = GetParam();
    PresenterRun run("plot", c.environment, 40, 100);
    const bool shown = run.readUntil(0, [](std::string_view out) { return out.ends_with("\x1b[?25h"); });
    run.type("\r");
    std::string reported;
    run.finish(reported);
    ASSERT_TRUE(shown);
    EXPECT_EQ(reported, "enter:;");
    EXPECT_EQ(run.output().find("\x1b_Gi="), std::string::npos) << "the kitty query";
    EXPECT_EQ(run.output().find("\x1b[c") != std::string::npos, c.whereItGoes);
    EXPECT_EQ(run.output().find("\x1b[16t") != std::string::npos, c.whereItGoes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Terminals, QuietTerminal,
    ::testing::Values(
        QuietCase{"inside_tmux", {{"VARNPLOT_GRAPHICS", ""}, {"TMUX", "/tmp/tmux-0/default,1,0"},
                                  {"TERM", "tmux-256color"}}, false},
        QuietCase{"inside_screen", {{"VARNPLOT_GRAPHICS", ""}, {"STY", "12.pts-0.host"},
                                    {"TERM", "screen.xterm-256color"}}, false},
        QuietCase{"symbols_chosen", {{"VARNPLOT_GRAPHICS", "symbols"}, {"TERM", "xterm-kitty"}}, false},
        QuietCase{"none_chosen", {{"VARNPLOT_GRAPHICS", "none"}}, false},
        QuietCase{"sixel_chosen", {{"VARNPLOT_GRAPHICS", "sixel"}}, true},
        QuietCase{"sixel_chosen_inside_tmux", {{"VARNPLOT_GRAPHICS", "sixel"}, {"TMUX", "/tmp/t,1,0"}}, true}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });
// clang-format on

// Over SSH the answers come a round trip later: 300 ms is too late for a
// local terminal (which would have answered within 100 ms), not for a
// remote one, and its answers still end the wait.
TEST(TerminalPresenter, ARemoteTerminalIsGivenTimeToAnswer) {
    for (const bool remote : {false, true}) {
        PresenterRun run("plot",
                         {{"VARNPLOT_GRAPHICS", ""},
                          {"TERM", "xterm-256color"},
                          {"SSH_CONNECTION", remote ? "192.0.2.1 50000 192.0.2.2 22" : ""}},
                         40, 100);
        ASSERT_TRUE(run.readUntil(
            0, [](std::string_view out) { return out.find("\x1b[c") != std::string_view::npos; }));
        const auto asked = std::chrono::steady_clock::now();
        usleep(300 * 1000);
        run.type("\x1b[6;16;8t\x1b[?2;0;4096;4096S\x1b[?63;1;4c");
        const bool shown = run.readUntil(0, [](std::string_view out) { return out.ends_with("\x1b[?25h"); });
        const auto waited = std::chrono::steady_clock::now() - asked;
        run.type("\r");
        std::string reported;
        run.finish(reported);
        ASSERT_TRUE(shown);
        EXPECT_EQ(run.output().find("\x1bP0;1;0q") != std::string::npos, remote)
            << (remote ? "remote" : "local");
        if (remote) { EXPECT_LT(waited, std::chrono::milliseconds(900)) << "the answers ended the wait"; }
    }
}

}  // namespace
