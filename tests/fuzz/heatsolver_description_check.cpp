// A description for the calculation program, from any bytes: read, written
// back and read again, and run through the whole program in a folder of its
// own.
//
// Promised: a description reads the same whichever pieces its bytes arrive
// in; one that is accepted reads as the same detail again after it is
// written back (every part alike but where it was written);
// a refusal is one line "detail.txt:LINE:COLUMN: what; what instead" of
// printable ASCII whose line and column lie within the description; the
// program's run ends with status 0 and a whole field file (43 lines of the
// plot's columns, every temperature within those of the environments) and
// a JSON report, or with status 1 and the field file that was there left
// as it was, with nothing beside it.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_checks.h"
#include "heatsolver/core/command_line.h"
#include "heatsolver/core/description_reader.h"
#include "heatsolver/core/description_writer.h"
#include "heatsolver/core/detail.h"
#include "heatsolver/core/line_reader.h"
#include "run_scope.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using namespace heatsolver;

constexpr char kKept[] = "a field file that a refused description must leave alone\n";
// Small enough that a whole calculation and its check take milliseconds.
// The fuzzer itself takes smaller meshes still (VARN_FUZZ_CELLS), as the
// factorisation of every input it solves is most of its time; the replay of
// the seeds and regression inputs in the unit tests keeps this limit, so
// that every input kept for the solver is still solved.
#ifdef VARN_FUZZ_CELLS
constexpr std::size_t kFuzzCells = VARN_FUZZ_CELLS;
#else
constexpr std::size_t kFuzzCells = 3000;
#endif

struct Outcome {
    bool accepted = false;
    std::string text;  // the description written back, or the refusal
    Location where;
    Detail detail;  // what was read, when accepted
};

Outcome Read(std::string_view bytes, std::size_t piece) {
    Outcome o;
    try {
        MemorySource source(bytes, piece);
        o.detail = ReadDetail(source);
        o.text = WriteDescription(o.detail);
        o.accepted = true;
    } catch (const DescriptionError& e) {
        o.text = e.what();
        o.where = e.where();
    }
    return o;
}

// A final line feed opens no further line: "a\nb\n" and "a\nb" both give two lines, "a\n\nb" gives
// three and empty input none. The views point into `bytes`, which must outlive them.
std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        lines.push_back(bytes.substr(0, end));
        // Needed to end the loop: npos + 1 wraps to 0, so the removal below would take nothing
        // away.
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// With `oneLine` a line feed passes only as the very last byte; without it, anywhere. The result
// is a phrase that the callers complete with what holds the byte.
std::string PrintableFault(std::string_view text, bool oneLine) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        // As a plain char, a byte from 0x80 up could be negative and would be reported with the
        // wrong number.
        const auto c = static_cast<unsigned char>(text[k]);
        if (c == '\n' && (!oneLine || k + 1 == text.size())) continue;
        if (c < 0x20 || c > 0x7e)
            return "a byte " + std::to_string(c) + " in " + std::string(text.substr(0, 200));
    }
    return "";
}

std::string CheckRefusal(const Outcome& o, std::string_view bytes) {
    if (std::string fault = PrintableFault(o.text, true); !fault.empty()) return "the refusal holds " + fault;
    if (o.text.find("; ") == std::string::npos) return "the refusal tells nothing to do: " + o.text;
    const std::vector<std::string_view> lines = Lines(bytes);
    if (o.where.line < 1 || o.where.line > static_cast<int>(lines.size()) + 1)
        return "the refusal names line " + std::to_string(o.where.line) + " of " +
               std::to_string(lines.size());
    if (o.where.column < 1) return "the refusal names column " + std::to_string(o.where.column);
    // The place after the last line has no text to measure a column against, so the upper bound
    // applies only to lines that exist.
    if (o.where.line <= static_cast<int>(lines.size())) {
        const std::string_view line = lines[static_cast<std::size_t>(o.where.line - 1)];
        // The column may lie one beyond what ColumnOf gives for the line's end. Column 4097 is
        // accepted whatever the line's length.
        if (o.where.column > ColumnOf(line, line.size()) + 1 && o.where.column != 4097)
            return "the refusal names column " + std::to_string(o.where.column) + " of a line of " +
                   std::to_string(line.size()) + " bytes";
    }
    return "";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Directory order is unspecified, hence the sort. CheckRun's expected lists must be in the same
// byte order, where capitals come before small letters: VARNFLD, detail.txt, report.json.
std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string CheckFieldFile(const std::string& field, double low, double high) {
    std::istringstream in(field);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() != 43) return "a field file of " + std::to_string(lines.size()) + " lines";
    for (std::size_t k = 2; k < 22; ++k)
        if (lines[k].size() != 64)
            return "code line " + std::to_string(k + 1) + " of " + std::to_string(lines[k].size()) +
                   " columns";
    for (std::size_t k = 23; k < 43; ++k) {
        if (lines[k].size() != 121)
            return "temperature line " + std::to_string(k + 1) + " of the wrong width";
        // A blank and 20 fields of 6 make 121 columns; the last field starts at 1 + 6 * 19 = 115.
        // The width is tested first so that every field is whole.
        for (std::size_t i = 0; i < 20; ++i) {
            const double t = std::stod(lines[k].substr(1 + 6 * i, 6));
            // The margin is what rounding to one decimal can add: with a highest environment of
            // 20.26, a printed 20.3 is only 0.04 above and passes.
            if (t < low - 0.05 || t > high + 0.05)
                return "a temperature " + std::to_string(t) + " outside the environments' " +
                       std::to_string(low) + " to " + std::to_string(high);
        }
    }
    return "";
}

