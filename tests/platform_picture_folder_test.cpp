// Where F12 pictures go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/recording/picture_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureFolder, TheWorkingFolderUnlessThePackagesOrUnwritableThenPicturesThenHome) {
    // In order: the working folder, the package's folder, the pictures folder and home. An empty
    // path stands for one that is not known.
    const PictureFolderChoice usual{"/home/u/work", "/usr/share/varnplot", "/home/u/Pictures", "/home/u"};
    const struct {
        const char* what;
        PictureFolderChoice choice;
        // Stands in for the file system, so none of these folders has to exist and the root case
        // needs no root.
        std::set<std::string> writable;
        fs::path expected;
    } cases[] = {
        {"a writable working folder", usual, {"/home/u/work", "/home/u/Pictures", "/home/u"}, "/home/u/work"},
        {"an installed example, even where it could be written (root)",
         {"/usr/share/varnplot/examples/wall-corner", "/usr/share/varnplot", "/home/u/Pictures", "/home/u"},
         {"/usr/share/varnplot/examples/wall-corner", "/home/u/Pictures", "/home/u"},
         "/home/u/Pictures"},
        {"a folder beside the package's is not the package's",
         {"/usr/share/varnplot-notes", "/usr/share/varnplot", "", "/home/u"},
         {"/usr/share/varnplot-notes", "/home/u"},
         "/usr/share/varnplot-notes"},
        {"an unwritable working folder", usual, {"/home/u/Pictures", "/home/u"}, "/home/u/Pictures"},
        {"no pictures folder", {"/srv/ro", "", "", "/home/u"}, {"/home/u"}, "/home/u"},
        {"a pictures folder that cannot be written", usual, {"/home/u"}, "/home/u"},
        {"a relative pictures folder is none",
         {"/srv/ro", "", "Pictures", "/home/u"},
         {"Pictures", "/home/u"},
         "/home/u"},
        {"nothing writable: the working folder, to be named in the failure", usual, {}, "/home/u/work"},
        {"the package's folder, spelt with dots",
         {"/usr/bin/../share/varnplot/examples/x", "/usr/share/varnplot", "", "/home/u"},
         {"/usr/share/varnplot/examples/x", "/home/u"},
         "/home/u"},
    };
    for (const auto& c : cases) {
        // Looks a folder up by its exact spelling, so it counts as writable only in the form a
        // case lists.
        const auto writable = [&c](const fs::path& folder) { return c.writable.contains(folder.string()); };
        EXPECT_EQ(choosePictureFolder(c.choice, writable), c.expected) << c.what;
    }
}

// The pictures folder as the desktop names it: XDG_PICTURES_DIR, else the
// line of the user's user-dirs.dirs. The working folder is one of the
// package's, as an example opened from the menu is: the package's data
// beside the program's folder (here the test program's).
TEST(PictureFolder, FromTheEnvironmentOrTheUsersDirectoryList) {
    // The process number keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("varn-picture-folder-" + std::to_string(::getpid()));
    const fs::path share = fs::path(VARN_BINARY).parent_path() / "tests" / ".." / "share";
    // Remembered for the clean-up, which may take away the whole share folder only if this test
    // made it.
    const bool shareWasThere = fs::exists(share);
    const fs::path example =
        share / "varnplot" / "examples" / ("picture-folder-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "home" / ".config");
    fs::create_directories(root / "home" / "Bilder");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(example);
    // The temporary stream is closed at the end of the statement, so the list is complete before
    // it is read. The desktop line ahead checks that the right key is picked, and $HOME has to be
    // expanded.
    std::ofstream(root / "home" / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const fs::path before = fs::current_path();
    fs::current_path(example);
    const char* oldHome = std::getenv("HOME");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
    // With XDG_CONFIG_HOME unset, the list is looked for in .config under the new HOME.
    EXPECT_EQ(pictureFolder(), root / "home" / "Bilder") << "from user-dirs.dirs";
    ::setenv("XDG_PICTURES_DIR", (root / "elsewhere").c_str(), 1);
    // Both sources now name an existing folder, and the environment wins over the list.
    EXPECT_EQ(pictureFolder(), root / "elsewhere") << "from the environment";
    ::setenv("XDG_PICTURES_DIR", (root / "gone").c_str(), 1);
    // The list still names Bilder, which exists; a missing folder in the environment leads to home
    // and not back to the list.
    EXPECT_EQ(pictureFolder(), root / "home") << "a pictures folder that is not there";
    ::unsetenv("XDG_PICTURES_DIR");
    // Left before the clean-up, which removes the example folder the process is standing in.
    fs::current_path(before);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(root);
    fs::remove_all(shareWasThere ? example : share);
}

}  // namespace
