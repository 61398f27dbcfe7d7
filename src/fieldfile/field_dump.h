// The grids as read, for checking a field file: 20 lines of codes, then 20
// lines of temperatures, each the shortest text that reads back to the float.
#pragma once

#include <cstdio>

void PrintFieldDump(std::FILE* out);
