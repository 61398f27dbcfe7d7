// Lines of a description, read through a buffer of fixed size: a line that
// never ends (/dev/zero, a FIFO that is never closed) and a file without end
// are refused at their limit instead of growing memory.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace heatsolver {

// Where the bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws FileError.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Bytes in memory, handed out in pieces of at most `piece` bytes (so that
// tests can show that the lines do not depend on how the bytes arrive).
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes, std::size_t piece = 0) : bytes_(bytes), piece_(piece) {}
    std::size_t read(char* buffer, std::size_t size) override;

private:
    std::string_view bytes_;
    std::size_t piece_;
};

class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kMaxTotalBytes = 16u << 20;

    explicit LineReader(ByteSource& source) : source_(source) {}

    // The next line without its line end (LF, or CR LF), and on the first
    // line without a UTF-8 byte-order mark; nothing at the end of the input.
    // Throws DescriptionError for a line or an input beyond the limits.
    std::optional<std::string_view> next();
    // The number of the line last returned (from 1).
    int lineNumber() const { return line_; }
    // Where a message about something missing at the end points: the line
    // after the last.
    int lineAfterEnd() const { return line_ + 1; }

private:
    bool fill();

    ByteSource& source_;
    std::array<char, 65536> buffer_{};
    std::size_t begin_ = 0, end_ = 0;
    std::string line_text_;
    std::size_t total_ = 0;
    int line_ = 0;
    bool ended_ = false;
};

// One UTF-8 sequence at the start of `text`: its code point and length, or
// a length of 0 when the bytes are not UTF-8 (an overlong form, a surrogate,
// a code point past U+10FFFF, a stray or missing continuation byte).
struct DecodedCharacter {
    char32_t code = 0;
    std::size_t length = 0;
};
DecodedCharacter DecodeUtf8(std::string_view text);

// The column (from 1, in characters) of byte `offset` of `line`: each UTF-8
// sequence counts once, each byte that is not UTF-8 once.
int ColumnOf(std::string_view line, std::size_t offset);

}  // namespace heatsolver
