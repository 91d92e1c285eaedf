#include "gfx/CNumberText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NumberTextTest, FixedWithTheSignificantDigitsAndENotationOnlyOutsideTheRange)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {1.93e-3, 3, "0.00193"},   // a power in watts, as the power flow lists it
        {0.85, 3, "0.850"},        // an area in square metres
        {6.0, 3, "6.00"},
        {-42.125, 3, "-42.1"},
        {1234.6, 3, "1235"},       // whole digits are never cut
        {9.996, 3, "10.0"},        // rounding into the next decade keeps three digits
        {0.0, 3, "0"},
        {2.1e11, 3, "2.10e+11"},   // Young's modulus in pascals: the range demands it
        {4.2e-7, 2, "4.2e-07"},
        {1e-4, 2, "0.00010"},      // the smallest magnitude still written in full
        {999999.0, 3, "999999"},
        {1e6, 3, "1.00e+06"},
        {5.0, 0, "5"},             // fewer than one digit is one
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNumberText::Significant(c.value, c.digits), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(CNumberText::Significant(std::numeric_limits<double>::infinity(), 3), QStringLiteral("inf"));
}

// A band value that is none has no text, whatever the form asked for: no data (-307 dB), the
// "no value" of a cleared function far below it, and what is not finite. Every other value is
// written, 0 dB included, without a sign where it rounds to zero.
TEST(NumberTextTest, ABandValueThatIsNoneHasNoTextAndEveryOtherOneIsWritten)
{
    constexpr double kNone[] = {-307.0, -3.4028234663852886e+38, -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
    for (double v : kNone) {
        EXPECT_FALSE(CNumberText::HasBandValue(v)) << v;
        for (int decimals : {CNumberText::kShortest, 0, 1, 4})
            EXPECT_EQ(CNumberText::BandValue(v, decimals), QString()) << v << " with " << decimals;
    }
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 4, "0.0000"}, {0.0, CNumberText::kShortest, "0"}, {94.37512, 4, "94.3751"}, {-9.3663, 1, "-9.4"},
        {-306.9, 1, "-306.9"}, {1.5e-5, CNumberText::kShortest, "1.5e-05"}, {42.123456, CNumberText::kShortest, "42.1235"},
        // A value that rounds to zero shows "0.0", never "-0.0" (residual rows are differences).
        {-0.04, 1, "0.0"}, {0.04, 1, "0.0"}, {-0.06, 1, "-0.1"}, {-10.04, 1, "-10.0"}, {-0.0004, 3, "0.000"},
        {-0.0006, 3, "-0.001"}, {-100.0, 1, "-100.0"}, {-0.0, 1, "0.0"}, {-0.4, 0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CNumberText::HasBandValue(c.value)) << c.value;
        EXPECT_EQ(CNumberText::BandValue(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    }
}

} // namespace
