// Conversion of numeric input: the fields of formatted file records, where
// blanks and tabs count as absent, and free-form keyboard answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class FieldError {
    None,
    NotANumber,  // a character that has no place in the number
    OutOfRange,  // a number the target cannot hold
};

// The value of an Iw field: an optional sign, then digits; blanks and tabs
// anywhere are ignored, an empty field or a lone sign is 0. The value is
// exact within +-10^15; beyond that the field is OutOfRange for any target,
// and the caller checks the range of its own target.
struct IntegerField {
    FieldError error = FieldError::None;
    std::int64_t value = 0;
};
IntegerField ReadIntegerField(std::string_view field);

// The value of an Fw.d field, rounded once to the nearest 32-bit float.
// Blanks and tabs anywhere are ignored; an empty field or a lone sign is
// +0. Digits with an optional point, then an optional exponent: E, e, D or d
// with an optionally signed integer, or a sign directly after the digits
// ("1.5+2" is 150). Without a point the last `decimals` digits before the
// exponent are the fraction ("215" with d = 1 is 21.5). A value that would
// round to infinity is OutOfRange; a tiny one becomes 0 or a subnormal.
struct RealField {
    FieldError error = FieldError::None;
    float value = 0.0f;
};
RealField ReadRealField(std::string_view field, int decimals);

// A free-form keyboard answer for one integer.
struct FreeFormAnswer {
    enum class Kind {
        Blank,         // nothing but blanks and tabs: the line does not count
        Null,          // a comma or slash first: the variable keeps its value
        Value,         // `value` holds the answer
        NotAnInteger,  // the first value is not an optionally signed integer
        OutOfRange,    // an integer outside the 32-bit range
    };
    Kind kind = Kind::Blank;
    std::int32_t value = 0;
    // The first value as typed, for the report of a rejected answer: its
    // first FreeFormReading::kShownBytes bytes, and its whole length.
    std::string text;
    std::uint64_t length = 0;
};

// A keyboard line read for one integer as it is typed, byte by byte, the
// last bytes taken back by Backspace. The first value of the line counts,
// however long the line: it ends at a blank, tab, comma, slash or the line's
// end, and the rest of the line is not looked at. What is kept does not
// grow with the line: after each byte the reading is in one of a few states
// that only ever move forward (blanks, a sign, digits so far, not an
// integer, the value ended), so a run of bytes that leaves the state as it
// was (leading blanks and zeros, digits past the range, the rest of the
// line) is kept as a count, and Backspace steps back through the counts.
class FreeFormReading {
public:
    static constexpr std::size_t kShownBytes = 64;

    void add(char byte);
    // Takes back the last byte added; false when there is none.
    bool takeBack();
    bool empty() const { return runs_.empty(); }
    FreeFormAnswer answer() const;

private:
    enum class Phase : std::uint8_t { Blanks, Null, Sign, Digits, NotAnInteger };
    struct State {
        Phase phase = Phase::Blanks;
        bool negative = false;
        bool ended = false;          // the first value is over
        std::int64_t magnitude = 0;  // Digits: the value so far, held at kPastRange
        bool operator==(const State&) const = default;
    };
    struct Run {
        State state;
        std::uint64_t bytes = 0;
    };
    static State after(const State& state, char byte);
    static bool inValue(const State& state) { return !state.ended && state.phase != Phase::Blanks; }

    std::vector<Run> runs_;  // a handful: the states only move forward
    std::string shown_;      // the first value's first kShownBytes bytes
    std::uint64_t valueLength_ = 0;
};
