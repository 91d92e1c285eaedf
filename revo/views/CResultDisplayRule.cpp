/*
 * Decides how a band function's value is shown from the function's class, its element type id and
 * the column. ShownValue is the main path: IsMissing filters first, then IsWeightedColumn, which
 * excludes what IsDifferenceColumn finds, decides whether the A-weighting is applied. QuantityText
 * and AxisLabel map type ids to wording and give an empty string for ids they do not list. Nothing
 * is stored between calls.
 */
#include "views/CResultDisplayRule.h"

#include "views/CCompTableData.h"

#include "model/CDBFunc.h"

#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"

#include <cmath>

namespace {

const QString kDiffHeading = QStringLiteral("Diff.");
const QString kExtDiffHeading = QStringLiteral("Ext. Diff.");

} // namespace

namespace {

/// A function of the level classes, which mark a missing value with -307.
bool HasNoDataMarks(const CMElement* element)
{
    return dynamic_cast<const CDBFunc*>(element) || dynamic_cast<const CMultiDBFunc*>(element)
        || dynamic_cast<const CCavityDBFunc*>(element);
}

/// Quantities that are no level even in a level class: "All Results" of energies and of
/// energy ratios holds joules and plain ratios (about 1e-6), which two decimals show as 0.00.
bool IsLinearQuantity(int typeId)
{
    switch (typeId) {
    case ElementType::InputPowerFunc:
    case ElementType::ModalDensity:
    case ElementType::EnergyFunc:
    case ElementType::OneWattEnergies:
    case ElementType::EnergyRatio:
    case ElementType::InputFuncKind2:
    // This type is also written as a bare number in QuantityText and AxisLabel, so a change to it
    // has to reach all three lists.
    case 65:
    case ElementType::InputFuncKind3: return true;
    default: return false;
    }
}

} // namespace

bool CResultDisplayRule::IsDecibel(const CMElement* element)
{
    // The class is tested first, which also keeps GetID from being called on null. A CDBFunc
    // holding EnergyRatio is no decibel function here, yet IsMissing still reads its -307 as a
    // gap.
    return HasNoDataMarks(element) && !IsLinearQuantity(element->GetID());
}

bool CResultDisplayRule::IsDifferenceColumn(const CZoFuncElement* function, int column, bool comparison)
{
    if (!function || column < 0 || column >= function->GetValuesPerPoint())
        return false;
    // In a comparison the position decides, whatever the heading says; otherwise a column counts
    // only when its heading matches exactly.
    if (comparison && CCompTableData::IsComparisonShape(function) && column >= 2)
        return true;
    const QString heading = CCompTableData::ColumnHeading(function, column);
    return heading == kDiffHeading || heading == kExtDiffHeading;
}

bool CResultDisplayRule::IsWeightedColumn(const CZoFuncElement* function, int column, bool aWeighting,
                                          bool comparison)
{
    return aWeighting && function && function->GetID() == ElementType::CavitySpl
        && !IsDifferenceColumn(function, column, comparison);
}

bool CResultDisplayRule::IsMissing(const CMElement* element, double value)
{
    // Outside the level classes a finite value such as -400 is valid data; inside them -307 and
    // anything below it is a gap.
    return !std::isfinite(value) || (HasNoDataMarks(element) && IsNoData(value));
}

double CResultDisplayRule::ShownValue(const CZoFuncElement* function, int column, double freq, double value,
                                      bool aWeighting, bool comparison)
{
    // Missing values must leave before the weighting: A-weighting is about +1.2 dB at 2 kHz, so a
    // weighted -307 would become about -305.8 and no longer be recognised as missing.
    if (IsMissing(function, value))
        return kNoData;
    return IsWeightedColumn(function, column, aWeighting, comparison) ? GetAWeightingDecibel(freq, value) : value;
}

QString CResultDisplayRule::QuantityText(int typeId, bool aWeighting)
{
    switch (typeId) {
    case ElementType::InputPowerFunc: return QStringLiteral("Power [W]");
    case ElementType::ModalDensity: return QStringLiteral("Modal density [modes/(rad/s)]");
    case ElementType::EnergyFunc: return QStringLiteral("Energy [J]");
    case ElementType::OneWattEnergies: return QStringLiteral("Modal energy [energy/(modal density)]");
    case ElementType::VelocityLevels: return QStringLiteral("Velocity level [dB re 1 m/s]");
    case ElementType::CavitySpl:
        return aWeighting ? QStringLiteral("Sound pressure level [dB(A) re 2E-5 Pa], A-weighted")
                          : QStringLiteral("Sound pressure level [dB re 2E-5 Pa], unweighted");
    case ElementType::InputFuncKind2: return QStringLiteral("Pressure [Pa]");
    case 65: return QStringLiteral("Force [N]");
    case ElementType::InputFuncKind3: return QStringLiteral("Velocity [m/s]");
    case ElementType::TrimInsertionLoss: return QStringLiteral("Level [dB]");
    default: return QString();
    }
}

QString CResultDisplayRule::AxisLabel(int typeId, bool aWeighting)
{
    switch (typeId) {
    case ElementType::InputPowerFunc: return QStringLiteral("W");
    case ElementType::ModalDensity: return QStringLiteral("Modes/(rad/s)");
    case ElementType::EnergyFunc: return QStringLiteral("J");
    case ElementType::OneWattEnergies: return QStringLiteral("Energy/(Modal Density)");
    case ElementType::VelocityLevels: return QStringLiteral("dB (ref=1m/s)");
    case ElementType::CavitySpl:
        return aWeighting ? QStringLiteral("dB(A) (ref=2E-5Pa)") : QStringLiteral("dB (ref=2E-5Pa)");
    case ElementType::InputFuncKind2: return QStringLiteral("Pa");
    case 65: return QStringLiteral("N");
    case ElementType::InputFuncKind3: return QStringLiteral("m/s");
    case ElementType::TrimInsertionLoss: return QStringLiteral("dB");
    default: return QString();
    }
}

QString CResultDisplayRule::CopyUnit(const CMElement* element, bool aWeighting)
{
    // Only sound pressure levels take the weighting: other levels are never copied as dB(A).
    const bool weighted = aWeighting && element && element->GetID() == ElementType::CavitySpl;
    // Other elements, null included, get the plain unit, even when they hold no levels.
    return weighted ? QStringLiteral(" [dB (A-Weighting)]") : QStringLiteral(" [dB]");
}
