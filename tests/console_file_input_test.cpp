// Formatted reading of text files: lines and their ends, fields and their
// columns, the reuse of an edit list, opening, and the reports of failures.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/console.h"
#include "platform/io/console_state.h"
#include "platform/io/edit_list.h"
#include "platform/io/input_file.h"
#include "platform/process/program_exit.h"
#include "support/run_end.h"

namespace {

namespace fs = std::filesystem;

// The reason line of a report.
std::string reasonOf(const ProgramExit& end) {
    // The first "\n- " marks where the reasons begin, so the header line with the error number and
    // file name is dropped. Later "- " lines, such as the advice, stay in the result.
    const std::size_t start = end.errorReport.find("\n- ");
    // A report without the marker comes back whole, so a failed comparison shows it. Otherwise the
    // length leaves out the three marker characters and the newline that closes the report: 3 + 1
    // = 4.
    return start == std::string::npos ? end.errorReport
                                      : end.errorReport.substr(start + 3, end.errorReport.size() - start - 4);
}

// Units belong to the console and outlive a test, so the console is reset on both sides of a test,
// and each test works in a temporary folder of its own.
class FileInput : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConsole();
        std::string pattern = ::testing::TempDir() + "console-file-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // modifiable string, and dir_ can be set only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        ResetConsole();
        // The error_code overloads keep a failed cleanup from throwing out of TearDown; the result
        // is dropped on purpose.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // Unit 1 open on a file holding exactly `bytes`.
    std::string open(const std::string& bytes) {
        // The name is the same for each call in a test, so a new case overwrites the last one's
        // file. Call nextCase first, so that unit 1 no longer has it open.
        const std::string name = path("data");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next line opens it for reading. Writing a std::string goes by its
        // length, so NUL bytes are written too.
        std::ofstream(name, std::ios::binary) << bytes;
        OpenInputFile(1, name);
        return name;
    }
    std::string path(const std::string& leaf) const { return (dir_ / leaf).string(); }
    // Each case of a table starts with unit 1 closed; the folder is reused.
    void nextCase() { ResetConsole(); }

    fs::path dir_;
};

std::vector<std::int32_t> readIntegers(const char* editList, std::size_t count) {
    // No test here expects -1, so a target that was left untouched shows up, where a blank field
    // would have stored 0.
    std::vector<std::int32_t> values(count, -1);
    // The targets refer to the elements of values, so the vector must not grow between here and
    // the read. With count 0 the list is empty, and the read just consumes a line.
    const std::vector<InputTarget> targets(values.begin(), values.end());
    ReadRecords(1, editList, targets);
    return values;
}

std::int32_t readInteger(const char* editList) { return readIntegers(editList, 1)[0]; }

TEST_F(FileInput, EveryKindOfLineEndGivesTheSameLines) {
    // With or without a line end after 34, the file has two lines: a last line needs no line feed,
    // and a final line feed does not begin a third line.
    const std::string files[] = {"12\n34\n", "12\r\n34\r\n", "12\n34", "12\r\n34", "12\n34\r\n"};
    for (const std::string& bytes : files) {
        nextCase();
        open(bytes);
        EXPECT_EQ(readInteger("(I2)"), 12);
        // I3 is one column wider than the text. Were the carriage return kept in the line, it
        // would fall into column 3 and the field would be refused.
        EXPECT_EQ(readInteger("(I3)"), 34);  // the line end is not part of a field
        const ProgramExit end = exitOf([] { readInteger("(I2)"); });
        EXPECT_EQ(end.status, kExitRuntimeError);
        EXPECT_EQ(reasonOf(end), "end of file: line 3 is needed, but the file has only 2 lines");
    }
}

TEST_F(FileInput, ACarriageReturnWithoutLineFeedIsACharacterOfTheLine) {
    // Only a carriage return directly before a line feed belongs to the line end. The lines are
    // therefore "1\r2", a single "\r" (the second one goes with the line feed), and "AB\r", where
    // the file ends without a line feed.
    open("1\r2\n\r\r\nAB\r");
    char text[4];
    ReadRecords(1, "(A4)", std::array{InputTarget(text, 4)});
    EXPECT_EQ(std::string(text, 4), "1\r2 ");
    ReadRecords(1, "(A4)", std::array{InputTarget(text, 4)});
    EXPECT_EQ(std::string(text, 4), "\r   ");
    const ProgramExit end = exitOf([] { readInteger("(I3)"); });
    EXPECT_EQ(reasonOf(end),
              "line 3, columns 1-3: \"AB\\r\" is not an integer: this field holds only digits with an "
              "optional sign in front; it holds a carriage return that does not end the line");
}

