// The shell base-plate dialog: every shell with its plate's thickness, masses, area and
// perimeter; the chosen shell's plate values with Apply; its modulus and loss-factor spectra in
// their tables. Every edit goes to the working copy; OK writes the changed shells back and
// closes, Cancel closes without a change. One modeless instance at most (OpenModifyShellDialog);
// it deletes itself when it closes.
#pragma once

#include "modify/CDlgModifyShell.h"

#include <QDialog>

#include <map>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgModifyShellWnd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyShellWnd(int modelIndex, QWidget* parent = nullptr);
    ~CDlgModifyShellWnd() override;

    CDlgModifyShell& Logic() { return *m_logic; }
    QTableWidget* GetShellList() const { return m_list; }
    QLineEdit* GetEdit(int id) const;
    QPushButton* GetButton(int id) const;
    /// Chooses the shell's row as a user would; false when it is not listed.
    bool SelectShell(const QString& shell);
    /// Takes note of spectra changed in their tables (also when the dialog is activated).
    void Refresh();

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FillList();
    void FillRow(int row);
    void ShowRow(int row);
    void WriteEdits();
    void ReadEdits();
    void OnApply();
    void OnSpectrum(bool lossFactor);
    void UpdateControls();

    std::unique_ptr<CDlgModifyShell> m_logic;
    QTableWidget* m_list;
    std::map<int, QLineEdit*> m_edits;
    QLineEdit* m_name;
    QPushButton* m_ok;
};

/// The one shell dialog: made and shown for the model, null when one is open already.
CDlgModifyShellWnd* OpenModifyShellDialog(int modelIndex, QWidget* parent);
/// The open shell dialog, null when none.
CDlgModifyShellWnd* GetModifyShellDialog();
/// Closes the open one without committing.
void CloseModifyShellDialog();
