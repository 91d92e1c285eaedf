/*
 * Carries the program logic's questions and progress to the screen. A question takes one of two
 * paths, picked afresh on each call: the unattended answers while CAutomationCallScope is active,
 * else a modal window over m_owner. Progress calls update m_progress first, then bring the status
 * bar, if there is one, into line. BeginProgress and BeginWaitCursor share the count m_nCursors,
 * so each needs its matching End call.
 */
#include "ui/CRevoWindowInteraction.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgCorrectEtaMatrix.h"
#include "ui/CDlgReplaceSubsystem.h"
#include "ui/CProgressStatusBar.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CMainFrameProgress.h"

#include <QApplication>
#include <QCursor>

CRevoWindowInteraction::CRevoWindowInteraction(CMainFrameProgress& progress)
    : m_progress(progress)
{
}

void CRevoWindowInteraction::SetWindows(QWidget* owner, CProgressStatusBar* statusBar)
{
    // Both are kept as QPointer, which turns null when the widget is destroyed, so later calls
    // skip a status bar that is gone.
    m_owner = owner;
    m_statusBar = statusBar;
}

int CRevoWindowInteraction::ShowMessage(const QString& text, unsigned flags)
{
    // Noted before the branch, so the text is kept on both paths, box or no box.
    NoteMessage(text);
    if (CAutomationCallScope::IsActive())
        return m_unattended.ShowMessage(text, flags);
    return CRevoDialogMessages::ShowText(m_owner, text, flags);
}

bool CRevoWindowInteraction::ChooseReplacementSubsystem(const CZoSubsystemTable& candidates, const QString& notFound,
                                                        const QString& cancelCaption, QString& chosen)
{
    if (CAutomationCallScope::IsActive())
        return m_unattended.ChooseReplacementSubsystem(candidates, notFound, cancelCaption, chosen);
    CDlgReplaceSubsystem dlg(m_owner);
    dlg.SetSubsystemTable(candidates);
    dlg.SetSubsystemName(notFound);
    // An empty cancelCaption takes the cancel option away; the caption's text itself is not passed
    // on.
    dlg.SetCancelOption(!cancelCaption.isEmpty());
    chosen.clear();
    if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
        return false;
    chosen = dlg.GetNewSubsystemName();
    // OK without a name counts as no choice, so true comes only with a non-empty `chosen`.
    return !chosen.isEmpty();
}

int CRevoWindowInteraction::ShowEtaMatrixCorrections(const CEtaMatrixCorrection& correction, bool allowCancel)
{
    if (CAutomationCallScope::IsActive())
        return m_unattended.ShowEtaMatrixCorrections(correction, allowCancel);
    CDlgCorrectEtaMatrix dlg(correction, allowCancel, m_owner);
    return CZoModalDialogs::Exec(dlg) == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CRevoWindowInteraction::SetProgressRange(int low, int high)
{
    m_progress.SetProgressRange(low, high);
    // Reads the range back from m_progress, so the bar shows the range that is kept there.
    if (m_statusBar)
        m_statusBar->SetRange(m_progress.GetRangeLow(), m_progress.GetRangeHigh());
}

void CRevoWindowInteraction::BeginProgress()
{
    m_progress.BeginProgress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors: BeginWaitCursor inside a running progress makes the count 2, and
    // the wait cursor stays until both End calls have run.
    ++m_nCursors;
    if (m_statusBar) {
        m_statusBar->SetProgressText(m_progress.GetStatusText());
        m_statusBar->ShowProgress(true);
    }
}

void CRevoWindowInteraction::SetStatusText(const QString& text)
{
    m_progress.SetStatusText(text);
    if (m_statusBar)
        m_statusBar->SetProgressText(text);
}

void CRevoWindowInteraction::StepProgress()
{
    // The bar is painted before the pending events run, so the step shows at once.
    m_progress.StepProgress();
    if (m_statusBar)
        m_statusBar->SetPosition(m_progress.GetPosition());
}

void CRevoWindowInteraction::EndProgress()
{
    m_progress.EndProgress(); // ends the wait cursor it counts itself
    if (m_statusBar)
        m_statusBar->ShowProgress(false);
    // An End without a Begin must not pop an override cursor that other code has set.
    if (m_nCursors > 0) {
        --m_nCursors;
        QApplication::restoreOverrideCursor();
    }
}

void CRevoWindowInteraction::PumpMessages()
{
    m_progress.PumpMessages();
}

void CRevoWindowInteraction::BeginWaitCursor()
{
    m_progress.BeginWaitCursor();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_nCursors;
}

void CRevoWindowInteraction::EndWaitCursor()
{
    m_progress.EndWaitCursor();
    if (m_nCursors > 0) {
        --m_nCursors;
        QApplication::restoreOverrideCursor();
    }
}
