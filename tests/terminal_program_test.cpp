// The whole program on a pseudo-terminal, as the TERM it is given asks: no
// escape sequence for a terminal that takes none, only what the Linux
// console can draw for the console.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/screen/cp866.h"
#include "support/pseudo_terminal.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;
};

// Runs the program in a fresh folder holding the wall-corner field, with
// `term` as TERM (null: unset), typing the answers of a whole run.
ProgramRun runOnTerminal(const char* term) {
    ProgramRun run;
    std::string folder = ::testing::TempDir() + "terminal-program-XXXXXX";
    if (!mkdtemp(folder.data())) return run;
    std::filesystem::copy_file(std::filesystem::path(VARN_SOURCE_DIR) / "examples/wall-corner/VARNFLD",
                               std::filesystem::path(folder) / "VARNFLD");
    PseudoTerminal pty(25, 80);
    const pid_t pid = pty.forkOnTerminal();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(95);
        clearenv();
        setenv("PATH", "/usr/bin:/bin", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        if (term) setenv("TERM", term, 1);
        execl(VARN_BINARY, "varnplot", static_cast<char*>(nullptr));
        _exit(96);
    }
    pty.closeProgramEnd();
    const std::string keys = "\r\r1\r0\r\r";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t typed = 0;
    bool waited = false;
    while (!waited && std::chrono::steady_clock::now() < end) {
        switch (pty.await(std::chrono::milliseconds(150))) {
        case PseudoTerminal::Activity::Output: break;
        case PseudoTerminal::Activity::Closed:
            // The program's end of the terminal is closed: it has ended.
            waited = waitpid(pid, &run.status, 0) == pid;
            break;
        case PseudoTerminal::Activity::Quiet:
            // The program waits for the next line.
            if (typed < keys.size() && pty.type(keys.substr(typed, 1))) ++typed;
            waited = waitpid(pid, &run.status, WNOHANG) == pid;
            break;
        }
    }
    if (!waited) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
    }
    // Once ended, what it wrote last may still wait in the terminal.
    run.output = pty.output();
    std::filesystem::remove_all(folder);
    return run;
}

struct PlainCase {
    const char* name;
    const char* term;
};
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class TerminalWithoutEscapes : public ::testing::TestWithParam<PlainCase> {};

TEST_P(TerminalWithoutEscapes, GetsThePlainDisplay) {
    const ProgramRun run = runOnTerminal(GetParam().term);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "an escape byte in:\n" << run.output;
    EXPECT_NE(run.output.find("PRESS KEY \" ENTER \""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Stop - Program terminated."), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalWithoutEscapes,
                         ::testing::Values(PlainCase{"dumb", "dumb"}, PlainCase{"unset", nullptr},
                                           PlainCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(LinuxConsole, OnlyItsGlyphsAndItsSixteenColours) {
    const ProgramRun run = runOnTerminal("linux");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    ASSERT_NE(run.output.find("PRESS KEY \" ENTER \""), std::string::npos);
    // Every character above the Cyrillic and Latin of the pages is one the
    // console's code-page fonts hold.
    std::set<char32_t> fonts;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        fonts.insert(cp866::displayedCharacter(static_cast<std::uint8_t>(byte)));
    int graphics = 0;
    for (std::size_t i = 0; i < run.output.size();) {
        const char32_t ch = cp866::decodeUtf8(run.output, i);
        if (ch < 0x80) continue;
        EXPECT_EQ(fonts.count(ch), 1u) << "U+" << std::hex << static_cast<unsigned>(ch);
        graphics += ch >= 0x2500 && ch < 0x2600;
    }
    EXPECT_GT(graphics, 300) << "the drawing is there";
    // Colours only as the 16 of SGR 30-37, 90-97, 40-47, 100-107.
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), sgr);
         it != std::sregex_iterator(); ++it) {
        const std::string parameters = (*it)[1];
        EXPECT_EQ(parameters.find("38;"), std::string::npos) << parameters;
        EXPECT_EQ(parameters.find("48;"), std::string::npos) << parameters;
    }
}

}  // namespace
