// Where the running program lies. Everything it brings along (display
// modules, installed examples) is found from here, never from a folder fixed
// when it was built, so that an installed tree still works after it is moved.
#pragma once

#include <filesystem>

// The folder of the program's own file, links followed; empty where the
// system does not tell.
std::filesystem::path programFolder();
