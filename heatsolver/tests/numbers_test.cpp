// Reals as descriptions, reports and field files write them: read exactly
// and written in the shortest text that reads back, the same under every
// compiler. The standard library's floating-point from_chars and to_chars,
// which this build's compiler has, are the reference.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "heatsolver/core/numbers.h"

namespace heatsolver::testing {
namespace {

std::string Reference(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(text, end);
}

// Where fixed and scientific change places, whole numbers past the
// shortest digits, the ends of the range and the signed zeros.
TEST(ShortestText, MatchesTheStandardLibraryWhereTheFormsMeet) {
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.1,
                             0.0001,
                             0.00001,
                             0.000015,
                             0.00012345,
                             120000.0,
                             100000.0,
                             1e15,
                             1e16,
                             123456789012345680.0,
                             9007199254740993.0,
                             3256937983961036488704.0,
                             1e22,
                             1e23,
                             -2.5,
                             0.7499999999999993,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest()};
    for (double v : values) EXPECT_EQ(ShortestText(v), Reference(v)) << std::hexfloat << v;
}

// Random bit patterns cover the digits; short decimals at every scale and
// whole numbers cover the choice of form, which random bits seldom reach;
// floats widened to doubles are what a float-valued input turns into.
TEST(ShortestText, MatchesTheStandardLibraryOnRandomValues) {
    std::mt19937_64 random(20270105);
    int differences = 0;
    const auto check = [&](double v) {
        if (!std::isfinite(v)) return;
        const std::string got = ShortestText(v), want = Reference(v);
        if (got != want && ++differences <= 10)
            ADD_FAILURE() << std::hexfloat << v << ": " << got << " vs " << want;
    };
    for (int k = 0; k < 100000; ++k) check(std::bit_cast<double>(random()));
    for (int k = 0; k < 100000; ++k) {
        const std::uint64_t mantissa = random() % 100000000000000000ULL >> (random() % 57);
        const int exponent = static_cast<int>(random() % 60) - 30;
        check(static_cast<double>(mantissa) * std::pow(10.0, exponent));
        check(-static_cast<double>(mantissa) / std::pow(10.0, exponent));
    }
    for (int k = 0; k < 100000; ++k) check(static_cast<double>(random() >> (random() % 64)));
    for (int k = 0; k < 100000; ++k)
        check(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))));
    EXPECT_EQ(differences, 0);
}

constexpr Quantity kAny{"the value", "", "1", std::numeric_limits<double>::lowest(),
                        std::numeric_limits<double>::max()};

// What ParseNumber makes of `text`: its value, or "range" when it is refused
// as out of range.
std::string Parsed(const std::string& text) {
    try {
        return ShortestText(ParseNumber(text, Location{1, 1}, kAny));
    } catch (const DescriptionError& e) {
        return std::string(e.what()).find("out of range") != std::string::npos ? "range" : e.what();
    }
}

struct ParseCase {
    const char* text;
    const char* read;
};

TEST(ParseNumber, ReadsEveryFormDescriptionsUse) {
    const ParseCase cases[] = {
        {"1.", "1"},
        {".5", "0.5"},
        {"+5", "5"},
        {"-0", "-0"},
        {"0e999", "0"},
        {"000.000e-999", "0"},
        {"1e308", "1e+308"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"4.9e-324", "5e-324"},
        {"2.5e-324", "5e-324"},
        {"0.1000000000000000055511151231257827", "0.1"},
        // Overflow and underflow to zero are refused alike.
        {"1e999", "range"},
        {"-1e309", "range"},
        {"2.4e-324", "range"},
        {"1e-999", "range"},
        {"-0.0001e-320", "range"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.text), c.read) << c.text;
}

// Random texts of the description's number grammar read as the standard
// library reads them, exactly, including where they leave the range.
TEST(ParseNumber, ReadsAsTheStandardLibraryOnRandomTexts) {
    std::mt19937_64 random(6946);
    int differences = 0;
    for (int k = 0; k < 100000; ++k) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const std::size_t whole = random() % 20, fraction = random() % 20;
        for (std::size_t d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        if (whole == 0 || random() % 2 == 0) {
            text += '.';
            for (std::size_t d = 0; d < (whole == 0 ? fraction + 1 : fraction); ++d)
                text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 2 == 0) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        double want = 0.0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), want);
        ASSERT_EQ(end, text.data() + text.size()) << text;
        const std::string expected = ec == std::errc::result_out_of_range ? "range" : ShortestText(want);
        const std::string got = Parsed(text);
        if (got != expected && ++differences <= 10)
            ADD_FAILURE() << text << ": " << got << " vs " << expected;
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace heatsolver::testing
