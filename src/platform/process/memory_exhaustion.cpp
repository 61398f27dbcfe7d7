#include "platform/process/memory_exhaustion.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

namespace {

// The process's own: new handlers and the terminate handler are one per
// process as well.
void* g_reserve = nullptr;
bool g_reserveSpent = false;
constexpr std::size_t kReserveBytes = std::size_t{1} << 20;

[[noreturn]] void endForWantOfMemory() {
    (void)!::write(STDERR_FILENO, kNotEnoughMemory.data(), kNotEnoughMemory.size());
    std::_Exit(1);
}

void spendReserve() {
    std::free(g_reserve);
    g_reserve = nullptr;
    g_reserveSpent = true;
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}

[[noreturn]] void terminated() {
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) { endForWantOfMemory(); } catch (...) {
            // Any other fault aborts, as it would have.
        }
    } else if (g_reserveSpent) {
        // No memory left even for the exception that tells of it.
        endForWantOfMemory();
    }
    std::abort();
}

}  // namespace

void keepMemoryReserve() {
    std::set_terminate(terminated);
    g_reserve = std::malloc(kReserveBytes);
    if (!g_reserve) endForWantOfMemory();
    std::set_new_handler(spendReserve);
}
