// Where an F12 picture goes: where the user can find it and may write. The
// working folder first, unless it is one the package installed (an example
// opened from the desktop's menu: not the user's to fill, and as root a
// write there would succeed into a folder the package owns); else the
// user's pictures folder (XDG_PICTURES_DIR); else the home folder. When
// none is writable, the working folder, so that the failure names it.
#pragma once

#include <filesystem>
#include <functional>

struct PictureFolderChoice {
    std::filesystem::path working;   // absolute
    std::filesystem::path package;   // the package's own data, empty if unknown
    std::filesystem::path pictures;  // XDG_PICTURES_DIR, empty if none
    std::filesystem::path home;      // empty if none
};

std::filesystem::path choosePictureFolder(const PictureFolderChoice& choice,
                                          const std::function<bool(const std::filesystem::path&)>& writable);

// The choice for this run, from the working folder, where the program lies
// and the environment (XDG_PICTURES_DIR, else the user's user-dirs.dirs).
std::filesystem::path pictureFolder();
