// Entry point of the web page: one run of the program on the field in the
// folder the page names, shown through the web presenter.
//
// The page starts a fresh instance of the program for every run, so the
// program's static state is new each time, as in a new process.

#include <unistd.h>

#include <exception>

#include "driver/run_program.h"
#include "page_bridge.h"
#include "platform/hub/platform.h"
#include "platform/process/program_exit.h"
#include "web_presenter.h"

int main(int argc, char** argv) {
    StartFreshRun();
    ProgramExit end;
    Platform& platform = Platform::instance();
    try {
        if (argc != 2 || chdir(argv[1]) != 0)
            throw ProgramExit{kExitUsage, "varnplot: the page named no field folder\n"};
        platform.setPresenter(makeWebPresenter());
        RunProgram();
    } catch (...) { end = programExitOf(std::current_exception()); }
    end.status = platform.finish(end.status, end.errorReport);
    web::runEnded(end.status, end.errorReport);
    return end.status;
}
