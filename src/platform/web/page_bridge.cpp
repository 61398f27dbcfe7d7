#include "page_bridge.h"

#include <emscripten.h>

#include <array>

// The JavaScript halves. `Module.page` is the object the page gave this run.
// A page object that no longer belongs to the shown run ignores frames.

// The bodies are JavaScript, which the C++ formatter would break ("===").
// clang-format off
EM_JS(void, varn_show_frame,
      (const std::uint8_t* shown, int shownSize, const std::uint8_t* indices, int indicesSize,
       const std::uint8_t* palette, int width, int height, int blinkVisible, int cursorRow, int cursorColumn),
      {
          Module.page.showFrame(HEAPU8.subarray(shown, shown + shownSize),
                                HEAPU8.subarray(indices, indices + indicesSize),
                                HEAPU8.subarray(palette, palette + 48),
                                width, height, blinkVisible != 0, cursorRow, cursorColumn);
      });

EM_JS(void, varn_show_text,
      (const char* lines, const char* colours, int graphics, int cursorRow, int cursorColumn),
      {
          Module.page.showText(UTF8ToString(lines), UTF8ToString(colours), graphics != 0, cursorRow,
                               cursorColumn);
      });

EM_JS(void, varn_wait_begins, (int pause), { Module.page.waitBegins(pause != 0); });

// 0 no key, 1 ENTER, 2 Backspace, 3 text (written as UTF-8 into `text`).
EM_JS(int, varn_next_key, (char* text, int size), {
    const key = Module.page.keys.shift();
    if (key === undefined) return 0;
    if (key === "Enter") return 1;
    if (key === "Backspace") return 2;
    stringToUTF8(key, text, size);
    return 3;
});

// The one place the program sleeps: the promise is the page's, resolved by
// its key handler, by the end of the run or by the timer asked for.
EM_ASYNC_JS(void, varn_wait_for_key, (int timeoutMs), { await Module.page.keyOrTimeout(timeoutMs); });

EM_JS(int, varn_run_cancelled, (), { return Module.page.cancelled ? 1 : 0; });

EM_JS(void, varn_run_ended, (int status, const char* report),
      { Module.page.runEnded(status, UTF8ToString(report)); });
// clang-format on

namespace web {

void showFrame(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> indices,
               std::span<const std::uint8_t> palette, int width, int height, bool blinkVisible, int cursorRow,
               int cursorColumn) {
    if (width <= 0 || height <= 0 || width % 2 != 0) return;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (shown.size() < pixels * 4 || indices.size() < pixels / 2 || palette.size() < 48) return;
    varn_show_frame(shown.data(), static_cast<int>(pixels * 4), indices.data(), static_cast<int>(pixels / 2),
                    palette.data(), width, height, blinkVisible ? 1 : 0, cursorRow, cursorColumn);
}

void showText(const std::string& lines, const std::string& colours, bool graphics, int cursorRow,
              int cursorColumn) {
    varn_show_text(lines.c_str(), colours.c_str(), graphics ? 1 : 0, cursorRow, cursorColumn);
}

void waitBegins(bool pause) { varn_wait_begins(pause ? 1 : 0); }

Key nextKey() {
    // A key's text is one character: a few UTF-8 bytes at most.
    std::array<char, 16> text{};
    switch (varn_next_key(text.data(), static_cast<int>(text.size()))) {
    case 1: return {Key::Enter, {}};
    case 2: return {Key::Backspace, {}};
    case 3: return {Key::Text, std::string(text.data())};
    default: return {};
    }
}

void waitForKey(int timeoutMs) { varn_wait_for_key(timeoutMs); }

bool runCancelled() { return varn_run_cancelled() != 0; }

void runEnded(int status, const std::string& report) { varn_run_ended(status, report.c_str()); }

std::uint64_t nowMs() {
    const double now = emscripten_get_now();
    // performance.now(): never negative, and far below 2^53 ms for any page.
    if (!(now >= 0.0) || now > 9.0e15) return 0;
    return static_cast<std::uint64_t>(now);
}

}  // namespace web
