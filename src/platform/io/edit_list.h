// Edit lists such as (I2,2X,20I3) or (' TEXT'/10X,'MORE'), turned into the
// flat sequence of steps that output and input walk through.
//
// Repeat counts and groups are expanded when the list is parsed, so a walk is
// a plain loop over steps and "start again from the beginning of the list"
// is an index reset.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace editlist {

// A malformed edit list, or one used in a way it cannot serve (a value for a
// list without an I item). Edit lists are fixed in the program, so this is a
// fault of the program, never of its input.
class EditListError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct Step {
    enum class Kind {
        Text,        // quoted text: written as it stands
        Skip,        // nX: n blanks on output, n columns passed over on input
        Integer,     // Iw
        Real,        // Fw.d
        Characters,  // Aw (width 0: as long as the character variable)
        RecordEnd,   // /
    };
    Kind kind = Kind::Text;
    int width = 0;     // Skip: n; Integer, Real, Characters: w
    int decimals = 0;  // Real: d
    std::string text;  // Text

    bool isData() const { return kind == Kind::Integer || kind == Kind::Real || kind == Kind::Characters; }
};

// Parses a parenthesised edit list. Blanks outside quoted texts are ignored,
// letters may be upper or lower case, items are separated by commas (a slash
// needs none), and an apostrophe inside a quoted text is written twice.
// Throws EditListError for anything else.
std::vector<Step> Parse(std::string_view editList);

}  // namespace editlist
