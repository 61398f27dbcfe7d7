/*
 * Applies each keystroke to the reading, the optional copy of the whole line and the screen echo
 * together, so that Backspace undoes one typed byte in each.
 */
#include "platform/io/line_editor.h"

#include "platform/screen/vga_screen.h"

std::optional<LineEnd> LineEditor::press(LineKey key) {
    switch (key.kind) {
    case LineKey::Kind::Typed: type(key.byte); break;
    case LineKey::Kind::Backspace: erase(); break;
    case LineKey::Kind::Enter: return LineEnd::Enter;
    case LineKey::Kind::EndOfInput:
        if (empty()) return LineEnd::EndOfInput;
        break;
    case LineKey::Kind::Interrupt: return LineEnd::Interrupted;
    }
    return std::nullopt;
}

void LineEditor::type(std::uint8_t byte) {
    reading_.add(static_cast<char>(byte));
    if (whole_) whole_->push_back(static_cast<char>(byte));
    screen_.consolePut(byte);
}

void LineEditor::erase() {
    if (!reading_.takeBack()) return;
    // The copy can be attached in mid-line and then holds fewer bytes than the reading.
    if (whole_ && !whole_->empty()) whole_->pop_back();
    screen_.consoleBackspace();
}
