// The fields of Nastran bulk-data cards: reading an integer or a real from a field's text (blank
// is 0; Nastran's exponent shorthand "1.5-3" is 1.5e-3) and writing a real that fits a field of
// 8 or 16 columns. Reading never depends on the program's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NastranField {

/// The text between column `first` (1-based) and `first + width - 1`, shorter or empty when the
/// line ends before.
std::string_view Columns(std::string_view line, int first, int width);
/// The text without leading and trailing blanks (spaces and tabs).
std::string_view Trim(std::string_view text);

/// A whole number (optional sign and digits, blanks around); blank gives 0. False when the text
/// is something else or does not fit 32 bits.
bool ParseInt(std::string_view field, long long& out);
/// The longest real a field may hold, blanks around it not counted.
inline constexpr size_t kMaxRealField = 64;
/// A finite real in any of Nastran's forms ("1.", ".5", "1.5E3", "1.5D3", "1.5+3", "-2-4", "7");
/// blank gives 0. False for anything else, and for a text longer than kMaxRealField.
bool ParseReal(std::string_view field, double& out);

/// mantissa x 10^scale, negated when `negative`, when one multiplication or division of exact
/// doubles gives it correctly rounded (mantissa up to 2^53, |scale| up to 22); false otherwise.
inline bool ExactDecimal(uint64_t mantissa, int scale, bool negative, double& out)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa > (uint64_t(1) << 53))
        return false;
    double v = double(mantissa);
    if (mantissa != 0) {
        if (scale < -22 || scale > 22)
            return false;
        v = scale < 0 ? v / kPowers[-scale] : v * kPowers[scale];
    }
    out = negative ? -v : v;
    return true;
}

/// The value in at most `width` columns (8 or 16) with a decimal point, the nearest to it that
/// fits: of every form a field may hold (plain, "E" exponent, the exponent's sign alone, the point
/// anywhere, no leading zero), one with the most significant digits, the plain form first and
/// the shorthand exponent last among equals. `exact` tells whether the text reads back as the
/// same single-precision value.
std::string FormatReal(double value, int width, bool* exact = nullptr);
/// The text right-aligned in `width` columns; a longer text that is a number is written again to
/// fit, any other longer text is cut.
std::string FitText(std::string_view text, int width);

} // namespace NastranField
