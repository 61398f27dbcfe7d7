// Keyboard answers through ReadInteger, as the plain display reads them from
// standard input and as the terminal display decodes them from raw keys.
//
// The console's verdict on each answer is held against a reading of the
// whole typed line made here independently: the first value of the first
// line that is not blank, however long, taken with std::from_chars.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "fuzz_checks.h"
#include "platform/hub/platform.h"
#include "platform/io/console.h"
#include "platform/io/console_state.h"
#include "platform/plain/plain_keyboard.h"
#include "platform/process/program_exit.h"
#include "platform/terminal/key_reader.h"
#include "run_scope.h"

namespace fuzz {

namespace {

// ReadInteger is called again after each answer it takes, at most this often.
constexpr int kMaxAnswers = 8;
// What the variable holds before each call.
constexpr std::int32_t kUntouched = -123456789;

struct TypedLine {
    LineEnd end;
    std::string typed;  // the whole line, as the editor was given it
};

// Shows nothing itself: hands each wait to `source` and keeps what it typed.
class RecordingPresenter final : public Presenter {
public:
    RecordingPresenter(std::unique_ptr<Presenter> source, std::vector<TypedLine>& lines)
        : source_(std::move(source)), lines_(lines) {}
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        std::string whole;
        line.copyInto(&whole);
        const LineEnd end = source_->readLine(screen, line);
        line.copyInto(nullptr);
        lines_.push_back({end, std::move(whole)});
        return end;
    }
    void finish(const vga::VirtualScreen& screen, int status) override { source_->finish(screen, status); }

private:
    std::unique_ptr<Presenter> source_;
    std::vector<TypedLine>& lines_;
};

// The plain display's keyboard, without the page it prints at every wait:
// a page is the screen cell by cell, each cell a printable character
// whatever it holds (the code page's test shows every byte), so the pages
// would tell nothing of the answers.
class PlainKeyboardPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override { return keyboard_.readLine(line); }
    void finish(const vga::VirtualScreen&, int) override {}

private:
    PlainKeyboard keyboard_;
};

// The terminal display's line editing, over keys decoded beforehand: each
// key as the terminal hands it to the line (its own keys, suspending and
// redrawing, leave the line alone); the keyboard is gone once they are used up.
class KeysPresenter final : public Presenter {
public:
    explicit KeysPresenter(std::vector<term::Key> keys) : keys_(keys.begin(), keys.end()) {}
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        return term::handKeysOn(
                   keys_, [&](LineKey key) { return line.press(key); }, [](const term::Key&) {})
            .value_or(LineEnd::EndOfInput);
    }
    void finish(const vga::VirtualScreen&, int) override {}

private:
    std::deque<term::Key> keys_;
};

