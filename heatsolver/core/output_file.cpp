#include "heatsolver/core/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace heatsolver {

namespace {

namespace fs = std::filesystem;

// The kernel's own limit on links followed in one name (ELOOP beyond it).
constexpr int kMaxLinksFollowed = 40;

// Short, so that a target whose name is as long as a name can be (255
// bytes) still gets a new file beside it.
constexpr char kTemporaryName[] = ".varn-heatsolver-XXXXXX";

// The error number is passed in by value, so building the message cannot change it.
[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
    throw FileError(path, std::string(what) + ": " + std::strerror(error));
}

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&set, s);
    return set;
}

// Writes to a regular file, which never waits for another process.
void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    // write may take fewer bytes than offered, so the rest is offered again; a call interrupted
    // before it wrote anything is repeated.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, "cannot write", errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

// The ending signals held back; one that arrives meanwhile stays pending and
// takes effect when they are let go. A signalfd tells of one while a write
// waits, so that the wait can give up.
class OutputFiles::SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t held = EndingSignals();
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    // A descriptor that is readable once an ending signal is pending, or -1
    // with errno set.
    int pendingSignals() {
        if (watch_.get() < 0) {
            const sigset_t held = EndingSignals();
            watch_ = Descriptor(::signalfd(-1, &held, SFD_CLOEXEC | SFD_NONBLOCK));
        }
        return watch_.get();
    }

private:
    sigset_t previous_{};
    Descriptor watch_;
};

OutputFiles::Descriptor& OutputFiles::Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OutputFiles::Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int OutputFiles::Descriptor::close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
}

std::string LandingPlace(const std::string& path) {
    std::error_code ec;
    fs::path at = fs::absolute(path, ec);
    for (int links = 0; !ec && links <= kMaxLinksFollowed; ++links) {
        const fs::path leaf = at.filename();
        if (leaf.empty() || leaf == "." || leaf == "..") {
            at = fs::weakly_canonical(at, ec);
            return ec ? std::string() : at.string();
        }
        const fs::path folder = fs::weakly_canonical(at.parent_path(), ec);
        if (ec) break;
        at = folder / leaf;
        std::error_code absent;  // set for a name not there yet, which is no link
        if (!fs::is_symlink(fs::symlink_status(at, absent))) return at.string();
        const fs::path target = fs::read_symlink(at, ec);
        at = target.is_absolute() ? target : folder / target;
    }
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const std::string landing = LandingPlace(a);
    return !landing.empty() && landing == LandingPlace(b);
}

OutputFiles::OutputFiles() = default;

OutputFiles::~OutputFiles() { discard(); }

void OutputFiles::discard() noexcept {
    for (Output& o : outputs_)
        if (!o.temporary.empty()) {
            ::unlink(o.temporary.c_str());
            o.temporary.clear();
        }
    held_.reset();
}

void OutputFiles::add(const std::string& path) {
    Output o{path, LandingPlace(path), Descriptor(), ""};
    // A link is followed, so that the file it names is written (made, when
    // it is not there yet) and the link kept.
    if (o.target.empty()) o.target = path;
    struct stat status {};
    if (::stat(o.target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw FileError(path, "is a folder; name a file to write, for instance " + path + "/VARNFLD");
        if (!S_ISREG(status.st_mode)) {
            // Without waiting: a FIFO that no process reads would hang the
            // open, with no reader ever to come.
            o.stream =
                Descriptor(::open(o.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
            if (o.stream.get() < 0) {
                if (errno == ENXIO && S_ISFIFO(status.st_mode))
                    throw OutputRefused(path, "is a FIFO that no process reads; start its reader first");
                Fail(path, "cannot open", errno);
            }
        }
    }
    outputs_.push_back(std::move(o));
}

void OutputFiles::writeTemporary(Output& o, std::string_view bytes) {
    const std::size_t slash = o.target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "" : o.target.substr(0, slash);
    std::string temporary = folder + "/" + kTemporaryName;
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) Fail(o.path, "cannot write a new file beside it", errno);
    o.temporary = temporary;  // from here on removed unless renamed

    // The new file gets what the old one had, or what a new file gets.
    struct stat status {};
    mode_t mode = 0;
    if (::stat(o.target.c_str(), &status) == 0) {
        mode = status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) Fail(o.path, "cannot set the permissions of the new file", errno);
    WriteAll(fd.get(), bytes, o.path);
    if (::fsync(fd.get()) != 0) Fail(o.path, "cannot write", errno);
    if (fd.close() != 0) Fail(o.path, "cannot write", errno);
}

// A FIFO or terminal may take the bytes slowly: the write waits for room,
// and gives up when an ending signal comes meanwhile.
void OutputFiles::writeStream(const Output& o, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(o.stream.get(), bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) Fail(o.path, "cannot write", errno);
        const int signals = held_->pendingSignals();
        if (signals < 0) Fail(o.path, "cannot wait to write", errno);
        pollfd watched[2] = {{o.stream.get(), POLLOUT, 0}, {signals, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR) Fail(o.path, "cannot wait to write", errno);
        if (watched[1].revents & POLLIN)
            throw FileError(o.path, "not written whole: the run was ended by a signal");
    }
}

void OutputFiles::commit(const std::vector<std::string_view>& contents) {
    if (contents.size() != outputs_.size()) throw std::logic_error("one content for each output");
    try {
        held_ = std::make_unique<SignalsHeld>();
        for (std::size_t k = 0; k < outputs_.size(); ++k)
            if (outputs_[k].stream.get() < 0) writeTemporary(outputs_[k], contents[k]);
        for (std::size_t k = 0; k < outputs_.size(); ++k) {
            Output& o = outputs_[k];
            if (o.stream.get() < 0) continue;
            writeStream(o, contents[k]);
            if (o.stream.close() != 0) Fail(o.path, "cannot write", errno);
        }
        for (Output& o : outputs_) {
            if (o.temporary.empty()) continue;
            if (::rename(o.temporary.c_str(), o.target.c_str()) != 0) Fail(o.path, "cannot replace", errno);
            o.temporary.clear();
        }
    } catch (...) {
        // What is left is removed before a signal held meanwhile takes effect.
        discard();
        throw;
    }
    held_.reset();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    OutputFiles files;
    files.add(path);
    files.commit({bytes});
}

}  // namespace heatsolver
