// The one display and keyboard of a run: the virtual screen, the presenter
// that shows it, and what is recorded of it (trace, snapshots).
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hub/presenter.h"
#include "platform/io/line_editor.h"
#include "platform/screen/plot_record.h"
#include "platform/screen/vga_screen.h"

class Trace;
class SnapshotWriter;

class Platform {
public:
    static Platform& instance();

    vga::VirtualScreen& screen() { return screen_; }

    // What the plot shows while it stands on the screen (plot_record.h),
    // else null. The screen operations forget it when the mode changes or
    // the screen is cleared.
    const vga::PlotRecord* plotRecord() const { return plot_ ? &*plot_ : nullptr; }
    void showPlotRecord(vga::PlotRecord record) { plot_ = std::move(record); }
    void forgetPlotRecord() { plot_.reset(); }

    // Null unless the run keeps a trace.
    Trace* trace() { return trace_.get(); }

    // Null for none: nothing is shown, and the keyboard is at its end
    // (a field dump, a test that types nothing).
    void setPresenter(std::unique_ptr<Presenter> presenter);
    void keepTrace(std::unique_ptr<Trace> trace);
    void keepSnapshots(std::unique_ptr<SnapshotWriter> snapshots);

    // The console waits for a keyboard line: a snapshot first (unless the
    // screen is the last one's) and the trace written out, then the presenter
    // shows the screen and collects the line. A record that cannot be
    // written throws std::runtime_error.
    LineEnd readKeyboardLine(LineEditor& line);

    // The run has ended with `status`: the last snapshot, the rest of the
    // trace, then the presenter gives the display back. Returns the status
    // the run ends with: what could not be written is added to `report`
    // and turns a normal end into a run-time error. `showReport` writes the
    // error report on the screen; it is called after the last snapshot and
    // the failures so far, and only when the presenter keeps reports on the
    // screen, so snapshots are the same whatever the display. Safe to call
    // more than once; only the first counts.
    int finish(int status, std::string& report, const std::function<void()>& showReport = {});

    // Back to the state of a fresh display: part of StartFreshRun
    // (driver/run_program.h), the one reset of a whole run.
    void reset();

    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

private:
    Platform();
    ~Platform();

    vga::VirtualScreen screen_;
    std::optional<vga::PlotRecord> plot_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<SnapshotWriter> snapshots_;
    bool finished_ = false;
};
