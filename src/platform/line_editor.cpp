/*
 * Stores every typed byte and keeps the screen echo in step with it.
 */
#include "line_editor.h"

#include "vga_screen.h"

void LineEditor::type(std::uint8_t byte) {
    typed_.push_back(static_cast<char>(byte));
    screen_.consolePut(byte);
}

void LineEditor::erase() {
    if (typed_.empty()) return;
    typed_.pop_back();
    screen_.consoleBackspace();
}

// The view points into typed_, so a later type() or erase() can invalidate it.
std::string_view LineEditor::counted() const {
    std::string_view all = typed_;
    return all.substr(0, kMaxCounted);
}
