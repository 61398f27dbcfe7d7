#include "platform/io/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/io/write_all.h"

std::string writeFailure(std::string_view what, int error) {
    return "cannot write " + std::string(what) + ": " + std::strerror(error);
}

void writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    // Written over what is there and cut to length afterwards, rather than
    // emptied first: a snapshot written again is mostly as long as before,
    // and a file system that discards freed blocks (or flushes a file that
    // was emptied and written again) makes emptying cost more than writing.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error(writeFailure(file.string(), errno));
    struct stat before {};
    int error = ::fstat(fd, &before) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(fd, bytes.data(), bytes.size());
    const auto length = static_cast<off_t>(bytes.size());
    if (error == 0 && before.st_size > length && ::ftruncate(fd, length) != 0) error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) throw std::runtime_error(writeFailure(file.string(), error));
}

void replaceWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    // The temporary name is this process's own, and a stale one (of a run
    // killed with the same process number) is stepped over, never reused.
    const std::string stem = "." + file.filename().string() + "." + std::to_string(::getpid()) + "-";
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = file.parent_path() / (stem + std::to_string(attempt) + ".tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 99))
            throw std::runtime_error(writeFailure(file.string(), errno));
    }
    int error = writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    // The old file is removed first rather than renamed over: a file system
    // that writes a file out at once when it replaces another by rename
    // (ext4 does, to keep the new one's data) makes that rename cost twenty
    // times the rest of the snapshot. A reader may find no file for the
    // moment between, never part of one.
    if (error == 0) ::unlink(file.c_str());
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw std::runtime_error(writeFailure(file.string(), error));
    }
}

void flushStream(std::FILE* stream, std::string_view what) {
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream)) return;
    // An earlier failed write leaves only the error flag; its errno may be gone.
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(stream);
    throw std::runtime_error(writeFailure(what, error));
}
