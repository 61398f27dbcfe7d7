// Entry point: the command line, the display, then the phase sequence.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/desktop_start.h"
#include "driver/field_file_advice.h"
#include "driver/options.h"
#include "driver/output_guard.h"
#include "driver/run_program.h"
#include "driver/work_folder.h"
#include "fieldfile/field_dump.h"
#include "fieldfile/field_file.h"
#include "platform/hub/platform.h"
#include "platform/io/console.h"
#include "platform/io/file_output.h"
#include "platform/io/printable_text.h"
#include "platform/plain/plain_presenter.h"
#include "platform/process/memory_exhaustion.h"
#include "platform/process/program_exit.h"
#include "platform/process/standard_streams.h"
#include "platform/recording/snapshot_writer.h"
#include "platform/recording/trace.h"
#include "platform/terminal/terminal_loader.h"
#include "platform/window/window_loader.h"

namespace {

// The terminal presenter, or the plain one after saying why the terminal
// module could not be loaded: the same screens, only less to look at.
std::unique_ptr<Presenter> terminalOrPlain() {
    std::string why;
    if (auto terminal = loadTerminalPresenter(why)) return terminal;
    std::fprintf(stderr, "varnplot: showing plain text: %s\n", why.c_str());
    return makePlainPresenter();
}

// The presenter the options ask for, or null after saying why not.
std::unique_ptr<Presenter> choosePresenter(const Options& options) {
    std::string why;
    switch (options.display) {
    case DisplayChoice::Plain: return makePlainPresenter();
    case DisplayChoice::Terminal:
        if (!terminalAvailable()) {
            std::fputs(
                "varnplot: --display=terminal needs standard input and output to be a terminal that takes "
                "escape sequences (TERM set, not dumb)\n",
                stderr);
            return nullptr;
        }
        if (auto terminal = loadTerminalPresenter(why)) return terminal;
        std::fprintf(stderr, "varnplot: cannot use the terminal: %s\n", why.c_str());
        return nullptr;
    case DisplayChoice::Window:
        if (!graphicalDisplayAvailable()) {
            std::fputs(
                "varnplot: --display=window needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not "
                "set)\n",
                stderr);
            return nullptr;
        }
        if (auto window = loadWindowPresenter(why)) return window;
        std::fprintf(stderr, "varnplot: cannot open a window: %s\n", why.c_str());
        return nullptr;
    case DisplayChoice::Auto:
        if (graphicalDisplayAvailable()) {
            bool moduleFailed = false;
            if (auto window = loadWindowPresenter(why, &moduleFailed)) return window;
            // A display that cannot show a window is as good as none; an
            // install that lacks its window module is worth a word.
            if (moduleFailed) std::fprintf(stderr, "varnplot: no window: %s\n", why.c_str());
        }
        return terminalAvailable() ? terminalOrPlain() : makePlainPresenter();
    }
    return nullptr;
}

// What was written to standard output reaches it, or the run fails: after
// --help and --version as after a run.
int withOutputFlushed(int status, std::string& report) {
    try {
        flushStream(stdout, "standard output");
    } catch (const std::exception& e) {
        report += failureReport(e);
        if (status == kExitNormal) status = kExitRuntimeError;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    keepMemoryReserve();
    occupyClosedStandardStreams();
    StartFreshRun();
    // The command line.
    Options options;
    if (const int status = ParseOptions(argc, argv, options); status >= 0) {
        std::string report;
        const int end = withOutputFlushed(status, report);
        std::fputs(report.c_str(), stderr);
        return end;
    }

    // Where the run works, and so which field file it reads. Started from
    // the desktop's menu, the run has no field file yet: the user chooses an
    // example once the screen is there, so every example offered stands for
    // it until then (the trace and the first snapshot come before the
    // choice). From the desktop nobody reads the error output: a refusal
    // there is shown on the screen, below, instead of ending the run here.
    const bool choosing = options.desktop && options.folder.empty() && !options.dumpField;
    std::filesystem::path folder;
    std::vector<std::filesystem::path> fieldFiles;
    std::string refused;
    if (choosing) {
        KeepOutputsWhereStarted(options);
        for (const std::filesystem::path& example : OfferedExampleFolders())
            fieldFiles.push_back(example / "VARNFLD");
    } else {
        refused = FindWorkFolder(options, folder);
        fieldFiles.push_back(folder / "VARNFLD");
    }
    if (!refused.empty() && !options.desktop) {
        std::fprintf(stderr, "varnplot: %s\n", refused.c_str());
        return kExitUsage;
    }

    // The outputs, refused before anything is made when they clash, then
    // opened.
    if (refused.empty())
        if (const int status = RefuseClashingOutputs(options, fieldFiles); status >= 0) return status;
    SetAbsentFileAdvice(FieldFileAdvice);
    Platform& platform = Platform::instance();
    try {
        if (!options.traceFile.empty()) platform.keepTrace(std::make_unique<Trace>(options.traceFile));
        if (!options.snapshotDir.empty())
            platform.keepSnapshots(std::make_unique<SnapshotWriter>(options.snapshotDir));
    } catch (const std::bad_alloc&) {
        std::fwrite(kNotEnoughMemory.data(), 1, kNotEnoughMemory.size(), stderr);
        return kExitRuntimeError;
    } catch (const std::exception& e) {
        // The message repeats a name from the command line.
        std::fprintf(stderr, "varnplot: %s\n", printable(e.what()).c_str());
        return kExitUsage;
    }

    ProgramExit end;
    try {
        // The display (a field dump shows no screen and reads no keyboard).
        if (!options.dumpField) {
            std::unique_ptr<Presenter> presenter = choosePresenter(options);
            if (!presenter) return kExitUsage;
            platform.setPresenter(std::move(presenter));
        }
        if (!refused.empty()) throw ProgramExit{kExitUsage, "varnplot: " + refused + "\n"};
        if (choosing) {
            folder = ChooseExample();
            if (folder.empty()) throw ProgramExit{kExitNormal, ""};
        }
        // The folder, entered; then the run itself.
        if (refused = EnterWorkFolder(folder); !refused.empty())
            throw ProgramExit{kExitUsage, "varnplot: " + refused + "\n"};
        if (options.dumpField) {
            LoadFieldFile();
            PrintFieldDump(stdout);
        } else {
            RunProgram();
        }
    } catch (...) { end = programExitOf(std::current_exception()); }
    // Where the display keeps it there (a window), the report also stands
    // on the screen until the user has seen it.
    end.status = platform.finish(end.status, end.errorReport, [&end] {
        if (!end.errorReport.empty()) WriteReportOnScreen(end.errorReport);
    });
    // The field dump, and whatever a display printed last.
    end.status = withOutputFlushed(end.status, end.errorReport);
    if (!end.errorReport.empty()) std::fputs(end.errorReport.c_str(), stderr);
    return end.status;
}
