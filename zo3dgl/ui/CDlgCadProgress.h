// The progress dialog of the CAD readers: a bar, the file being read and Cancel, shown over the
// window that reads (a child of it, so it stays above it and its Cancel in reach) while a reader
// works on the user-interface thread. The reader polls
// it between lines; the dialog then lets the program handle its events (after each step of the
// bar and a few times a second between, not on every line) so that windows keep painting and
// Cancel can be pressed; meanwhile no other window takes input and a call that writes is
// answered busy (CZoModalLoop). Closing the window or pressing Escape counts as Cancel: the
// reader stops and the dialog is closed by whoever opened it (the reader, or the import that
// goes on after the read), so it is never deleted under the reader.
#pragma once

#include "zo3dgl/ICadProgress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

class CDlgCadProgress : public QDialog, public ICadProgress {
    Q_OBJECT
public:
    explicit CDlgCadProgress(QWidget* parent = nullptr);
    ~CDlgCadProgress() override;

    /// Makes the readers show this dialog from now on, a child of `owner` (the window that reads;
    /// the active window once `owner` has gone or when none is given).
    static void Install(QWidget* owner = nullptr);

    void SetRange(int low, int high) override;
    void SetPos(int position) override;
    void SetText(const QString& text) override;
    int CheckCancel() override;

    /// The Cancel of the window that reads (it closes): the reader stops at its next check.
    void Cancel() { m_cancel = 1; }

    QProgressBar* GetBar() const { return m_bar; }
    QString GetText() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    QLabel* m_text;
    int m_cancel = 0;
    QElapsedTimer m_sincePump;
    int m_pumpedAt = 0; ///< the bar's value at the last pump
};
