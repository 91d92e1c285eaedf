// The chart settings a table element keeps in its keyed data, so that they are saved with the
// model document: value-axis scale type and range, the comparison's difference axis and its
// share of the chart height; and how a chart turns them into the ranges it draws. The axis
// settings dialog reads and writes them through `CCustomGraphSettings`.
#pragma once

#include <optional>
#include <utility>

class CMElement;

namespace TableKey {
inline constexpr int ScaleType = 3045;  ///< value-axis scale type (1 linear, 2 logarithmic)
inline constexpr int MainManual = 3050; ///< main axis: 0 automatic, 1 manual
inline constexpr int MainMin = 3055;
inline constexpr int MainMax = 3060;
inline constexpr int DiffManual = 3240; ///< difference axis: 0 automatic, 1 manual
inline constexpr int DiffMin = 3245;
inline constexpr int DiffMax = 3250;
inline constexpr int DiffShare = 3007; ///< share of the chart height of the difference axis
} // namespace TableKey

/// False when the element has no integer (real) item of that key.
bool GetTableIntSetting(const CMElement* element, int key, int& value);
bool GetTableRealSetting(const CMElement* element, int key, double& value);
/// Sets the item, adding it when absent (an item of the other kind under the key is replaced).
void SetTableIntSetting(CMElement* element, int key, int value);
void SetTableRealSetting(CMElement* element, int key, double value);

using AxisRange = std::optional<std::pair<double, double>>;

/// The main value axis's range: the stored range when the axis is manual (or, for a linear
/// kind, when the data have no positive range), else a decade range round the positive data
/// for a logarithmic kind, else none (automatic). A stored range whose minimum is not below
/// its maximum is automatic.
AxisRange MainAxisRange(const CMElement* element, bool decibel, double minPositive, double maxValue);
/// The comparison's difference axis: the stored range when manual and ordered, else none.
AxisRange DiffAxisRange(const CMElement* element);
/// The difference axis's share; absent, it is stored as 0.2 first.
double DiffAxisShare(CMElement* element);

/// The axis settings dialog's fields, read from and written to one table element.
struct CCustomGraphSettings {
    double mainMin = 0.0;
    double mainMax = 0.0;
    double diffMin = 0.0;
    double diffMax = 0.0;
    double share = 0.2;
    int mainMode = -1; ///< 0 automatic, 1 manual, -1 none
    int diffMode = -1;

    static constexpr double kMinShare = 0.1;
    static constexpr double kMaxShare = 0.9;

    /// The fields as the element stores them.
    void Read(const CMElement* element);
    /// Writes the main axis; the difference axis and share only when `comparison` (the dialog
    /// is bound to a comparison window). False, writing nothing, for a share outside 0.1..0.9.
    bool Write(CMElement* element, bool comparison) const;
};