TEST_F(FileInput, FieldsPastTheLineEndAreBlankAndTheRestOfALineIsSkipped) {
    open(" 1   5\n 1 2 3 4 5 6 7 8 9\nx\n");
    // I2 takes " 1", 2X skips columns 3-4, and the first I3 takes columns 5-7, of which the line
    // has only " 5". The other two fields lie wholly past the end and read as blank, which gives
    // 0.
    EXPECT_EQ(readIntegers("(I2,2X,3I3)", 4), (std::vector<std::int32_t>{1, 5, 0, 0}));
    EXPECT_EQ(readIntegers("(2I2)", 2), (std::vector<std::int32_t>{1, 2}));
    // Nothing of line 3 is looked at beyond its first column.
    char first[1];
    ReadRecords(1, "(A1)", std::array{InputTarget(first, 1)});
    EXPECT_EQ(first[0], 'x');
}

TEST_F(FileInput, AUsedUpListGoesOnAtTheNextLineFromItsStart) {
    open(" 1 2 9\n 3 4 9\n 5 6 9\n 7\n");
    EXPECT_EQ(readIntegers("(2I2)", 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(readInteger("(I2)"), 7);  // the read after it starts on a new line
}

TEST_F(FileInput, AListIsKnownByItsTextAndAMalformedOneFailsAtEveryUse) {
    open("123\n456\n");
    // One buffer, two lists in turn: what is read follows the text, not where it lies.
    std::string list = "(I2)";
    EXPECT_EQ(readInteger(list.c_str()), 12);
    list[2] = '3';
    // A list remembered by its address would still be (I2) here and give 45.
    EXPECT_EQ(readInteger(list.c_str()), 456);
    // A malformed list throws an exception to the caller instead of ending the run with a report.
    // The second use shows that the first failure did not leave the list accepted.
    for (int use = 1; use <= 2; ++use) EXPECT_THROW(readInteger("(I3"), editlist::EditListError) << use;
}

TEST_F(FileInput, SlashesReadFurtherLinesEvenAfterTheLastTarget) {
    open(" 1\n 2\n 3\n");
    EXPECT_EQ(readInteger("(I2/)"), 1);
    EXPECT_EQ(readInteger("(I2)"), 3);
}

TEST_F(FileInput, BlanksAndTabsInsideNumericFieldsAreIgnored) {
    open("1 2\t7-  3 +\n");
    // The fields are "1 2", "\t7", "-  3" and " +". Blanks and tabs drop out wherever they stand,
    // so a sign may be apart from its digits, and a sign alone counts as 0.
    EXPECT_EQ(readIntegers("(I3,I2,I4,I2)", 4), (std::vector<std::int32_t>{12, 7, -3, 0}));
}

TEST_F(FileInput, RealsUseTheImpliedDecimalUnlessAPointIsThere) {
    // Six fields of six columns. F6.1 puts the last digit behind the decimal point when none is
    // written: 215 gives 21.5 and -7 gives -0.7. A written point overrides that, and 1.5+2 is an
    // exponent without its letter: 1.5 times 100.
    open("   215  21.5  100.    -7  -    1.5+2\n");
    float values[6] = {-1, -1, -1, -1, -1, -1};
    std::vector<InputTarget> targets;
    for (float& v : values) targets.emplace_back(v);
    ReadRecords(1, "(6F6.1)", targets);
    EXPECT_EQ(values[0], 21.5f);
    EXPECT_EQ(values[1], 21.5f);
    EXPECT_EQ(values[2], 100.0f);
    EXPECT_EQ(values[3], -0.7f);
    EXPECT_EQ(values[4], 0.0f);
    // -0.0f compares equal to 0.0f, so only the sign bit shows that a lone minus gives a plain
    // zero.
    EXPECT_FALSE(std::signbit(values[4]));
    EXPECT_EQ(values[5], 150.0f);
}

TEST_F(FileInput, CharacterFieldsTakeTheRightmostOrArePadded) {
    open("abcde\nab\nxyz\n");
    char three[3], four[4];
    // Five columns into three characters keep the last three; two columns into four are filled up
    // with blanks on the right; A without a width takes the length of its target.
    ReadRecords(1, "(A5)", std::array{InputTarget(three, 3)});
    EXPECT_EQ(std::string(three, 3), "cde");
    ReadRecords(1, "(A2)", std::array{InputTarget(four, 4)});
    EXPECT_EQ(std::string(four, 4), "ab  ");
    ReadRecords(1, "(A)", std::array{InputTarget(three, 3)});
    EXPECT_EQ(std::string(three, 3), "xyz");
}

TEST_F(FileInput, FailuresNameTheLineAndColumnsOfTheField) {
    const struct {
        const char* line;
        const char* list;
        bool wide;  // read into a 32-bit integer instead of 16 bits
        int number;
        const char* reason;
    } cases[] = {
        {" 1.5", "(I2,I2)", false, 1003,
         "line 1, columns 3-4: \".5\" is not an integer: this field holds only digits with an optional sign "
         "in front"},
        {"12-", "(I3)", false, 1003,
         "line 1, columns 1-3: \"12-\" is not an integer: this field holds only digits with an optional sign "
         "in front"},
        {"\x80", "(I1)", false, 1003,  // a CP866 letter, reported in UTF-8
         "line 1, column 1: \"А\" is not an integer: this field holds only digits with an optional sign in "
         "front"},
        {" 40000", "(I6)", false, 1004,
         "line 1, columns 1-6: \" 40000\" is outside the range -32768..32767 of the value it is read into"},
        {"99999999999", "(I11)", true, 1004,
         "line 1, columns 1-11: \"99999999999\" is outside the range -2147483648..2147483647 of the value it "
         "is read into"},
    };
    for (const auto& c : cases) {
        nextCase();
        const std::string name = open(std::string(c.line) + "\n");
        // Two targets, because the first case needs its second field to fail: " 1" is read and
        // ".5" is refused. The other 16-bit cases fail at their first field, before the second
        // target matters.
        std::int16_t narrow[2] = {};
        std::int32_t wide = 0;
        std::vector<InputTarget> targets;
        if (c.wide) {
            targets.emplace_back(wide);
        } else {
            targets.emplace_back(narrow[0]);
            targets.emplace_back(narrow[1]);
        }
        const ProgramExit end = exitOf([&] { ReadRecords(1, c.list, targets); });
        EXPECT_EQ(end.status, kExitRuntimeError);
        // The whole report is compared, so this also fixes its layout: a leading newline, the file
        // name just as it was given to open, and one newline at the end.
        EXPECT_EQ(end.errorReport, "\nrun-time error F" + std::to_string(c.number) + ": READ(" + name +
                                       ")\n- " + c.reason + "\n");
    }
    // 40000 fits a 32-bit target.
    nextCase();
    open(" 40000\n");
    EXPECT_EQ(readInteger("(I6)"), 40000);
}

TEST_F(FileInput, RealOutOfRangeIsItsOwnFailure) {
    // A double could hold 9E99, so the limit tested is that of the 32-bit target. The report names
    // all six columns of the field but quotes only the five characters that the line has.
    open(" 9E99\n");
    float value = 0;
    const ProgramExit end = exitOf([&] { ReadRecords(1, "(F6.1)", std::array{InputTarget(value)}); });
    EXPECT_EQ(
        reasonOf(end),
        "line 1, columns 1-6: \" 9E99\" is outside the range of a 32-bit real (about -3.4E38 to 3.4E38)");
}

TEST_F(FileInput, EndOfFileSaysWhichLineWasMissing) {
    const struct {
        std::string bytes;
        int reads;
        const char* reason;
    } cases[] = {
        {"", 0, "end of file: the file is empty, but line 1 is needed"},
        {"\n", 1, "end of file: line 2 is needed, but the file has only 1 line"},
        {"a\nb", 2, "end of file: line 3 is needed, but the file has only 2 lines"},
    };
    for (const auto& c : cases) {
        nextCase();
        open(c.bytes);
        // A read without targets still takes one line, which moves the file on to the line that is
        // missing.
        for (int k = 0; k < c.reads; ++k) readIntegers("(A1)", 0);
        const ProgramExit end = exitOf([] { readIntegers("(A1)", 0); });
        // The first 24 characters end at the R of READ, so the error number is checked without the
        // temporary file's path.
        EXPECT_EQ(end.errorReport.substr(0, 24), "\nrun-time error F1002: R");
        EXPECT_EQ(reasonOf(end), c.reason);
    }
}

TEST_F(FileInput, OnlyTheColumnsOfALongLineThatAreReadAreKept) {
    std::string first = "7" + std::string(10000, 'x') + "\r\n";
    open(first + "8\n");
    EXPECT_EQ(readInteger("(I1)"), 7);
    EXPECT_EQ(readInteger("(I1)"), 8);
}

// A file of NUL bytes, a disk image, a sparse file of a terabyte: one line
// without end, which would be read to its end before the run could fail.
TEST_F(FileInput, ALineLongerThanAMebibyteEndsTheReadThere) {
    // The limit counts the text and not its line end: kMost characters followed by CR LF are still
    // read. The failing cases therefore go two bytes over, so that one extra byte cannot pass for
    // a carriage return.
    constexpr std::size_t kMost = InputFile::kMaxLineBytes;
    const std::string tooLong =
        " is longer than 1 MiB, which no line of a text file to read is: the file holds no such lines";
    const struct {
        const char* name;
        std::string bytes;
        int reads;           // lines read before the one that fails or holds 8
        const char* reason;  // "" when the line after is read
    } cases[] = {
        {"the longest line", std::string(kMost, 'x') + "\n8\n", 1, ""},
        {"the longest line with CR LF", std::string(kMost, 'x') + "\r\n8\n", 1, ""},
        {"NUL bytes without end", std::string(kMost + 2, '\0'), 0, "line 1"},
        {"the second line too long", "7\n" + std::string(kMost + 2, ' ') + "\n8\n", 1, "line 2"},
    };
    for (const auto& c : cases) {
        nextCase();
        open(c.bytes);
        for (int k = 0; k < c.reads; ++k) readIntegers("(A1)", 0);
        if (*c.reason) {
            const ProgramExit end = exitOf([] { readIntegers("(A1)", 0); });
            EXPECT_EQ(end.errorReport.substr(0, 24), "\nrun-time error F1006: R") << c.name;
            EXPECT_EQ(reasonOf(end), c.reason + tooLong) << c.name;
        } else {
            EXPECT_EQ(readInteger("(I1)"), 8) << c.name;
        }
    }

    // A terabyte of holes fails as soon as its first mebibyte is read.
    nextCase();
    // The braces on the next line close the stream before the file is resized.
    const std::string name = path("sparse");
    { std::ofstream(name, std::ios::binary).put('\0'); }
    std::error_code ec;
    // Growing the file writes no data: the added part is a hole that reads as zero bytes, so the
    // file has no line feed anywhere. The shift needs the 64-bit type, as 40 is more than an int
    // has bits.
    fs::resize_file(name, std::uintmax_t{1} << 40, ec);
    // A file system may refuse this size. The skip leaves the test at this point, after the table
    // above has been checked.
    if (ec) GTEST_SKIP() << "no sparse file of 1 TiB here: " << ec.message();
    OpenInputFile(1, name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reasonOf(exitOf([] { readIntegers("(A1)", 0); })), "line 1" + tooLong);
    // Reading the terabyte to its end would take far longer than five seconds, so the limit tells
    // an early stop from a late one without depending on the machine's speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(FileInput, AnAbsentFileIsCreatedEmptyAndThenMeetsTheEnd) {
    const std::string name = path("NEW");
    OpenInputFile(1, name);
    ASSERT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(fs::file_size(name), 0u);
    // The report gives the file's own name and its folder separately, and says that the file was
    // made by the open, unlike the report for a file that was there but empty.
    const std::string looked = "end of file: there was no NEW in the folder " +
                               fs::path(name).parent_path().string() +
                               ", so an empty one was created there, but line 1 is needed";
    EXPECT_EQ(reasonOf(exitOf([] { readIntegers("(A1)", 0); })), looked);

    // The program's advice, given the name of the file, is the last line.
    CloseInputFile(1);
    SetAbsentFileAdvice([](const std::string& file) { return "bring a " + file; });
    // The first open left an empty file behind. Without removing it the second open would find a
    // file, and the case of an absent one would not arise again.
    fs::remove(name);
    OpenInputFile(1, name);
    // The advice function was handed NEW, not the full path that was opened. Its text follows as a
    // second "- " line, which reasonOf keeps.
    EXPECT_EQ(reasonOf(exitOf([] { readIntegers("(A1)", 0); })), looked + "\n- bring a NEW");
}

TEST_F(FileInput, NamesThatAreNoReadableFileFailToOpen) {
    fs::create_directory(path("dir"));
    fs::create_symlink(path("nowhere"), path("dangling"));
    // A plain blocking open of a pipe that has no writer waits for one, so if its kind went
    // unnoticed this case would hang instead of failing.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {path("dir"), "the name is a directory, not a file"},
        {path("dangling"), "the name is a symbolic link to a file that does not exist; it was left as it is"},
        {path("fifo"), "the name is not a regular file (a device, pipe or socket)"},
        {path("missing/VARNFLD"),
         "the file does not exist and cannot be created here: No such file or directory"},
    };
    // There is no nextCase in this loop: a failed open must leave unit 1 free for the next one.
    for (const auto& c : cases) {
        const ProgramExit end = exitOf([&] { OpenInputFile(1, c.name); });
        EXPECT_EQ(end.errorReport, "\nrun-time error F1001: OPEN(" + c.name + ")\n- " + c.reason + "\n");
    }
    // The dangling link did not lead to a file being made where it points.
    EXPECT_FALSE(fs::exists(path("nowhere")));
}

// The superuser passes every check of a file's mode by two capabilities.
// Put down from this thread's effective set (and taken up again after),
// the mode bits hold for it as for anyone, so that refusals by permission
// are seen whoever runs the tests.
class ModeBitsApply {
public:
    ModeBitsApply() {
        // Process id 0 stands for the calling thread. Version 3 of the interface passes each
        // capability set as two 32-bit halves, hence the arrays of two.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32 and so lie in the first half. Only the effective
        // set is lowered; they stay in the permitted set, without which the destructor could not
        // take them up again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        header = {_LINUX_CAPABILITY_VERSION_3, 0};
        // For an ordinary user the bits are clear already and the call changes nothing, so held()
        // is true there as well. It is false only if one of the two calls fails.
        held_ = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~ModeBitsApply() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (held_) ::syscall(SYS_capset, &header, saved_);
    }
    // A copy would put the saved set back when it was destroyed, while the original still counts
    // on the lowered one.
    ModeBitsApply(const ModeBitsApply&) = delete;
    ModeBitsApply& operator=(const ModeBitsApply&) = delete;
    bool held() const { return held_; }

private:
    __user_cap_data_struct saved_[2]{};
    bool held_ = false;
};

TEST_F(FileInput, AFileThatCannotBeReadOrCreatedFailsToOpen) {
    std::ofstream(path("regular")) << "1\n";
    std::ofstream(path("locked")) << "1\n";
    fs::permissions(path("locked"), fs::perms::none);
    fs::create_directory(path("closed"));
    // The folder can be listed and entered but not written to, so looking up "new" finds that it
    // is absent, and only creating it is refused.
    fs::permissions(path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* name;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        // Refused whatever the permissions: a folder on the way that is a file.
        {"regular/sub", "the file cannot be opened: Not a directory"},
        // Refused by permission.
        {"locked",      "permission denied: the file cannot be read"},
        {"closed/new",  "the file does not exist and cannot be created here: Permission denied"},
    };
    // clang-format on
    const ModeBitsApply modeBits;
    // If the capabilities were still in force, the superuser would open "locked" and create
    // "closed/new", so the test stops here. They return when modeBits goes out of scope, before
    // TearDown removes the folder.
    ASSERT_TRUE(modeBits.held()) << "the capabilities that pass over permissions could not be put down";
    for (const Case& c : cases) {
        nextCase();
        EXPECT_EQ(reasonOf(exitOf([&] { OpenInputFile(1, path(c.name)); })), c.reason) << c.name;
    }
    EXPECT_FALSE(fs::exists(path("closed/new")));
}

TEST_F(FileInput, AClosedUnitKeepsItsFileAndCanBeOpenedAgain) {
    const std::string name = open(" 5\n");
    EXPECT_EQ(readInteger("(I2)"), 5);
    CloseInputFile(1);
    EXPECT_TRUE(fs::exists(name));
    OpenInputFile(1, name);
    EXPECT_EQ(readInteger("(I2)"), 5);
}

}  // namespace
