/*
 * Adds to the common cavity viewer window the editing of power factors, the trim absorption chart
 * and the comparison with an IL0 model. EditFactor asks the user, and ApplyPowerFactor either
 * stores the factor or passes the row to OpenIL0Model. That method finds or builds the model, gets
 * its result through the viewer and opens a second window on it. Each of these steps can fail or
 * be declined, and the method then returns null with the remaining steps undone.
 */
#include "views/ui/CDlgCavPcView.h"

#include "framework/ui/CZoModalDialogs.h"

#include "views/ui/CContributionViewers.h"
#include "views/ui/CDlgUserContWnd.h"
#include "views/ui/CViewClipboard.h"

#include "modify/CTrimOpt.h"
#include "modify/ui/CDlgTrimAbsGraph.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoUserInteraction.h"
#include "shell/CDlgUserCont.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/CTrimOptDocument.h"

#include "gfx/CGfxUtil.h"

#include "views/CCavPcView.h"
#include "views/RevoViewsStringIds.h"

#include <QApplication>

#include <algorithm>

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

namespace {

// Weighting is 1 only when active options exist and their filter is 1; otherwise it is 0.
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
    : CDlgCavPcView(nullptr,
                    std::make_unique<CCavPcView>(result, cavity, CContributionViewers::Announce(result), DefaultWeighting()),
                    parent)
{
}

CDlgCavPcView::CDlgCavPcView(CCavPcView& view, QWidget* parent) : CDlgCavPcView(&view, nullptr, parent) {}

CDlgCavPcView::CDlgCavPcView(CCavPcView* view, std::unique_ptr<CCavPcView> owned, QWidget* parent)
    : CDlgCavViewBase(view, std::move(owned), 100, ViewLabels(), parent)
{
}

void CDlgCavPcView::ApplyReference(const QString& name)
{
    // The cast relies on the constructors, which accept nothing but a CCavPcView.
    static_cast<CCavPcView&>(View()).SetReferenceAndReset(name);
}

void CDlgCavPcView::ShowAbsorptionChart(int row)
{
    const CCavViewBase& view = View();
    // Without a valid row there is no name or factor to chart, and without a result no project to
    // open the chart for.
    if (row < 0 || row >= view.GetRowTable().GetCount() || !view.GetResult())
        return;
    // One chart at a time: an open one is given the row, else it is made for the cavity.
    auto* chart = GetTrimAbsGraphDialog();
    if (!chart)
        chart = OpenTrimAbsGraphDialog(view.GetResult()->GetProject(), view.GetCavity(), this);
    if (chart)
        chart->SetCavity(view.GetRowTable().GetAt(row), view.GetFactor(CCavViewBase::kAbsorptionFactors, row));
}

void CDlgCavPcView::EditFactor(int row)
{
    CCavViewBase& view = View();
    // Only the each-part view has the form with the extra choices; the other views use the common
    // editor.
    if (view.GetView() != CCavPcView::kEachPart) {
        CDlgCavViewBase::EditFactor(row);
        return;
    }
    if (row < 0 || row >= view.GetRowTable().GetCount())
        return;
    CDlgUserCont form;
    form.m_name = view.GetRowTable().GetAt(row);
    form.m_percent = float(view.GetFactor(CCavViewBase::kContributionFactors, row));
    CDlgUserContWnd dialog(form, this);
    // A cancelled form changes nothing, since the reference is cleared only in ApplyPowerFactor.
    if (CZoModalDialogs::Exec(dialog) == QDialog::Accepted)
        ApplyPowerFactor(row, form.m_choice, form.m_value);
}

// Separate from the form, so a choice can be applied without showing the dialog. The reference is
// cleared for every choice, the IL0 model included, even if that model is then not opened.
void CDlgCavPcView::ApplyPowerFactor(int row, int choice, double value)
{
    ClearReference();
    if (choice == CDlgUserCont::kIL0Model) {
        OpenIL0Model(row);
        return;
    }
    // A removed row gets factor 0 and a negative value is raised to 0: -0.5 is stored as 0, 1.5 as
    // it is.
    View().SetFactor(CCavViewBase::kContributionFactors, row, choice == CDlgUserCont::kRemoveRow ? 0.0 : std::max(0.0, value));
    UpdateView();
}

QWidget* CDlgCavPcView::OpenIL0Model(int row)
{
    auto& view = static_cast<CCavPcView&>(View());
    // The open document is the project context the viewer runs in.
    auto* doc = dynamic_cast<CRevoDoc*>(&RevoContext());
    if (!doc || row < 0 || row >= view.GetRowTable().GetCount())
        return nullptr;
    const QString rowName = view.GetRowTable().GetAt(row);
    // A model built earlier is found by its name, so the question and the build below run only the
    // first time.
    CHSEAProject* model = doc->GetProject().FindModelProject(CCavPcView::IL0ModelName(rowName));
    if (!model) {
        if (CViewClipboard::Message(RevoViewsText(RevoViewsStr::MsgBuildIL0Model),
                                    IRevoUserInteraction::kOkCancel | IRevoUserInteraction::kIconInformation) !=
            IRevoUserInteraction::kIdOk)
            return nullptr;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // CreateIL0Model gets the cavity name without its wave sign; the copy leaves the viewer's
        // own name intact for Open below.
        QString cavity = view.GetCavity();
        CGfxUtil::RemoveWaveSign(cavity);
        CTrimOptDocument trimDoc(*doc);
        CTrimOpt opt(&trimDoc);
        // The viewer compares every band, not the optimisation's chosen ones.
        std::fill(opt.GetBandFlags().begin(), opt.GetBandFlags().end(), 1);
        model = opt.CreateIL0Model(rowName, cavity);
        // Restored before the failure message, so that the user does not answer it under a wait
        // cursor. Each setOverrideCursor needs its own restore, as Qt keeps them on a stack.
        QApplication::restoreOverrideCursor();
        if (!model) {
            CViewClipboard::Message(RevoViewsFormat(RevoViewsStr::MsgIL0ModelFailed, {rowName}),
                                    IRevoUserInteraction::kIconWarning);
            return nullptr;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CHSEAResultData* result = view.OpenIL0Result(model);
    QApplication::restoreOverrideCursor();
    // A model that was just built stays in the project when its result cannot be had; only the
    // window is not opened.
    if (!result) {
        CViewClipboard::Message(RevoViewsFormat(RevoViewsStr::MsgIL0ResultFailed, {model->GetName()}),
                                IRevoUserInteraction::kIconWarning);
        return nullptr;
    }
    // The result's viewer opens anew (an open one closes), beside this one.
    QWidget* window = CContributionViewers::Open(9600, result, view.GetCavity(), parentWidget());
    // The cast gives null when Open returned null or another kind of window, and the view is then
    // left alone. UpdateView is needed because SetView is called on the viewer, not through the
    // window's controls.
    if (auto* viewer = qobject_cast<CDlgCavPcView*>(window)) {
        viewer->View().SetView(CCavPcView::kContribution);
        viewer->UpdateView();
    }
    return window;
}
