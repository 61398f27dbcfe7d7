/*
 * Gathers four candidate folders from the system and the environment, then picks one by a rule
 * that touches neither. pictureFolder() fills a PictureFolderChoice, leaving a path it cannot
 * learn empty, and passes it with the real disk test to choosePictureFolder(), which takes that
 * test as an argument. Failures of the file system become empty paths or a false answer.
 */
#include "platform/recording/picture_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/process/program_location.h"

namespace fs = std::filesystem;

namespace {

// Compares names only, so both paths must be normalised beforehand. The root itself counts as
// inside: its relative path is ".", while a sibling's begins with "..".
bool inside(const fs::path& folder, const fs::path& root) {
    if (root.empty()) return false;
    const fs::path relative = folder.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

bool writableFolder(const fs::path& folder) {
    std::error_code ec;
    // Creating a file takes search permission on the folder as well as write permission.
    return fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The line XDG_PICTURES_DIR="$HOME/Pictures" of user-dirs.dirs: a path
// relative to the home folder or absolute, nothing else.
fs::path picturesFromUserDirs(const fs::path& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home.empty() ? "" : (home / ".config").string();
    if (config.empty()) return {};
    std::ifstream in(fs::path(config) / "user-dirs.dirs");
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The size test keeps the key's own opening quote from passing as the closing one; an
        // empty value gets through and yields no folder below.
        if (!line.starts_with(key) || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // "$HOME/Pictures" loses its first six characters, and "Pictures" is joined to the home
        // folder.
        if (value.starts_with("$HOME/")) return home.empty() ? fs::path() : home / value.substr(6);
        if (value.starts_with("/")) return value;
        return {};
    }
    return {};
}

}  // namespace

fs::path choosePictureFolder(const PictureFolderChoice& choice,
                             const std::function<bool(const fs::path&)>& writable) {
    const fs::path working = choice.working.lexically_normal();
    if (!inside(working, choice.package.lexically_normal()) && writable(working)) return working;
    for (const fs::path& folder : {choice.pictures, choice.home})
        if (!folder.empty() && folder.is_absolute() && writable(folder)) return folder.lexically_normal();
    // Returned untested, even when it lies inside the package.
    return working;
}

fs::path pictureFolder() {
    PictureFolderChoice choice;
    std::error_code ec;
    choice.working = fs::current_path(ec);
    if (ec) choice.working = ".";
    if (const fs::path bin = programFolder(); !bin.empty())
        choice.package = fs::weakly_canonical(bin / ".." / "share" / "varnplot", ec);
    // The working folder as the system names it, links followed, so that
    // a link into the package's folder counts as the package's.
    if (const fs::path real = fs::weakly_canonical(choice.working, ec); !ec) choice.working = real;
    const std::string home = environment("HOME");
    if (!home.empty() && home.front() == '/') choice.home = home;
    const std::string pictures = environment("XDG_PICTURES_DIR");
    // A relative XDG_PICTURES_DIR counts as unset, so the file is consulted.
    choice.pictures =
        !pictures.empty() && pictures.front() == '/' ? fs::path(pictures) : picturesFromUserDirs(choice.home);
    return choosePictureFolder(choice, writableFolder);
}
