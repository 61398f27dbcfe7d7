#include "platform/recording/trace.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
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

// Keeps the ending signals away while a write is made and counted, so that
// the handler never writes a line twice. Only around writes that cannot
// block (the file is open without blocking): a signal must never wait on a
// reader that has stopped reading.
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

// Until the file can take more: with the ending signals open, so that they
// end a run whose trace reader has stopped reading.
void awaitRoom(int fd) {
    pollfd watched{fd, POLLOUT, 0};
    ::poll(&watched, 1, -1);  // interrupted or not, the caller tries again
}

// Why the trace file cannot be opened. A FIFO is opened without waiting for
// a reader (the run would hang before its first page), so one that nobody
// reads is refused.
std::string openFailure(const std::string& name, int error) {
    struct stat info {};
    if (error == ENXIO && ::stat(name.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
        return "cannot write the trace file " + name +
               ": it is a FIFO that no process reads (start its reader first)";
    return "cannot write the trace file " + name + ": " + std::strerror(error);
}

}  // namespace

// Without blocking: a FIFO or terminal whose reader is slow or has stopped
// never holds a write (and with it the ending signals); the writer waits for
// room in awaitRoom instead.
Trace::Trace(const std::filesystem::path& file)
    : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666)),
      name_(file.string()) {
    if (fd_ < 0) throw std::runtime_error(openFailure(name_, errno));
    Trace* none = nullptr;
    if (!g_caught.compare_exchange_strong(none, this)) return;  // another trace has the signals
    static const bool atQuickExit = std::at_quick_exit(onQuickExit) == 0;
    (void)atQuickExit;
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
        // As much as the file takes now: a reader that has stopped reading
        // must not hold up the end.
        const std::size_t pending = trace->pending_.load();
        std::size_t written = trace->written_.load();
        while (!trace->failed_ && written < pending) {
            const ssize_t n = ::write(trace->fd_, trace->buffer_.data() + written, pending - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
        trace->written_.store(written);
        const auto i = static_cast<std::size_t>(sig);
        if (i < trace->caught_.size() && trace->caught_[i]) sigaction(sig, &trace->previous_[i], nullptr);
    }
    // The signal is blocked while this runs; raised again, it reaches the
    // previous action (normally the default: the process ends) as soon as
    // this returns.
    if (!platform::recursByItself(sig, info)) raise(sig);
    errno = savedErrno;
}

// A display that can no longer go on ends the process with quick_exit
// (see window/x11_connection_watch.h), past every destructor: the trace is
// written out here.
void Trace::onQuickExit() {
    if (Trace* trace = g_caught.load()) {
        try {
            trace->flush();
        } catch (const std::exception&) {
            // Nothing can be reported any more.
        }
    }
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
    if (text.size() > buffer_.size()) {  // a line longer than the buffer goes out alone
        // A signal while it waits for room ends the run with the line cut.
        std::size_t done = 0;
        while (done < text.size()) {
            bool full = false;
            {
                const EndingSignalsHeld held;
                full = !writeSome(text.data(), text.size(), done);
            }
            if (full) awaitRoom(fd_);
        }
        return;
    }
    std::memcpy(buffer_.data() + pending, text.data(), text.size());
    // Counted only once the whole line is in place.
    pending_.store(pending + text.size());
}

void Trace::flush() {
    while (!failed_) {
        bool full = false;
        {
            const EndingSignalsHeld held;  // from the count to the write's result
            std::size_t done = written_.load();
            const std::size_t pending = pending_.load();
            if (done == pending) {
                pending_.store(0);
                written_.store(0);
                return;
            }
            full = !writeSome(buffer_.data(), pending, done);
            written_.store(done);
        }
        if (full) awaitRoom(fd_);
    }
}

// One write of what is left of data[done, size), counted in `done`; the
// caller holds the ending signals over both. The file does not block, so
// neither does this. False when the file takes nothing now. A failure loses
// the trace and throws std::runtime_error naming the file and the reason.
bool Trace::writeSome(const char* data, std::size_t size, std::size_t& done) {
    const ssize_t n = ::write(fd_, data + done, size - done);
    if (n > 0) {
        done += static_cast<std::size_t>(n);
        return true;
    }
    const int error = n == 0 ? EIO : errno;
    if (error == EINTR) return true;
    if (error == EAGAIN || error == EWOULDBLOCK) return false;
    failed_ = true;
    pending_.store(0);
    written_.store(0);
    throw std::runtime_error(writeFailure("the trace file " + name_, error));
}
