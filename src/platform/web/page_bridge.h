// The page around the program: the few calls between the presenter and the
// page's script. The script hands each run an object `page` (see page.js)
// that owns the canvas, the key queue and the run's controls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/display/field_probe.h"
#include "platform/screen/plot_record.h"

namespace web {

// Shows a frame of width x height RGBA pixels. `indices` is the same
// picture without the cursor as 4-bit palette indices (two pixels a byte,
// the left one high) and `palette` its 16 colours as RGB bytes: what the
// page makes its screenshots from, as the native snapshots are made.
void showFrame(std::span<const std::uint8_t> shown, std::span<const std::uint8_t> indices,
               std::span<const std::uint8_t> palette, int width, int height, bool blinkVisible, int cursorRow,
               int cursorColumn);

// The screen as a person reads it off: one UTF-8 line per row ('\n'
// between them), and for each line the text colour of each of its
// characters as one hex digit, for the page's text form of the screen.
void showText(const std::string& lines, const std::string& colours, bool graphics, int cursorRow,
              int cursorColumn);

// What the plot shows (plot_record.h), or null when no plot stands: the
// page's summary for screen readers, its status line and its probe read it.
void showPlot(const vga::PlotRecord* plot);

// Where the page last asked for a reading (a screen pixel), once; none when
// it has asked for nothing new. A point off the field is asked as well, so
// that the reading goes.
std::optional<std::pair<double, double>> nextProbe();

// The reading at the point asked for, or none there.
void showReading(const std::optional<display::ProbeReading>& reading);

// The program now waits for a keyboard line, a pause for ENTER or an
// answer; the frame it waits on is shown.
void waitBegins(bool pause);

// The next key the page received, oldest first.
struct Key {
    enum Kind { None, Enter, Backspace, Text } kind = None;
    std::string text;  // UTF-8, for Text
};
Key nextKey();

// Sleeps until the page has a key for the program or stops the run, or for
// at most `timeoutMs` (a negative one: for as long as that takes). Nothing
// runs meanwhile: the page wakes the program from its key handler.
void waitForKey(int timeoutMs);

// The page started another run, or was left: this run should stop.
bool runCancelled();

// The run is over: its exit status and the error report, as the native
// program writes it to the error output.
void runEnded(int status, const std::string& report);

// Milliseconds since the page started, for the blink clock.
std::uint64_t nowMs();

}  // namespace web
