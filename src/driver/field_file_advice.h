// What a student should do when there was no field file where the program
// looked: the one run-time error that every newcomer meets first.
#pragma once

#include <filesystem>
#include <string>

// The examples of an installed program (PREFIX/share/varnplot/examples,
// beside its bin/ folder); empty in a build tree.
std::filesystem::path InstalledExamplesFolder();

// The advice line for an absent `fileName`: where to run the program, and
// the installed examples when there are any.
std::string FieldFileAdvice(const std::string& fileName);
