/*
 * Offers the flat-sample commands for one part of two models as a bar that ends after a single
 * command. The constructor has the source make a sample for each slot and keeps the holders, whose
 * notices disable the matching button when the data goes away. OnCommand opens a sample,
 * calculates both or shows the graph, then closes the dialog whatever the outcome.
 */
#include "analyses/ui/CDlgWizL6FlatSample.h"

#include "framework/CZoCommandGuard.h"

#include "analyses/CFlatSampleCalc.h"
#include "analyses/IFlatSampleSource.h"
#include "analyses/ui/CWizardBarButtons.h"
#include "core/CHarloDoc.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/IHarloUserInteraction.h"
#include "framework/ui/CColorButton.h"
#include "shell/CHarloApp.h"

#include <QApplication>
#include <QThread>

namespace {

const QString kUpdateQuestion =
    QStringLiteral("Would you like to update the data?\nThis process will take several tens of minutes.");

} // namespace

CDlgWizL6FlatSample::CDlgWizL6FlatSample(IFlatSampleSource& source, int row, QWidget* parent)
    : QDialog(parent), m_source(source), m_row(row)
{
    setObjectName(QStringLiteral("Dialog24179"));
    setWindowTitle(QStringLiteral("Flat Sample"));
    CWizardBarButtons::Make(*this,
                            {{kFirstModel, "Flat Sample\n1st Model"},
                             {kSecondModel, "Flat Sample\n2nd Model"},
                             {kCalculate, "Calculate\nIL/Alpha"},
                             {kShow, "Show \nIL/Alpha"},
                             {kClose, "Close"}},
                            100, [this](int id) { CZoCommandGuard::Run([&] { OnCommand(id); }); });
    // Making the samples can take a while. Override cursors form a stack, so this call needs its
    // matching restore after the loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int slot = 0; slot < 2; ++slot) {
        m_holders[slot].Reset(m_source.MakeFlatSample(slot, m_row));
        // Slot and button are tied by arithmetic here and in OnCommand, so kSecondModel has to be
        // kFirstModel + 1. A slot without a sample leaves its button disabled.
        Button(kFirstModel + slot)->setEnabled(m_holders[slot].Get() != nullptr);
        // The notice may come on a worker that destroys the holder: the button follows there.
        m_holders[slot].SetNotice([this, slot] {
            // Widgets may be touched only on their own thread. On that thread the button is
            // disabled at once; from a worker the call is queued, and Qt drops it if the dialog is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, slot] { Button(kFirstModel + slot)->setEnabled(false); },
                QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
        });
    }
    QApplication::restoreOverrideCursor();
    // A program without the IL/Alpha window (no main window) cannot show it; the button says so.
    const CHarloApp* app = CHarloApp::Current();
    if (!app || !app->HasWindowKind(CHarloApp::kFlatSampleIlAlphaGraph)) {
        Button(kShow)->setEnabled(false);
        Button(kShow)->setToolTip(QStringLiteral("The flat-sample IL/Alpha window is not available in this program."));
    }
}

CDlgWizL6FlatSample::~CDlgWizL6FlatSample() = default;

CColorButton* CDlgWizL6FlatSample::Button(int id) const
{
    return CWizardBarButtons::Find(*this, id);
}

// Runs the calculation for slot 0, then slot 1, asking the source for the results again instead of
// using m_holders. A slot without a flat sample is skipped and does not count as a failure, while
// a failed first slot leaves the second one uncalculated.
bool CDlgWizL6FlatSample::Calculate()
{
    for (int slot = 0; slot < 2; ++slot) {
        CMirelData* holder = m_source.GetPartResult(slot, m_row);
        if (!holder || !holder->GetFlatSample())
            continue;
        // A cancelled run or a case that failed is no complete calculation.
        if (!CFlatSampleCalc(holder->GetFlatSample()).Run())
            return false;
    }
    return true;
}

void CDlgWizL6FlatSample::OnCommand(int id)
{
    CHarloApp* app = CHarloApp::Current();
    switch (id) {
    case kFirstModel:
    case kSecondModel: {
        const int slot = id - kFirstModel;
        if (CMirelData* holder = m_holders[slot].Get(); holder && app)
            app->OpenFlatSample(holder, m_source.GetModelIndex(slot));
        break;
    }
    case kCalculate: {
        // Declining leaves only the switch: nothing is calculated, but the bar still closes below.
        if (HarloUser().AskOkCancel(kUpdateQuestion) != IHarloUserInteraction::Answer::Ok)
            break;
        const bool ok = Calculate();
        // The document is marked as modified only after a complete run; a failed or cancelled one
        // just shows the failure message.
        if (ok && app)
            if (CHarloDoc* doc = app->GetHarloDoc())
                doc->SetModifiedFlag();
        HarloUser().ShowMessage(ok ? CHarloDoc::kProcessComplete : CHarloDoc::kProcessFailed);
        break;
    }
    case kShow:
        if (app)
            app->OpenFlatSampleIlAlphaGraph(m_source.GetSystem(0), m_source.GetModelIndex(0), m_source.GetSystem(1),
                                            m_source.GetModelIndex(1), m_row);
        break;
    default:
        break;
    }
    // Reached by every command, including ids the switch does not know. Only kClose gives
    // Rejected; a declined or failed calculation also ends as Accepted, so the result does not
    // tell whether anything was calculated.
    done(id == kClose ? QDialog::Rejected : QDialog::Accepted);
}
