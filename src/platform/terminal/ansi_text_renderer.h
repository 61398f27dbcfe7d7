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
    // last update left there. Empty when nothing changed.
    std::string update(const Frame& frame);

private:
    ColourDepth depth_;
    std::optional<TermGrid> shown_;
    Cursor shownCursor_;
};

}  // namespace term
