// Reading VARNFLD from any bytes.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "driver/run_program.h"
#include "fieldfile/field_dump.h"
#include "fieldfile/field_file.h"
#include "fuzz_checks.h"
#include "platform/process/program_exit.h"
#include "run_scope.h"
#include "state/shared_state.h"

namespace fuzz {

namespace {

constexpr long kFieldLines = 43;

// `end` tells something only when `read` is false.
struct LoadResult {
    bool read = false;
    ProgramExit end;
};

// Turns a ProgramExit thrown by the read into a value the checks can judge; an exception of
// another type passes through to the caller.
LoadResult load() {
    LoadResult result;
    try {
        LoadFieldFile();
        result.read = true;
    } catch (const ProgramExit& end) { result.end = end; }
    return result;
}

// The number after the first "line " in `text`, or -1.
long namedLine(const std::string& text) {
    const std::size_t at = text.find("line ");
    if (at == std::string::npos) return -1;
    long line = -1;
    for (std::size_t k = at + 5; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
        line = (line < 0 ? 0 : line * 10) + (text[k] - '0');
    return line;
}

std::string checkFailure(const ProgramExit& end, long lines) {
    if (end.status != kExitRuntimeError)
        return "a failed read ended with status " + std::to_string(end.status);
    int number = 0;
    if (std::string fault = ReportLayoutFault(end.errorReport, "VARNFLD", number); !fault.empty())
        return fault;
    const long line = namedLine(end.errorReport);
    if (line < 1 || line > kFieldLines)
        return "the report names line " + std::to_string(line) + ", not one of 1 to 43";
    if (number == 1002) {
        if (lines >= kFieldLines || line != lines + 1)
            return "a file of " + std::to_string(lines) + " lines ended early, short of line " +
                   std::to_string(line);
    } else if (line > lines) {
        return "a file of " + std::to_string(lines) + " lines failed on its line " + std::to_string(line);
    } else if (line == 1 || line == 2 || line == 23) {
        return "a field error on a line that holds only text: line " + std::to_string(line);
    }
    return "";
}

std::string checkGrids() {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) {
            const int code = Shared.CodeGrid(i, j);
            // Three characters reach from "-99", where the sign takes one of them, to "999".
            if (code < -99 || code > 999)
                return "code " + std::to_string(code) + " cannot come from three columns";
            if (!std::isfinite(Shared.TempGrid(i, j))) return "a temperature that is not finite";
        }
    return "";
}

std::string dumpText() {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (!out) return "";
    PrintFieldDump(out);
    // The buffer and its size are sure to be up to date only once the stream is flushed or closed,
    // so the text is copied after this; the buffer is then the caller's to free.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// The field dump of the grids reads back to the very same values.
std::string checkDump() {
    std::istringstream dump(dumpText());
    std::string line;
    for (int row = 1; row <= 40; ++row) {
        if (!std::getline(dump, line)) return "the field dump has fewer than 40 lines";
        const char* at = line.data();
        const char* const end = line.data() + line.size();
        for (int i = 1; i <= 20; ++i) {
            // Exactly one space parts two values: from_chars skips no white space, so a second one
            // makes the next read fail.
            if (i > 1 && (at == end || *at++ != ' ')) return "a field dump line is not 20 values";
            std::from_chars_result read{};
            bool same = false;
            // Rows 1 to 20 are codes and rows 21 to 40 temperatures, so row 21 is compared with j
            // = 1 of TempGrid.
            if (row <= 20) {
                int code = 0;
                read = std::from_chars(at, end, code);
                same = code == Shared.CodeGrid(i, row);
            } else {
                float temperature = 0.0f;
                read = std::from_chars(at, end, temperature);
                const float held = Shared.TempGrid(i, row - 20);
                // Compared by bytes, as == would take -0.0 and 0.0 for the same value.
                same = std::memcmp(&temperature, &held, sizeof held) == 0;
            }
            if (read.ec != std::errc{} || !same)
                return "the field dump of line " + std::to_string(row) + " does not read back: " + line;
            at = read.ptr;
        }
        if (at != end) return "a field dump line has more than 20 values";
    }
    if (std::getline(dump, line)) return "the field dump has more than 40 lines";
    return "";
}

// The same file read again, into grids full of other values, fills every
// cell with the same value.
std::string checkSecondRead() {
    // Copied first, since the grids are overwritten below.
    const SharedState once = Shared;
    StartFreshRun();
    // A cell that the read leaves alone keeps this pattern and shows up in the comparison with the
    // first read.
    std::memset(static_cast<void*>(&Shared), 0x5A, sizeof Shared);
    const LoadResult second = load();
    if (!second.read) return "the second read of the same file failed: " + second.end.errorReport;
    if (std::memcmp(&once.CodeGrid, &Shared.CodeGrid, sizeof once.CodeGrid) != 0 ||
        std::memcmp(&once.TempGrid, &Shared.TempGrid, sizeof once.TempGrid) != 0)
        return "the same file read twice gave different grids";
    return "";
}

}  // namespace

std::string CheckFieldFile(std::string_view bytes) {
    InScratchFolder folder("field_file");
    PlaceFieldFile(bytes);
    StartFreshRun();
    const LoadResult first = load();
    const long lines = CountLines(bytes);
    std::string fault;
    if (!first.read) {
        fault = checkFailure(first.end, lines);
    } else if (lines < kFieldLines) {
        // More than 43 lines is no fault; only a shorter file must not read.
        fault = "a file of " + std::to_string(lines) + " lines was read as a whole field";
    } else {
        fault = checkGrids();
        if (fault.empty()) fault = checkDump();
        // Last of the three, because it overwrites the grids that the other two look at.
        if (fault.empty()) fault = checkSecondRead();
    }
    // Holds after a failed read as well as a good one: the file must still have the input's bytes.
    if (fault.empty()) fault = FieldFileChange(bytes);
    StartFreshRun();
    return fault;
}

}  // namespace fuzz
