// The keyboard line being typed: the bytes that count and their echo.
//
// Presenters feed keystrokes here; the echo lands in the virtual screen at
// the cursor, so every presenter shows it the same way and snapshots hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vga { class VirtualScreen; }

class LineEditor {
public:
    static constexpr std::size_t kMaxCounted = 128;

    explicit LineEditor(vga::VirtualScreen& screen) : screen_(screen) {}

    // A typed CP866 byte: echoed at the cursor and appended.
    void type(std::uint8_t byte);
    // Backspace: takes back the last typed byte and its echo, if any.
    void erase();
    // What was typed, of which only the first kMaxCounted bytes count.
    std::string_view typed() const { return typed_; }
    std::string_view counted() const;
    bool empty() const { return typed_.empty(); }

private:
    vga::VirtualScreen& screen_;
    std::string typed_;
};

enum class LineEnd { Enter, EndOfInput, Interrupted };
