// A text file read one line at a time for formatted input.
//
// Lines end with LF or CR LF; a CR not followed by LF belongs to the line,
// and the last line may lack its end. Only as much of the file is read as the
// lines asked for need, and the file itself is never written: an absent file
// is created empty, without ever following a symbolic link to do so.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class InputFile {
public:
    // Columns kept of each line; the rest of a longer line is passed over.
    static constexpr std::size_t kKeptColumns = 4096;
    // The longest line read at all. Longer, it is no text of lines (NUL
    // bytes, a disk image) and reading on to its end could take for ever:
    // the read fails there. The page reads as much of a file, no more.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

    struct Line {
        std::string text;        // the first kKeptColumns bytes, line end excluded
        std::size_t length = 0;  // the whole line's length, line end excluded
    };
    enum class Status { Line, EndOfFile, Error };

    // Opens `name` for reading, creating it empty when it does not exist.
    // Null when the file cannot be used, with `why` saying why for a reader.
    static std::unique_ptr<InputFile> open(const std::string& name, std::string& why);

    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next line. On Error, `why` says what went wrong (a line longer
    // than kMaxLineBytes too).
    Status next(Line& line, std::string& why);

    // Lines handed out so far.
    long linesRead() const { return linesRead_; }
    // The file did not exist and was created by open().
    bool createdEmpty() const { return created_; }

private:
    InputFile(int fd, bool created) : fd_(fd), created_(created) {}
    // False at end of file or on an error (then `why` is set).
    bool refill(std::string& why);

    int fd_;
    bool created_;
    long linesRead_ = 0;
    char buffer_[4096];
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
};
