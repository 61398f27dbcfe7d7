#include "platform/recording/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/io/file_output.h"
#include "platform/io/hex_bytes.h"
#include "platform/io/write_all.h"

namespace {

static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<Trace*>::is_always_lock_free,
              "the signal handler reads these");

// The trace whose lines a signal handler writes out: there is one trace
// file a run, and a handler reaches nothing but static data.
std::atomic<Trace*> g_caught{nullptr};

sigset_t endingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    platform::forEachEndingSignal([&](int sig) { sigaddset(&set, sig); });
    return set;
}

// Keeps the ending signals away while the buffer is written and emptied,
// so that the handler never writes a line twice.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        const sigset_t set = endingSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_{};
};

}  // namespace

Trace::Trace(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)), name_(file.string()) {
    if (fd_ < 0)
        throw std::runtime_error("cannot write the trace file " + name_ + ": " + std::strerror(errno));
    Trace* none = nullptr;
    if (!g_caught.compare_exchange_strong(none, this)) return;  // another trace has the signals
    platform::forEachEndingSignal([this](int sig) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (before.sa_handler == SIG_IGN) return;
        struct sigaction ours {};
        ours.sa_sigaction = onEndingSignal;
        ours.sa_mask = endingSignalSet();
        ours.sa_flags = SA_RESTART | SA_SIGINFO;
        const auto i = static_cast<std::size_t>(sig);
        if (sigaction(sig, &ours, &previous_[i]) == 0) caught_[i] = true;
    });
}

Trace::~Trace() {
    if (g_caught.load() == this) {
        for (std::size_t i = 0; i < caught_.size(); ++i)
            if (caught_[i]) sigaction(static_cast<int>(i), &previous_[i], nullptr);
        g_caught.store(nullptr);
    }
    try {
        flush();
    } catch (const std::exception&) {
        // Too late to report: the run has been reported on already.
    }
    ::close(fd_);
}

void Trace::onEndingSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (Trace* trace = g_caught.load()) {
        const std::size_t pending = trace->pending_.load();
        if (!trace->failed_ && writeAll(trace->fd_, trace->buffer_.data(), pending) == 0)
            trace->pending_.store(0);
        const auto i = static_cast<std::size_t>(sig);
        if (i < trace->caught_.size() && trace->caught_[i]) sigaction(sig, &trace->previous_[i], nullptr);
    }
    // The signal is blocked while this runs; raised again, it reaches the
    // previous action (normally the default: the process ends) as soon as
    // this returns.
    if (!platform::recursByItself(sig, info)) raise(sig);
    errno = savedErrno;
}

Trace& Trace::op(std::string_view name) {
    line_.assign(name);
    return *this;
}

Trace& Trace::integer(long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    line_ += ' ';
    line_.append(text, result.ptr);
    return *this;
}

Trace& Trace::real(double value) {
    char text[64];
    line_ += ' ';
    line_.append(text, shortestRealChars(text, text + sizeof text, value));
    return *this;
}

Trace& Trace::bytes(const char* data, int length) {
    integer(length);
    line_ += ' ';
    if (length > 0) hex::appendBytes(line_, data, static_cast<std::size_t>(length));
    return *this;
}

void Trace::end() {
    line_ += '\n';
    append(line_);
}

void Trace::append(std::string_view text) {
    if (failed_) return;
    std::size_t pending = pending_.load();
    if (pending + text.size() > buffer_.size()) {
        flush();
        pending = 0;
    }
    if (text.size() > buffer_.size()) {  // a line longer than the buffer goes out alone, and whole
        const EndingSignalsHeld held;
        writeOut(text.data(), text.size());
        return;
    }
    std::memcpy(buffer_.data() + pending, text.data(), text.size());
    // Counted only once the whole line is in place.
    pending_.store(pending + text.size());
}

void Trace::flush() {
    if (failed_) return;
    const EndingSignalsHeld held;  // from taking the count to emptying the buffer
    const std::size_t pending = pending_.load();
    pending_.store(0);
    writeOut(buffer_.data(), pending);
}

// The caller keeps the ending signals away, so that no line goes out twice
// or in part.
void Trace::writeOut(const char* data, std::size_t size) {
    if (const int error = writeAll(fd_, data, size); error != 0) {
        failed_ = true;
        pending_.store(0);
        throw std::runtime_error(writeFailure("the trace file " + name_, error));
    }
}
