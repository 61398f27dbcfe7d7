/*
 * Writes files by way of temporaries beside their targets. OutputFiles::add does the work that can
 * fail for lack of space or rights, and commit then only renames, except for targets that are not
 * regular files, whose bytes wait in memory until commit. The list of pending entries links the
 * two, and its destructor removes the temporaries that were not renamed. WriteWholeFile runs this
 * sequence for one file.
 */
#include "heatsolver/core/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

namespace {

// The error number is passed in by value, so building the message cannot change it.
[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
    throw FileError(path, std::string(what) + ": " + std::strerror(error));
}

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

// Signals that would end the process are held back while the new file is
// made and renamed, so that no half-made file is left behind by them.
class SignalsHeld {
public:
    // The earlier mask is saved and put back, not just cleared, so signals the caller had blocked
    // stay blocked. One that arrives meanwhile stays pending until then.
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Sole owner of a descriptor, closing it when an exception leaves the scope; a negative value from
// a failed open is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failure of the close is seen.
    int close() {
        const int result = ::close(fd_);
        // Cleared even if the close failed, so that the destructor does not close the same number
        // again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

void WriteInPlace(const std::string& path, std::string_view bytes) {
    // Has no O_CREAT, as add found the target existing. O_NOCTTY keeps a terminal opened here from
    // becoming the controlling one.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) Fail(path, "cannot open", errno);
    WriteAll(fd.get(), bytes, path);
    if (fd.close() != 0) Fail(path, "cannot write", errno);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputFiles::~OutputFiles() {
    for (const Pending& p : pending_)
        if (!p.temporary.empty()) ::unlink(p.temporary.c_str());
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
    Pending p{path, path, "", ""};
    // A link is followed, so that the file it names is replaced and the
    // link kept.
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) p.target = resolved;
    }
    // Unlike lstat above, this describes the file itself, and the same status later supplies the
    // permissions.
    const bool exists = ::stat(p.target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw FileError(path, "is a folder; name a file to write, for instance " + path + "/VARNFLD");
    if (exists && !S_ISREG(status.st_mode)) {
        p.bytes = bytes;
        pending_.push_back(std::move(p));
        return;
    }

    // A rename replaces a file only within one file system, so the temporary goes into the
    // target's own folder: "out/a" gives "out/.a.XXXXXX", and a bare "a" gives "./.a.XXXXXX".
    const std::size_t slash = p.target.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : p.target.substr(0, slash);
    const std::string name = slash == std::string::npos ? p.target : p.target.substr(slash + 1);
    std::string temporary = folder + "/." + name + ".XXXXXX";
    SignalsHeld held;
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) Fail(path, "cannot write a new file beside it", errno);
    // mkostemp has replaced the X's by now. Recording the name before anything else can fail lets
    // the destructor find the file.
    p.temporary = temporary;
    pending_.push_back(p);  // from here on removed with the object

    // The new file gets what the old one had, or what a new file gets.
    mode_t mode = 0;
    if (exists) {
        mode = status.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once; 022 gives 0644.
        // mkostemp itself creates files with 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) Fail(path, "cannot set the permissions of the new file", errno);
    WriteAll(fd.get(), bytes, path);
    // Flushed before the rename, so that the name does not come to stand for data that has not
    // reached the disk.
    if (::fsync(fd.get()) != 0) Fail(path, "cannot write", errno);
    if (fd.close() != 0) Fail(path, "cannot write", errno);
}

void OutputFiles::commit() {
    SignalsHeld held;
    // In-place writes go first: if one fails, no regular target has been replaced yet. The order
    // also matters because a finished rename clears its temporary, which would make the entry look
    // like an in-place one.
    for (const Pending& p : pending_)
        if (p.temporary.empty()) WriteInPlace(p.target, p.bytes);
    for (Pending& p : pending_) {
        if (p.temporary.empty()) continue;
        if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) Fail(p.path, "cannot replace", errno);
        // The name no longer belongs to this object, so the destructor must not unlink it.
        p.temporary.clear();
    }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    OutputFiles files;
    files.add(path, bytes);
    files.commit();
}

}  // namespace heatsolver
