// The screen as a person reads it off, as plain text: for showing the last
// page after the display is given back, and for output that is not a
// terminal.
#pragma once

#include <string>
#include <vector>

namespace vga {
class VirtualScreen;
}

// One UTF-8 line per row without its trailing blanks, and no empty lines
// after the last one with text. In mode 18 text written in the background
// colour does not show, so it is left out.
std::vector<std::string> shownLines(const vga::VirtualScreen& screen);

// The same lines, each ended by a line feed, appended to `page` as one text:
// for a display that prints the whole page at once, without a string a line.
void appendShownPage(const vga::VirtualScreen& screen, std::string& page);
