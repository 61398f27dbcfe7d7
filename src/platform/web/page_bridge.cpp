#include "page_bridge.h"

#include <emscripten.h>

#include <array>
#include <cstdio>
#include <string>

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

EM_JS(void, varn_show_plot, (const char* json), { Module.page.showPlot(json ? JSON.parse(UTF8ToString(json)) : null); });

// 1 and the point in `xy` when the page asked for a reading since.
EM_JS(int, varn_next_probe, (double* xy), {
    const at = Module.page.probeAt;
    if (!at) return 0;
    Module.page.probeAt = null;
    HEAPF64[xy >> 3] = at.x;
    HEAPF64[(xy >> 3) + 1] = at.y;
    return 1;
});

EM_JS(void, varn_show_reading, (int found, int column, int row, int code, const char* temperature), {
    Module.page.showReading(found ? { column, row, code, temperature: UTF8ToString(temperature) } : null);
});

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

namespace {

// A real as JSON takes it: enough digits to give the float back, and null
// for what JSON has no number for.
void appendNumber(std::string& out, double value) {
    if (!(value == value) || value > 1e308 || value < -1e308) {
        out += "null";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
}

template <class Values>
void appendArray(std::string& out, const Values& values) {
    out += '[';
    bool first = true;
    for (const auto value : values) {
        if (!first) out += ',';
        first = false;
        appendNumber(out, double(value));
    }
    out += ']';
}

// A title made printable is UTF-8 without control characters; only the
// quote and the backslash need escaping.
void appendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

void showPlot(const vga::PlotRecord* plot) {
    if (!plot) {
        varn_show_plot(nullptr);
        return;
    }
    std::string json = "{\"title\":";
    appendString(json, plot->title);
    json += ",\"temperature\":";
    appendArray(json, plot->temperature);
    json += ",\"code\":";
    appendArray(json, plot->code);
    json += ",\"centreX\":";
    appendArray(json, plot->centreX);
    json += ",\"centreY\":";
    appendArray(json, plot->centreY);
    json += ",\"levels\":[";
    for (std::size_t k = 0; k < plot->levels.size(); ++k) {
        const vga::PlotLevel& level = plot->levels[k];
        if (k > 0) json += ',';
        json += "{\"value\":";
        appendNumber(json, level.value);
        json += ",\"shown\":" + std::to_string(level.shown) + ",\"colour\":" + std::to_string(level.colour) +
                ",\"rgb\":" + std::to_string(level.rgb) + "}";
    }
    json += "]}";
    varn_show_plot(json.c_str());
}

std::optional<std::pair<double, double>> nextProbe() {
    double xy[2] = {0.0, 0.0};
    if (!varn_next_probe(xy)) return std::nullopt;
    return std::pair{xy[0], xy[1]};
}

void showReading(const std::optional<display::ProbeReading>& reading) {
    if (!reading) {
        varn_show_reading(0, 0, 0, 0, "");
        return;
    }
    varn_show_reading(1, reading->column, reading->row, reading->code,
                      display::tenthsOfDegree(reading->temperature).c_str());
}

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
