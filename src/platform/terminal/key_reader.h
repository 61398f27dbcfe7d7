// Keystrokes from the raw bytes a terminal sends: UTF-8 characters become
// CP866 bytes, the editing and control keys become their actions, and the
// escape sequences of function and cursor keys are swallowed whole.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/line_editor.h"

namespace term {

struct Key {
    enum class Kind {
        Byte,  // a character, as its CP866 byte (typedByte)
        Backspace,
        Enter,
        EndOfInput,  // Ctrl-D
        Interrupt,   // Ctrl-C, Ctrl-backslash
        Suspend,     // Ctrl-Z
        Redraw,      // Ctrl-L
        Screenshot,  // F12
        Pointer,     // the mouse moved or was pressed, at column, row
    };
    Kind kind = Kind::Byte;
    std::uint8_t byte = 0;
    int column = 0, row = 0;  // Pointer: the cell, from 1, as SGR 1006 reports it
    friend bool operator==(const Key&, const Key&) = default;
};

class KeyDecoder {
public:
    // Decodes `bytes` onto `out`. A character or sequence cut off at the end
    // is kept and completed by the next call.
    void feed(std::string_view bytes, std::vector<Key>& out);
    // Nothing more came for a while: an escape byte on its own was the ESC
    // key (ignored), and an unfinished character is dropped.
    void timeout();
    // Whether bytes are held back, waiting for the rest of a sequence.
    bool pending() const { return !held_.empty() || swallowing_ != Swallowing::Nothing; }

private:
    // A sequence too long to hold is passed over as it arrives, by the rule
    // that would have ended it: the parameters and final byte of a CSI, or
    // a control string up to BEL or ESC.
    enum class Swallowing { Nothing, CsiParameters, ControlString };

    void decodeHeld(std::vector<Key>& out);

    std::string held_;
    bool afterCarriageReturn_ = false;
    Swallowing swallowing_ = Swallowing::Nothing;
};

// The key as the line editor takes it (LineEditor::press); none for the
// terminal's own keys, which the presenter handles itself.
std::optional<LineKey> lineKey(const Key& key);

// Hands the keys at the front of `keys` on until one ends the line: the
// line's keys to `press` (LineEditor::press, or the host's), the terminal's
// own (a Key) to `own`. How the line ended, or nothing once the keys are used up; the
// keys after the end stay for the next line.
template <class Press, class Own>
std::optional<LineEnd> handKeysOn(std::deque<Key>& keys, Press&& press, Own&& own) {
    while (!keys.empty()) {
        const Key key = keys.front();
        keys.pop_front();
        if (const std::optional<LineKey> forLine = lineKey(key)) {
            if (const std::optional<LineEnd> end = press(*forLine)) return end;
        } else {
            own(key);
        }
    }
    return std::nullopt;
}

}  // namespace term
