// The program's command line, run in-process: exit statuses, the one line
// a refusal writes, the outputs it leaves, and the JSON report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "heatsolver/core/command_line.h"
#include "heatsolver/core/diagnostics.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh temporary folder that holds a copy of one example description, and runs
// the program in this process with both output streams caught in strings.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = ::testing::TempDir() + "heatsolver-command-line-XXXXXX";
        // mkdtemp writes the chosen name over the X's in place, so the template has to be a
        // modifiable string.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        dir_ = folder;
        fs::copy_file(SourceDir() / "examples/iso10211-case2/detail.txt", dir_ / "detail.txt");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A word that begins with '@' stands for a path in the test's folder: "@detail.txt" becomes
    // dir_/detail.txt, and "@" alone the folder itself. Both captured texts are cleared first, so
    // a test that runs the program several times judges each run by its own output.
    int run(std::vector<std::string> words) {
        out_.clear();
        err_.clear();
        for (std::string& w : words)
            if (w.starts_with("@")) w = (dir_ / w.substr(1)).string();
        return RunHeatSolver(
            words, {[this](std::string_view s) { out_ += s; }, [this](std::string_view s) { err_ += s; }});
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // A directory is listed in no particular order, so the names are sorted. Capitals sort before
    // small letters, which is why VARNFLD comes before detail.txt in the expected lists.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string out_, err_;
};

TEST_F(CommandLine, WritesTheFieldFileAndTheJsonReport) {
    ASSERT_EQ(run({"-o", "@VARNFLD", "--json", "@report.json", "@detail.txt"}), kExitDone) << err_;
    EXPECT_EQ(err_, "");
    EXPECT_EQ(out_, "");
    // The field file is compared byte for byte with the one stored beside the example, so any
    // change in its numbers or layout shows here.
    EXPECT_EQ(ReadFile(dir_ / "VARNFLD"), ReadFile(SourceDir() / "examples/iso10211-case2/VARNFLD"));
    const nlohmann::json report = nlohmann::json::parse(ReadFile(dir_ / "report.json"));
    EXPECT_NEAR(report["points"]["A"].get<double>(), 7.1, 0.1);
    ASSERT_EQ(report["environments"].size(), 2u);
    EXPECT_EQ(report["environments"][1]["name"], "inside");
    // The flows have opposite signs and equal size, as a steady field needs: what enters from one
    // air leaves to the other.
    EXPECT_NEAR(report["environments"][1]["heat_flow"].get<double>(), 9.5, 0.1);
    EXPECT_NEAR(report["environments"][0]["heat_flow"].get<double>(), -9.5, 0.1);
    EXPECT_TRUE(report["mesh_check"]["passed"].get<bool>());
    // The full listing also shows that no temporary file is left behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"VARNFLD", "detail.txt", "report.json"}));
}

TEST_F(CommandLine, WritesTheFieldFileToStandardOutputAndTheReportToTheErrorOutput) {
    // Without -o the field file takes standard output, so the report has to go to the error stream
    // or it would end up inside the field file.
    ASSERT_EQ(run({"--report", "@detail.txt"}), kExitDone) << err_;
    EXPECT_EQ(out_, ReadFile(SourceDir() / "examples/iso10211-case2/VARNFLD"));
    EXPECT_NE(err_.find("balance: "), std::string::npos) << err_;
    EXPECT_NE(err_.find("mesh check, every cell halved"), std::string::npos) << err_;
}

// One command line to refuse: the name labels the test, and says is a part of the message
// expected.
struct Usage {
    const char* name;
    std::vector<std::string> words;
    const char* says;
};

// GoogleTest finds this overload by the argument's type and prints the name on a failure instead
// of the raw bytes.
void PrintTo(const Usage& u, std::ostream* os) { *os << u.name; }

class BadCommandLine : public CommandLine, public ::testing::WithParamInterface<Usage> {};

TEST_P(BadCommandLine, IsRefusedWithStatusTwoAndTouchesNothing) {
    // An output file that exists beforehand shows whether the refusal came before anything was
    // opened for writing.
    write("VARNFLD", "keep me\n");
    EXPECT_EQ(run(GetParam().words), kExitUsage);
    EXPECT_EQ(out_, "");
    EXPECT_NE(err_.find(GetParam().says), std::string::npos) << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 2) << err_;
    EXPECT_EQ(ReadFile(dir_ / "VARNFLD"), "keep me\n");
    EXPECT_EQ(ReadFile(dir_ / "detail.txt"), ReadFile(SourceDir() / "examples/iso10211-case2/detail.txt"));
}

