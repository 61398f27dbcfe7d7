// Conversion of numeric input: the fields of formatted file records, where
// blanks and tabs count as absent, and free-form keyboard answers.
#pragma once

#include <cstdint>
#include <string_view>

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
    // The first value as typed (for the report of a rejected answer).
    std::string_view text;
};
// The first value of the line ends at a blank, tab, comma, slash or the
// line's end; the rest of the line is not looked at.
FreeFormAnswer ReadFreeFormInteger(std::string_view line);
