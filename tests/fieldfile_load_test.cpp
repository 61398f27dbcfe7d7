// Loading VARNFLD into the grids, and the field dump of what was loaded.
//
// mixed.fld uses the liberties of the format (wrong row numbers, blanks and
// tabs inside fields, implied decimals, exponents, short and long lines, both
// line ends, lines after the 43rd); mixed.dump is what it must read as.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "fieldfile/field_dump.h"
#include "fieldfile/field_file.h"
#include "platform/io/console_state.h"
#include "platform/process/program_exit.h"
#include "state/shared_state.h"
#include "support/run_end.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps carriage returns, so comparisons are byte for byte. A file that cannot be
// opened yields an empty string instead of an error.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of the statement, so the bytes are on disk
// before the caller sets the file's times or loads it. Earlier content is replaced.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// The fixture's lines without their ends.
std::vector<std::string> fixtureLines() {
    std::vector<std::string> lines;
    std::istringstream in(readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.fld"));
    for (std::string line; std::getline(in, line);) {
        // getline splits at the line feed alone and leaves the CR of a CR LF end behind. One CR is
        // dropped here so that tests can join the lines with either end; a CR inside a line stays.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Takes the first `count` lines, or all of them when there are fewer. With lastEnd false, line
// number `count` goes without its end: for count 43 that is k = 42, where k + 1 < 43 no longer
// holds.
std::string joined(const std::vector<std::string>& lines, std::size_t count, const std::string& end,
                   bool lastEnd = true) {
    std::string bytes;
    for (std::size_t k = 0; k < count && k < lines.size(); ++k) {
        bytes += lines[k];
        if (k + 1 < count || lastEnd) bytes += end;
    }
    return bytes;
}

std::string dumpText() {
    std::FILE* out = std::tmpfile();
    PrintFieldDump(out);
    // The stream was just written, so it must be repositioned before reading; this also starts the
    // reading at the first byte. tmpfile removes the file when it is closed.
    std::rewind(out);
    std::string text;
    // c is an int so that a byte 0xFF is not mistaken for EOF.
    for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(out);
    return text;
}

// Each test runs in a fresh folder of its own, as the program does in its
// current directory.
class FieldFile : public ::testing::Test {
protected:
    void SetUp() override {
        StartFreshRun();
        // mkdtemp replaces the six X's in place, which is why the pattern is a writable string;
        // afterwards it holds the path of the new folder.
        std::string pattern = ::testing::TempDir() + "fieldfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        StartFreshRun();
        // Step out of the test's folder before deleting it, or the process would be left with a
        // current directory that no longer exists.
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    // VARNFLD with `bytes`, dated long ago so that any touch would show.
    void placeFile(const std::string& bytes) {
        writeBytes("VARNFLD", bytes);
        // Access and modification time, in that order. They are set after the write, since writing
        // would date the file anew.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, "VARNFLD", old, 0), 0);
    }
    void expectFileUnchanged(const std::string& bytes) {
        EXPECT_EQ(readBytes("VARNFLD"), bytes);
        struct stat info {};
        ASSERT_EQ(::stat("VARNFLD", &info), 0);
        // The modification time catches a rewrite with identical bytes, which the comparison above
        // would miss. The access time is not compared, because loading reads the file.
        EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
        EXPECT_EQ(info.st_mtim.tv_nsec, 0);
    }

    fs::path dir_, previous_;
};

TEST_F(FieldFile, ReadsEveryLibertyOfTheFormatAsTheDumpShows) {
    const std::string bytes = readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.fld");
    placeFile(bytes);
    LoadFieldFile();
    EXPECT_EQ(dumpText(), readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.dump"));
    expectFileUnchanged(bytes);
    // A few of the cells the fixture is about, by their grid index.
    EXPECT_EQ(Shared.CodeGrid(5, 4), 12);      // "1 2"
    // Code i of a row stands in columns 3i+2 to 3i+4, and the first index is i. Code 12 is thus in
    // columns 38-40, and a line cut after column 39 leaves " 1", read as 1.
    EXPECT_EQ(Shared.CodeGrid(12, 6), 1);      // " 12" cut after column 39
    // Code 13 would be in columns 41-43, wholly past the end of the line; a missing field counts
    // as blank and reads as 0.
    EXPECT_EQ(Shared.CodeGrid(13, 5), 0);      // line ends after column 40
    // Without a decimal point the last digit is tenths, so "215" is 21.5 and "-7" is -0.7. A
    // written point overrides that, as in "100.".
    EXPECT_EQ(Shared.TempGrid(1, 1), 21.5f);   // "215"
    EXPECT_EQ(Shared.TempGrid(4, 1), -0.7f);   // "-7"
    EXPECT_EQ(Shared.TempGrid(3, 1), 100.0f);  // "100."
}

TEST_F(FieldFile, LineEndsAndWhatFollowsLine43ChangeNothing) {
    const std::vector<std::string> lines = fixtureLines();
    // Without lines beyond the 43rd, the cases of all lines and of 43 lines would be the same
    // file.
    ASSERT_GT(lines.size(), 43u);
    const std::string expected = readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.dump");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"LF", joined(lines, lines.size(), "\n")},
        {"CR LF", joined(lines, lines.size(), "\r\n")},
        {"43 lines", joined(lines, 43, "\n")},
        {"43 lines, the last without its end", joined(lines, 43, "\n", false)},
        {"43 CR LF lines, the last without its end", joined(lines, 43, "\r\n", false)},
        {"a long tail of other lines", joined(lines, 43, "\n") + std::string(100000, 'z') + "\n1.5\n"},
    };
    for (const auto& c : cases) {
        // Start anew for each case, so that values loaded by the case before cannot make this one
        // pass.
        StartFreshRun();
        placeFile(c.bytes);
        LoadFieldFile();
        EXPECT_EQ(dumpText(), expected) << c.name;
    }
}

TEST_F(FieldFile, EmptyHeaderAndSeparatorLinesAreAccepted) {
    std::vector<std::string> lines = fixtureLines();
    lines[0] = lines[1] = lines[22] = "";
    placeFile(joined(lines, 43, "\n"));
    LoadFieldFile();
    EXPECT_EQ(dumpText(), readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.dump"));
}

// `text` over the line's columns from `column` (1-based) on.
std::string withColumns(std::string line, std::size_t column, const std::string& text) {
    // A short line is first padded with blanks up to the last column needed: six characters from
    // column 116 need 115 + 6 = 121. The replacement is as long as what it covers, so later fields
    // do not shift.
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
    return line;
}

TEST_F(FieldFile, EveryFailureIsReportedAndLeavesTheFileAsItWas) {
    const std::vector<std::string> lines = fixtureLines();
    const std::string notInteger =
        "is not an integer: this field holds only digits with an optional sign in front";
    const std::string notReal =
        "is not a number: this field holds digits with an optional sign, decimal point and exponent "
        "(such as -12.5 or 1.5E+2)";
    struct Case {
        const char* name;
        std::size_t line;  // 1-based; 0: cut the file to `column` lines instead
        std::size_t column;
        std::string text;
        std::string report;
    };
    // clang-format off
    const Case cases[] = {
        {"42 lines", 0, 42, "", "F1002: READ(VARNFLD)\n- end of file: line 43 is needed, but the file has only 42 lines"},
        {"10 lines", 0, 10, "", "F1002: READ(VARNFLD)\n- end of file: line 11 is needed, but the file has only 10 lines"},
        {"letters in a row number", 3, 1, "ab", "F1003: READ(VARNFLD)\n- line 3, columns 1-2: \"ab\" " + notInteger},
        {"point in a code", 5, 11, "1.5", "F1003: READ(VARNFLD)\n- line 5, columns 11-13: \"1.5\" " + notInteger},
        {"sign after the digits", 22, 62, " 3-", "F1003: READ(VARNFLD)\n- line 22, columns 62-64: \" 3-\" " + notInteger},
        {"comma in a temperature", 30, 8, "  12,5", "F1003: READ(VARNFLD)\n- line 30, columns 8-13: \"  12,5\" " + notReal},
        {"lone CR in a temperature", 24, 2, "  1\r.5",
         "F1003: READ(VARNFLD)\n- line 24, columns 2-7: \"  1\\r.5\" " + notReal +
             "; it holds a carriage return that does not end the line"},
        {"temperature beyond the float range", 43, 116, "  9E99",
         "F1005: READ(VARNFLD)\n- line 43, columns 116-121: \"  9E99\" is outside the range of a 32-bit real "
         "(about -3.4E38 to 3.4E38)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        StartFreshRun();
        std::vector<std::string> changed = lines;
        std::size_t count = lines.size();
        // For a shortened file `column` is the number of lines kept, and no line is altered.
        if (c.line == 0) count = c.column;
        else changed[c.line - 1] = withColumns(changed[c.line - 1], c.column, c.text);
        const std::string bytes = joined(changed, count, "\n");
        placeFile(bytes);
        const ProgramExit end = exitOf([] { LoadFieldFile(); });
        EXPECT_EQ(end.status, kExitRuntimeError) << c.name;
        // The report is compared whole, with its leading blank line and final line end. A carriage
        // return in the field appears there as a backslash and an r.
        EXPECT_EQ(end.errorReport, "\nrun-time error " + c.report + "\n") << c.name;
        expectFileUnchanged(bytes);
    }
}

TEST_F(FieldFile, AnAbsentFileIsCreatedEmptyAndTheRunEnds) {
    const ProgramExit end = exitOf([] { LoadFieldFile(); });
    EXPECT_EQ(end.status, kExitRuntimeError);
    // Where it was looked for, and what to do.
    EXPECT_EQ(end.errorReport,
              "\nrun-time error F1002: READ(VARNFLD)\n"
              "- end of file: there was no VARNFLD in the folder " +
                  fs::current_path().string() +
                  ", so an empty one was created there, but line 1 is needed\n");
    // An assertion that stops the test, because file_size throws when the file does not exist.
    ASSERT_TRUE(fs::is_regular_file("VARNFLD"));
    EXPECT_EQ(fs::file_size("VARNFLD"), 0u);
}

TEST_F(FieldFile, ADirectoryOfThatNameCannotBeOpened) {
    fs::create_directory("VARNFLD");
    // The failure comes from opening, hence F1001 and OPEN, where the other cases fail in READ.
    EXPECT_EQ(exitOf([] { LoadFieldFile(); }).errorReport,
              "\nrun-time error F1001: OPEN(VARNFLD)\n- the name is a directory, not a file\n");
    EXPECT_TRUE(fs::is_directory("VARNFLD"));
}

TEST_F(FieldFile, TheNameIsUsedExactlyAsItIsSpelt) {
    // The lower-case file holds loadable data, so an empty VARNFLD beside it shows that it was not
    // taken instead. This needs a file system that tells upper and lower case apart.
    writeBytes("varnfld", readBytes(fs::path(VARN_TEST_DATA) / "fieldfile" / "mixed.fld"));
    exitOf([] { LoadFieldFile(); });
    EXPECT_TRUE(fs::exists("VARNFLD"));
    EXPECT_EQ(fs::file_size("VARNFLD"), 0u);
}

TEST(FieldDump, FortyLinesOfTwentyShortestValues) {
    StartFreshRun();
    // The ends of the 16-bit range sit in the first and last cell, which fixes the order: the
    // first index runs along a line, the second from line to line.
    Shared.CodeGrid(1, 1) = -32768;
    Shared.CodeGrid(20, 20) = 32767;
    Shared.TempGrid(1, 1) = 21.5f;
    Shared.TempGrid(2, 1) = -0.7f;
    // Negative zero keeps its sign and is dumped as "-0".
    Shared.TempGrid(3, 1) = -0.0f;
    Shared.TempGrid(4, 1) = 0.1f;
    // Below the smallest normal float, yet it must not be dumped as zero.
    Shared.TempGrid(5, 1) = 1e-40f;
    // The shorter spelling wins: "1e+05" has five characters, "100000" six.
    Shared.TempGrid(6, 1) = 100000.0f;
    Shared.TempGrid(7, 1) = FLT_MAX;
    // This is 2^24 + 2, where neighbouring floats are 2 apart. Plain digits are shorter here than
    // an exponent form, so they are used.
    Shared.TempGrid(8, 1) = 16777218.0f;
    const std::string dump = dumpText();
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Twenty lines of codes, then twenty of temperatures. The test must stop on another count,
    // since lines are indexed up to 39 below.
    ASSERT_EQ(lines.size(), 40u);
    // getline returns the last line alike with or without its end, so the final line feed is
    // checked on the raw text.
    EXPECT_EQ(dump.back(), '\n');
    EXPECT_EQ(lines[0], "-32768 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(lines[19], "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 32767");
    EXPECT_EQ(lines[20], "21.5 -0.7 -0 0.1 1e-40 1e+05 3.4028235e+38 16777218 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(lines[39], "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
}

}  // namespace