// The names become test names, so they may hold only letters, digits and underscores. In the
// unknown option, the escape byte must come back spelt out as \x1b, so that a word from the
// command line cannot drive the terminal that shows the message.
INSTANTIATE_TEST_SUITE_P(
    Words, BadCommandLine,
    ::testing::Values(
        Usage{"NoDetail", {}, "no description named"},
        Usage{"TwoDetails", {"@detail.txt", "@VARNFLD"}, "one description at a time"},
        Usage{"EmptyOutput", {"-o", "", "@detail.txt"}, "--output needs a file name"},
        Usage{"EmptyOutputJoined", {"--output=", "@detail.txt"}, "--output needs a file name"},
        Usage{"EmptyJson", {"--json", "", "@detail.txt"}, "--json needs a file name"},
        Usage{"OutputIsTheInput", {"-o", "@detail.txt", "@detail.txt"}, "is the description itself"},
        Usage{"OutputIsTheInputByAnotherName",
              {"-o", "@./detail.txt", "@detail.txt"},
              "is the description itself"},
        Usage{
            "JsonIsTheOutput", {"-o", "@VARNFLD", "--json", "@VARNFLD", "@detail.txt"}, "name the same file"},
        Usage{"UnknownOption", {"--frob\x1b[2J", "@detail.txt"}, "unknown option '--frob\\x1b[2J'"},
        Usage{"ValueForAFlag", {"--report=yes", "@detail.txt"}, "takes no value"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CommandLine, RefusesAFolderAsTheDescriptionWithTheReason) {
    EXPECT_EQ(run({"@"}), kExitFault);
    EXPECT_NE(err_.find(": is a folder, not a description; name the description file in it"),
              std::string::npos)
        << err_;
}

TEST_F(CommandLine, NamesAFileThatCannotBeOpened) {
    // The command line itself is well formed here, so the status is that of a fault, not of wrong
    // usage.
    EXPECT_EQ(run({"@missing.txt"}), kExitFault);
    EXPECT_NE(err_.find("missing.txt: cannot open: No such file or directory"), std::string::npos) << err_;
}

// A faulty description: one message, and the output file left as it was,
// with nothing beside it.
TEST_F(CommandLine, LeavesTheOutputAloneOnAFaultyDescription) {
    write("bad.txt",
          Replace(ReadFile(dir_ / "detail.txt"), "environment inside   20", "environment inside   warm"));
    write("VARNFLD", "keep me\n");
    EXPECT_EQ(run({"-o", "@VARNFLD", "--json", "@report.json", "@bad.txt"}), kExitFault);
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    // The column counts from 1: 'environment' fills 1 to 11, 'inside' 13 to 18, and after three
    // blanks 'warm' starts at 22.
    EXPECT_NE(err_.find("bad.txt:20:22: 'warm' is not a number;"), std::string::npos) << err_;
    EXPECT_EQ(ReadFile(dir_ / "VARNFLD"), "keep me\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"VARNFLD", "bad.txt", "detail.txt"}));
}

TEST_F(CommandLine, WritesWarningsWithTheirLineAndStillTheFieldFile) {
    write("turned.txt",
          Replace(ReadFile(dir_ / "detail.txt"), "window 0 -8 80 72", "window 0 -8 80 72 turn 90"));
    EXPECT_EQ(run({"-o", "@VARNFLD", "@turned.txt"}), kExitDone);
    EXPECT_NE(err_.find("turned.txt:44:1: warning: the plot draws its isotherms"), std::string::npos) << err_;
    EXPECT_TRUE(fs::exists(dir_ / "VARNFLD"));
}

TEST_F(CommandLine, RefusesOutputsThatNameOneFileHoweverSpelt) {
    fs::create_directory(dir_ / "sub");
    // The link's target does not exist yet, so the two names cannot be matched by looking at an
    // existing file; the link has to be followed by name.
    fs::create_symlink("made.fld", dir_ / "link.fld");
    const std::vector<std::vector<std::string>> spellings = {
        {"-o", "@same2", "--json", "@./same2"},
        {"-o", "@sub/../same2", "--json", "@same2"},
        {"-o", "@link.fld", "--json", "@made.fld"},  // a new file through a dangling link
        {"-o", "@made.fld", "--json", "@link.fld"},
    };
    for (std::vector<std::string> words : spellings) {
        words.push_back("@detail.txt");
        EXPECT_EQ(run(words), kExitUsage) << words[1] << " " << words[3];
        EXPECT_NE(err_.find("name the same file"), std::string::npos) << err_;
        // The listing is checked after each spelling, since a file left by one run would change
        // what the next one tests.
        EXPECT_EQ(entries(), (std::vector<std::string>{"detail.txt", "link.fld", "sub"}));
    }
}

TEST_F(CommandLine, WritesTheFileADanglingLinkNamesAndKeepsTheLink) {
    fs::create_directory(dir_ / "elsewhere");
    fs::create_symlink("elsewhere/made.fld", dir_ / "link.fld");
    ASSERT_EQ(run({"-o", "@link.fld", "@detail.txt"}), kExitDone) << err_;
    // Renaming a finished file over the link would give the right contents but replace the link,
    // and this line would fail.
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.fld"));
    EXPECT_EQ(ReadFile(dir_ / "elsewhere/made.fld"),
              ReadFile(SourceDir() / "examples/iso10211-case2/VARNFLD"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"detail.txt", "elsewhere", "link.fld"}));
}

TEST_F(CommandLine, WritesAFileNamedAsLongAsANameCanBe) {
    // 255 bytes is the usual limit for one name on Linux file systems, so a temporary file named
    // by adding a suffix to the output's name could not be created.
    const std::string name(255, 'n');
    ASSERT_EQ(run({"-o", "@" + name, "@detail.txt"}), kExitDone) << err_;
    EXPECT_EQ(entries(), (std::vector<std::string>{"detail.txt", name}));
}

TEST_F(CommandLine, RefusesAFifoThatNoProcessReads) {
    // A plain open for writing on a FIFO waits until a reader comes, so a run that did not look
    // first would hang here instead of failing.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(run({"--json", "@fifo", "-o", "@VARNFLD", "@detail.txt"}), kExitUsage);
    EXPECT_NE(err_.find("fifo: is a FIFO that no process reads; start its reader first\n"), std::string::npos)
        << err_;
    EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
    EXPECT_EQ(entries(), (std::vector<std::string>{"detail.txt", "fifo"}));
}

// `>> detail.txt` and `1<> detail.txt`: the field file would go into the
// description.
TEST_F(CommandLine, RefusesAStandardOutputThatIsTheDescription) {
    // Neither set of flags truncates the file, so the description is still whole when the program
    // starts and can be compared afterwards.
    for (int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
        const int fd = ::open((dir_ / "detail.txt").c_str(), flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::string err;
        Outputs io{[](std::string_view) { ADD_FAILURE() << "written to standard output"; },
                   [&err](std::string_view s) { err += s; }};
        // The callback hides where its bytes go; this descriptor lets the program find out which
        // file is behind standard output.
        io.outDescriptor = fd;
        EXPECT_EQ(RunHeatSolver({(dir_ / "detail.txt").string()}, io), kExitUsage) << flags;
        ::close(fd);
        EXPECT_NE(err.find("standard output is the description itself"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(dir_ / "detail.txt"),
                  ReadFile(SourceDir() / "examples/iso10211-case2/detail.txt"));
    }
}

TEST_F(CommandLine, FailsWhenTheReportAskedForIsNotWrittenWhole) {
    write("VARNFLD", "keep me\n");
    Outputs io{[](std::string_view) {},
               [](std::string_view s) {
                   // Only the report's balance line meets the full disk. The old field file must
                   // survive that, so it may not have been replaced for good by then.
                   if (s.find("balance: ") != std::string_view::npos)
                       throw FileError("standard error", "cannot write: No space left on device");
               }};
    EXPECT_EQ(RunHeatSolver({"-r", "-o", (dir_ / "VARNFLD").string(), (dir_ / "detail.txt").string()}, io),
              kExitFault);
    EXPECT_EQ(ReadFile(dir_ / "VARNFLD"), "keep me\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"VARNFLD", "detail.txt"}));
}

// A likely mistake is a warning on standard error and in the JSON report
// alike, and the run still gives its outputs with status 0.
TEST_F(CommandLine, TellsALikelyMistakeInBothReports) {
    write("cavity.txt", ReadFile(dir_ / "detail.txt") + "rect inside 100 20 110 30\n");
    ASSERT_EQ(run({"-o", "@VARNFLD", "--json", "@report.json", "@cavity.txt"}), kExitDone) << err_;
    const std::string text =
        "warning: the air of inside lies in 2 separate regions, and the one at x 100 to 110, "
        "y 20 to 30 mm is closed in by the construction";
    const std::string written = ReadFile(dir_ / "cavity.txt");
    // The file ends with a line feed, so the count of line feeds is the number of its last line.
    const auto line = std::count(written.begin(), written.end(), '\n');  // the added last line
    EXPECT_NE(err_.find("cavity.txt:" + std::to_string(line) + ":1: " + text), std::string::npos) << err_;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(dir_ / "report.json"));
    bool inJson = false;
    // The JSON report holds the message without its label, so the nine characters of "warning: "
    // are cut off before comparing.
    for (const auto& w : report["warnings"]) inJson |= w.get<std::string>().starts_with(text.substr(9));
    EXPECT_TRUE(inJson) << report["warnings"];
    EXPECT_TRUE(fs::exists(dir_ / "VARNFLD"));
}

}  // namespace
}  // namespace heatsolver::testing
