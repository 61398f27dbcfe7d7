// The console: records on the shared display, keyboard answers and pauses,
// and formatted reading of text files by unit.
//
// Carriage control, the first character of every record, is not shown:
//   ' ' (and any character without a meaning of its own): a new line
//   '0': a new line, then one blank line
//   '1': a new page: the screen is cleared and the record starts at the top
//   '+': no new line: the record overwrites the current row from column 1
// The new line comes before a record and only while a line is pending, so
// the first record after a completed keyboard answer starts where the answer
// left the cursor.

#include "platform/io/console.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/hub/platform.h"
#include "platform/io/console_state.h"
#include "platform/io/edit_list.h"
#include "platform/io/formatted_input.h"
#include "platform/io/formatted_output.h"
#include "platform/io/input_file.h"
#include "platform/process/program_exit.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

namespace {

// Run-time error numbers, one per kind of failure a user can meet.
constexpr int kErrorOpen = 1001;
constexpr int kErrorEndOfFile = 1002;
constexpr int kErrorNotANumber = 1003;
constexpr int kErrorIntegerRange = 1004;
constexpr int kErrorRealRange = 1005;
constexpr int kErrorFileUnreadable = 1006;

constexpr std::string_view kKeyboard = "CON";

struct OpenUnit {
    std::string name;
    std::unique_ptr<InputFile> file;
};

// The one console of a run.
class ConsoleState {
public:
    static ConsoleState& instance() {
        static ConsoleState state;
        return state;
    }

    bool linePending = false;
    std::map<int, OpenUnit> units;
    AbsentFileAdvice absentFileAdvice = nullptr;
    // Every edit list as parsed on its first use. The lists are fixed in the
    // program and a field file reads the same few for each of its lines, so
    // each is parsed once; its steps depend on its text alone, so a new run
    // keeps them.
    std::map<std::string, std::vector<editlist::Step>, std::less<>> parsedEditLists;
};

// A malformed list is not kept: it fails again at every use.
const std::vector<editlist::Step>& stepsOf(std::string_view editList) {
    auto& parsed = ConsoleState::instance().parsedEditLists;
    auto at = parsed.find(editList);
    if (at == parsed.end()) at = parsed.emplace(std::string(editList), editlist::Parse(editList)).first;
    return at->second;
}

vga::VirtualScreen& screen() { return Platform::instance().screen(); }

void putBytes(std::string_view bytes) {
    vga::VirtualScreen& s = screen();
    for (char c : bytes) s.consolePut(static_cast<std::uint8_t>(c));
}

void writeRecord(std::string_view record) {
    ConsoleState& console = ConsoleState::instance();
    vga::VirtualScreen& s = screen();
    if (record.empty()) {
        if (console.linePending) s.consoleLineBreak();
    } else {
        switch (record.front()) {
        case '+': s.setTextCell(s.cursorRow() + 1, 1); break;
        case '1': s.clearScreen(0); break;
        case '0':
            if (console.linePending) s.consoleLineBreak();
            s.consoleLineBreak();
            break;
        default:
            if (console.linePending) s.consoleLineBreak();
            break;
        }
        putBytes(record.substr(1));
    }
    console.linePending = true;
}

void writeRecords(std::string_view editList, std::optional<std::int32_t> value) {
    for (const std::string& record : BuildOutputRecords(editList, stepsOf(editList), value))
        writeRecord(record);
}

// Bytes of a report: CP866 shown as UTF-8, control bytes spelt out.
std::string quoted(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else {
            cp866::appendUtf8(out, cp866::toUnicode(byte));
        }
    }
    out += '"';
    return out;
}

// One keyboard line, its ENTER already shown as the line break: what the
// console reads of it.
FreeFormAnswer readKeyboardLine(std::string_view awaited, LineKind kind = LineKind::Answer) {
    Platform& platform = Platform::instance();
    LineEditor line(platform.screen(), kind);
    switch (platform.readKeyboardLine(line)) {
    case LineEnd::EndOfInput:
        RuntimeErrorReport(kErrorEndOfFile, FailedOperation::Read, kKeyboard,
                           "end of file: the keyboard input ended while " + std::string(awaited));
    case LineEnd::Interrupted: throw ProgramExit{kExitInterrupted, ""};
    case LineEnd::Enter: break;
    }
    platform.screen().consoleLineBreak();
    return line.answer();
}

