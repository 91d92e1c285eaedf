// Texts of measured quantities for tables and labels, so every window writes a number the same
// way: fixed notation with the significant digits the quantity needs, e-notation only where the
// magnitude is beyond what a reader takes in at a glance. A band value that is none (no data,
// -307 dB) has no text at all: every table, sheet and workbook cell of one stays empty.
#pragma once

#include <QString>

class CNumberText {
public:
    /// Magnitudes from kSmallest up to (not including) kLargest are written in fixed notation.
    static constexpr double kSmallest = 1e-4;
    static constexpr double kLargest = 1e6;

    /// `value` with `digits` significant digits (at least 1): "0.00193", "0.850", "6.00",
    /// "1235"; outside the fixed range "2.10e+11". 0 is "0"; locale-free.
    static QString Significant(double value, int digits);

    /// BandValue's shortest form, as "%g" writes it ("42.1235", "1.5e-05").
    static constexpr int kShortest = -1;
    /// Whether a band value (a level in dB, a ratio, a coefficient) is one: not no data
    /// (CGfxCalc::kNoData and below, the "no value" of cleared functions included) and finite.
    static bool HasBandValue(double value);
    /// The cell text of a band value: `decimals` digits after the point ("%.*f", a value that
    /// rounds to zero without a sign), or the shortest form with kShortest; empty when
    /// HasBandValue says it is none. Locale-free.
    static QString BandValue(double value, int decimals = kShortest);
};
