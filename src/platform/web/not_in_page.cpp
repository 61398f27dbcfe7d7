// Stand-ins for the two parts of the core that the page leaves out: PNG
// files (the PNG module) and the shortest text of reals (floating-point to_chars,
// which emscripten's C++ library lacks). The page keeps no snapshots and no
// trace, and makes its screenshots in the browser from the canvas, so these
// are never reached; if they were, they fail loudly rather than write
// something wrong.

#include <stdexcept>

#include "platform/io/shortest_real.h"
#include "platform/recording/png_file.h"

std::unique_ptr<PngEncoder> loadPngEncoder() { throw std::runtime_error("the page writes no PNG files"); }

void writePng(const vga::VirtualScreen&, const std::filesystem::path& file) {
    throw std::runtime_error("cannot write " + file.string() + ": the page writes no PNG files");
}

std::string shortestReal(double) { throw std::runtime_error("the page keeps no trace"); }
std::string shortestReal(float) { throw std::runtime_error("the page keeps no trace"); }
char* shortestRealChars(char*, char*, double) { throw std::runtime_error("the page keeps no trace"); }
