// The leak dialog: two cavity boxes, the shells between the chosen cavities, the chosen shell's
// leaks, and buttons for adding, editing and deleting leaks (the sizes in the properties window).
// Every edit goes to the working copy; OK commits it, recomputes the model and closes, Cancel
// closes without a change. One modeless instance at most (OpenLeakClfDialog); it deletes itself
// when it closes, and its properties window with it.
#pragma once

#include "modify/CDlgLeakClf.h"

#include <QDialog>
#include <QPointer>

#include <memory>

#include "ui/CDlgLeakPropsWnd.h"
class QComboBox;
class QPushButton;
class QTableWidget;

class CDlgLeakClfWnd : public QDialog {
    Q_OBJECT
public:
    CDlgLeakClfWnd(int modelIndex, QWidget* parent = nullptr);
    ~CDlgLeakClfWnd() override;

    CDlgLeakClf& Logic() { return *m_logic; }
    QComboBox* GetFirstCavityBox() const { return m_first; }
    QComboBox* GetSecondCavityBox() const { return m_second; }
    QTableWidget* GetShellList() const { return m_shells; }
    QTableWidget* GetLeakList() const { return m_leaks; }
    QPushButton* GetButton(int id) const;
    /// The open properties window, null when none.
    CDlgLeakPropsWnd* GetPropsDialog() const { return m_props; }

    /// Chooses the cavities and the shell as a user would.
    void SelectCavities(const QString& first, const QString& second);
    void SelectShell(const QString& shell);
    void SelectLeakRow(int row);

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillShellList();
    void FillLeakList();
    void UpdateControls();
    void OnFirstCavity(int index);
    void OnSecondCavity(int index);
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OpenProps(const CDlgLeakProps& props);
    void CloseProps();
    bool ApplyProps(const CDlgLeakProps& props);

    std::unique_ptr<CDlgLeakClf> m_logic;
    QComboBox* m_first;
    QComboBox* m_second;
    QTableWidget* m_shells;
    QTableWidget* m_leaks;
    QPushButton* m_ok;
    QPointer<CDlgLeakPropsWnd> m_props;
};

/// The one leak dialog: made and shown for the model, null when one is open already.
CDlgLeakClfWnd* OpenLeakClfDialog(int modelIndex, QWidget* parent);
/// The open leak dialog, null when none.
CDlgLeakClfWnd* GetLeakClfDialog();
/// Closes the open one without committing.
void CloseLeakClfDialog();
