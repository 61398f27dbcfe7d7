// varn-heatsolver: the steady two-dimensional temperature field of a
// building detail, written as a field file for varnplot (README.md beside
// this file, and varn-heatsolver(1)).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "heatsolver/core/command_line.h"
#include "heatsolver/core/diagnostics.h"

namespace {

void WriteAll(int fd, std::string_view bytes, const char* stream) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw heatsolver::FileError(stream, std::string("cannot write: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Any of descriptors 0-2 that is closed is taken by /dev/null, opened the
// other way round from the stream's use, so that writing the stream still
// fails as on a closed descriptor while no output file opened later gets
// its number and what was meant for the stream.
void OccupyClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int got = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (got >= 0 && got != fd) ::close(got);
    }
}

// Memory that runs out is told, and ends the run with status 1, wherever
// it runs out. A reserve kept from the start is given back at the first
// failed allocation, so that the failure's exception, its message and the
// removal of half-made files have memory to work with; where memory runs
// out even so (a destructor, the making of a message), the program's own
// line still ends the run, not an abort.
void* g_reserve = nullptr;
bool g_reserveSpent = false;
constexpr std::size_t kReserveBytes = std::size_t{1} << 20;
constexpr std::string_view kNoMemory = "varn-heatsolver: not enough memory\n";

[[noreturn]] void EndForWantOfMemory() {
    (void)!::write(STDERR_FILENO, kNoMemory.data(), kNoMemory.size());
    std::_Exit(heatsolver::kExitFault);
}

void SpendReserve() {
    std::free(g_reserve);
    g_reserve = nullptr;
    g_reserveSpent = true;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

[[noreturn]] void Terminated() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) { EndForWantOfMemory(); } catch (...) {
            // Any other fault aborts, as it would have.
        }
    } else if (g_reserveSpent) {
        // No memory left even for the exception that tells of it.
        EndForWantOfMemory();
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(Terminated);
    g_reserve = std::malloc(kReserveBytes);
    if (!g_reserve) EndForWantOfMemory();
    std::set_new_handler(SpendReserve);
    OccupyClosedStandardStreams();
    // Past a file-size limit a write fails (and the output file is left as
    // it was) instead of the process being killed half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    heatsolver::Outputs outputs{
        [](std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes, "standard output"); },
        [](std::string_view bytes) { WriteAll(STDERR_FILENO, bytes, "standard error"); },
    };
    outputs.outDescriptor = STDOUT_FILENO;
    return heatsolver::RunHeatSolver(arguments, outputs);
}
