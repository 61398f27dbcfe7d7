/*
 * Opens a description file as a POSIX descriptor that the object owns until its destructor, and
 * hands out its bytes, with failures thrown as FileError.
 */
#include "heatsolver/core/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

FileSource::FileSource(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw FileError(path, std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    // Opening a folder for reading succeeds, so it is caught here. The descriptor must be closed
    // by hand, because a constructor that throws runs no destructor.
    if (::fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw FileError(path,
                        "is a folder, not a description; name the description file in it, "
                        "for instance " +
                            path + "/detail.txt");
    }
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileSource::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        // Zero means the end of the file, and a count below `size` is no error.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw FileError(path_, std::string("cannot read: ") + std::strerror(errno));
    }
}

}  // namespace heatsolver
