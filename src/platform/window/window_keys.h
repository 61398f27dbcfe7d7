// The line keys of the window's keyboard events.
//
// The window receives what the keyboard layout made of the keys as UTF-8
// text, so a Russian layout types Cyrillic letters directly; each character
// counts by the core's rule (typed_characters.h). ENTER, Backspace and Ctrl-C
// come as key presses.
//
// Header only: the window module and the tests use it without linking SDL or
// the platform library.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/io/line_editor.h"
#include "platform/io/typed_characters.h"

namespace window {

// Alt+ENTER: full screen and back, the window's own key.
constexpr bool togglesFullScreen(const SDL_Keysym& key) {
    return (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT);
}

// The line key of a key press, or none: the window's own keys and the keys
// that type text (which comes as text input).
constexpr std::optional<LineKey> lineKeyOf(const SDL_Keysym& key) {
    if (togglesFullScreen(key)) return std::nullopt;
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) return LineKey{LineKey::Kind::Enter};
    if (key.sym == SDLK_BACKSPACE) return LineKey{LineKey::Kind::Backspace};
    // The key where C is, whatever letter the layout puts there.
    if (key.scancode == SDL_SCANCODE_C && (key.mod & KMOD_CTRL)) return LineKey{LineKey::Kind::Interrupt};
    return std::nullopt;
}

// The line keys of an event: what text input typed, or the line key of a
// key press; none for everything else.
inline std::vector<LineKey> lineKeysOf(const SDL_Event& event) {
    if (event.type == SDL_TEXTINPUT) return typedKeys(event.text.text);
    if (event.type == SDL_KEYDOWN)
        if (const std::optional<LineKey> key = lineKeyOf(event.key.keysym)) return {*key};
    return {};
}

}  // namespace window
