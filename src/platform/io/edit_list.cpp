/*
 * Turns the text of an edit list into steps by recursive descent over a single read position
 * shared by the parsing methods. A group body is a loop over items, and an item that opens a
 * parenthesis calls the group body again, so nested repeats are unrolled from the inside out.
 * (I2,2X,20I3) becomes 22 steps: one integer, one skip of width 2 and twenty integers. Any error
 * throws at once, so a caller never receives a partial list.
 */
#include "platform/io/edit_list.h"

#include <cctype>
#include <optional>

namespace editlist {
namespace {

// Bounds that keep a mistyped list (20000000I3, nested repeats) from eating
// memory: no real list comes anywhere near them.
constexpr int kMaxNumber = 99999;
constexpr std::size_t kMaxSteps = 100000;

Step makeStep(Step::Kind kind, int width = 0) {
    Step step;
    step.kind = kind;
    step.width = width;
    return step;
}

class Parser {
public:
    // Keeps only a view, so the list's characters must outlive the parser; the steps returned own
    // copies of their texts.
    explicit Parser(std::string_view list) : list_(list) {}

    std::vector<Step> parseAll() {
        skipBlanks();
        expect('(');
        std::vector<Step> steps = parseGroupBody();
        expect(')');
        skipBlanks();
        if (pos_ != list_.size()) fail("text after the closing parenthesis");
        return steps;
    }

private:
    // Items up to (not including) the group's closing parenthesis.
    std::vector<Step> parseGroupBody() {
        std::vector<Step> steps;
        // The two flags decide whether a comma is allowed, and both are false at the start and
        // after a comma. That rejects (,I2) and (I2,,I3) but accepts (I2/,I3).
        bool needSeparator = false;  // an item other than a slash was just read
        bool afterSlash = false;     // a slash was just read
        for (;;) {
            skipBlanks();
            if (atEnd()) fail("missing closing parenthesis");
            const char c = list_[pos_];
            if (c == ')') return steps;
            if (c == ',') {
                if (!needSeparator && !afterSlash) fail("comma without an item before it");
                ++pos_;
                needSeparator = afterSlash = false;
                skipBlanks();
                if (!atEnd() && list_[pos_] == ')') fail("comma before a closing parenthesis");
                continue;
            }
            // Looks past a repeat count, so ('A'3/'B') passes without commas, while ('A'3I2)
            // fails.
            if (needSeparator && c != '/' && !slashFollows()) fail("missing comma between items");
            // A slash separates items by itself; a comma beside it is allowed too.
            afterSlash = parseItem(steps);
            needSeparator = !afterSlash;
        }
    }

    // True when the item starting here is a (possibly repeated) slash.
    bool slashFollows() const {
        // Works on a copy of the position, because parseItem must still read the count itself.
        std::size_t p = pos_;
        while (p < list_.size() && (std::isdigit(static_cast<unsigned char>(list_[p])) || list_[p] == ' '))
            ++p;
        return p < list_.size() && list_[p] == '/';
    }

    // Reads one item with its optional repeat count; returns whether it was a slash.
    bool parseItem(std::vector<Step>& steps) {
        const std::optional<int> count = number();
        skipBlanks();
        if (atEnd()) fail("missing closing parenthesis");
        if (count && *count == 0) fail("repeat count 0");
        const int repeat = count.value_or(1);
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(list_[pos_])));
        ++pos_;
        switch (c) {
        case '(': {
            std::vector<Step> inner = parseGroupBody();
            expect(')');
            // Each copy is checked against the step limit separately, so an oversized repeat stops
            // partway instead of being built first.
            for (int k = 0; k < repeat; ++k) append(steps, inner);
            return false;
        }
        case '\'': {
            Step text = makeStep(Step::Kind::Text);
            text.text = quotedText();
            append(steps, {text}, repeat);
            return false;
        }
        case '/': append(steps, {makeStep(Step::Kind::RecordEnd)}, repeat); return true;
        case 'X':
            // nX: the number is the width, not a repeat count.
            append(steps, {makeStep(Step::Kind::Skip, repeat)});
            return false;
        case 'I': append(steps, {makeStep(Step::Kind::Integer, requiredWidth('I'))}, repeat); return false;
        case 'F': {
            Step real = makeStep(Step::Kind::Real, requiredWidth('F'));
            skipBlanks();
            expect('.');
            const std::optional<int> d = number();
            if (!d) fail("F needs its decimals, as in F6.1");
            real.decimals = *d;
            append(steps, {real}, repeat);
            return false;
        }
        case 'A': {
            const std::optional<int> w = number();
            if (w && *w == 0) fail("width 0");
            // A written width of 0 was refused just above, so 0 in the step can only mean that no
            // width was given.
            append(steps, {makeStep(Step::Kind::Characters, w.value_or(0))}, repeat);
            return false;
        }
        // Steps back so that the reported position is that of the unknown letter, not the one
        // after it.
        default: --pos_; fail("unknown item");
        }
    }

    int requiredWidth(char letter) {
        const std::optional<int> w = number();
        if (!w) fail(std::string(1, letter) + " needs a width");
        if (*w == 0) fail("width 0");
        return *w;
    }

    // After the opening apostrophe: up to the closing one; '' is one apostrophe.
    std::string quotedText() {
        std::string text;
        for (;;) {
            if (atEnd()) fail("quoted text without its closing apostrophe");
            const char c = list_[pos_++];
            if (c != '\'') {
                text.push_back(c);
                continue;
            }
            // 'DON''T' gives DON'T, and '' alone gives an empty text.
            if (!atEnd() && list_[pos_] == '\'') {
                text.push_back('\'');
                ++pos_;
                continue;
            }
            return text;
        }
    }

    std::optional<int> number() {
        skipBlanks();
        if (atEnd() || !std::isdigit(static_cast<unsigned char>(list_[pos_]))) return std::nullopt;
        int value = 0;
        // Blanks do not end a number: 1 2X skips 12 columns. The cast matters because CP866 bytes
        // above 127 may be negative as char, which isdigit does not accept.
        while (!atEnd() && (std::isdigit(static_cast<unsigned char>(list_[pos_])) || list_[pos_] == ' ')) {
            if (list_[pos_] != ' ') {
                value = value * 10 + (list_[pos_] - '0');
                // Checked after every digit, so the value never passes 999999 and int cannot
                // overflow.
                if (value > kMaxNumber) fail("number too large");
            }
            ++pos_;
        }
        return value;
    }

    void append(std::vector<Step>& steps, const std::vector<Step>& more, int repeat = 1) {
        // Comparing with the room left is sound because steps never exceeds the limit, so the
        // subtraction cannot wrap. With 99999 steps present, 2I3 fails, since 2 is more than 1.
        if (more.size() * static_cast<std::size_t>(repeat) > kMaxSteps - steps.size())
            fail("list too long once its repeat counts are expanded");
        for (int k = 0; k < repeat; ++k) steps.insert(steps.end(), more.begin(), more.end());
    }

    void expect(char c) {
        skipBlanks();
        if (atEnd() || list_[pos_] != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    void skipBlanks() {
        while (!atEnd() && list_[pos_] == ' ') ++pos_;
    }
    bool atEnd() const { return pos_ >= list_.size(); }

    [[noreturn]] void fail(const std::string& what) const {
        // Positions are reported counting from 1.
        throw EditListError("edit list " + std::string(list_) + ": " + what + " at position " +
                            std::to_string(pos_ + 1));
    }

    std::string_view list_;
    std::size_t pos_ = 0;
};

}  // namespace

std::vector<Step> Parse(std::string_view editList) { return Parser(editList).parseAll(); }

}  // namespace editlist
