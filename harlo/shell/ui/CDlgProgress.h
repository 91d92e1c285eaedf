// The progress window (dialog 1149) and the message window (dialog 1148): the windows that show
// the single progress and message instances of the logic (CProgressState, CImportMessageState).
// The logic owns its instance and, through the sink, its window; the window only shows what it
// is told. Cancel asks the running operation to stop at its next poll and sends message 0x2403
// to the parent; Escape does nothing in either window, and neither closes by itself. Cancel is no
// default button: only a click, or Space and Return once the user put the focus on it, press it.
#pragma once

#include "core/CProgressState.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

/// Message 0x2403, sent to the progress window's parent on Cancel: the window and its id.
class CProgressCancelEvent : public QEvent {
public:
    static constexpr int kMessage = 0x2403;
    static QEvent::Type EventType();
    explicit CProgressCancelEvent(QObject* window) : QEvent(EventType()), m_window(window) {}
    QObject* Window() const { return m_window; }
    int DialogId() const { return 1149; }

private:
    QObject* m_window;
};

class CDlgProgress : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1149;

    CDlgProgress(CProgressState& state, QWidget* parent);

    /// Shows the state's texts, bar and caption.
    void ShowState(const CProgressState& state);
    void EnableCancel(bool enable);
    QPushButton* CancelButton() const { return m_cancel; }
    QProgressBar* Bar() const { return m_bar; }
    QString LineText(int line) const;
    /// The operation is over: its state goes, the window shows no more of it (and may stay a
    /// moment longer, until the program is idle again).
    void Detach();

    /// Makes the windows of new progress and message instances (the program calls it once).
    static void Install();
    static void Uninstall();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override {}

private:
    void OnCancel();

    CProgressState* m_state;
    QProgressBar* m_bar;
    QLabel* m_lines[3];
    QPushButton* m_cancel;
};

class CDlgMsgImport : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1148;

    explicit CDlgMsgImport(QWidget* parent = nullptr);
    void SetMessage(const QString& text);
    QString GetMessage() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}

private:
    QLabel* m_text;
};
