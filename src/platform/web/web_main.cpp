// Entry point of the web page: one run of the program on the field in the
// folder the page names, shown through the web presenter.
//
// The page starts a fresh instance of the program for every run, so the
// program's static state is new each time, as in a new process.

#include <unistd.h>

#include <exception>
#include <string>

#include "driver/phases.h"
#include "platform/platform.h"
#include "platform/program_exit.h"
#include "page_bridge.h"
#include "web_presenter.h"

int main(int argc, char** argv) {
    int status = kExitNormal;
    std::string report;
    Platform& platform = Platform::instance();
    try {
        if (argc != 2 || chdir(argv[1]) != 0)
            throw ProgramExit{kExitUsage, "varnplot: the page named no field folder\n"};
        platform.setPresenter(makeWebPresenter());
        RunProgram();
    } catch (const ProgramExit& end) {
        status = end.status;
        report = end.errorReport;
    } catch (const std::exception& e) {
        status = kExitRuntimeError;
        report = std::string("varnplot: ") + e.what() + "\n";
    }
    platform.finish(status);
    web::runEnded(status, report);
    return status;
}
