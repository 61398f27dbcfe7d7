// Writing all of a buffer to a file descriptor, the one way the program and
// its display modules do it.
//
// Header only: the display modules use it without linking the core.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// Writes all of `data` to `fd`, going on after short writes and interrupted
// calls. Returns 0, or the errno of the write that failed. Async-signal-safe:
// it only calls write(2).
inline int writeAll(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;  // no progress and no reason: do not spin
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}
