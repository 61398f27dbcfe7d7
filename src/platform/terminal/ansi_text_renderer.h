// Brings an ANSI terminal from what it shows to a wanted grid of cells,
// writing only the cells that differ.
#pragma once

#include <optional>
#include <string>

#include "ansi_colour.h"
#include "term_cell.h"

namespace term {

class AnsiRenderer {
public:
    explicit AnsiRenderer(ColourDepth depth) : depth_(depth) {}

    // The terminal's content is unknown (first draw, resize, after a
    // picture, after the process was stopped): the next update redraws all.
    void invalidate() { shown_.reset(); }
    bool valid() const { return shown_.has_value(); }

    // The bytes that make the terminal show `frame`, starting from what the
    // last update left there. Empty when nothing changed. Only the frame's
    // grid is kept: the terminal around it is written once, when the frame
    // first stands there.
    std::string update(const Frame& frame);

    // A terminal of more cells than this is only cleared in the surround's
    // colour, not also written over blank by blank: whatever size a terminal
    // claims, an update is no larger than its frame and this.
    static constexpr long kMostSurroundCells = 1L << 20;

private:
    struct Place {
        int top = 0, left = 0, rows = 0, columns = 0;
        TermCell around;
        friend bool operator==(const Place&, const Place&) = default;
    };

    ColourDepth depth_;
    std::optional<TermGrid> shown_;
    Place shownPlace_;
    Cursor shownCursor_;
};

}  // namespace term
