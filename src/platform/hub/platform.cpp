/*
 * Holds the run's screen with an optional presenter, trace and snapshot writer, and drives them at
 * each wait for a keyboard line and at the end of the run. Parts that were not set are skipped,
 * and the end is handled once until reset.
 */
#include "platform/hub/platform.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/process/program_exit.h"

#include "platform/recording/snapshot_writer.h"
#include "platform/recording/trace.h"

Platform& Platform::instance() {
    static Platform platform;
    return platform;
}

Platform::Platform() = default;

Platform::~Platform() = default;

void Platform::setPresenter(std::unique_ptr<Presenter> presenter) { presenter_ = std::move(presenter); }

void Platform::keepTrace(std::unique_ptr<Trace> trace) { trace_ = std::move(trace); }

void Platform::keepSnapshots(std::unique_ptr<SnapshotWriter> snapshots) { snapshots_ = std::move(snapshots); }

LineEnd Platform::readKeyboardLine(LineEditor& line) {
    if (snapshots_) snapshots_->writeAtWait(screen_);
    // Whoever watches the trace sees everything up to the wait.
    if (trace_) trace_->flush();
    // With no presenter nobody can type, so the wait ends at once.
    return presenter_ ? presenter_->readLine(screen_, line) : LineEnd::EndOfInput;
}

int Platform::finish(int status, std::string& report, const std::function<void()>& showReport) {
    if (finished_) return status;
    // Set first, so a call made from within a step returns at once.
    finished_ = true;
    // Each step is tried even when one before it failed, and every failure
    // is reported after what ended the run.
    bool failed = false;
    auto attempt = [&](auto step) {
        try {
            step();
        } catch (const std::exception& e) {
            report += failureReport(e);
            failed = true;
        }
    };
    if (snapshots_) attempt([&] { snapshots_->writeAtEnd(screen_); });
    if (trace_) attempt([&] { trace_->flush(); });
    if (presenter_) {
        // Comes after the snapshot and trace steps, so that their failures are already in the
        // report, and before the presenter finishes.
        if (showReport && presenter_->keepsErrorReportOnScreen()) showReport();
        attempt([&] { presenter_->finish(screen_, status); });
    }
    // A failed step changes only a normal status; a run ending with another status keeps it.
    return failed && status == kExitNormal ? kExitRuntimeError : status;
}

void Platform::reset() {
    screen_ = vga::VirtualScreen{};
    plot_.reset();
    presenter_.reset();
    trace_.reset();
    snapshots_.reset();
    finished_ = false;
}
