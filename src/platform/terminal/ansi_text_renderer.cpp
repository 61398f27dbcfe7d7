#include "ansi_text_renderer.h"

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

struct Pen {
    std::uint32_t fg = 0, bg = 0;
    bool blink = false;
    bool known = false;
};

void setPen(std::string& out, Pen& pen, const TermCell& cell, ColourDepth depth) {
    if (pen.known && pen.fg == cell.fg && pen.bg == cell.bg && pen.blink == cell.blink) return;
    // Starting from 0 each time clears a blink left by the previous cell.
    out += "\x1b[0;";
    out += sgrForeground(cell.fg, depth);
    out += ';';
    out += sgrBackground(cell.bg, depth);
    if (cell.blink) out += ";5";
    out += 'm';
    pen = {cell.fg, cell.bg, cell.blink, true};
}

// A character the terminal could take for a control.
char32_t printable(char32_t ch) { return (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) ? U' ' : ch; }

}  // namespace

std::string AnsiRenderer::update(const Frame& frame) {
    const TermGrid& want = frame.grid;
    const bool full = !shown_ || shown_->rows() != want.rows() || shown_->columns() != want.columns();
    std::string out;
    if (full) out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";

    Pen pen;
    // Where the terminal's cursor is while writing; -1 when unknown, as it
    // is after a write into the last column (pending wrap).
    int atRow = -1, atColumn = -1;
    for (int r = 0; r < want.rows(); ++r) {
        for (int c = 0; c < want.columns(); ++c) {
            const TermCell& cell = want.at(r, c);
            if (!full && shown_->at(r, c) == cell) continue;
            if (out.empty()) out += "\x1b[?25l";
            if (atRow != r || atColumn != c) moveTo(out, r, c);
            setPen(out, pen, cell, depth_);
            cp866::appendUtf8(out, printable(cell.ch));
            atRow = r;
            atColumn = c + 1;
            if (atColumn >= want.columns()) atRow = atColumn = -1;
        }
    }
    const bool drew = !out.empty();
    if (drew) out += "\x1b[0m";
    if (drew || frame.cursor != shownCursor_) {
        if (frame.cursor.visible) {
            moveTo(out, frame.cursor.row, frame.cursor.column);
            out += "\x1b[?25h";
        } else {
            out += "\x1b[?25l";
        }
    }
    shown_ = want;
    shownCursor_ = frame.cursor;
    return out;
}

}  // namespace term
