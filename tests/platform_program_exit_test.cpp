/*
 * Checks how programExitOf turns the exception that ended a run into an exit status and an error
 * text. A ProgramExit comes back with its own status and text, while a standard exception becomes
 * a run-time error with its reason on a prefixed line. An exception outside the standard hierarchy
 * is thrown on to the caller.
 */
#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/process/program_exit.h"

namespace {

// What ended a run, and how the entry points must report it.
struct EndCase {
    const char* name;
    // An exception_ptr lets objects of different types share one table and can be copied along
    // with its case.
    std::exception_ptr thrown;
    int status;
    std::string report;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramExitOf : public testing::TestWithParam<EndCase> {};

TEST_P(ProgramExitOf, GivesTheStatusAndTheReport) {
    const ProgramExit end = programExitOf(GetParam().thrown);
    EXPECT_EQ(end.status, GetParam().status);
    EXPECT_EQ(end.errorReport, GetParam().report);
}

// In the last case the single byte 0x1b comes out as the four characters \x1b, so a terminal shows
// the name instead of obeying it.
INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramExitOf,
    testing::Values(
        EndCase{"TheStop", std::make_exception_ptr(ProgramExit{kExitNormal, ""}), kExitNormal, ""},
        EndCase{"ARunTimeError",
                std::make_exception_ptr(ProgramExit{kExitRuntimeError, "\nrun-time error\n"}),
                kExitRuntimeError, "\nrun-time error\n"},
        EndCase{"AnInterrupt", std::make_exception_ptr(ProgramExit{kExitInterrupted, ""}), kExitInterrupted,
                ""},
        EndCase{"AnyOtherFailureIsARunTimeErrorWithItsReason",
                std::make_exception_ptr(std::runtime_error("cannot write x")), kExitRuntimeError,
                "varnplot: cannot write x\n"},
        EndCase{"AFileNameFromTheCommandLineIsMadePrintable",
                std::make_exception_ptr(std::runtime_error("cannot write the trace file a\x1b[2J: No space")),
                kExitRuntimeError, "varnplot: cannot write the trace file a\\x1b[2J: No space\n"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST(ProgramExitOfAFault, LetsAnExceptionOfNoStandardTypeGoOn) {
    EXPECT_THROW(programExitOf(std::make_exception_ptr(42)), int);
}

}  // namespace