// A rejected answer as the report shows it: the first bytes of a long one.
std::string quotedAnswer(const FreeFormAnswer& answer) {
    const std::string_view text = answer.text;
    if (answer.length <= text.size()) return quoted(text);
    return quoted(text) + "... (" + std::to_string(answer.length) + " characters)";
}

// --- File input.

OpenUnit& openUnit(int unit) {
    auto& units = ConsoleState::instance().units;
    const auto found = units.find(unit);
    if (found == units.end())
        throw std::logic_error("ReadRecords on unit " + std::to_string(unit) + ", which is not open");
    return found->second;
}

// The file did not exist, so it was created empty, as the classroom program
// did. Where it was looked for is the one thing a user then needs; what to
// do instead is the program's to say.
std::string absentFileReason(const std::string& name) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(name, ec);
    if (ec) file = name;
    std::string reason = "there was no " + file.filename().string() + " in the folder " +
                         file.parent_path().string() +
                         ", so an empty one was created there, but line 1 is needed";
    if (const AbsentFileAdvice advice = ConsoleState::instance().absentFileAdvice)
        reason += "\n- " + advice(file.filename().string());
    return reason;
}

// Reads records of one unit and reports its failures with line and columns.
class RecordReader {
public:
    explicit RecordReader(OpenUnit& unit) : unit_(unit) {}

    void nextRecord() {
        std::string why;
        switch (unit_.file->next(line_, why)) {
        case InputFile::Status::Line: column_ = 0; return;
        case InputFile::Status::Error: fail(kErrorFileUnreadable, why);
        case InputFile::Status::EndOfFile: break;
        }
        const long have = unit_.file->linesRead();
        std::string reason = "end of file: ";
        if (unit_.file->createdEmpty()) reason += absentFileReason(unit_.name);
        else if (have == 0) reason += "the file is empty, but line 1 is needed";
        else
            reason += "line " + std::to_string(have + 1) + " is needed, but the file has only " +
                      std::to_string(have) + (have == 1 ? " line" : " lines");
        fail(kErrorEndOfFile, reason);
    }

    void skip(int columns) { column_ += static_cast<std::size_t>(columns); }

    // The next `width` columns, cut at the line end.
    std::string_view field(int width) {
        const std::size_t start = column_;
        const std::size_t end = start + static_cast<std::size_t>(width);
        fieldStart_ = start;
        fieldEnd_ = end;
        column_ = end;
        if (end > line_.text.size() && line_.length > line_.text.size())
            throw editlist::EditListError("a field beyond column " + std::to_string(InputFile::kKeptColumns) +
                                          " of a record is not supported");
        const std::string_view text = line_.text;
        if (start >= text.size()) return {};
        return text.substr(start, end - start);
    }

    [[noreturn]] void failField(int number, std::string_view text, const std::string& what) {
        std::string reason = where() + quoted(text) + " " + what;
        if (text.find('\r') != std::string_view::npos)
            reason += "; it holds a carriage return that does not end the line";
        fail(number, reason);
    }

    [[noreturn]] void fail(int number, const std::string& reason) {
        RuntimeErrorReport(number, FailedOperation::Read, unit_.name, reason);
    }

private:
    std::string where() const {
        std::string text = "line " + std::to_string(unit_.file->linesRead()) + ", ";
        if (fieldEnd_ - fieldStart_ == 1) text += "column " + std::to_string(fieldStart_ + 1);
        else text += "columns " + std::to_string(fieldStart_ + 1) + "-" + std::to_string(fieldEnd_);
        return text + ": ";
    }

    OpenUnit& unit_;
    InputFile::Line line_;
    std::size_t column_ = 0;
    std::size_t fieldStart_ = 0, fieldEnd_ = 0;
};

[[noreturn]] void mismatch(const editlist::Step& step) {
    const char* item = step.kind == editlist::Step::Kind::Integer ? "an I item"
                       : step.kind == editlist::Step::Kind::Real  ? "an F item"
                                                                  : "an A item";
    throw editlist::EditListError(std::string(item) + " meets a target of another type");
}

