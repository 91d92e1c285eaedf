/*
 * Adds to the common cavity viewer window what the by-part viewer needs: its labels, the
 * absorption chart of a row and a form for editing contribution factors. Edits go into the
 * viewer's factors, and UpdateView then shows the outcome. The chart is a shared dialog that is
 * reused while open.
 */
#include "views/ui/CDlgCavPcPartView.h"

#include "framework/ui/CZoModalDialogs.h"
#include "modify/ui/CDlgTrimAbsGraph.h"
#include "shell/CDlgUserCont.h"
#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgUserContWnd.h"
#include "model/CHSEAResultData.h"

#include "views/CCavPcPartView.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

#include <algorithm>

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
    : CDlgCavPcPartView(nullptr, std::make_unique<CCavPcPartView>(result, cavity, CContributionViewers::Announce(result)),
                        parent)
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
    // A row outside the table or a viewer without a result opens nothing; the result is needed for
    // its project.
    if (row < 0 || row >= view.GetRowTable().GetCount() || !view.GetResult())
        return;
    // One chart at a time: an open one is given the row, else it is made for the cavity.
    auto* chart = GetTrimAbsPartGraphDialog();
    if (!chart)
        chart = OpenTrimAbsPartGraphDialog(view.GetResult()->GetProject(), view.GetCavity(), this);
    if (chart)
        chart->SetCavity(view.GetRowTable().GetAt(row), view.GetFactor(CCavViewBase::kAbsorptionFactors, row));
}

void CDlgCavPcPartView::EditFactor(int row)
{
    CCavViewBase& view = View();
    // Decided by the kind of factor the current view uses, not by the view's number; other kinds
    // take the common editor.
    if (view.GetFactorKind(view.GetView()) != CCavViewBase::kContributionFactors) {
        CDlgCavViewBase::EditFactor(row);
        return;
    }
    if (row < 0 || row >= view.GetRowTable().GetCount())
        return;
    CDlgUserCont1 form;
    form.m_name = view.GetRowTable().GetAt(row);
    form.m_percent = float(view.GetFactor(CCavViewBase::kContributionFactors, row));
    CDlgUserContWnd dialog(form, this);
    // Cancelling returns before the reference or a factor is touched.
    if (CZoModalDialogs::Exec(dialog) != QDialog::Accepted)
        return;
    ClearReference();
    // Removing a row is stored as factor 0, and negative entries are raised to 0: -5 becomes 0,
    // while 20 stays 20.
    view.SetFactor(CCavViewBase::kContributionFactors, row,
                   form.m_choice == CDlgUserCont::kRemoveRow ? 0.0 : std::max(0.0, form.m_value));
    UpdateView();
}
