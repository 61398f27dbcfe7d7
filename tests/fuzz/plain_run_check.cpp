// A whole run on the plain display, from a field made of the input and the
// keystrokes in front of it.
//
// The field is always one that reads: after the zero byte come 400 code
// bytes (code = byte - 99, row by row) and 400 temperatures as 16-bit little
// endian tenths of a degree, written in the file without a point, as the
// implied decimal reads them. What the input lacks is zero.
//
// The plot draws one isotherm every 10 degrees between two of the cells, so
// temperatures spread over all 16 bits would make nearly every field one of
// hundreds of levels, far from any real one. A temperature is therefore the
// remainder of its 16 bits by 102.4 degrees, its sign kept (a real field,
// -26.0 to 20.0 say, is written as it is), except where the high byte is
// 0x7F or 0x80: those stand as they are, the extremes of the range, 3251.2
// to 3276.7 and -3276.8 to -3251.3 degrees.

#include <charconv>
#include <cstdint>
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
constexpr int kFoldedTenths = 1024;

std::int16_t temperatureOf(unsigned low, unsigned high) {
    const auto tenths = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    if (high == 0x7F || high == 0x80) return tenths;
    return static_cast<std::int16_t>(tenths % kFoldedTenths);
}

struct GeneratedField {
    std::int16_t codes[kCells];  // index (j - 1) * 20 + (i - 1), as the grids
    std::int16_t tenths[kCells];
    std::string text;
};

// `value` right-justified in `width` columns, as printf's %Nd writes it.
void appendRight(std::string& text, int value, int width) {
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<int>(end - digits);
    if (length < width) text.append(static_cast<std::size_t>(width - length), ' ');
    text.append(digits, static_cast<std::size_t>(length));
}

GeneratedField makeField(std::string_view bytes) {
    GeneratedField field{};
    auto byteAt = [&](std::size_t k) -> unsigned {
        return k < bytes.size() ? static_cast<std::uint8_t>(bytes[k]) : 0u;
    };
    for (int k = 0; k < kCells; ++k) {
        field.codes[k] = static_cast<std::int16_t>(static_cast<int>(byteAt(k)) - 99);
        const unsigned low = byteAt(kCells + 2 * k), high = byteAt(kCells + 2 * k + 1);
        field.tenths[k] = temperatureOf(low, high);
    }
    field.text.reserve(4096);
    field.text = "generated field\n\n";
    for (int j = 0; j < 20; ++j) {
        appendRight(field.text, j + 1, 2);
        field.text += "  ";
        for (int i = 0; i < 20; ++i) appendRight(field.text, field.codes[j * 20 + i], 3);
        field.text += '\n';
    }
    field.text += "\n";
    for (int j = 0; j < 20; ++j) {
        field.text += ' ';
        for (int i = 0; i < 20; ++i) appendRight(field.text, field.tenths[j * 20 + i], 6);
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
            char decimal[16];
            char* at = decimal;
            if (tenths < 0) *at++ = '-';
            at = std::to_chars(at, decimal + sizeof decimal - 2, magnitude / 10).ptr;
            *at++ = '.';
            *at++ = static_cast<char>('0' + magnitude % 10);
            float expected = 0.0f;
            std::from_chars(decimal, at, expected);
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

    InScratchFolder folder("plain_run");
    PlaceFieldFile(field.text);
    StandardInputFrom input(keys);
    OutputCaptured output;
    StartFreshRun();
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
    StartFreshRun();
    return fault;
}

}  // namespace fuzz
