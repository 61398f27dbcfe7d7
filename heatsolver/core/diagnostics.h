// What a faulty description is told: where (line and column, both from 1,
// the column counted in characters), what is wrong and what would be right,
// in one line of printable ASCII, whatever bytes the description held.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace heatsolver {

struct Location {
    int line = 0;
    int column = 0;
    bool operator==(const Location&) const = default;
};

// A fault in a description. The message reads "what is wrong; what would be
// right" and never holds a control character or a byte above 0x7e.
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(Location where, const std::string& message);
    Location where() const { return where_; }

private:
    Location where_;
};

// A description or output file that cannot be read or written, with the
// system's reason.
class FileError : public std::runtime_error {
public:
    FileError(std::string file, const std::string& message);
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// "U+0412 CYRILLIC CAPITAL LETTER VE", or "U+4E2D" where no name is kept.
std::string DescribeCodePoint(char32_t c);
// The ASCII letter or sign that `c` is easily taken for (a Cyrillic or Greek
// capital A for A, a minus sign for '-'), or 0.
char AsciiLookAlike(char32_t c);

// `text` as it may be echoed in a message: printable ASCII stays, a control
// character or any other byte is spelt out as \xNN (an escape as \x1b).
std::string Printable(std::string_view text);
// The same for one byte.
std::string PrintableByte(unsigned char byte);

}  // namespace heatsolver
