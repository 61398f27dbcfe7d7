// What the terminal says about itself when asked: whether it takes sixel or
// kitty images, its cell and window size in pixels, and the largest sixel
// picture. Asked once at start, in raw mode, with a short deadline, because
// the terminal database and TERM only guess (an xterm started as a VT340 has
// sixel under any name; a TERM copied from another machine promises images
// nobody will draw).
#pragma once

#include <string>
#include <string_view>

namespace term {

struct TerminalAnswers {
    bool deviceAttributes = false;              // the terminal answered CSI c at all
    bool sixel = false;                         // attribute 4 in that answer
    bool kitty = false;                         // a kitty graphics query answered OK before it
    int cellWidth = 0, cellHeight = 0;          // pixels, 0 unknown
    int windowWidth = 0, windowHeight = 0;      // pixels of the text area, 0 unknown
    int sixelMaxWidth = 0, sixelMaxHeight = 0;  // 0 unknown
    friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

// The queries, in the order they are sent; the device attributes come last
// so that their answer means every other answer is in. `kitty` adds the
// kitty graphics query (left out where it would show as text, as on the
// Linux console).
std::string terminalQueries(bool kitty);

// Sorts what the terminal sends back into answers and keystrokes. Bytes
// come in any pieces; an answer cut off at the end of one piece is kept
// until the next completes it. Anything that is not an answer is typing.
class AnswerParser {
public:
    void feed(std::string_view bytes);
    // Nothing more will come: what is held back is typing after all.
    void finish();

    const TerminalAnswers& answers() const { return answers_; }
    bool complete() const { return answers_.deviceAttributes; }
    // What the user typed meanwhile, in order, for the key decoder.
    const std::string& typed() const { return typed_; }

private:
    void parse();
    // Length of the answer at the start of `s`, 0 if none, -1 if `s` may
    // still become one.
    long answerAt(std::string_view s);

    TerminalAnswers answers_;
    std::string held_, typed_;
};

// Sends the queries on `outputFd` and reads `inputFd` until the device
// attributes answer, for at most `timeoutMs` in all.
AnswerParser askTerminal(int inputFd, int outputFd, bool kitty, int timeoutMs);

}  // namespace term
