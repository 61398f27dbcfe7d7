// The keyboard line being typed: what the console reads of it and its echo.
//
// Presenters feed keystrokes here; the echo lands in the virtual screen at
// the cursor, so every presenter shows it the same way and snapshots hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/io/formatted_input.h"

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
    explicit LineEditor(vga::VirtualScreen& screen, LineKind kind = LineKind::Answer)
        : screen_(screen), kind_(kind) {}

    // What a key does to the line, the same on every display: a typed byte
    // is echoed and read, Backspace takes the last one back, ENTER and an
    // interrupt end the line, and the end of input ends it only when nothing
    // has been typed (a line typed so far is not given up for it). How the
    // line ends, or nothing while it goes on.
    std::optional<LineEnd> press(LineKey key);

    // A typed CP866 byte: echoed at the cursor and read.
    void type(std::uint8_t byte);
    // Backspace: takes back the last typed byte and its echo, if any.
    void erase();
    // The line read as a free-form integer answer: all the console reads.
    FreeFormAnswer answer() const { return reading_.answer(); }
    bool empty() const { return reading_.empty(); }
    LineKind kind() const { return kind_; }

    // From now on the whole line is also kept in `*whole` (none for null),
    // for checks that read typed lines by themselves; the editor keeps only
    // its reading, which stays small however long the line.
    void copyInto(std::string* whole) { whole_ = whole; }

private:
    vga::VirtualScreen& screen_;
    LineKind kind_;
    FreeFormReading reading_;
    std::string* whole_ = nullptr;
};