struct Outcome {
    enum class Kind { Taken, Error, Interrupted, Undecided } kind = Kind::Undecided;
    std::int32_t value = kUntouched;  // Taken
    int error = 0;                    // Error: the report's number
    std::size_t lines = 0;            // lines the call reads
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// What ReadInteger must make of `lines`.
Outcome expectedOutcome(const std::vector<TypedLine>& lines, std::size_t from) {
    Outcome outcome;
    for (std::size_t k = from; k < lines.size(); ++k) {
        outcome.lines = k - from + 1;
        if (lines[k].end == LineEnd::EndOfInput) {
            outcome.kind = Outcome::Kind::Error;
            outcome.error = 1002;
            return outcome;
        }
        if (lines[k].end == LineEnd::Interrupted) {
            outcome.kind = Outcome::Kind::Interrupted;
            return outcome;
        }
        const std::string& text = lines[k].typed;
        const auto first = std::find_if_not(text.begin(), text.end(), isBlank);
        if (first == text.end()) continue;
        if (*first == ',' || *first == '/') {
            outcome.kind = Outcome::Kind::Taken;
            return outcome;
        }
        const auto last =
            std::find_if(first, text.end(), [](char c) { return isBlank(c) || c == ',' || c == '/'; });
        std::string value(first, last);
        // from_chars knows no plus sign.
        if (value.size() > 1 && value[0] == '+' && value[1] >= '0' && value[1] <= '9') value.erase(0, 1);
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        outcome.kind = Outcome::Kind::Error;
        if (end != value.data() + value.size() ||
            (error != std::errc{} && error != std::errc::result_out_of_range))
            outcome.error = 1003;
        else if (error == std::errc::result_out_of_range) outcome.error = 1004;
        else outcome = {Outcome::Kind::Taken, number, 0, outcome.lines};
        return outcome;
    }
    return outcome;
}

std::string describe(const Outcome& o) {
    switch (o.kind) {
    case Outcome::Kind::Taken: return "the answer " + std::to_string(o.value);
    case Outcome::Kind::Error: return "error " + std::to_string(o.error);
    case Outcome::Kind::Interrupted: return "an interrupt";
    case Outcome::Kind::Undecided: break;
    }
    return "no verdict";
}

// Answers ReadInteger from `source` until the run ends; `typed` receives the
// bytes of every line.
std::string checkAnswers(std::unique_ptr<Presenter> source, std::string& typed) {
    StartFreshRun();
    std::vector<TypedLine> lines;
    Platform::instance().setPresenter(std::make_unique<RecordingPresenter>(std::move(source), lines));
    std::string fault;
    for (int call = 0; call < kMaxAnswers && fault.empty(); ++call) {
        const std::size_t from = lines.size();
        Outcome actual;
        std::int32_t variable = kUntouched;
        try {
            ReadInteger(variable);
            actual.kind = Outcome::Kind::Taken;
            actual.value = variable;
            if (ConsoleLinePending()) fault = "a line is still pending after an answer was taken";
        } catch (const ProgramExit& end) {
            actual.kind = end.status == kExitInterrupted ? Outcome::Kind::Interrupted : Outcome::Kind::Error;
            if (actual.kind == Outcome::Kind::Interrupted && !end.errorReport.empty())
                fault = "an interrupt came with a report";
            if (actual.kind == Outcome::Kind::Error) {
                if (end.status != kExitRuntimeError)
                    fault = "a rejected answer ended with status " + std::to_string(end.status);
                else fault = ReportLayoutFault(end.errorReport, "CON", actual.error);
            }
            if (variable != kUntouched) fault = "a rejected answer changed the variable";
        }
        actual.lines = lines.size() - from;
        const Outcome expected = expectedOutcome(lines, from);
        if (fault.empty() && (actual.kind != expected.kind || actual.value != expected.value ||
                              actual.error != expected.error || actual.lines != expected.lines))
            fault = "answer " + std::to_string(call + 1) + ": ReadInteger gave " + describe(actual) +
                    " after " + std::to_string(actual.lines) + " lines, the typed lines call for " +
                    describe(expected) + " after " + std::to_string(expected.lines);
        if (actual.kind != Outcome::Kind::Taken) break;
    }
    std::string report;  // nothing is recorded that could fail to be written
    Platform::instance().finish(0, report);
    StartFreshRun();
    for (const TypedLine& line : lines) typed += line.typed;
    return fault;
}

// A printable ASCII character (a digit above all) is typed only for that
// byte itself, never for a sequence that merely ends in it or a malformed
// one that hides it, nor in place of a character the code page lacks.
std::string typedAsciiFault(std::string_view sent, std::string_view typed) {
    int surplus[0x80] = {};
    for (char c : typed)
        if (static_cast<std::uint8_t>(c) < 0x80) ++surplus[static_cast<std::uint8_t>(c)];
    for (char c : sent)
        if (static_cast<std::uint8_t>(c) < 0x80) --surplus[static_cast<std::uint8_t>(c)];
    for (int c = 0x20; c < 0x7F; ++c)
        if (surplus[c] > 0) return std::string("more '") + char(c) + "' typed than were sent";
    return "";
}

std::vector<term::Key> decodeInReads(std::string_view bytes, std::size_t readSize) {
    term::KeyDecoder decoder;
    std::vector<term::Key> keys;
    for (std::size_t at = 0; at < bytes.size(); at += readSize)
        decoder.feed(bytes.substr(at, readSize), keys);
    return keys;
}

// Control bytes other than the tab are never typed characters.
std::string controlByteFault(std::string_view typed) {
    for (const char c : typed) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte != '\t' && (byte < 0x20 || byte == 0x7F))
            return "a control byte became a typed character: " + std::to_string(byte);
    }
    return "";
}

}  // namespace

std::string CheckPlainAnswers(std::string_view bytes) {
    StandardInputFrom input(bytes);
    OutputCaptured output;
    std::string typed;
    std::string fault = checkAnswers(std::make_unique<PlainKeyboardPresenter>(), typed);
    if (fault.empty()) fault = controlByteFault(typed);
    if (fault.empty()) fault = typedAsciiFault(bytes, typed);
    if (fault.empty() && !output.text().empty()) fault = "answering wrote to standard output";
    return fault;
}

std::string CheckTerminalAnswers(std::string_view bytes) {
    if (bytes.empty()) return "";
    const std::size_t readSize = static_cast<std::uint8_t>(bytes[0]) + 1u;
    bytes.remove_prefix(1);
    const std::vector<term::Key> keys = decodeInReads(bytes, bytes.size() + 1);
    if (decodeInReads(bytes, readSize) != keys)
        return "reads of " + std::to_string(readSize) + " bytes decode into other keys than one read";
    std::string keyBytes;
    for (const term::Key& key : keys)
        if (key.kind == term::Key::Kind::Byte) keyBytes.push_back(static_cast<char>(key.byte));
    std::string fault = controlByteFault(keyBytes);
    if (fault.empty()) fault = typedAsciiFault(bytes, keyBytes);
    std::string typed;
    if (fault.empty()) fault = checkAnswers(std::make_unique<KeysPresenter>(keys), typed);
    return fault;
}

}  // namespace fuzz