// Works with relative paths, so the caller must already be in a scratch folder. `read` is the
// reader's own verdict on the same bytes, held against the program's.
std::string CheckRun(std::string_view bytes, const Outcome& read) {
    std::error_code ignored;
    fs::create_directory("heatsolver", ignored);
    // Declared before the folder is entered, so `previous` is the parent. On every way out it
    // steps back first and then removes, since "heatsolver" is a path relative to that parent. The
    // error codes keep the destructor from throwing.
    struct Back {
        fs::path previous = fs::current_path();
        ~Back() {
            std::error_code e;
            fs::current_path(previous, e);
            fs::remove_all("heatsolver", e);
        }
    } back;
    // This form throws, so if the folder could not be made nothing is written into the parent.
    fs::current_path("heatsolver");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the program opens it.
    std::ofstream("detail.txt", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream("VARNFLD", std::ios::binary) << kKept;

    std::string out, err;
    CalculationOptions options;
    options.limits.maxCells = kFuzzCells;
    const int status = RunHeatSolver(
        {"-o", "VARNFLD", "--json", "report.json", "detail.txt"},
        {[&](std::string_view s) { out += s; }, [&](std::string_view s) { err += s; }}, options);
    if (!out.empty()) return "the run wrote to standard output";
    if (std::string fault = PrintableFault(err, false); !fault.empty())
        return "the error output holds " + fault;
    // `read.accepted` is not consulted here: the whole program may refuse what the reader alone
    // accepts. The reverse is a fault, tested further down.
    if (status == kExitFault) {
        if (ReadAll("VARNFLD") != kKept) return "a refused description changed the field file";
        if (Entries() != std::vector<std::string>{"VARNFLD", "detail.txt"})
            return "a refused description left files";
        // One line feed in all and a line feed at the end together mean a single whole line. The
        // count comes before back(), which needs a text that is not empty.
        if (!err.starts_with("detail.txt:") || std::count(err.begin(), err.end(), '\n') != 1 ||
            err.back() != '\n')
            return "a refusal that is not one line about detail.txt: " + err;
        return "";
    }
    if (status != kExitDone) return "the run ended with status " + std::to_string(status);
    if (!read.accepted) return "the program accepted what the reader refused: " + read.text;
    if (Entries() != std::vector<std::string>{"VARNFLD", "detail.txt", "report.json"})
        return "an accepted description left other files than the field file and the report";
    nlohmann::json report;
    try {
        report = nlohmann::json::parse(ReadAll("report.json"));
    } catch (const std::exception& e) { return std::string("the JSON report does not read: ") + e.what(); }
    // The bounds start the wrong way round so that the first environment sets both. With no
    // environments, every finite temperature would count as outside.
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (const auto& e : report.at("environments")) {
        low = std::min(low, e.at("temperature").get<double>());
        high = std::max(high, e.at("temperature").get<double>());
    }
    if (std::string fault = CheckFieldFile(ReadAll("VARNFLD"), low, high); !fault.empty()) return fault;
    // The report's temperatures are held to 1e-9, much closer than the 0.05 allowed for the field
    // file.
    for (const auto& [name, t] : report.at("points").items())
        if (t.get<double>() < low - 1e-9 || t.get<double>() > high + 1e-9)
            return "point " + name + " at " + std::to_string(t.get<double>()) + " outside the environments'";
    // The imbalance is judged against the heat flow: a flow of 50 allows 0.00005. At 1e-9 or less
    // the flow is too small to measure by, and the balance is not judged.
    const double through = std::max(1e-300, std::fabs(report.at("mesh_check").at("heat_flow").get<double>()));
    if (std::fabs(report.at("balance").get<double>()) > 1e-6 * through && through > 1e-9)
        return "the heat flows do not balance: " + std::to_string(report.at("balance").get<double>());
    return "";
}

}  // namespace

std::string CheckHeatSolverDescription(std::string_view bytes) {
    const Outcome whole = Read(bytes, 0);
    const std::size_t piece = 1 + bytes.size() % 7;
    const Outcome pieces = Read(bytes, piece);
    if (pieces.accepted != whole.accepted || pieces.text != whole.text ||
        pieces.where.line != whole.where.line || pieces.where.column != whole.where.column)
        return "read in pieces of " + std::to_string(piece) + " bytes it reads otherwise: " + pieces.text +
               " / " + whole.text;
    if (whole.accepted) {
        const Outcome again = Read(whole.text, 0);
        if (!again.accepted) return "written back it is refused: " + again.text + "\n" + whole.text;
        if (again.text != whole.text || !SameDetail(again.detail, whole.detail))
            return "written back it reads otherwise:\n" + whole.text + "\n" + again.text;
    } else if (std::string fault = CheckRefusal(whole, bytes); !fault.empty()) {
        return fault;
    }
    InScratchFolder scratch("heatsolver_description");
    return CheckRun(bytes, whole);
}

}  // namespace fuzz
