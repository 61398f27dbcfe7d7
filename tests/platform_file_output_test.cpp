/*
 * Checks writeWholeFile by the bytes it leaves on disk and by the text of the exception it throws.
 * The parameterised fixture makes a scratch directory for each case, seeds the file with earlier
 * content where the case has some, writes the new bytes and reads the file back. A separate test
 * provokes two operating-system errors and compares the whole message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/io/file_output.h"

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file written again holds exactly the new bytes, whatever was there.
struct Rewrite {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    std::string after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const Rewrite& r, std::ostream* os) { *os << r.name; }

class WholeFile : public ::testing::TestWithParam<Rewrite> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown removes whole.
        dir_ = std::filesystem::temp_directory_path() / ("varn-file-output-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_P(WholeFile, HoldsExactlyTheNewBytes) {
    const Rewrite& r = GetParam();
    const auto file = dir_ / "picture.png";
    // The temporary stream dies at the end of this statement, so the old content is flushed and
    // closed before the write under test begins.
    if (r.before) std::ofstream(file, std::ios::binary) << *r.before;
    writeWholeFile(file, r.after);
    EXPECT_EQ(readAll(file), r.after);
}

INSTANTIATE_TEST_SUITE_P(Rewrites, WholeFile,
                         ::testing::Values(Rewrite{"NewFile", std::nullopt, "new"},
                                           Rewrite{"LongerBefore", std::string(100000, 'x'), "short"},
                                           Rewrite{"ShorterBefore", "ab", std::string(70000, 'y')},
                                           Rewrite{"SameLength", "old!", "new!"},
                                           Rewrite{"EmptyAfter", "something", ""}),
                         [](const ::testing::TestParamInfo<Rewrite>& info) {
                             return std::string(info.param.name);
                         });

// A failure names the file and says why.
TEST(WholeFileFailure, NamesTheFileAndTheReason) {
    const auto tryWriting = [](const std::filesystem::path& file) -> std::string {
        try {
            writeWholeFile(file, "bytes");
        } catch (const std::runtime_error& e) { return e.what(); }
        return "no error";
    };
    // On Linux this device opens normally and fails when bytes reach it, so a check of the open
    // alone would miss the error.
    EXPECT_EQ(tryWriting("/dev/full"), "cannot write /dev/full: No space left on device");
    const auto dir = std::filesystem::temp_directory_path();
    EXPECT_EQ(tryWriting(dir), "cannot write " + dir.string() + ": Is a directory");
}

}  // namespace
