// The shipped library of building materials: design thermal conductivities
// with the source of each value, and the construction code each is written
// to the field file with (codes only need to differ: the plot draws a border
// wherever two neighbouring codes differ).
#pragma once

#include <span>
#include <string_view>

namespace heatsolver {

struct LibraryMaterial {
    std::string_view name;         // how a description names it
    char gridLetter;               // its letter in the 20 x 20 grid form, or 0
    int code;                      // construction code in the field file
    double conductivity;           // W/(m K)
    std::string_view description;  // what it is
    std::string_view source;       // where the value comes from
};

std::span<const LibraryMaterial> MaterialLibrary();
const LibraryMaterial* FindLibraryMaterial(std::string_view name);
const LibraryMaterial* FindGridLetter(char letter);

}  // namespace heatsolver
