// The shortest decimal text that reads back to the same value, as the trace
// and the field dump write reals.
//
// It needs floating-point std::to_chars, which the web build's C++ library
// lacks; the page keeps no trace and leaves this file out.
#pragma once

#include <string>

std::string shortestReal(double value);
std::string shortestReal(float value);
// The same text as shortestReal(double) written at `first` (64 characters
// are always enough); returns its end. The trace writes its reals so.
char* shortestRealChars(char* first, char* last, double value);
