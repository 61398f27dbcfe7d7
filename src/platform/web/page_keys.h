// The keys the page hands the program, as line keys. The page sends each
// key's text in the user's layout, and ENTER and Backspace by name.
//
// Header only and free of emscripten, so that native tests read keys the
// way the page's presenter does.
#pragma once

#include <vector>

#include "page_bridge.h"
#include "platform/io/line_editor.h"
#include "platform/io/typed_characters.h"

namespace web {

inline std::vector<LineKey> lineKeys(const Key& key) {
    switch (key.kind) {
    case Key::Enter: return {LineKey{LineKey::Kind::Enter}};
    case Key::Backspace: return {LineKey{LineKey::Kind::Backspace}};
    case Key::Text: return typedKeys(key.text);
    case Key::None: break;
    }
    return {};
}

}  // namespace web
