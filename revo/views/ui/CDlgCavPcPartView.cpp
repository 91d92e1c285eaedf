#include "views/ui/CDlgCavPcPartView.h"

#include "modify/ui/CDlgTrimAbsGraph.h"
#include "model/CHSEAResultData.h"

#include "views/CCavPcPartView.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

namespace {

[[maybe_unused]] int DefaultWeighting()
{
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    return options && options->m_weightingFilter == 1 ? 1 : 0;
}

QStringList ViewLabels()
{
    return {QStringLiteral("Transmitted power by part (%)"), QStringLiteral("Absorbed power by part (%)")};
}

} // namespace

CDlgCavPcPartView::CDlgCavPcPartView(CHSEAResultData* result, const QString& cavity, QWidget* parent)
    : CDlgCavPcPartView(nullptr, std::make_unique<CCavPcPartView>(result, cavity), parent)
{
}

CDlgCavPcPartView::CDlgCavPcPartView(CCavPcPartView& view, QWidget* parent) : CDlgCavPcPartView(&view, nullptr, parent) {}

CDlgCavPcPartView::CDlgCavPcPartView(CCavPcPartView* view, std::unique_ptr<CCavPcPartView> owned, QWidget* parent)
    : CDlgCavViewBase(view, std::move(owned), 75, ViewLabels(), parent)
{
}

void CDlgCavPcPartView::ShowAbsorptionChart(int row)
{
    const CCavViewBase& view = View();
    if (row < 0 || row >= view.GetRowTable().GetCount() || !view.GetResult())
        return;
    // One chart at a time: an open one is given the row, else it is made for the cavity.
    auto* chart = GetTrimAbsPartGraphDialog();
    if (!chart)
        chart = OpenTrimAbsPartGraphDialog(view.GetResult()->GetProject(), view.GetCavity(), this);
    if (chart)
        chart->SetCavity(view.GetRowTable().GetAt(row), view.GetFactor(CCavViewBase::kAbsorptionFactors, row));
}
