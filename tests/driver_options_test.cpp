/*
 * Runs ParseOptions on made-up command lines and checks the status it returns, the Options it
 * fills and the text it prints on refusal. Status -1 means the program should run, 0 is expected
 * for help and version, and 2 for a refused line. Each command line goes through one helper that
 * adds the program name and builds argv, and is parsed into a new Options value. A table covers
 * statuses and display choices, and a parameterized suite compares the first line of the error
 * output exactly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "driver/options.h"

namespace {

// A row that leaves out the display expects Auto if it runs; for statuses 0 and 2 the display is
// not compared.
struct Case {
    std::vector<std::string> args;
    int status;  // -1: run
    DisplayChoice display = DisplayChoice::Auto;
};

// Takes the words by value, because argv needs pointers to writable characters that last until
// ParseOptions returns.
int parse(std::vector<std::string> args, Options& options) {
    // The name goes in before any pointer is taken, since inserting moves the strings and would
    // leave earlier pointers dangling.
    args.insert(args.begin(), "varnplot");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The closing null is not counted in argc, as for main: {"--display", "window"} gives argc 3
    // and four pointers.
    argv.push_back(nullptr);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options);
}

TEST(Options, StatusAndDisplayForEachCommandLine) {
    const Case cases[] = {
        {{}, -1},
        {{"--display=plain"}, -1, DisplayChoice::Plain},
        {{"--display=terminal"}, -1, DisplayChoice::Terminal},
        {{"--display", "window"}, -1, DisplayChoice::Window},
        {{"--display=auto"}, -1, DisplayChoice::Auto},
        {{"--display=vga"}, 2},
        {{"--display"}, 2},
        {{"--trace"}, 2},
        {{"--trace="}, 2},
        {{"--snapshot-dir="}, 2},
        {{"-x"}, 2},
        {{"--no-such-option"}, 2},
        {{"VARNFLD"}, -1},  // FOLDER: what it names is looked at later
        {{"--display=plain", "examples/wall-corner"}, -1, DisplayChoice::Plain},
        {{"one", "two"}, 2},
        {{""}, 2},
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const Case& c : cases) {
        Options options;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = parse(c.args, options);
        // Both captures end before the checks, so that a failure message reaches the test log and
        // the next row can start its own captures.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(status, c.status) << line;
        if (c.status == -1) { EXPECT_EQ(options.display, c.display) << line; }
        // Only the prefix is looked for here; OptionMessages compares whole lines.
        if (c.status == 2) { EXPECT_NE(err.find("varnplot: "), std::string::npos) << line; }
    }
}

TEST(Options, RecordingOptionsKeepTheirArguments) {
    Options options;
    // Covers a value as its own word and one after an equals sign. Since --dump-field takes no
    // value, the word after it becomes the folder.
    ASSERT_EQ(parse({"--snapshot-dir", "shots", "--trace=run.trace", "--dump-field", "there"}, options), -1);
    EXPECT_EQ(options.folder, "there");
    EXPECT_EQ(options.snapshotDir, "shots");
    EXPECT_EQ(options.traceFile, "run.trace");
    EXPECT_TRUE(options.dumpField);
    EXPECT_FALSE(options.desktop);
}

// The desktop entry's Exec line: with the file "Open with" names, and from
// the menu with none.
TEST(Options, TheDesktopEntrysStartsAreKnownAsSuch) {
    Options opened;
    ASSERT_EQ(parse({"--desktop", "/home/s/field/VARNFLD"}, opened), -1);
    EXPECT_TRUE(opened.desktop);
    EXPECT_EQ(opened.folder, "/home/s/field/VARNFLD");
    Options menu;
    ASSERT_EQ(parse({"--desktop"}, menu), -1);
    EXPECT_TRUE(menu.desktop);
    EXPECT_TRUE(menu.folder.empty());
    Options wrong;
    EXPECT_EQ(parse({"--desktop=yes"}, wrong), 2);
}

struct MessageCase {
    const char* name;
    std::vector<std::string> args;
    std::string firstLine;  // of the error output
};
// Found by googletest through the argument's namespace, so it must stay in the namespace of
// MessageCase.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class OptionMessages : public testing::TestWithParam<MessageCase> {};

// The message names the word that is wrong, never the program, and what it
// repeats from the command line cannot act on the terminal.
TEST_P(OptionMessages, NameTheRefusedWordPrintably) {
    const MessageCase& c = GetParam();
    Options options;
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(c.args, options), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // Without a line end, find gives npos and substr keeps the whole text, so the comparison still
    // works.
    EXPECT_EQ(err.substr(0, err.find('\n')), c.firstLine);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, OptionMessages,
    testing::Values(
        MessageCase{"short_option_group", {"-ab"}, "varnplot: unknown option: -a"},
        MessageCase{"short_option_after_a_good_one", {"--dump-field", "-x"}, "varnplot: unknown option: -x"},
        MessageCase{"long_option", {"--bogus=1"}, "varnplot: unknown option: --bogus=1"},
        MessageCase{"value_for_an_option_without_one", {"--help=me"}, "varnplot: option takes no argument: --help=me"},
        MessageCase{"missing_value", {"--trace"}, "varnplot: option needs an argument: --trace"},
        MessageCase{"escape_in_a_long_option", {"--x\x1b[2J"}, "varnplot: unknown option: --x\\x1b[2J"},
        MessageCase{"escape_as_a_short_option", {"-\x1b"}, "varnplot: unknown option: -\\x1b"},
        MessageCase{"byte_above_ascii_as_a_short_option", {"-\xca" "t"}, "varnplot: unknown option: -\\xca"},
        MessageCase{"controls_in_a_display_name", {"--display=a\tb\r\n"},
                    "varnplot: --display takes auto, window, terminal or plain, not a\\tb\\r\\n"},
        // A first argument is FOLDER; a second one is refused.
        MessageCase{"C1 control and a stray byte in an argument", {"here", "\xc2\x9b" "31m\xff-\xd0\x96"},
                    "varnplot: takes at most one FOLDER, but was also given \\xc2\\x9b31m\\xff-\xd0\x96"},
        MessageCase{"backslash_doubled", {"here", "a\\x1b"},
                    "varnplot: takes at most one FOLDER, but was also given a\\\\x1b"}),
    [](const testing::TestParamInfo<MessageCase>& info) {
        // Test names may hold only letters, digits and underscores, so "C1 control" becomes
        // "C1_control". Names that differ only in other characters would collide. The cast is
        // needed because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });
// clang-format on

}  // namespace
