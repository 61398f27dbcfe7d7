// Reading a detail's description. Two forms read into the same Detail: the
// rectangle form (materials, environments, rectangles painted in order,
// boundary stretches, points, window, mesh), and the 20 x 20 letter grid
// that the program's first descriptions were written in. The form is told
// by the first key after the title: outside, inside, cell or grid begin a
// grid description.
#pragma once

#include "heatsolver/core/detail.h"
#include "heatsolver/core/line_reader.h"

namespace heatsolver {

// Throws DescriptionError for a faulty description, FileError when the
// bytes cannot be read.
Detail ReadDetail(ByteSource& source);

// The same, from bytes in memory.
Detail ReadDetailText(std::string_view text);

// The lines of one form, handed over as they are read.
class FormParser {
public:
    virtual ~FormParser() = default;
    virtual void line(int number, std::string_view text) = 0;
    // Everything checked that needs the whole description; `endLine` is the
    // line after the last, where what is missing is reported.
    virtual Detail finish(int endLine) = 0;
};

// The title line of either form: the text after the key, blanks at both
// ends dropped, checked to be what the field file can hold.
std::string ReadTitle(std::string_view line, int number, Location& where);

}  // namespace heatsolver
