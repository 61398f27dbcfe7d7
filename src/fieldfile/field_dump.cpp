/*
 * Writes both 20 x 20 grids as text, codes first, with i running along each line and j counting
 * the lines, the order in which LoadFieldFile fills them.
 */
#include "field_dump.h"

#include <charconv>

#include "state/shared_state.h"

void PrintFieldDump(std::FILE* out) {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) std::fprintf(out, "%d%c", Shared.CodeGrid(i, j), i < 20 ? ' ' : '\n');
    for (int j = 1; j <= 20; ++j) {
        for (int i = 1; i <= 20; ++i) {
            // The shortest text that reads back to the same float.
            char text[32];
            // to_chars writes no terminating null, so the length is taken from result.ptr: 0.5
            // gives three bytes.
            const auto result = std::to_chars(text, text + sizeof text, Shared.TempGrid(i, j));
            std::fwrite(text, 1, static_cast<std::size_t>(result.ptr - text), out);
            std::fputc(i < 20 ? ' ' : '\n', out);
        }
    }
}
