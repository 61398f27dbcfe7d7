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

void flushStream(std::FILE* stream, std::string_view what) {
    errno = 0;
    if (std::fflush(stream) == 0 && !std::ferror(stream)) return;
    // An earlier failed write leaves only the error flag; its errno may be gone.
    const int error = errno != 0 ? errno : EIO;
    std::clearerr(stream);
    throw std::runtime_error(writeFailure(what, error));
}
