// What the model program's data and solver ask of the user and of the main frame: message boxes,
// the dialogs that choose a subsystem, progress and the wait cursor. The program answers through
// its windows; tests and the automation server answer through their own implementation, so all
// of this logic runs without a window.
#pragma once

#include <QString>

class CEtaMatrixCorrection;
class CZoSubsystemTable;

class IRevoUserInteraction {
public:
    /// Message-box flags and answers (the same values as CGfxUtil's warning box).
    static constexpr unsigned kOk = 0x0;
    static constexpr unsigned kOkCancel = 0x1;
    static constexpr unsigned kYesNoCancel = 0x3;
    static constexpr unsigned kYesNo = 0x4;
    static constexpr unsigned kIconError = 0x10;
    static constexpr unsigned kIconQuestion = 0x20;
    static constexpr unsigned kIconWarning = 0x30;
    static constexpr unsigned kIconInformation = 0x40;
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;
    static constexpr int kIdYes = 6;
    static constexpr int kIdNo = 7;

    virtual ~IRevoUserInteraction() = default;

    /// Shows a message (the text already formatted) and returns the answer.
    virtual int ShowMessage(const QString& text, unsigned flags = kIconWarning) = 0;

    /// The subsystem-replacement dialog: offers `candidates` (in table order) for the name that
    /// was not found; `cancelCaption`, when not empty, captions the Cancel button. True with the
    /// chosen name on OK, false on cancel.
    virtual bool ChooseReplacementSubsystem(const CZoSubsystemTable& candidates, const QString& notFound,
                                            const QString& cancelCaption, QString& chosen) = 0;

    /// The loss-factor matrix correction dialog over a check that corrected the matrix (the
    /// corrections are made already); kIdOk or, when `allowCancel`, kIdCancel. Without a window
    /// the corrections simply stand: kIdOk.
    virtual int ShowEtaMatrixCorrections(const CEtaMatrixCorrection& correction, bool allowCancel);

    // Progress of long operations in the main frame's status bar.
    virtual void SetProgressRange(int low, int high) = 0;
    virtual void BeginProgress() = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void StepProgress() = 0;
    virtual void EndProgress() = 0;
    /// Handles pending events between steps of a long loop.
    virtual void PumpMessages() = 0;
    // Wait cursor around operations without a progress bar (nested calls are counted).
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    /// The text of the last message shown since the previous call, then forgets it: the reason an
    /// automation member that failed gives its client (which sees no message box).
    QString TakeLastMessage()
    {
        QString text;
        text.swap(m_lastMessage);
        return text;
    }

protected:
    /// Implementations note every message they show.
    void NoteMessage(const QString& text) { m_lastMessage = text; }

private:
    QString m_lastMessage;
};

/// Answers every question the cautious way (Cancel, No, OK for a plain message), shows nothing
/// and keeps only the last message: the stand-in when no window and no test is attached.
class CHeadlessUserInteraction : public IRevoUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override;
    bool ChooseReplacementSubsystem(const CZoSubsystemTable&, const QString&, const QString&, QString& chosen) override
    {
        chosen.clear();
        return false;
    }
    void SetProgressRange(int, int) override {}
    void BeginProgress() override {}
    void SetStatusText(const QString&) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    void PumpMessages() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
};

/// The status bar's progress of one operation: begun with the scope (when `begin`), ended when
/// End is called or the scope ends, also when a failure ends the operation by an exception.
class CRevoProgressScope {
public:
    explicit CRevoProgressScope(IRevoUserInteraction& ui, bool begin = true) : m_ui(ui), m_on(begin)
    {
        if (m_on)
            m_ui.BeginProgress();
    }
    ~CRevoProgressScope() { End(); }
    CRevoProgressScope(const CRevoProgressScope&) = delete;
    CRevoProgressScope& operator=(const CRevoProgressScope&) = delete;
    /// Ends the progress now (once).
    void End()
    {
        if (m_on)
            m_ui.EndProgress();
        m_on = false;
    }

private:
    IRevoUserInteraction& m_ui;
    bool m_on;
};

/// Marks the time an automation client's call runs. Nobody watches the screen for it, so the
/// program's windows then show no message box or dialog: a message is kept for the client (see
/// TakeLastMessage) and a question gets the cautious answer, as without windows. Calls nest.
class CAutomationCallScope {
public:
    CAutomationCallScope();
    ~CAutomationCallScope();
    CAutomationCallScope(const CAutomationCallScope&) = delete;
    CAutomationCallScope& operator=(const CAutomationCallScope&) = delete;
    static bool IsActive();
};

/// Begins the wait cursor for one scope.
class CRevoWaitCursor {
public:
    explicit CRevoWaitCursor(IRevoUserInteraction& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~CRevoWaitCursor() { m_ui.EndWaitCursor(); }
    CRevoWaitCursor(const CRevoWaitCursor&) = delete;
    CRevoWaitCursor& operator=(const CRevoWaitCursor&) = delete;

private:
    IRevoUserInteraction& m_ui;
};
