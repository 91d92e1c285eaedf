#include "views/ui/CDlgCavPcView.h"

#include "modify/ui/CDlgTrimAbsGraph.h"
#include "model/CHSEAResultData.h"

#include "views/CCavPcView.h"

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
    return {QStringLiteral("Power contribution"), QStringLiteral("Contribution (%)"), QStringLiteral("SPL"), QStringLiteral("Each subsystem (%)"), QStringLiteral("Trim absorption (%)")};
}

} // namespace

CDlgCavPcView::CDlgCavPcView(CHSEAResultData* result, const QString& cavity, QWidget* parent)
    : CDlgCavPcView(nullptr, std::make_unique<CCavPcView>(result, cavity, CCavPcView::Announce(), DefaultWeighting()), parent)
{
}

CDlgCavPcView::CDlgCavPcView(CCavPcView& view, QWidget* parent) : CDlgCavPcView(&view, nullptr, parent) {}

CDlgCavPcView::CDlgCavPcView(CCavPcView* view, std::unique_ptr<CCavPcView> owned, QWidget* parent)
    : CDlgCavViewBase(view, std::move(owned), 100, ViewLabels(), parent)
{
}

void CDlgCavPcView::ApplyReference(const QString& name)
{
    static_cast<CCavPcView&>(View()).SetReferenceAndReset(name);
}

void CDlgCavPcView::ShowAbsorptionChart(int row)
{
    const CCavViewBase& view = View();
    if (row < 0 || row >= view.GetRowTable().GetCount() || !view.GetResult())
        return;
    // One chart at a time: an open one is given the row, else it is made for the cavity.
    auto* chart = GetTrimAbsGraphDialog();
    if (!chart)
        chart = OpenTrimAbsGraphDialog(view.GetResult()->GetProject(), view.GetCavity(), this);
    if (chart)
        chart->SetCavity(view.GetRowTable().GetAt(row), view.GetFactor(CCavViewBase::kAbsorptionFactors, row));
}
