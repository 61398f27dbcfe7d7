// Names for the screenshots taken with F12 (in the window and in the
// terminal): varnplot-001.png, -002, ... in a folder, the first free number,
// never an existing file.
//
// A name is taken by creating the file exclusively, so neither an existing
// picture nor one made at the same moment by another run is overwritten.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace display {

inline std::string screenshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "varnplot-%03d.png", number);
    return name;
}

struct ReservedFile {
    std::filesystem::path path;
    int number = 0;
};

inline constexpr int kLastScreenshotNumber = 99999;

// Creates the first free screenshot file from number `from` on (empty, for
// the caller to fill); null with the reason in `error` when none can be made.
inline std::optional<ReservedFile> reserveScreenshot(const std::filesystem::path& folder, int from,
                                                     std::string& error) {
    for (int n = std::max(1, from); n <= kLastScreenshotNumber; ++n) {
        std::filesystem::path path = folder / screenshotName(n);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return ReservedFile{std::move(path), n};
        }
        if (errno != EEXIST) {
            error = "cannot create " + path.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
    }
    error = "no free screenshot name left in " + folder.string();
    return std::nullopt;
}

}  // namespace display