void readInteger(RecordReader& reader, const editlist::Step& step, const InputTarget& target) {
    std::int64_t low = 0, high = 0;
    if (target.kind == InputTarget::Kind::Int16) {
        low = INT16_MIN;
        high = INT16_MAX;
    } else if (target.kind == InputTarget::Kind::Int32) {
        low = INT32_MIN;
        high = INT32_MAX;
    } else {
        mismatch(step);
    }
    const std::string_view text = reader.field(step.width);
    const IntegerField read = ReadIntegerField(text);
    if (read.error == FieldError::NotANumber)
        reader.failField(kErrorNotANumber, text,
                         "is not an integer: this field holds only digits with an optional sign in front");
    if (read.error == FieldError::OutOfRange || read.value < low || read.value > high)
        reader.failField(kErrorIntegerRange, text,
                         "is outside the range " + std::to_string(low) + ".." + std::to_string(high) +
                             " of the value it is read into");
    if (target.kind == InputTarget::Kind::Int16)
        *static_cast<std::int16_t*>(target.where) = static_cast<std::int16_t>(read.value);
    else *static_cast<std::int32_t*>(target.where) = static_cast<std::int32_t>(read.value);
}

void readReal(RecordReader& reader, const editlist::Step& step, const InputTarget& target) {
    if (target.kind != InputTarget::Kind::Real32) mismatch(step);
    const std::string_view text = reader.field(step.width);
    const RealField read = ReadRealField(text, step.decimals);
    if (read.error == FieldError::NotANumber)
        reader.failField(kErrorNotANumber, text,
                         "is not a number: this field holds digits with an optional sign, decimal "
                         "point and exponent (such as -12.5 or 1.5E+2)");
    if (read.error == FieldError::OutOfRange)
        reader.failField(kErrorRealRange, text,
                         "is outside the range of a 32-bit real (about -3.4E38 to 3.4E38)");
    *static_cast<float*>(target.where) = read.value;
}

void readCharacters(RecordReader& reader, const editlist::Step& step, const InputTarget& target) {
    if (target.kind != InputTarget::Kind::Characters || target.length <= 0) mismatch(step);
    const auto length = static_cast<std::size_t>(target.length);
    const std::size_t width = step.width > 0 ? static_cast<std::size_t>(step.width) : length;
    std::string text(reader.field(static_cast<int>(width)));
    text.resize(width, ' ');  // what lies past the line end counts as blank
    // A field longer than the variable leaves its rightmost characters; a
    // shorter one is padded with blanks.
    if (width >= length) text.erase(0, width - length);
    text.resize(length, ' ');
    text.copy(static_cast<char*>(target.where), length);
}

}  // namespace

// --- Output.

void WriteRecords(std::string_view editList) { writeRecords(editList, std::nullopt); }

void WriteRecords(std::string_view editList, std::int32_t value) { writeRecords(editList, value); }

// --- Keyboard.

void ReadInteger(std::int32_t& variable) {
    for (;;) {
        const FreeFormAnswer answer = readKeyboardLine("an integer answer was awaited");
        switch (answer.kind) {
        case FreeFormAnswer::Kind::Blank: continue;
        case FreeFormAnswer::Kind::Value: variable = answer.value; [[fallthrough]];
        case FreeFormAnswer::Kind::Null: ConsoleState::instance().linePending = false; return;
        case FreeFormAnswer::Kind::NotAnInteger:
            // The run ends here, as the PC's did: the hint tells how to do
            // better next time, not to type again now.
            RuntimeErrorReport(kErrorNotANumber, FailedOperation::Read, kKeyboard,
                               "the answer " + quotedAnswer(answer) +
                                   " is not an integer, so the run has ended; start the program again and "
                                   "answer with a whole number such as 0 or 1");
        case FreeFormAnswer::Kind::OutOfRange:
            RuntimeErrorReport(
                kErrorIntegerRange, FailedOperation::Read, kKeyboard,
                "the answer " + quotedAnswer(answer) + " is outside the range -2147483648..2147483647");
        }
    }
}

FreeFormAnswer ReadAnswer() {
    FreeFormAnswer answer = readKeyboardLine("an answer was awaited");
    ConsoleState::instance().linePending = false;
    return answer;
}

void PauseForEnter(const char* text, int length) {
    ConsoleState& console = ConsoleState::instance();
    vga::VirtualScreen& s = screen();
    if (console.linePending) s.consoleLineBreak();
    if (text && length > 0) putBytes(std::string_view(text, static_cast<std::size_t>(length)));
    s.consoleLineBreak();
    // Like a record, the pause leaves its line pending.
    console.linePending = true;
    readKeyboardLine("waiting for ENTER", LineKind::Pause);
}

void StopProgram() {
    ConsoleState& console = ConsoleState::instance();
    vga::VirtualScreen& s = screen();
    if (console.linePending) s.consoleLineBreak();
    putBytes("Stop - Program terminated.");
    s.consoleLineBreak();
    throw ProgramExit{kExitNormal, ""};
}

// --- Files.

