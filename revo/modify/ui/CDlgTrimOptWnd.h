// The trim optimisation dialog: the target cavities, the load cases and the bands, and OK that
// runs the optimisation on a worker thread with its progress shown and Cancel live, then opens
// the result dialog. One modeless instance at most (OpenTrimOptDialog); it deletes itself when it
// closes, and its result dialog goes with it.
#pragma once

#include "modify/CDlgTrimOpt.h"
#include "ui/CDlgTrimOptResultWnd.h"
#include "ui/CRunDialog.h"

#include "element/CMElementGuard.h"

#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

class CDlgTrimOptWnd : public CRunDialog {
    Q_OBJECT
public:
    /// `document` must outlive the dialog (the open document's).
    CDlgTrimOptWnd(std::unique_ptr<ITrimOptDocument> document, const QString& cavity, QWidget* parent = nullptr);
    ~CDlgTrimOptWnd() override;

    CDlgTrimOpt& Logic() { return *m_logic; }
    QListWidget* GetLoadCaseList() const { return m_loadCases; }
    QListWidget* GetBandList() const { return m_bands; }
    QListWidget* GetTargetList() const { return m_targets; }
    QProgressBar* GetProgressBar() const { return m_progress; }
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetCancelButton() const { return m_cancel; }
    CDlgTrimOptResultWnd* GetResultDialog() const { return m_result; }

    /// OK: runs (after the question) or shows the results when every shell is done.
    void accept() override;
    /// Cancel: stops a running optimisation, else closes.
    void reject() override;

signals:
    /// A run began (true) or ended (false).
    void runningChanged(bool running);

protected:
    bool IsRunWorking() const override;
    void RequestRunCancel() override;
    void Closed() override;

private:
    void ReadChecks();
    void FillTargets();
    void ShowResults();
    void OnProgress(const CTrimOpt::Progress& progress);
    /// The base model, its analytical data or a load case is going: the lists and the next run
    /// would read it, so the dialog closes (with its result dialog).
    void LetGo();

    std::unique_ptr<ITrimOptDocument> m_document;
    std::unique_ptr<CDlgTrimOpt> m_logic;
    QLineEdit* m_firstTarget;
    QListWidget* m_targets;
    QListWidget* m_loadCases;
    QListWidget* m_bands;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPointer<CDlgTrimOptResultWnd> m_result;
    std::vector<std::unique_ptr<CMElementGuard>> m_holds;
    bool m_gone = false;
};

/// Opens the dialog for the open document with `cavity` as the first target; null when one is
/// open already or no document is open.
CDlgTrimOptWnd* OpenTrimOptDialog(std::unique_ptr<ITrimOptDocument> document, const QString& cavity, QWidget* parent);
CDlgTrimOptWnd* GetTrimOptDialog();
void CloseTrimOptDialog();
