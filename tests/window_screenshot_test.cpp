/*
 * Checks how screenshot files are named and reserved, using real files in a temporary folder that
 * each test gets for itself. Reserving searches upwards from a given number and creates an empty
 * file under the first free name; the caller passes the last number plus one to go on. Failures
 * come back as an empty result with the reason in a string.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/display/screenshot_file.h"

namespace fs = std::filesystem;

namespace {

class WindowScreenshotFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running at the same time out of each
        // other's folders.
        folder_ =
            fs::temp_directory_path() / ("varn-window-shots-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left; a folder that
        // does not exist is no error here.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    void put(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the next step looks at it.
        std::ofstream(folder_ / name) << content;
    }
    // A missing file reads as an empty string, so a deleted screenshot also fails the content
    // checks.
    std::string read(const std::string& name) const {
        std::ifstream in(folder_ / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path folder_;
};

// Three digits are a minimum width, so 1000 widens the name instead of being cut.
TEST_F(WindowScreenshotFile, NamesAreNumberedFromOneWithThreeDigitsAtLeast) {
    EXPECT_EQ(display::screenshotName(1), "varnplot-001.png");
    EXPECT_EQ(display::screenshotName(42), "varnplot-042.png");
    EXPECT_EQ(display::screenshotName(999), "varnplot-999.png");
    EXPECT_EQ(display::screenshotName(1000), "varnplot-1000.png");
}

TEST_F(WindowScreenshotFile, TakesTheFirstFreeNumberAndLeavesExistingFilesAsTheyWere) {
    put("varnplot-001.png", "mine");
    put("varnplot-002.png", "also mine");
    fs::create_directory(folder_ / "varnplot-003.png");  // not even a file counts as free
    put("varnplot-005.png", "later");

    std::string error;
    // Numbers 1 and 2 are files and 3 is a directory, so 4 is the first free one.
    auto first = display::reserveScreenshot(folder_, 1, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->path, folder_ / "varnplot-004.png");
    EXPECT_EQ(first->number, 4);
    EXPECT_TRUE(fs::is_regular_file(first->path));
    EXPECT_EQ(fs::file_size(first->path), 0u);

    // The search starts at 5, which is taken, and ends at 6.
    auto second = display::reserveScreenshot(folder_, first->number + 1, error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->path, folder_ / "varnplot-006.png");

    // A file made since the last one was taken is skipped too.
    put("varnplot-007.png", "made meanwhile");
    auto third = display::reserveScreenshot(folder_, second->number + 1, error);
    ASSERT_TRUE(third) << error;
    EXPECT_EQ(third->number, 8);

    EXPECT_EQ(read("varnplot-001.png"), "mine");
    EXPECT_EQ(read("varnplot-002.png"), "also mine");
    EXPECT_EQ(read("varnplot-005.png"), "later");
    EXPECT_EQ(read("varnplot-007.png"), "made meanwhile");
}

// The message must hold both the file name that was tried and the system's own error text.
TEST_F(WindowScreenshotFile, AFolderThatCannotHoldFilesGivesTheReason) {
    put("plain-file", "");
    const struct {
        fs::path folder;
        const char* reason;
    } cases[] = {
        {folder_ / "gone", "No such file"},
        {folder_ / "plain-file", "Not a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(display::reserveScreenshot(c.folder, 1, error)) << c.folder;
        EXPECT_NE(error.find("varnplot-001.png"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// All lower numbers are free in this folder, so the failure also shows that the search does not
// wrap round to them.
TEST_F(WindowScreenshotFile, NumbersRunOutAtTheLastOne) {
    put(display::screenshotName(display::kLastScreenshotNumber), "");
    std::string error;
    EXPECT_FALSE(display::reserveScreenshot(folder_, display::kLastScreenshotNumber, error));
    EXPECT_NE(error.find("no free screenshot name"), std::string::npos) << error;
}

}  // namespace
