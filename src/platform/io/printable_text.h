// Text that came from outside (the command line, a file name) made safe to
// repeat in a message on a terminal.
#pragma once

#include <string>
#include <string_view>

// `utf8` with what a terminal would act on spelt out: control characters
// (C0, DEL, C1) as \t, \r, \n or \xNN per byte, bytes that are not UTF-8 as
// \xNN, and the backslash doubled so that the spelling is unambiguous.
// Everything else is kept as it is.
std::string printable(std::string_view utf8);
