/*
 * Holds the project's own number formatting and parsing against the standard library's
 * std::to_chars and std::from_chars, which supply the expected results. The formatting tests go
 * through regular series, random bit patterns and chosen edge values, for float and for double.
 * The parsing test compares both which texts are accepted and what value they give. The random
 * generators have fixed seeds, so a failing value turns up again on the next run.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace froze {
namespace {

// Called without a format or precision, std::to_chars gives the shortest text that reads back as
// the same value, in fixed or scientific form, whichever is shorter. It writes no terminating
// zero, so the string ends at the returned pointer.
template <typename Number>
std::string libraryText(Number value) {
    char text[400];  // room for a double's longest fixed form
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// Gives the number whose storage holds exactly these bits. Copying the bytes is the defined way to
// do this; reading the integer through a pointer to a floating type would not be.
template <typename Number, typename Bits>
Number fromBits(Bits bits) {
    static_assert(sizeof(Number) == sizeof(Bits));
    Number value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The seeds the game traces are times of day in hundredths; the rest covers every magnitude.
TEST(ShortestFloatText, MatchesTheLibrarysShortestForm) {
    // 8640000 hundredths are 24 hours. The division is done in double and only then rounded to
    // float, so 1407 gives the float nearest to 14.07.
    for (int hundredths = 0; hundredths <= 8640000; hundredths += 7) {
        const float seed = static_cast<float>(hundredths / 100.0);
        // The long loops use ASSERT, which ends the test at the first mismatch instead of printing
        // thousands; the short lists use EXPECT and report each one.
        ASSERT_EQ(shortestFloatText(seed), libraryText(seed)) << hundredths;
    }
    const float edgeCases[] = {0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               0.1f,
                               1e-7f,
                               123456789.0f,
                               1e10f,
                               3e38f,
                               std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               16777216.0f,
                               1e22f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    for (const float value : edgeCases) EXPECT_EQ(shortestFloatText(value), libraryText(value)) << value;
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) {
        const float value = fromBits<float>(static_cast<std::uint32_t>(random()));
        // Random bits reach every sign and exponent, infinities included. NaN patterns are
        // skipped, so these tests do not settle how a NaN is written.
        if (std::isnan(value)) continue;
        ASSERT_EQ(shortestFloatText(value), libraryText(value)) << libraryText(value);
    }
}

// Session records hold clock readings: seconds with microseconds and beyond.
TEST(ShortestDoubleText, MatchesTheLibrarysShortestForm) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> seconds(0.0, 100000.0);
    for (int i = 0; i < 100000; ++i) {
        const double reading = seconds(random);
        ASSERT_EQ(shortestDoubleText(reading), libraryText(reading));
        const double value = fromBits<double>(random());
        if (std::isnan(value)) continue;
        ASSERT_EQ(shortestDoubleText(value), libraryText(value)) << libraryText(value);
    }
    // A browser's clock counts tenths of milliseconds; program time is the difference of two.
    const double pageStart = 1234.5678;
    for (int tenths = 0; tenths < 100000; tenths += 3) {
        // Subtracting two close readings leaves rounding noise in the low digits. For tenths = 3
        // the result is near 0.0003 but need not be the double nearest to it, so its shortest text
        // can be long.
        const double reading = (pageStart * 1000.0 + tenths * 0.1) / 1000.0 - pageStart;
        ASSERT_EQ(shortestDoubleText(reading), libraryText(reading));
    }
    // Subnormals have fewer digits than normal values, and wider gaps.
    for (int i = 0; i < 20000; ++i) {
        // The shift clears the sign and the eleven exponent bits and leaves 52 random fraction
        // bits, which makes a subnormal or zero.
        const double value = fromBits<double>(random() >> 12);
        ASSERT_EQ(shortestDoubleText(value), libraryText(value)) << libraryText(value);
    }
    // 9007199254740993 is 2^53 + 1, which no double can hold, so the literal is already rounded.
    // 5e-324 and 1.7976931348623157e308 are the smallest and largest positive doubles.
    const double edgeCases[] = {0.0,
                                -0.0,
                                0.1,
                                1e23,
                                9007199254740993.0,
                                5e-324,
                                1.7976931348623157e308,
                                33056.265173879,
                                0.007034447000023647,
                                1e22,
                                123456789012345678.0};
    for (const double value : edgeCases) EXPECT_EQ(shortestDoubleText(value), libraryText(value)) << value;
    // Powers of two sit where the gap to the next value below is half the gap above.
    for (int power = -1074; power <= 1023; ++power) {
        const double twos = std::ldexp(1.0, power);
        for (const double value : {twos, std::nextafter(twos, 0.0), std::nextafter(twos, INFINITY)})
            ASSERT_EQ(shortestDoubleText(value), libraryText(value)) << power;
        const float single = std::ldexp(1.0f, power);
        // Outside these powers the float has become zero or infinity, as with 2^-150 or 2^128, and
        // is no power of two any more.
        if (power >= -149 && power <= 127) {
            ASSERT_EQ(shortestFloatText(single), libraryText(single)) << power;
        }
    }
}

TEST(ParseDecimal, AcceptsWhatTheLibraryReadsWhole) {
    const char* texts[] = {"0",      "12",   "-0",   "-0.5", "1.",  ".25",   "0.000001", "86400", "1e3",
                           "2.5E-2", "1e+2", "007",  "",     "+1",  " 1",    "1 ",       ".",     "-",
                           "1e",     "1e+",  "0x10", "inf",  "nan", "1.2.3", "1e400",    "--1",   "1,5"};
    for (const char* text : texts) {
        const std::string_view view(text);
        double expected = 0;
        const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), expected);
        // The library must consume the whole text and give a finite number. So "1 " and "0x10"
        // fail by stopping early, "1e400" by its range, and "inf" and "nan" by not being finite,
        // though from_chars reads them.
        const bool libraryReadsWhole =
            !view.empty() && error == std::errc{} && end == view.data() + view.size() && std::isfinite(expected);
        const std::optional<double> parsed = parseDecimal(view);
        EXPECT_EQ(parsed.has_value(), libraryReadsWhole) << '"' << text << '"';
        // The line above has already reported a disagreement; both conditions are needed here so
        // that an empty result is not dereferenced and a failed library reading is not compared.
        if (parsed && libraryReadsWhole) {
            EXPECT_EQ(*parsed, expected) << text;
        }
    }
}

}  // namespace
}  // namespace froze
