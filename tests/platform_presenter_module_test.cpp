// Loading a display module: found beside the program, refused when it is of
// another build before anything of it is called, and reaching the program
// through the host table alone (the test modules link with --no-undefined).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/hub/presenter_module.h"
#include "platform/io/line_editor.h"
#include "platform/screen/vga_screen.h"

namespace {

// The environment is shared with code loaded into the process, so it carries signals across the
// module boundary: one variable is set here to ask the module to refuse, the other is read back
// through opened().
class PresenterModuleLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("VARN_TEST_MODULE_OPENED");
        ::unsetenv("VARN_TEST_MODULE_REFUSES");
    }
    // Clearing again afterwards keeps a variable set by one test from reaching later tests in the
    // same process.
    void TearDown() override { SetUp(); }
    static bool opened() { return std::getenv("VARN_TEST_MODULE_OPENED") != nullptr; }

    // Starts non-empty, so the comparison with an empty string after a successful load proves that
    // the loader cleared it.
    std::string error = "untouched";
    bool moduleFailed = false;
};

TEST_F(PresenterModuleLoad, AModuleOfThisBuildTypesThroughTheHost) {
    std::unique_ptr<Presenter> presenter =
        loadPresenterModule("the test module", "varnplot-test-module.so", error, &moduleFailed);
    ASSERT_NE(presenter, nullptr) << error;
    EXPECT_FALSE(moduleFailed);
    EXPECT_EQ(error, "");
    vga::VirtualScreen screen;
    LineEditor line(screen);
    EXPECT_EQ(presenter->readLine(screen, line), LineEnd::Enter);
    EXPECT_EQ(line.answer().value, 42);
    // A new screen has its cursor at the top left, so the first digit of 42 lands in cell (0, 0).
    EXPECT_EQ(screen.cell(0, 0).byte, '4') << "echoed by the program's line editor";
}

TEST_F(PresenterModuleLoad, AModuleThatCannotShowItsDisplaySaysWhy) {
    ::setenv("VARN_TEST_MODULE_REFUSES", "1", 1);
    EXPECT_EQ(loadPresenterModule("the test module", "varnplot-test-module.so", error, &moduleFailed),
              nullptr);
    // A null result has two meanings, and this flag tells them apart: false when the module loaded
    // but gave no display, true when the module itself could not be used.
    EXPECT_FALSE(moduleFailed) << "the module loaded; its display refused";
    EXPECT_EQ(error, "the test module has no display");
}

TEST_F(PresenterModuleLoad, AModuleOfAnotherBuildIsRefusedBeforeItIsCalled) {
    EXPECT_EQ(loadPresenterModule("the test module", "varnplot-other-build-module.so", error, &moduleFailed),
              nullptr);
    EXPECT_TRUE(moduleFailed);
    EXPECT_NE(error.find("varnplot-other-build-module.so is from another build of the program"),
              std::string::npos)
        << error;
    EXPECT_FALSE(opened());
}

TEST_F(PresenterModuleLoad, AModuleThatIsMissingOrNoModuleSaysSo) {
    EXPECT_EQ(loadPresenterModule("the test module", "varnplot-no-such-module.so", error, &moduleFailed),
              nullptr);
    EXPECT_TRUE(moduleFailed);
    // The message goes on with the place searched, which depends on the installation, so only the
    // fixed part is compared.
    EXPECT_NE(error.find("the test module varnplot-no-such-module.so is not installed (looked in "),
              std::string::npos)
        << error;

    EXPECT_EQ(loadPresenterModule("the test module", "varnplot-not-a-module.so", error, &moduleFailed),
              nullptr);
    EXPECT_TRUE(moduleFailed);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that leaves the rest of the message free.
    EXPECT_EQ(error.rfind("cannot load the test module: ", 0), 0u) << error;
}

}  // namespace
