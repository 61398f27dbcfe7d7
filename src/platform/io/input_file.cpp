#include "platform/io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string describe(int error) { return std::strerror(error); }

}  // namespace

std::unique_ptr<InputFile> InputFile::open(const std::string& name, std::string& why) {
    // Non-blocking, so that a FIFO of this name cannot hang the open; such a
    // file is refused below anyway.
    constexpr int kRead = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    bool created = false;
    int fd = ::open(name.c_str(), kRead);
    for (int attempt = 0; fd < 0 && errno == ENOENT && attempt < 2; ++attempt) {
        // O_EXCL never follows a symbolic link, so a dangling link cannot
        // make us create a file somewhere else; nor can it truncate anything.
        fd = ::open(name.c_str(), kRead | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            created = true;
            break;
        }
        if (errno != EEXIST) {
            why = "the file does not exist and cannot be created here: " + describe(errno);
            return nullptr;
        }
        struct stat link {};
        if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            why = "the name is a symbolic link to a file that does not exist; it was left as it is";
            return nullptr;
        }
        // Created by someone else in between: open what is there now.
        fd = ::open(name.c_str(), kRead);
    }
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM) why = "permission denied: the file cannot be read";
        else why = "the file cannot be opened: " + describe(error);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = "the file cannot be examined: " + describe(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "the name is a directory, not a file"
                                    : "the name is not a regular file (a device, pipe or socket)";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::unique_ptr<InputFile>(new InputFile(fd, created));
}

InputFile::~InputFile() { ::close(fd_); }

bool InputFile::refill(std::string& why) {
    if (atEnd_) return false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        why = "the file cannot be read: " + describe(errno);
        return false;
    }
}

InputFile::Status InputFile::next(Line& line, std::string& why) {
    line.text.clear();
    line.length = 0;
    bool any = false;  // bytes of this line were seen
    char last = '\0';  // the line's last byte so far
    for (;;) {
        if (begin_ == end_) {
            why.clear();
            if (!refill(why)) {
                if (!why.empty()) return Status::Error;
                if (!any) return Status::EndOfFile;
                ++linesRead_;  // the last line, without its end
                return Status::Line;
            }
        }
        const char* start = buffer_ + begin_;
        const std::size_t available = end_ - begin_;
        const void* newline = std::memchr(start, '\n', available);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) : available;
        if (take > 0) {
            if (line.text.size() < kKeptColumns) {
                const std::size_t room = kKeptColumns - line.text.size();
                line.text.append(start, take < room ? take : room);
            }
            line.length += take;
            last = start[take - 1];
            if (line.length > kMaxLineBytes + 1) {  // +1: a CR before the LF, still counted here
                why = "line " + std::to_string(linesRead_ + 1) + " is longer than " +
                      std::to_string(kMaxLineBytes >> 20) +
                      " MiB, which no line of a text file to read is: the file holds no such lines";
                return Status::Error;
            }
        }
        any = true;
        if (!newline) {
            begin_ = end_;
            continue;
        }
        begin_ += take + 1;
        if (last == '\r' && line.length > 0) {
            // CR LF: the CR belongs to the line end.
            --line.length;
            if (line.text.size() > line.length) line.text.pop_back();
        }
        ++linesRead_;
        return Status::Line;
    }
}
