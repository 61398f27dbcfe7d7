// Writing output files so that each is whole or not there: the bytes go to
// a new file beside it, which replaces it by a rename only once every byte
// of every output is written and flushed. A failed write (a full disk, a
// file-size limit) leaves the old files as they were and nothing beside
// them, and so does a signal that ends the process meanwhile.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

// An output that cannot be written as named, whatever the calculation
// gives: a FIFO that no process reads. Told before anything is computed.
struct OutputRefused : FileError {
    using FileError::FileError;
};

// Files that are written together. Each is named first, before its bytes
// are known, so that what cannot be written is told before the work that
// makes them; a file that is not a regular file (a terminal, /dev/null,
// /dev/full, a FIFO) is opened then, without waiting, as it cannot be
// replaced and is written in place. The commit makes every regular file
// beside its target and, only when all of them are whole and the others
// written, renames them into place. From the first new file to the last
// rename the signals that end the process are held: they take effect once
// the new files are renamed or removed, and a write that has to wait (a
// FIFO whose reader is slow) waits for one of them too. What was not
// committed is removed with the object. Throws FileError with the
// system's reason.
class OutputFiles {
public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // A folder is refused, and so is a FIFO without a reader (OutputRefused).
    void add(const std::string& path);
    // The bytes of each output, in the order they were added.
    void commit(const std::vector<std::string_view>& contents);

private:
    class SignalsHeld;
    class Descriptor {
    public:
        explicit Descriptor(int fd = -1) : fd_(fd) {}
        Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
        Descriptor& operator=(Descriptor&& other) noexcept;
        ~Descriptor();
        int get() const { return fd_; }
        // Closes now, so that a failure of the close is seen: the close's result.
        int close();

    private:
        int fd_;
    };
    struct Output {
        std::string path;       // as named
        std::string target;     // the file written or replaced (links followed)
        Descriptor stream;      // a file written in place, opened by add()
        std::string temporary;  // the new file until it is renamed
    };
    void writeTemporary(Output& o, std::string_view bytes);
    void writeStream(const Output& o, std::string_view bytes);
    void discard() noexcept;

    std::vector<Output> outputs_;
    std::unique_ptr<SignalsHeld> held_;  // from the first new file to the last rename
};

// One file alone.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Where writing `path` lands: its folder resolved and every symbolic link
// at its end followed (a dangling one too: it names the file that would be
// made), as an absolute name through no link. Empty when that cannot be
// told (a loop of links).
std::string LandingPlace(const std::string& path);

// True when writing `a` and writing `b` would write the same file: the same
// existing file (device and inode: hard links too), or the same place to
// make one, however it is spelt.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace heatsolver