void OpenInputFile(int unit, std::string_view name) {
    auto& units = ConsoleState::instance().units;
    units.erase(unit);
    std::string why;
    std::unique_ptr<InputFile> file = InputFile::open(std::string(name), why);
    if (!file) RuntimeErrorReport(kErrorOpen, FailedOperation::Open, name, why);
    units[unit] = OpenUnit{std::string(name), std::move(file)};
}

void ReadRecords(int unit, std::string_view editList, std::span<const InputTarget> targets) {
    using editlist::Step;
    const std::vector<Step>& steps = stepsOf(editList);
    bool hasData = false;
    for (const Step& step : steps) hasData = hasData || step.isData();
    if (!hasData && !targets.empty())
        throw editlist::EditListError("edit list " + std::string(editList) + " has no item for its targets");

    RecordReader reader(openUnit(unit));
    reader.nextRecord();
    std::size_t next = 0;  // the next target
    std::size_t index = 0;
    for (;;) {
        if (index == steps.size()) {
            if (next == targets.size()) return;
            // The list is used up and targets remain: the next line, from the start.
            reader.nextRecord();
            index = 0;
            continue;
        }
        const Step& step = steps[index++];
        if (step.isData() && next == targets.size()) return;
        switch (step.kind) {
        case Step::Kind::Integer: readInteger(reader, step, targets[next++]); break;
        case Step::Kind::Real: readReal(reader, step, targets[next++]); break;
        case Step::Kind::Characters: readCharacters(reader, step, targets[next++]); break;
        case Step::Kind::Skip: reader.skip(step.width); break;
        case Step::Kind::RecordEnd: reader.nextRecord(); break;
        case Step::Kind::Text:
            throw editlist::EditListError("edit list " + std::string(editList) +
                                          ": a quoted text cannot be read");
        }
    }
}

void CloseInputFile(int unit) { ConsoleState::instance().units.erase(unit); }

// --- Helpers.

void FormatInteger(char* text, int length, std::int32_t value, int width) {
    if (!text || length <= 0) return;
    std::string field = FormatIntegerField(value, width);
    field.resize(static_cast<std::size_t>(length), ' ');
    field.copy(text, static_cast<std::size_t>(length));
}

void RuntimeErrorReport(int number, FailedOperation operation, std::string_view fileName,
                        std::string_view reason) {
    if (number < 0) number = 0;
    if (number > 9999) number = 9999;
    char code[8];
    std::snprintf(code, sizeof code, "%04d", number);
    std::string report = "\nrun-time error F";
    report += code;
    report += operation == FailedOperation::Open ? ": OPEN(" : ": READ(";
    report += fileName;
    report += ")\n- ";
    report += reason;
    report += '\n';
    throw ProgramExit{kExitRuntimeError, std::move(report)};
}

void ResetConsole() {
    ConsoleState& console = ConsoleState::instance();
    console.linePending = false;
    console.units.clear();
    console.absentFileAdvice = nullptr;
}

void SetAbsentFileAdvice(AbsentFileAdvice advice) { ConsoleState::instance().absentFileAdvice = advice; }

bool ConsoleLinePending() { return ConsoleState::instance().linePending; }

void WriteReportOnScreen(std::string_view report) {
    vga::VirtualScreen& s = screen();
    std::string bytes;
    for (std::size_t i = 0; i < report.size();) {
        if (report[i] == '\n') {
            bytes += report[i++];
            continue;
        }
        const int byte = cp866::fromUnicode(cp866::decodeUtf8(report, i));
        bytes += static_cast<char>(byte >= 0x20 ? byte : '?');
    }
    // A line too long for a row breaks between words, as a reader expects
    // (only a word longer than a row is cut); the blank where it breaks
    // is not carried over to the next row.
    bool wrapped = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\n') {
            s.consoleLineBreak();
            wrapped = false;
            ++i;
            continue;
        }
        if (c == ' ') {
            if (!(wrapped && s.cursorColumn() == 0)) s.consolePut(' ');
            wrapped = s.cursorColumn() == 0;
            ++i;
            continue;
        }
        const std::size_t end = std::min(bytes.find_first_of(" \n", i), bytes.size());
        const auto length = static_cast<int>(end - i);
        if (s.cursorColumn() > 0 && s.cursorColumn() + length > vga::kColumns && length <= vga::kColumns)
            s.consoleLineBreak();
        for (; i < end; ++i) s.consolePut(static_cast<std::uint8_t>(bytes[i]));
        wrapped = s.cursorColumn() == 0;
    }
}
