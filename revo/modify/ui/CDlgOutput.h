// The model program's output window: a single modeless window showing a text (the calculators
// put tables of energies and loss factors into it). It exists at most once; closing it destroys
// it, and the next OpenOutputDialog makes a new one. Escape does not close it.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class CDlgOutput : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 5129;

    /// The window, null while it does not exist.
    static CDlgOutput* Instance();
    /// Empties the shown text when the window exists; else nothing.
    static void ClearText();
    /// Replaces the shown text when the window exists; else nothing.
    static void SetText(const QString& text);
    /// The shown text (empty without a window).
    static QString GetText();

    ~CDlgOutput() override;

    /// Closing destroys the window.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend CDlgOutput* OpenOutputDialog(QWidget* parent);
    explicit CDlgOutput(QWidget* parent);

    QPlainTextEdit* m_edit; // control 4566
};

/// Creates the output window on first use, shows it and returns it.
CDlgOutput* OpenOutputDialog(QWidget* parent);
