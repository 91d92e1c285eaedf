// The fields of Nastran bulk-data cards: reading an integer or a real from a field's text (blank
// is 0; Nastran's exponent shorthand "1.5-3" is 1.5e-3) and writing a real that fits a field of
// 8 or 16 columns. Reading never depends on the program's locale.
#pragma once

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
/// A finite real in any of Nastran's forms ("1.", ".5", "1.5E3", "1.5D3", "1.5+3", "-2-4", "7");
/// blank gives 0. False for anything else.
bool ParseReal(std::string_view field, double& out);

/// The value in at most `width` columns (8 or 16), with a decimal point, in the shorthand
/// exponent form when needed; the most digits that fit. `exact` tells whether the text reads back
/// as the same single-precision value.
std::string FormatReal(double value, int width, bool* exact = nullptr);
/// The text right-aligned in `width` columns; a longer text that is a number is written again to
/// fit, any other longer text is cut.
std::string FitText(std::string_view text, int width);

} // namespace NastranField
