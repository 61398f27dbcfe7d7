// A description read from a file. Kept apart from the line reader, which
// works on any source of bytes: a build without files (the page) has no use
// for this one.
#pragma once

#include <string>

#include "heatsolver/core/line_reader.h"

namespace heatsolver {

// An open file, closed with the object. Opening refuses a folder with the
// reason, and any file that cannot be opened with the system's reason.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* buffer, std::size_t size) override;
    int descriptor() const { return fd_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace heatsolver
