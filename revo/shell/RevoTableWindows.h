// Which table window shows an element: power-contribution tables (type 56) open in
// "PCDataView", comparison data (names ending with the comparison suffix, string 7835) in
// "CompView", every other table in "DataView". Elements that are neither result tables nor band
// functions have no table window.
#pragma once

#include <QString>

class CMElement;

namespace RevoTableWindow {
inline const QString kDataView = QStringLiteral("DataView");
inline const QString kPowerContributionView = QStringLiteral("PCDataView");
inline const QString kComparisonView = QStringLiteral("CompView");
} // namespace RevoTableWindow

/// True when the element's name ends with the comparison-data suffix.
bool IsComparisonDataName(const CMElement* element);
/// True for elements a table window can show (result tables and band functions).
bool IsTableDataElement(const CMElement* element);
/// The document name of the template that shows the element; empty when none does.
QString RevoTableTemplateFor(const CMElement* element);
