// Numeric fields of formatted file input: blanks and tabs are absent, the
// implied decimal applies without a point, and a real is rounded once.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/io/formatted_input.h"

namespace {

// Feeds single field texts to ReadRealField and ReadIntegerField, without a file or a console, and
// checks the value and the error kind they return. Each table holds texts of one outcome:
// accepted, not a number, or out of range. Reals also take the number of implied decimals, which
// matters only when the field has no point. Integers come back wider than 32 bits, so whether a
// value fits its target is not decided here.
struct RealCase {
    std::string field;
    // With 1 decimal "215" is 21.5, and with 2 decimals "1234" is 12.34. An exponent does not
    // switch this off: "1E2" with 1 decimal is 0.1E2, which is 10.
    int decimals;
    float value;
};

TEST(RealField, ReadsTheValueTheFieldHolds) {
    // clang-format off
    const RealCase cases[] = {
        {"215", 1, 21.5f},       {"  21.5", 1, 21.5f},   {"100.", 1, 100.0f},
        {"-7", 1, -0.7f},        {"2 1 5", 1, 21.5f},    {"\t21\t5", 1, 21.5f},
        {".5", 1, 0.5f},         {"-.5", 1, -0.5f},      {"5.", 1, 5.0f},
        {"1234", 2, 12.34f},     {"12", 0, 12.0f},       {"0.1", 1, 0.1f},
        // Exponents: a letter with an optional sign, or a sign straight after the digits.
        {"1.5E2", 1, 150.0f},    {"1.5e2", 1, 150.0f},   {"1.5D2", 1, 150.0f},
        {"1.5d+02", 1, 150.0f},  {"1.5+2", 1, 150.0f},   {"1.5-2", 1, 0.015f},
        {"15E1", 1, 15.0f},      {"1E2", 1, 10.0f},      {"1+2", 1, 10.0f},
        {"1.E-2", 1, 0.01f},     {"1.E- 2", 1, 0.01f},
        // Nearest float, decided on the decimal value itself: through a double
        // this one lands on a tie and rounds down to 16777216.
        {"16777217.000000001", 1, 16777218.0f},
        {"3.4028235E38", 1, FLT_MAX},
        {"1.4E-45", 1, std::numeric_limits<float>::denorm_min()},
        {"1.E-50", 1, 0.0f},
    };
    // clang-format on
    for (const RealCase& c : cases) {
        const RealField read = ReadRealField(c.field, c.decimals);
        EXPECT_EQ(read.error, FieldError::None) << '"' << c.field << '"';
        // The comparison is exact on purpose, since the result must be the float nearest to the
        // decimal text. A value too small for a float, such as 1.E-50, becomes zero without an
        // error.
        EXPECT_EQ(read.value, c.value) << '"' << c.field << '"';
    }
}

TEST(RealField, ZeroKeepsTheSignOnlyWhenDigitsCarryIt) {
    // A lone minus counts as a blank field and gives +0, while "-0" has a digit and keeps its
    // sign, as does "-1.E-50" when it shrinks to zero. Zero digits stay zero under any exponent,
    // so the last row is no overflow.
    const struct {
        std::string field;
        bool negative;
        // clang-format off
    } cases[] = {
        {"", false},   {"      ", false}, {"+", false},      {"-", false},    {" - ", false},
        {"0", false},  {"-0", true},      {"-0.0", true},    {"-1.E-50", true}, {"0.E99999999999", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        const RealField read = ReadRealField(c.field, 1);
        ASSERT_EQ(read.error, FieldError::None) << '"' << c.field << '"';
        EXPECT_EQ(read.value, 0.0f) << '"' << c.field << '"';
        EXPECT_EQ(std::signbit(read.value), c.negative) << '"' << c.field << '"';
    }
}

TEST(RealField, RejectsWhatIsNotANumber) {
    // An exponent needs digits on both sides, so "E2", "1.E" and "1+" fail. "Inf" and "NaN", which
    // the standard conversions accept, are refused. In "12 a" the blank is ignored but the letter
    // is not.
    const std::string fields[] = {
        ".",     "-.",  "E2",  "+E2",   "1.E", "1.E-", "1+", "1E+-2", "1,5",
        "1.2.3", "+-1", "--1", "1E2.5", "Inf", "NaN",  "1x", "1\r",   "12 a",
    };
    for (const std::string& field : fields)
        EXPECT_EQ(ReadRealField(field, 1).error, FieldError::NotANumber) << '"' << field << '"';
}

TEST(RealField, ValuesThatRoundToInfinityAreOutOfRange) {
    // The last row lies just above the point where rounding leaves the largest float, about
    // 3.4028235E38, and goes to infinity.
    const std::string fields[] = {"3.5E38", "1.E39",          "-1.E39",
                                  "9E99",   "1.E99999999999", "340282357000000000000000000000000000000."};
    for (const std::string& field : fields)
        EXPECT_EQ(ReadRealField(field, 1).error, FieldError::OutOfRange) << '"' << field << '"';
}

TEST(IntegerField, ReadsSignAndDigitsWithBlanksIgnored) {
    // The last row needs more than 32 bits and is still read well.
    const struct {
        std::string field;
        long long value;
    } cases[] = {
        {"", 0},    {"   ", 0},   {"+", 0},  {"-", 0},   {" 12", 12}, {"1 2", 12},
        {"\t7", 7}, {"-99", -99}, {"+5", 5}, {"007", 7}, {"- 3", -3}, {"999999999999999", 999999999999999},
    };
    for (const auto& c : cases) {
        const IntegerField read = ReadIntegerField(c.field);
        EXPECT_EQ(read.error, FieldError::None) << '"' << c.field << '"';
        EXPECT_EQ(read.value, c.value) << '"' << c.field << '"';
    }
}

TEST(IntegerField, RejectsPointsLettersAndLateSigns) {
    // A sign behind digits is refused here, as in "1-2", though in a real field it would start an
    // exponent.
    const std::string fields[] = {"1.5", "1.", "12-", "1-2", "+-1", "a", "1e2", "1,2", "\r1", "1*2"};
    for (const std::string& field : fields)
        EXPECT_EQ(ReadIntegerField(field).error, FieldError::NotANumber) << '"' << field << '"';
    // Twenty nines exceed even 64 bits, whose limit is about 9.2E18.
    EXPECT_EQ(ReadIntegerField("99999999999999999999").error, FieldError::OutOfRange);
}

}  // namespace
