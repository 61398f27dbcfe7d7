/*
 * Gives a fuzz check its own current folder, a stdin fed from memory and a captured output stream,
 * and judges what the checked code left behind. The three scope objects replace process-wide state
 * in the constructor and put it back in the destructor. Both stream objects lay a memory file over
 * a standard descriptor through replaceDescriptor and keep a duplicate of the former one for
 * restoreDescriptor. PlaceFieldFile and FieldFileChange use the current folder, and the second
 * relies on the date the first has set. Set-up failures throw, while the checks return a text that
 * is empty when nothing is wrong.
 */
#include "run_scope.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/io/write_all.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Whole seconds: FieldFileChange also demands a nanosecond part of zero.
constexpr time_t kOldTime = 1000000000;

[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// One scratch folder for the whole process, made on first use.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both mean /tmp. mkdtemp overwrites the six X's in place, so
        // the pattern has to be a writable string.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varnplot-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) fail("cannot make a scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error_code remove_all reports instead of throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& scratchFolder() {
    // Built on the first call and destroyed at normal exit. If the constructor throws, the next
    // call tries again.
    static ScratchFolder folder;
    return folder.path();
}

void writeScratch(int fd, std::string_view bytes) {
    if (writeAll(fd, bytes.data(), bytes.size()) != 0) fail("cannot write a scratch file");
}

// Puts `fd` in place of `target`; returns a copy of what was there.
int replaceDescriptor(int fd, int target) {
    // dup2 closes `target` while replacing it, so the former stream lives on only through this
    // duplicate. `fd` is used up: `target` keeps the file open after its own number is closed.
    const int saved = ::dup(target);
    if (saved < 0 || ::dup2(fd, target) < 0) fail("cannot redirect a standard stream");
    ::close(fd);
    return saved;
}

void restoreDescriptor(int saved, int target) {
    ::dup2(saved, target);
    ::close(saved);
}

}  // namespace

// The folder left is held open rather than named: its name would take a
// getcwd, a page-sized allocation for every input.
InScratchFolder::InScratchFolder(const char* name)
    : previous_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (previous_ < 0) fail("cannot hold the current folder");
    const fs::path folder = scratchFolder() / name;
    // After the first input of a check the folder exists, and this one call is enough.
    if (::chdir(folder.c_str()) == 0) return;
    // A constructor that throws gets no destructor call, so previous_ is closed by hand on this
    // path.
    if (::mkdir(folder.c_str(), 0755) != 0 || ::chdir(folder.c_str()) != 0) {
        ::close(previous_);
        fail("cannot enter a scratch folder");
    }
}

InScratchFolder::~InScratchFolder() {
    // Nowhere to report from here: a folder held open is there to go back to.
    [[maybe_unused]] const int back = ::fchdir(previous_);
    ::close(previous_);
}

StandardInputFrom::StandardInputFrom(std::string_view bytes) {
    // A memory file takes input of any length before anyone reads it; a pipe would block once
    // full.
    const int fd = ::memfd_create("varnplot-fuzz-stdin", MFD_CLOEXEC);
    if (fd < 0) fail("cannot make the input");
    writeScratch(fd, bytes);
    // Writing left the offset at the end, and the duplicate on stdin shares it: unrewound, the
    // reader would meet end of file at once.
    if (::lseek(fd, 0, SEEK_SET) != 0) fail("cannot rewind the input");
    // Bytes buffered from an earlier input would be read first, and a remembered end of file would
    // stop reading before it began.
    __fpurge(stdin);
    clearerr(stdin);
    saved_ = replaceDescriptor(fd, STDIN_FILENO);
}

StandardInputFrom::~StandardInputFrom() {
    __fpurge(stdin);
    clearerr(stdin);
    restoreDescriptor(saved_, STDIN_FILENO);
}

OutputCaptured::OutputCaptured(int fd) : fd_(fd) {
    // Text still buffered from before would otherwise be flushed into the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    capture_ = ::memfd_create("varnplot-fuzz-output", MFD_CLOEXEC);
    // replaceDescriptor closes what it is given, and text() still needs capture_, so a duplicate
    // goes in. Skipping dup on failure keeps the errno of memfd_create.
    const int copy = capture_ < 0 ? -1 : ::dup(capture_);
    if (copy < 0) fail("cannot capture the output");
    saved_ = replaceDescriptor(copy, fd_);
}

OutputCaptured::~OutputCaptured() {
    // Flushed while the descriptor still leads to memory; later, the buffered rest would come out
    // on the real stream.
    std::fflush(stdout);
    std::fflush(stderr);
    clearerr(stdout);
    clearerr(stderr);
    restoreDescriptor(saved_, fd_);
    ::close(capture_);
}

