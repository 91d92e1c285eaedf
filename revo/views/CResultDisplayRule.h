// How every result window shows the values of a band function: which values are sound pressure
// levels that take the A-weighting the options ask for, which columns hold differences of levels
// (never weighted: a difference of two levels is the same with or without the weighting), which
// values are missing ("---" in the grid and the copy, never drawn), and the quantity, unit and
// weighting its title and value axis name. The grid, its copy text and the chart all ask here,
// so that they cannot disagree.
#pragma once

#include <QString>

#include <limits>

class CMElement;
class CZoFuncElement;

class CResultDisplayRule {
public:
    static constexpr double kNoData = -307.0;

    /// A function of levels in decibels (its missing values are -307); a level class holding
    /// energies, powers or ratios (a comparison of results) is none.
    static bool IsDecibel(const CMElement* element);
    /// Column `column` (from 0) holds a difference of levels: headed "Diff." or "Ext. Diff.",
    /// or, in a comparison window, one of a comparison's last two columns.
    static bool IsDifferenceColumn(const CZoFuncElement* function, int column, bool comparison);
    /// The column is shown A-weighted: a sound pressure level (element type 54) that is no
    /// difference, while the options ask for the A-weighting.
    static bool IsWeightedColumn(const CZoFuncElement* function, int column, bool aWeighting, bool comparison);
    /// The value is missing: not finite, or at or below -307 in a function of the level classes.
    static bool IsMissing(const CMElement* element, double value);
    /// A level or a value derived from levels is missing: not finite, or at or below -307.
    static bool IsNoData(double value) { return !(value > kNoData && value < std::numeric_limits<double>::infinity()); }
    /// A value as the window shows it at `freq`: A-weighted where the column is; a missing value
    /// stays kNoData.
    static double ShownValue(const CZoFuncElement* function, int column, double freq, double value, bool aWeighting,
                             bool comparison);

    /// The quantity with its unit and, for levels that can be weighted, the weighting:
    /// "Sound pressure level [dB(A) re 2E-5 Pa], A-weighted"; empty for an unknown type.
    static QString QuantityText(int typeId, bool aWeighting);
    /// The chart's value-axis label of an element type ("W", "dB(A) (ref=2E-5Pa)", ...); empty
    /// when none.
    static QString AxisLabel(int typeId, bool aWeighting);
    /// The copy text's unit after the title: " [dB (A-Weighting)]" or " [dB]".
    static QString CopyUnit(const CMElement* element, bool aWeighting);
};
