/*
 * Builds the escape sequences that bring a terminal from the last frame to the next. An update
 * compares the wanted grid with the one kept from the call before and writes the differing cells;
 * without a kept grid, or after a change of size, place or surround, it clears and writes
 * everything. The new state is recorded before the bytes are returned, so the caller must send
 * each result, in order, or call invalidate.
 */
#include "ansi_text_renderer.h"

#include <algorithm>

#include "platform/screen/cp866.h"

namespace term {

namespace {

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

// Colours last set within one update. It starts unknown because each drawing update ends by
// resetting them, so even a black-on-black first cell sets its colours.
struct Pen {
    std::uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool known = false;
};

void setPen(std::string& out, Pen& pen, const TermCell& cell, ColourDepth depth) {
    // A run of cells with equal colours costs one sequence. White blinking on black in true colour
    // gives 0;38;2;255;255;255;48;2;0;0;0;5.
    if (pen.known && pen.fg == cell.fg && pen.bg == cell.bg && pen.blink == cell.blink) return;
    // Starting from 0 each time clears a blink left by the previous cell.
    out += "\x1b[0;";
    out += sgrColours(cell.fg, cell.bg, depth);
    if (cell.blink) out += ";5";
    out += 'm';
    pen = {cell.fg, cell.bg, cell.blink, true};
}

// A character the terminal could take for a control.
char32_t printable(char32_t ch) { return (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ? U' ' : ch; }

}  // namespace

std::string AnsiRenderer::update(const Frame& frame) {
    const TermGrid& want = frame.grid;
    // A reported size below the grid's, zero included, is raised to it, so that dimension counts
    // as having no surround.
    const int terminalRows = std::max(frame.terminalRows, want.rows());
    const int terminalColumns = std::max(frame.terminalColumns, want.columns());
    const Place place{frame.top, frame.left, terminalRows, terminalColumns, frame.around};
    const bool full = !shown_ || shown_->rows() != want.rows() || shown_->columns() != want.columns() ||
                      place != shownPlace_;
    const bool surrounded = terminalRows > want.rows() || terminalColumns > want.columns();
    std::string out;
    Pen pen;
    if (full) {
        out += "\x1b[?25l";
        // Cleared in the surround's colour where the terminal clears in the
        // current one, and written out where that stays affordable.
        if (surrounded) setPen(out, pen, frame.around, depth_);
        else out += "\x1b[0m";
        out += "\x1b[H\x1b[2J";
        if (surrounded && static_cast<long>(terminalRows) * terminalColumns <= kMostSurroundCells) {
            const auto blanks = [&](int row, int column, int count) {
                if (count <= 0) return;
                moveTo(out, row, column);
                out.append(static_cast<std::size_t>(count), ' ');
            };
            for (int r = 0; r < terminalRows; ++r) {
                // With top 2 and 25 rows, rows 0, 1 and 27 onwards are blanked whole; rows 2 to 26
                // get only their left and right margins.
                if (r < frame.top || r >= frame.top + want.rows()) {
                    blanks(r, 0, terminalColumns);
                    continue;
                }
                blanks(r, 0, frame.left);
                blanks(r, frame.left + want.columns(), terminalColumns - frame.left - want.columns());
            }
        }
    }

    // Where the terminal's cursor is while writing; -1 when unknown, as it
    // is after a write into the last column (pending wrap).
    int atRow = -1, atColumn = -1;
    for (int r = 0; r < want.rows(); ++r) {
        for (int c = 0; c < want.columns(); ++c) {
            const TermCell& cell = want.at(r, c);
            // Testing full first also keeps shown_ from being read while it is empty.
            if (!full && shown_->at(r, c) == cell) continue;
            if (out.empty()) out += "\x1b[?25l";
            const int row = frame.top + r, column = frame.left + c;
            // Neighbouring changed cells need no move, as writing the first leaves the cursor on
            // the second.
            if (atRow != row || atColumn != column) moveTo(out, row, column);
            setPen(out, pen, cell, depth_);
            cp866::appendUtf8(out, printable(cell.ch));
            atRow = row;
            atColumn = column + 1;
            if (atColumn >= terminalColumns) atRow = atColumn = -1;
        }
    }
    const bool drew = !out.empty();
    if (drew) out += "\x1b[0m";
    // Drawing hid the cursor and moved it, so it is placed again even if the frame's cursor is
    // unchanged.
    if (drew || frame.cursor != shownCursor_) {
        if (frame.cursor.visible) {
            moveTo(out, frame.top + frame.cursor.row, frame.left + frame.cursor.column);
            out += "\x1b[?25h";
        } else {
            out += "\x1b[?25l";
        }
    }
    shown_ = want;
    shownPlace_ = place;
    shownCursor_ = frame.cursor;
    return out;
}

}  // namespace term
