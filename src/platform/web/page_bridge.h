// The page around the program: the few calls between the presenter and the
// page's script. The script hands each run an object `page` (see page.js)
// that owns the canvas, the key queue and the run's controls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace web {

// Shows a frame of width x height RGBA pixels; `clean` is the same frame
// without the cursor, which the page keeps for its screenshots.
void showFrame(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> clean, int width,
               int height, bool blinkVisible, int cursorRow, int cursorColumn);

// The program now waits for a keyboard line; the frame it waits on is shown.
void waitBegins();

// The next key the page received, oldest first.
struct Key {
    enum Kind { None, Enter, Backspace, Text } kind = None;
    std::string text;  // UTF-8, for Text
};
Key nextKey();

// The page started another run, or was left: this run should stop.
bool runCancelled();

// The run is over: its exit status and the error report, as the native
// program writes it to the error output.
void runEnded(int status, const std::string& report);

// Milliseconds since the page started, for the blink clock.
std::uint64_t nowMs();

}  // namespace web
