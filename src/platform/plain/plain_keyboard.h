// The keyboard of the plain display: lines of standard input, typed into the
// answer line as they arrive.
#pragma once

#include "platform/io/line_editor.h"

class PlainKeyboard {
public:
    // Types the next line of standard input into `line`, each character by
    // the rule of typed characters; Enter once a line end is read, end of
    // input when standard input holds nothing more.
    LineEnd readLine(LineEditor& line);

private:
    // The last line ended at a CR, whose LF may follow as the next byte.
    bool afterCarriageReturn_ = false;
};
