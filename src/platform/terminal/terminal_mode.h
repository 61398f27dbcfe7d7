// Owning the terminal: raw mode and the alternate screen while a run shows
// itself there, and the terminal given back exactly as it was on every way
// out, including fatal signals and suspension.
#pragma once

#include <string>
#include <string_view>

#include "term_cell.h"

namespace term {

class TerminalMode {
public:
    // Saves the settings of `inputFd`'s terminal, switches it to raw mode,
    // enters the alternate screen on `outputFd` and installs the signal
    // handlers that give the terminal back. `extraRestore` is written first
    // when giving it back (to remove images, for instance). Only one may
    // exist at a time; throws std::runtime_error when the terminal cannot be
    // set up.
    TerminalMode(int inputFd, int outputFd, std::string extraRestore = {});
    ~TerminalMode();
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

    // What is written first when giving the terminal back, once it is known
    // what the terminal shows (kitty images to remove).
    void setExtraRestore(std::string_view extraRestore);

    // Leaves the alternate screen, restores the saved settings and the
    // signal handlers. Idempotent.
    void restore();

    // Ctrl-Z was typed (raw mode delivers it as a byte): give the terminal
    // back, stop the process group as the shell expects, and take the
    // terminal again when continued.
    void suspend();

    // Readable when a signal asked for a redraw (resize, continue); poll it
    // together with the input.
    int wakeFd() const;
    // Empties the wake-up channel; true if the screen must be drawn anew.
    bool takeRedrawRequest();

    TermSize size() const;
    // Writes all of `bytes` to the terminal, ignoring a terminal gone away.
    void write(std::string_view bytes) const;

    int inputFd() const { return inputFd_; }

private:
    int inputFd_, outputFd_;
    bool active_ = false;
};

}  // namespace term
