// The keyboard line being typed: the bytes that count and their echo.
//
// Presenters feed keystrokes here; the echo lands in the virtual screen at
// the cursor, so every presenter shows it the same way and snapshots hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vga {
class VirtualScreen;
}

class LineEditor {
public:
    static constexpr std::size_t kMaxCounted = 128;

    explicit LineEditor(vga::VirtualScreen& screen) : screen_(screen) { counted_.reserve(kMaxCounted); }

    // A typed CP866 byte: echoed at the cursor and appended.
    void type(std::uint8_t byte);
    // Backspace: takes back the last typed byte and its echo, if any.
    void erase();
    // The first kMaxCounted bytes of what was typed: all the console reads.
    std::string_view counted() const { return counted_; }
    bool empty() const { return counted_.empty(); }

private:
    vga::VirtualScreen& screen_;
    // Only the bytes that count are kept, so that a line of any length takes
    // the same memory; the bytes past them are echoed and only counted, so
    // that backspace takes them back first.
    std::string counted_;
    std::uint64_t beyondCounted_ = 0;
};

enum class LineEnd { Enter, EndOfInput, Interrupted };
