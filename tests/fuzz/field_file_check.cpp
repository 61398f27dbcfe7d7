// Reading VARNFLD from any bytes.

#include <cmath>
#include <cstring>
#include <string>

#include "driver/phases.h"
#include "driver/shared_state.h"
#include "fuzz_checks.h"
#include "platform/program_exit.h"
#include "run_scope.h"

namespace fuzz {

namespace {

constexpr long kFieldLines = 43;

struct LoadResult {
    bool read = false;
    ProgramExit end;
};

LoadResult load() {
    LoadResult result;
    try {
        LoadFieldFile();
        result.read = true;
    } catch (const ProgramExit& end) {
        result.end = end;
    }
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
    if (end.status != kExitRuntimeError) return "a failed read ended with status " + std::to_string(end.status);
    int number = 0;
    if (std::string fault = ReportLayoutFault(end.errorReport, "VARNFLD", number); !fault.empty()) return fault;
    const long line = namedLine(end.errorReport);
    if (line < 1 || line > kFieldLines) return "the report names line " + std::to_string(line) + ", not one of 1 to 43";
    if (number == 1002) {
        if (lines >= kFieldLines || line != lines + 1)
            return "a file of " + std::to_string(lines) + " lines ended early, short of line " + std::to_string(line);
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
            if (code < -99 || code > 999)
                return "code " + std::to_string(code) + " cannot come from three columns";
            if (!std::isfinite(Shared.TempGrid(i, j))) return "a temperature that is not finite";
        }
    return "";
}

}  // namespace

std::string CheckFieldFile(std::string_view bytes) {
    InScratchFolder folder;
    PlaceFieldFile(bytes);
    StartFreshProgram();
    const LoadResult first = load();
    const long lines = CountLines(bytes);
    std::string fault;
    if (!first.read) {
        fault = checkFailure(first.end, lines);
    } else if (lines < kFieldLines) {
        fault = "a file of " + std::to_string(lines) + " lines was read as a whole field";
    } else if (fault = checkGrids(); fault.empty()) {
        const SharedState once = Shared;
        // Every cell must be filled again: nothing of what was there may stay.
        StartFreshProgram();
        std::memset(static_cast<void*>(&Shared), 0x5A, sizeof Shared);
        const LoadResult second = load();
        if (!second.read)
            fault = "the second read of the same file failed: " + second.end.errorReport;
        else if (std::memcmp(&once.CodeGrid, &Shared.CodeGrid, sizeof once.CodeGrid) != 0 ||
                 std::memcmp(&once.TempGrid, &Shared.TempGrid, sizeof once.TempGrid) != 0)
            fault = "the same file read twice gave different grids";
    }
    if (fault.empty()) fault = FieldFileChange(bytes);
    StartFreshProgram();
    return fault;
}

}  // namespace fuzz
