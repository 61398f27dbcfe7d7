// Memory that runs out ends a run with the program's own line and status 1,
// wherever it runs out.
#pragma once

#include <string_view>

// The line a run ends with when memory runs out.
inline constexpr std::string_view kNotEnoughMemory = "varnplot: not enough memory\n";

// Keeps a reserve of memory from now on, given back at the first failed
// allocation, which then throws std::bad_alloc as before: the exception,
// the unwinding (the terminal given back, the trace written) and the report
// have memory to work with. Where memory runs out even so (an exception
// that cannot be made, a bad_alloc where none may be thrown), the process
// ends at once with kNotEnoughMemory and status 1 instead of an abort. To be
// called first thing in main; ends the process the same way when not even
// the reserve can be had.
void keepMemoryReserve();
