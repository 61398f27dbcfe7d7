// A presenter shows the virtual screen to a person and hands keystrokes
// back. It never decides what is on the screen, only how it is shown.
#pragma once

#include "platform/io/line_editor.h"

namespace vga {
class VirtualScreen;
}

class Presenter {
public:
    virtual ~Presenter() = default;
    Presenter() = default;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The program waits for a keyboard line: show the screen as it stands,
    // then feed keystrokes into `line` (which echoes them into `screen`) and
    // keep the display up to date until ENTER, end of input or an interrupt.
    // A display lost for good (its server gone) throws std::runtime_error
    // saying so: the run ends as for a run-time error.
    virtual LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) = 0;

    // The run has ended with `status`, after its last output: give the
    // display back (restore the terminal, close the window) and leave what
    // the user should still see (a terminal shows the last text page). May
    // throw as readLine does.
    virtual void finish(const vga::VirtualScreen& screen, int status) = 0;

    // True when the report of a run-time error is to stand on the screen
    // itself, where it is the only place a person sees it (a window started
    // from the desktop has no error output to look at).
    virtual bool keepsErrorReportOnScreen() const { return false; }
};
