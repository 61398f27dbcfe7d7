// A start from the desktop's menu: no field file is named, and the folder
// the menu starts programs in (the home folder) holds none. Instead of
// creating an empty VARNFLD there, as the classroom program would, the
// program offers the installed examples and tells how to open one's own.
#pragma once

#include <filesystem>
#include <vector>

// Shows the installed examples on a text page and asks for the number of
// one: its folder, or empty when the user chose to leave (or there are none
// and ENTER was pressed). Asks again after an answer that names none.
std::filesystem::path ChooseExample();

// The folders ChooseExample offers, so that outputs can be held against
// their field files before anything is written.
std::vector<std::filesystem::path> OfferedExampleFolders();
