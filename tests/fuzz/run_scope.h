// What every fuzz check needs around one input: a folder of its own to hold
// VARNFLD, standard input fed from bytes, standard output out of the way,
// and the program's state back to that of a fresh run. Each piece undoes
// itself, so one process can take millions of inputs in turn.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// The current directory is, for the lifetime of this object, the scratch
// folder of the check `name`: made on its first use, inside one folder per
// process (under TMPDIR) that is removed when the process ends. What a check
// leaves there is what its next input finds, and never what another check
// left (the replay test runs every check in one process).
class InScratchFolder {
public:
    explicit InScratchFolder(const char* name);
    ~InScratchFolder();
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    int previous_;
};

// Standard input reads exactly `bytes`, then end of file, for the lifetime
// of this object; whatever stdin had buffered before is dropped.
class StandardInputFrom {
public:
    explicit StandardInputFrom(std::string_view bytes);
    ~StandardInputFrom();
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int saved_;
};

// What is written to standard output (or, given STDERR_FILENO, to the error
// output) is kept in memory for the lifetime of this object.
class OutputCaptured {
public:
    explicit OutputCaptured(int fd = 1);
    ~OutputCaptured();
    OutputCaptured(const OutputCaptured&) = delete;
    OutputCaptured& operator=(const OutputCaptured&) = delete;

    // All that was written so far.
    std::string text();

private:
    int fd_;
    int saved_;
    int capture_;
};

// Empty when `text` is what a plain display may write: UTF-8 (no overlong
// form, surrogate or code point past U+10FFFF) with no control character but
// the line feed, so no escape sequence can reach a terminal behind a pipe.
std::string PlainTextFault(std::string_view text);

// VARNFLD in the current directory holds `bytes` and is dated long ago, so
// that any write to it would show in its time stamp.
void PlaceFieldFile(std::string_view bytes);
// Empty when VARNFLD still holds `bytes` with the old time stamp, else what
// changed.
std::string FieldFileChange(std::string_view bytes);

// Lines counted as the console counts them: each ends with LF, the last may
// lack it.
long CountLines(std::string_view bytes);

// Empty when `report` has the layout of a run-time error report about
// `fileName` ("\nrun-time error FNNNN: READ(NAME)\n- reason\n") with no other
// line break or control byte; else what is wrong. `number` receives NNNN.
std::string ReportLayoutFault(const std::string& report, std::string_view fileName, int& number);

}  // namespace fuzz
