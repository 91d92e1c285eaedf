/*
 * Chooses the table window for an element from its class, its id and its name, in that order.
 */
#include "shell/RevoTableWindows.h"

#include "shell/RevoAppStringIds.h"

#include "model/CZoTableData.h"

#include "element/CZoFuncElement.h"
#include "element/ElementTypes.h"

bool IsComparisonDataName(const CMElement* element)
{
    const QString suffix = RevoAppText(RevoAppStr::ComparisonSuffix);
    // Every name ends with an empty string, so an empty suffix would match all elements.
    return element && !suffix.isEmpty() && element->GetName().endsWith(suffix);
}

bool IsTableDataElement(const CMElement* element)
{
    // A null element gives false, which also protects the GetID call in RevoTableTemplateFor.
    return dynamic_cast<const CZoTableData*>(element) || dynamic_cast<const CZoFuncElement*>(element);
}

QString RevoTableTemplateFor(const CMElement* element)
{
    if (!IsTableDataElement(element))
        return {};
    // Tested before the name, so a contribution table whose name carries the suffix still opens
    // here.
    if (element->GetID() == ElementType::ContributionTable)
        return RevoTableWindow::kPowerContributionView;
    if (IsComparisonDataName(element))
        return RevoTableWindow::kComparisonView;
    return RevoTableWindow::kDataView;
}
