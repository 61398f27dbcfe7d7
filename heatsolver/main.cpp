// varn-heatsolver: the steady two-dimensional temperature field of a
// building detail, written as a field file for varnplot (README.md beside
// this file, and varn-heatsolver(1)).
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "heatsolver/core/command_line.h"
#include "heatsolver/core/diagnostics.h"

namespace {

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw heatsolver::FileError("standard output",
                                        std::string("cannot write: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (and the output file is left as
    // it was) instead of the process being killed half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const heatsolver::Outputs outputs{
        [](std::string_view bytes) { WriteAll(1, bytes); },
        [](std::string_view bytes) {
            try {
                WriteAll(2, bytes);
            } catch (const heatsolver::FileError&) {
                // Nowhere left to tell it; the exit status still does.
            }
        },
    };
    return heatsolver::RunHeatSolver(arguments, outputs);
}
