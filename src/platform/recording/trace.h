// One line per screen call of the program's own code, for comparing runs.
//
// Lines are gathered in memory and written out in large pieces: at every
// wait for the keyboard, at the end, when the buffer is full, and, through
// a signal handler, when a signal ends the run. A run that ends in any of
// these ways leaves the whole trace (at a signal, as much of it as the file
// takes without waiting), and so does an end by std::quick_exit.
//
// The file may be a FIFO or a terminal as well: it is opened and written
// without blocking, and the writer waits for room with the ending signals
// open, so a reader that stops reading never keeps a signal from ending the
// run. A FIFO that no process reads yet is refused at the open.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/io/shortest_real.h"
#include "platform/process/ending_signals.h"

class Trace {
public:
    // Opens (creates or truncates) the trace file and catches the signals
    // that end a run; throws std::runtime_error if the file cannot be opened.
    explicit Trace(const std::filesystem::path& file);
    // Writes out what is left (errors are then no longer reported), and
    // hands the signals back.
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Builds one line: the operation's name, then its fields, each behind one blank.
    Trace& op(std::string_view name);
    Trace& integer(long long value);
    // Shortest form that reads back to the same double.
    Trace& real(double value);
    // The length, then exactly that many bytes as lowercase hex.
    Trace& bytes(const char* data, int length);
    // Ends the line; it is written out with the next flush.
    void end();

    // Writes out every finished line. Throws std::runtime_error naming the
    // file and the reason the first time a write fails; after that the
    // trace is lost and later lines are dropped.
    void flush();

private:
    void append(std::string_view text);
    bool writeSome(const char* data, std::size_t size, std::size_t& done);
    static void onEndingSignal(int sig, siginfo_t* info, void*);
    static void onQuickExit();

    int fd_;
    std::string name_;
    std::string line_;
    std::atomic<bool> failed_{false};
    // Finished lines not yet written: [written_, pending_). Only whole lines
    // are counted, so the signal handler never writes half a line it was
    // given; what a write took is counted at once.
    std::array<char, 64 * 1024> buffer_{};
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> written_{0};
    // By signal number.
    std::array<struct sigaction, NSIG> previous_{};
    std::array<bool, NSIG> caught_{};
};
