// Texts of measured quantities for tables and labels, so every window writes a number the same
// way: fixed notation with the significant digits the quantity needs, e-notation only where the
// magnitude is beyond what a reader takes in at a glance.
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
};
