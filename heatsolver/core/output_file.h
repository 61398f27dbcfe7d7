// Writing an output file so that it is whole or not there: the bytes go to
// a new file beside it, which replaces it by a rename only once every byte
// is written and flushed. A failed write (a full disk, a file-size limit)
// leaves the old file as it was and no partial or empty file behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace heatsolver {

// Files that are written together: each is made beside its target first,
// and only when all of them are whole do they replace their targets. A file
// that is not a regular file (a terminal, /dev/null, /dev/full, a FIFO) is
// written in place then, as it cannot be replaced; a folder is refused.
// What was not committed is removed with the object. Throws FileError with
// the system's reason.
class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    void add(const std::string& path, std::string_view bytes);
    void commit();

private:
    struct Pending {
        std::string path;       // as named
        std::string target;     // the file that is replaced (a link followed)
        std::string temporary;  // empty: written in place at the commit
        std::string bytes;
    };
    std::vector<Pending> pending_;
};

// One file alone.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// True when `a` and `b` name the same existing file (the same device and
// inode: through links and other spellings too).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace heatsolver
