// A pseudo-terminal for the tests that need a real terminal: its program's
// end is what a program is given as its terminal, its terminal's end what a
// terminal emulator holds (it types keys and reads what the program wrote).
// What came from the program is gathered as it is read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

class PseudoTerminal {
public:
    explicit PseudoTerminal(int rows = 25, int columns = 80) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        if (::openpty(&terminal_, &program_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
        // The program's end stays open across exec, for the children given
        // it; the terminal's end is this process's alone, and never blocks.
        ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
        ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
        ::tcgetattr(program_, &original_);
    }
    ~PseudoTerminal() {
        ::close(terminal_);
        closeProgramEnd();
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int programEnd() const { return program_; }
    int terminalEnd() const { return terminal_; }

    // The settings of the program's end now, and as it was made.
    termios settings() const {
        termios now{};
        ::tcgetattr(program_, &now);
        return now;
    }
    const termios& original() const { return original_; }
    // The program's end raw, as a terminal emulator's program gets it.
    void makeRaw() {
        termios raw = settings();
        ::cfmakeraw(&raw);
        ::tcsetattr(program_, TCSANOW, &raw);
    }

    // Keys typed at the terminal; false if not all of them went.
    bool type(std::string_view keys) {
        return ::write(terminal_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

    // Everything the program wrote so far, after reading what is there
    // without waiting.
    const std::string& output() {
        readWhatIsThere();
        return output_;
    }

    // Reads until `done` holds for what came since the byte `from`, for up
    // to `limit`.
    template <class Done>
    bool readUntil(std::size_t from, Done done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            readWhatIsThere();
            if (done(std::string_view(output_).substr(std::min(from, output_.size())))) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            if (await(std::chrono::milliseconds(20)) == Activity::Closed) return false;
        }
    }

    enum class Activity { Output, Quiet, Closed };
    // Waits up to `quiet` for the program to write: whether it did, stayed
    // quiet, or its end was closed by every process that had it.
    Activity await(std::chrono::milliseconds quiet) {
        pollfd ready{terminal_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(quiet.count())) <= 0) return Activity::Quiet;
        return readWhatIsThere() ? Activity::Output : closed_ ? Activity::Closed : Activity::Quiet;
    }

    // Forks a child whose controlling terminal, standard input, output and
    // error are the program's end, as a terminal emulator starts its
    // program; returns as fork() does.
    pid_t forkOnTerminal() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(terminal_);
            if (::login_tty(program_) != 0) ::_exit(95);
            program_ = -1;
        }
        return pid;
    }
    // This process's copy of the program's end: closed once a child has it,
    // so that the child's end closes the terminal.
    void closeProgramEnd() {
        if (program_ >= 0) ::close(program_);
        program_ = -1;
    }

private:
    // Whether anything came.
    bool readWhatIsThere() {
        bool any = false;
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(terminal_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, static_cast<std::size_t>(n));
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Linux gives EIO once no process has the program's end open.
            if (n == 0 || errno != EAGAIN) closed_ = true;
            return any;
        }
    }

    int terminal_ = -1, program_ = -1;
    termios original_{};
    std::string output_;
    bool closed_ = false;
};
