// The keyboard line being typed: the bytes that count and their echo.
//
// Presenters feed keystrokes here; the echo lands in the virtual screen at
// the cursor, so every presenter shows it the same way and snapshots hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vga {
class VirtualScreen;
}

// How a keyboard line ends.
enum class LineEnd { Enter, EndOfInput, Interrupted };

// A key pressed while a line is typed, as every display hands it on. What a
// display's own keys do (full screen, a screenshot, suspending) is its own.
struct LineKey {
    enum class Kind {
        Typed,  // a character, as the CP866 byte typedByte gives for it
        Backspace,
        Enter,
        EndOfInput,  // Ctrl-D
        Interrupt,   // Ctrl-C
    };
    Kind kind = Kind::Typed;
    std::uint8_t byte = 0;  // Typed
    friend bool operator==(const LineKey&, const LineKey&) = default;
};

// What the program waits for: an answer it reads, or only ENTER (a pause),
// which a display may offer in ways of its own (a tap on the screen).
enum class LineKind { Answer, Pause };

class LineEditor {
public:
    static constexpr std::size_t kMaxCounted = 128;

    explicit LineEditor(vga::VirtualScreen& screen, LineKind kind = LineKind::Answer)
        : screen_(screen), kind_(kind) {
        counted_.reserve(kMaxCounted);
    }

    // What a key does to the line, the same on every display: a typed byte
    // is echoed and appended, Backspace takes the last one back, ENTER and
    // an interrupt end the line, and the end of input ends it only when
    // nothing has been typed (a line typed so far is not given up for it).
    // How the line ends, or nothing while it goes on.
    std::optional<LineEnd> press(LineKey key);

    // A typed CP866 byte: echoed at the cursor and appended.
    void type(std::uint8_t byte);
    // Backspace: takes back the last typed byte and its echo, if any.
    void erase();
    // The first kMaxCounted bytes of what was typed: all the console reads.
    std::string_view counted() const { return counted_; }
    bool empty() const { return counted_.empty(); }
    LineKind kind() const { return kind_; }

private:
    vga::VirtualScreen& screen_;
    LineKind kind_;
    // Only the bytes that count are kept, so that a line of any length takes
    // the same memory; the bytes past them are echoed and only counted, so
    // that backspace takes them back first.
    std::string counted_;
    std::uint64_t beyondCounted_ = 0;
};