std::string OutputCaptured::text() {
    std::fflush(stdout);
    std::fflush(stderr);
    struct stat info {};
    if (::fstat(capture_, &info) != 0 || info.st_size <= 0) return "";
    std::string all(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    while (have < all.size()) {
        // capture_ shares its file offset with the redirected descriptor. pread leaves that offset
        // alone, so output written after a call to text() still goes to the end.
        const ssize_t n = ::pread(capture_, all.data() + have, all.size() - have, static_cast<off_t>(have));
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    all.resize(have);
    return all;
}

std::string PlainTextFault(std::string_view text) {
    for (std::size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        if (lead < 0x80) {
            // Tab, carriage return and escape are faults too; the line feed alone is let through.
            if ((lead < 0x20 && lead != '\n') || lead == 0x7F)
                return "control byte " + std::to_string(lead) + " at offset " + std::to_string(k);
            ++k;
            continue;
        }
        // The lead byte gives the length: 0xC3 means 2, 0xE2 means 3. 0x80 to 0xBF give 0, a
        // continuation byte without a lead.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || k + length > text.size())
            return "a broken UTF-8 sequence at offset " + std::to_string(k);
        // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        // E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t code = lead & (0x7F >> length);
        for (std::size_t m = 1; m < length; ++m) {
            const auto next = static_cast<unsigned char>(text[k + m]);
            if ((next & 0xC0) != 0x80) return "a broken UTF-8 sequence at offset " + std::to_string(k);
            code = code << 6 | (next & 0x3F);
        }
        // Indexed by length, the smallest code that needs so many bytes. C0 80 decodes to 0, below
        // 0x80, and is overlong.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return "an overlong, surrogate or too large UTF-8 sequence at offset " + std::to_string(k);
        if (code >= 0x80 && code < 0xA0) return "a C1 control character at offset " + std::to_string(k);
        k += length;
    }
    return "";
}

void PlaceFieldFile(std::string_view bytes) {
    const int fd = ::open("VARNFLD", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot write VARNFLD");
    writeScratch(fd, bytes);
    // Dated after the write, which itself sets the time to now.
    const timespec old[2] = {{kOldTime, 0}, {kOldTime, 0}};
    const int dated = ::futimens(fd, old);
    ::close(fd);
    if (dated != 0) fail("cannot date VARNFLD");
}

std::string FieldFileChange(std::string_view bytes) {
    // Opened without blocking, so that a FIFO put in its place cannot hang the check.
    const int fd = ::open("VARNFLD", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "VARNFLD is gone" : "VARNFLD can no longer be read";
    struct stat info {};
    std::string fault;
    // The time is compared before the content, so rewriting the very same bytes counts as a
    // change.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) fault = "VARNFLD is no longer a regular file";
    else if (info.st_mtim.tv_sec != kOldTime || info.st_mtim.tv_nsec != 0)
        fault = "VARNFLD was written (its time changed)";
    else if (static_cast<std::size_t>(info.st_size) != bytes.size()) fault = "VARNFLD changed its size";
    if (!fault.empty()) {
        ::close(fd);
        return fault;
    }
    std::string now(bytes.size(), '\0');
    std::size_t have = 0;
    while (have < now.size()) {
        const ssize_t n = ::read(fd, now.data() + have, now.size() - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Catches other bytes of the same length whose time was set back.
    return have == bytes.size() && now == bytes ? "" : "VARNFLD holds other bytes than before";
}

long CountLines(std::string_view bytes) {
    long lines = 0;
    for (char c : bytes) lines += c == '\n';
    // "a\nb" has one line feed and two lines, "a\n" has one line, and empty input has none.
    if (!bytes.empty() && bytes.back() != '\n') ++lines;
    return lines;
}

std::string ReportLayoutFault(const std::string& report, std::string_view fileName, int& number) {
    const std::string head = "\nrun-time error F";
    const std::string read = ": READ(" + std::string(fileName) + ")\n- ";
    // Stays -1 until four bytes follow the heading; after a non-digit it holds the digits read so
    // far.
    number = -1;
    if (report.rfind(head, 0) != 0) return "the report does not begin with the run-time error line";
    std::size_t at = head.size();
    if (report.size() < at + 4) return "the report is cut short";
    number = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        if (report[k] < '0' || report[k] > '9') return "the error number is not four digits";
        number = number * 10 + (report[k] - '0');
    }
    at += 4;
    if (report.compare(at, read.size(), read) != 0)
        return "the report does not name READ(" + std::string(fileName) + ")";
    at += read.size();
    if (report.size() <= at || report.back() != '\n')
        return "the report does not end with its reason and a line break";
    // Stops before the final line feed, so a second one inside the reason is reported as a control
    // byte.
    for (std::size_t k = at; k + 1 < report.size(); ++k) {
        const auto byte = static_cast<unsigned char>(report[k]);
        if (byte < 0x20 || byte == 0x7F) return "the reason holds a control byte that is not spelt out";
    }
    return "";
}

}  // namespace fuzz
