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
    if (counted_.size() < kMaxCounted) counted_.push_back(static_cast<char>(byte));
    else ++beyondCounted_;
    screen_.consolePut(byte);
}

void LineEditor::erase() {
    if (beyondCounted_ > 0) --beyondCounted_;
    else if (!counted_.empty()) counted_.pop_back();
    else return;
    screen_.consoleBackspace();
}
