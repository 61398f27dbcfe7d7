// A whole run on the plain display, from a field made of the input and the
// keystrokes in front of it.
//
// The field is always one that reads: after the zero byte come 400 code
// bytes (code = byte - 99, row by row) and 400 temperatures as 16-bit little
// endian tenths of a degree, written in the file without a point, as the
// implied decimal reads them. What the input lacks is zero.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "driver/run_program.h"
#include "fuzz_checks.h"
#include "platform/hub/platform.h"
#include "platform/plain/plain_presenter.h"
#include "platform/process/program_exit.h"
#include "run_scope.h"
#include "state/shared_state.h"

namespace fuzz {

namespace {

constexpr int kCells = 400;

struct GeneratedField {
    std::int16_t codes[kCells];  // index (j - 1) * 20 + (i - 1), as the grids
    std::int16_t tenths[kCells];
    std::string text;
};

GeneratedField makeField(std::string_view bytes) {
    GeneratedField field{};
    auto byteAt = [&](std::size_t k) -> unsigned {
        return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : 0u;
    };
    for (int k = 0; k < kCells; ++k) {
        field.codes[k] = static_cast<std::int16_t>(static_cast<int>(byteAt(k)) - 99);
        const unsigned low = byteAt(kCells + 2 * k), high = byteAt(kCells + 2 * k + 1);
        field.tenths[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }
    char cell[16];
    field.text = "generated field\n\n";
    for (int j = 0; j < 20; ++j) {
        std::snprintf(cell, sizeof cell, "%2d  ", j + 1);
        field.text += cell;
        for (int i = 0; i < 20; ++i) {
            std::snprintf(cell, sizeof cell, "%3d", field.codes[j * 20 + i]);
            field.text += cell;
        }
        field.text += '\n';
    }
    field.text += "\n";
    for (int j = 0; j < 20; ++j) {
        field.text += ' ';
        for (int i = 0; i < 20; ++i) {
            std::snprintf(cell, sizeof cell, "%6d", field.tenths[j * 20 + i]);
            field.text += cell;
        }
        field.text += '\n';
    }
    return field;
}

// Empty when the grids hold the field as made.
std::string gridsFault(const GeneratedField& field) {
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 20; ++i) {
            const int k = (j - 1) * 20 + (i - 1);
            const int tenths = field.tenths[k], magnitude = tenths < 0 ? -tenths : tenths;
            const std::string decimal = (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
                                        std::to_string(magnitude % 10);
            float expected = 0.0f;
            std::from_chars(decimal.data(), decimal.data() + decimal.size(), expected);
            if (Shared.CodeGrid(i, j) != field.codes[k] || Shared.TempGrid(i, j) != expected)
                return "cell (" + std::to_string(i) + ", " + std::to_string(j) + ") was not read as written";
        }
    return "";
}

}  // namespace

std::string CheckPlainRun(std::string_view bytes) {
    const std::size_t split = bytes.find('\0');
    const std::string_view keys = bytes.substr(0, split);
    const GeneratedField field =
        makeField(split == std::string_view::npos ? std::string_view{} : bytes.substr(split + 1));

    InScratchFolder folder;
    PlaceFieldFile(field.text);
    StandardInputFrom input(keys);
    OutputCaptured output;
    StartFreshProgram();
    Platform& platform = Platform::instance();
    platform.setPresenter(makePlainPresenter());

    ProgramExit end;
    try {
        RunProgram();
    } catch (...) { end = programExitOf(std::current_exception()); }
    const int status = platform.finish(end.status, end.errorReport);
    const std::string& report = end.errorReport;

    const std::string shown = output.text();
    std::string fault = PlainTextFault(shown);
    if (!fault.empty()) {
        fault = "the plain display wrote " + fault;
    } else if (status == kExitNormal) {
        const std::string stop = "Stop - Program terminated.\n";
        if (shown.size() < stop.size() || shown.compare(shown.size() - stop.size(), stop.size(), stop) != 0)
            fault = "a run ended with 0 without the stop message last";
    } else if (status == kExitRuntimeError) {
        // The field reads, so only the keyboard can fail.
        int number = 0;
        fault = ReportLayoutFault(report, "CON", number);
        if (!fault.empty()) fault += ": " + report;
    } else {
        fault = "the run ended with status " + std::to_string(status);
    }
    if (fault.empty()) fault = gridsFault(field);
    if (fault.empty()) fault = FieldFileChange(field.text);
    StartFreshProgram();
    return fault;
}

}  // namespace fuzz
