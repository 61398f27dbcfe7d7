#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/io/file_output.h"

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

template <class Write>
std::string failureOf(Write write, const std::filesystem::path& file) {
    try {
        write(file, "bytes");
    } catch (const std::runtime_error& e) { return e.what(); }
    return "no error";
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

// A folder of the test's own, removed afterwards.
struct ScratchFolder {
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varn-file-output-" + std::to_string(::getpid()));
};

class WholeFile : public ::testing::TestWithParam<Rewrite> {
protected:
    ScratchFolder scratch_;
    const std::filesystem::path& dir_ = scratch_.path;
};

class ReplacedFile : public ::testing::Test {
protected:
    ScratchFolder scratch_;
    const std::filesystem::path& dir_ = scratch_.path;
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

// Replaced, the file holds the new bytes, and its temporary name is gone.
TEST_P(WholeFile, ReplacedHoldsExactlyTheNewBytesAndNothingBeside) {
    const Rewrite& r = GetParam();
    const auto file = dir_ / "picture.png";
    if (r.before) std::ofstream(file, std::ios::binary) << *r.before;
    replaceWholeFile(file, r.after);
    EXPECT_EQ(readAll(file), r.after);
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"picture.png"});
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
    EXPECT_EQ(failureOf(writeWholeFile, "/dev/full"), "cannot write /dev/full: No space left on device");
    const auto dir = std::filesystem::temp_directory_path();
    EXPECT_EQ(failureOf(writeWholeFile, dir), "cannot write " + dir.string() + ": Is a directory");
}

// A replacement that fails names the file it was for, never its temporary
// name, and takes the temporary file away again.
TEST_F(ReplacedFile, AFailedReplacementNamesTheFileAndLeavesNothingBehind) {
    const auto blocked = dir_ / "001.png";
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(failureOf(replaceWholeFile, blocked), "cannot write " + blocked.string() + ": Is a directory");
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"001.png"});
    const auto nowhere = dir_ / "no-such-folder" / "001.png";
    EXPECT_EQ(failureOf(replaceWholeFile, nowhere),
              "cannot write " + nowhere.string() + ": No such file or directory");
}

// A temporary file of a run killed with the same process number is stepped
// over and left as it was.
TEST_F(ReplacedFile, AStaleTemporaryNameIsSteppedOver) {
    const auto file = dir_ / "001.txt";
    const auto stale = dir_ / (".001.txt." + std::to_string(::getpid()) + "-0.tmp");
    std::ofstream(stale, std::ios::binary) << "half a pic";
    replaceWholeFile(file, "whole");
    EXPECT_EQ(readAll(file), "whole");
    EXPECT_EQ(readAll(stale), "half a pic");
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"001.txt", stale.filename()}));
}

// Two writers replace one file over and over while a reader reads it: the
// reader only ever finds the one whole file or the other (or, for the moment
// of a rename, none), never a mixture, a part or an empty file, as runs
// snapshotting into one folder did.
TEST_F(ReplacedFile, ReadersAndOtherWritersNeverSeePartOfAFile) {
    const auto file = dir_ / "005.png";
    const std::string longer(6000, 'a'), shorter(3000, 'b');
    replaceWholeFile(file, shorter);
    std::atomic<bool> done{false};
    auto writer = [&](const std::string& bytes) {
        for (int i = 0; i < 1500; ++i) replaceWholeFile(file, bytes);
    };
    std::thread first(writer, longer), second(writer, shorter);
    int torn = 0, reads = 0;
    std::thread reader([&] {
        for (; !done; ++reads) {
            std::ifstream in(file, std::ios::binary);
            if (!in) continue;
            const std::string seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            torn += seen != longer && seen != shorter;
        }
    });
    first.join();
    second.join();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{"005.png"});
}

}  // namespace
