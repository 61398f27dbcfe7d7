#include "platform/io/line_editor.h"

#include "platform/screen/vga_screen.h"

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
