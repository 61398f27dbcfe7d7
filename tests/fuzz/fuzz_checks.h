// The fuzz checks: each takes one input, runs the piece of the program it is
// about in this process, and returns an empty string when every promised
// property held, or what broke. The fuzz targets and the unit test that
// replays the corpus and the regression inputs share them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// The bytes as VARNFLD, read by LoadFieldFile. A file that reads must read
// the same again, filling every cell; a failure names a line from 1 to 43.
std::string CheckFieldFile(std::string_view bytes);

// The bytes as standard input of the plain display, answering ReadInteger
// until the run ends: each answer is what the line typed says.
std::string CheckPlainAnswers(std::string_view bytes);

// The bytes (after a first byte that sets how they are cut into reads) as
// what a terminal in raw mode sends, decoded into keys and typed into the
// answer lines of ReadInteger as the terminal display does.
std::string CheckTerminalAnswers(std::string_view bytes);

// A whole plain run. The bytes up to the first zero byte are standard input;
// those after it make a field that reads without error (see plain_run_check).
// The run ends with status 0 or 1 and leaves VARNFLD as it was.
std::string CheckPlainRun(std::string_view bytes);

// The bytes, cut at zero bytes, as the words of a command line, through the
// option parser and the guard of the field file: a refusal is one printable
// message that does not name the program; nothing that would write over
// VARNFLD (through any of its names) is let through.
std::string CheckCommandLine(std::string_view bytes);

// The bytes as a description for the calculation program: read in pieces
// and whole alike; accepted, it reads the same again once written back;
// refused, one printable line naming a line and column within it; run
// through the program, a whole field file and report, or the old field
// file left alone (see heatsolver_description_check).
std::string CheckHeatSolverDescription(std::string_view bytes);

struct Check {
    const char* name;  // also the folder of its corpus and regression inputs
    std::string (*run)(std::string_view bytes);
};

inline constexpr Check kChecks[] = {
    {"field_file", CheckFieldFile},
    {"plain_answers", CheckPlainAnswers},
    {"terminal_answers", CheckTerminalAnswers},
    {"plain_run", CheckPlainRun},
    {"command_line", CheckCommandLine},
    {"heatsolver_description", CheckHeatSolverDescription},
};

}  // namespace fuzz
