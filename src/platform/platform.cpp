/*
 * Joins the one screen of the process to a presenter, a trace and snapshots, each of which may be
 * absent. A wait for a line writes a snapshot first, then hands the screen to the presenter; the
 * end of the run follows the same order, once.
 */
#include "platform.h"

#include <cstdio>
#include <exception>

#include "snapshot_writer.h"
#include "trace.h"

Platform& Platform::instance() {
    static Platform platform;
    return platform;
}

Platform::Platform() = default;

Platform::~Platform() = default;

void Platform::setPresenter(std::unique_ptr<Presenter> presenter) {
    presenter_ = std::move(presenter);
}

void Platform::keepTrace(std::unique_ptr<Trace> trace) { trace_ = std::move(trace); }

void Platform::keepSnapshots(std::unique_ptr<SnapshotWriter> snapshots) {
    snapshots_ = std::move(snapshots);
}

LineEnd Platform::readKeyboardLine(LineEditor& line) {
    if (snapshots_) snapshots_->write(screen_);
    return presenter_ ? presenter_->readLine(screen_, line) : LineEnd::EndOfInput;
}

void Platform::finish(int status, const std::function<void()>& showReport) {
    if (finished_) return;
    // Set before the work, so that a second call does nothing even if the first one threw; only
    // reset() opens it again.
    finished_ = true;
    if (snapshots_) {
        // A failed snapshot is only reported here, so the presenter still finishes; in
        // readKeyboardLine the exception goes on to the caller.
        try {
            snapshots_->write(screen_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "varnplot: %s\n", e.what());
        }
    }
    if (!presenter_) return;
    if (showReport && presenter_->keepsErrorReportOnScreen()) showReport();
    presenter_->finish(screen_, status);
}

void Platform::reset() {
    screen_ = vga::VirtualScreen{};
    presenter_.reset();
    trace_.reset();
    snapshots_.reset();
    finished_ = false;
}
