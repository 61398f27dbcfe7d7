#include "platform/screen/screen.h"

#include <utility>

#include "platform/hub/platform.h"
#include "platform/recording/trace.h"
#include "platform/screen/plot_record.h"

// Every call is traced before it is applied, with the arguments exactly as
// the caller passed them, so a trace shows what the program asked for even
// where the screen clamps or ignores it.

namespace {

vga::VirtualScreen& screen() { return Platform::instance().screen(); }

// Starts the line, or returns null when no trace is kept. A caller that gets a trace must add the
// fields and call end(), or the line is never finished.
Trace* trace(std::string_view name) {
    Trace* t = Platform::instance().trace();
    if (t) t->op(name);
    return t;
}

}  // namespace

void SetMode(int mode) {
    if (Trace* t = trace("SetMode")) t->integer(mode).end();
    screen().setMode(mode);
    Platform::instance().forgetPlotRecord();
}

void SetTextColour(int index) {
    if (Trace* t = trace("SetTextColour")) t->integer(index).end();
    screen().setTextColour(index);
}

void SetBackground(std::int32_t value) {
    if (Trace* t = trace("SetBackground")) t->integer(value).end();
    screen().setBackground(value);
}

void SetDrawColour(int index) {
    if (Trace* t = trace("SetDrawColour")) t->integer(index).end();
    screen().setDrawColour(index);
}

void ClearScreen(int control) {
    if (Trace* t = trace("ClearScreen")) t->integer(control).end();
    screen().clearScreen(control);
    Platform::instance().forgetPlotRecord();
}

void SetTextCell(int row, int column) {
    // SetTextCell(0, 5) leaves the line "SetTextCell 0 5", while the screen raises row 0 to 1 and
    // then, counting from zero, selects row 0, column 4.
    if (Trace* t = trace("SetTextCell")) t->integer(row).integer(column).end();
    screen().setTextCell(row, column);
}

void WriteText(const char* bytes, int length) {
    if (Trace* t = trace("WriteText")) t->bytes(bytes, length).end();
    screen().writeText(bytes, length);
}

void MoveTo(double x, double y) {
    if (Trace* t = trace("MoveTo")) t->real(x).real(y).end();
    screen().moveTo(x, y);
}

void LineTo(double x, double y) {
    if (Trace* t = trace("LineTo")) t->real(x).real(y).end();
    screen().lineTo(x, y);
}

void DrawBox(int control, double x1, double y1, double x2, double y2) {
    if (Trace* t = trace("DrawBox")) t->integer(control).real(x1).real(y1).real(x2).real(y2).end();
    screen().drawBox(control, x1, y1, x2, y2);
}

void PublishPlotRecord(vga::PlotRecord record) {
    // The colours as the palette holds them now, which the phase does not read.
    for (vga::PlotLevel& level : record.levels)
        if (level.colour >= 0 && level.colour < 16)
            level.rgb = vga::packRgb(screen().palette()[static_cast<std::size_t>(level.colour)]);
    Platform::instance().showPlotRecord(std::move(record));
}

const vga::PlotRecord* ShownPlotRecord() { return Platform::instance().plotRecord(); }
