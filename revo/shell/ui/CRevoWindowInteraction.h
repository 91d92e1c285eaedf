// The model program's answers to its logic when it runs with windows: message boxes (through the
// dialogs' replaceable handler, so tests answer them), the replacement-subsystem dialog, and the
// progress of long operations, kept in the application's CMainFrameProgress (which mirrors it
// into the shared progress memory) and shown in the main frame's status bar with a wait cursor.
// While an automation client's call runs (CAutomationCallScope) it opens no modal window: it
// answers as the program does without windows and keeps the message for the client.
#pragma once

#include "model/IRevoUserInteraction.h"

#include <QPointer>

class CMainFrameProgress;
class CProgressStatusBar;
class QWidget;

class CRevoWindowInteraction : public IRevoUserInteraction {
public:
    explicit CRevoWindowInteraction(CMainFrameProgress& progress);

    /// The window that owns message boxes and the status bar that shows progress (both may be
    /// null: then only the state is kept).
    void SetWindows(QWidget* owner, CProgressStatusBar* statusBar);

    int ShowMessage(const QString& text, unsigned flags) override;
    bool ChooseReplacementSubsystem(const CZoSubsystemTable& candidates, const QString& notFound,
                                    const QString& cancelCaption, QString& chosen) override;
    /// The loss-factor matrix correction dialog, modal.
    int ShowEtaMatrixCorrections(const CEtaMatrixCorrection& correction, bool allowCancel) override;
    void SetProgressRange(int low, int high) override;
    void BeginProgress() override;
    void SetStatusText(const QString& text) override;
    void StepProgress() override;
    void EndProgress() override;
    void PumpMessages() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    CMainFrameProgress& m_progress;
    CHeadlessUserInteraction m_unattended; ///< the answers during an automation call
    QPointer<QWidget> m_owner;
    QPointer<CProgressStatusBar> m_statusBar;
    int m_nCursors = 0;
};
