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

} // namespace
