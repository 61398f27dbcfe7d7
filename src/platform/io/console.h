// The line console and sequential file input of the program's own code,
// driven by edit lists such as (I2,2X,20I3).
//
// Edit-list items: 'quoted text' (an apostrophe inside doubled), nX, Iw,
// Fw.d, Aw, / and parenthesised groups, each with an optional repeat count
// in front (20I3, 3/, 2(I3,1X)). Edit lists and texts are CP866 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/formatted_input.h"

// --- Output: records on the display.

// Writes the records of `editList`. Each / ends a record; a record's first
// character is carriage control and is not shown. While a line is pending
// (set by every record, cleared only by a completed ReadInteger) a record
// first moves to a new line.
void WriteRecords(std::string_view editList);
// The same with one integer value for the list's (single) I item.
void WriteRecords(std::string_view editList, std::int32_t value);

// --- Keyboard.

// Free-form read of one integer from the keyboard. Empty lines are skipped;
// a lone comma or slash leaves `variable` unchanged. Anything that is not an
// integer ends the run with the run-time error report naming "CON".
void ReadInteger(std::int32_t& variable);
// Waits for one keyboard line and returns it read as a free-form integer
// answer, for a question of the program's own that the classroom program
// did not ask: nothing typed ends the run, only the end of input or an
// interrupt.
FreeFormAnswer ReadAnswer();
// Closes a pending line, writes exactly `length` bytes of `text` and a line
// break, then waits for one keyboard line, which is not used.
void PauseForEnter(const char* text, int length);
// Closes a pending line, writes "Stop - Program terminated." and a line
// break, and ends the run with exit status 0.
[[noreturn]] void StopProgram();

// --- Sequential formatted file input.

// A target of ReadRecords: where one value of the edit list goes.
struct InputTarget {
    enum class Kind { Int16, Int32, Real32, Characters };
    Kind kind;
    void* where;
    int length = 0;  // Characters: size of the character variable

    InputTarget(std::int16_t& v) : kind(Kind::Int16), where(&v) {}
    InputTarget(std::int32_t& v) : kind(Kind::Int32), where(&v) {}
    InputTarget(float& v) : kind(Kind::Real32), where(&v) {}
    // One character variable of `n` bytes (an A item fills it, blank-padded).
    InputTarget(char* v, int n) : kind(Kind::Characters), where(v), length(n) {}
};

// Opens `name` for reading on `unit`. An absent file is created, empty; an
// existing one is never written. A file that cannot be opened ends the run
// with the run-time error report.
void OpenInputFile(int unit, std::string_view name);
// Reads values into `targets` in order, one record (line) per pass through
// the edit list; when the list is used up and targets remain, reading goes on
// at the next line from the start of the list. End of file, a field that is
// not a number, or a real outside the 32-bit range end the run.
void ReadRecords(int unit, std::string_view editList, std::span<const InputTarget> targets);
void CloseInputFile(int unit);

// What to do instead when an input file was absent (and so created empty),
// given the file's name; it becomes the report's last line. Only the
// program knows how it is started, so it sets this; none by default.
using AbsentFileAdvice = std::string (*)(const std::string& fileName);
void SetAbsentFileAdvice(AbsentFileAdvice advice);

// --- Helpers.

// `value` right-justified in the first `width` positions of the `length`
// characters at `text`, the rest blank; `width` asterisks if it does not fit.
void FormatInteger(char* text, int length, std::int32_t value, int width);

// What was being done when a run-time error happened.
enum class FailedOperation { Read, Open };

// Ends the run: on the error output a line break, "run-time error F" and the
// four-digit number, ": READ(" or ": OPEN(", the file name and ")", a line
// break, "- " and the reason, a line break; exit status 1.
[[noreturn]] void RuntimeErrorReport(int number, FailedOperation operation, std::string_view fileName,
                                     std::string_view reason);

// Writes a report (UTF-8, lines ending in line breaks) as console output at
// the console position, in the current mode, the way the PC screen showed a
// run-time error, a line too long for a row broken between words.
// Characters CP866 lacks are shown as '?'.
void WriteReportOnScreen(std::string_view report);
