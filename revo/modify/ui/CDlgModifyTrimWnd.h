// The trim modification dialog: a cavity box, the shells facing the chosen cavity, the trims of
// the chosen shell's face with in-place editing of their areas, the face's space and excluded
// share, and buttons for adding, deleting and restoring trims, the layer and damping dialogs, the
// calculation options, the trim application table and the other face. Every edit goes to the
// working copy; OK commits it and closes, Cancel closes without a change. One modeless instance
// at most (OpenModifyTrimDialog); it deletes itself when it closes.
#pragma once

#include "modify/CDlgModifyTrim.h"

#include <QDialog>

#include <memory>

class CMElement;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class CDlgModifyLayerWnd;

class CDlgModifyTrimWnd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyTrimWnd(int modelIndex, bool modal, QWidget* parent = nullptr);
    ~CDlgModifyTrimWnd() override;

    CDlgModifyTrim& Logic() { return *m_logic; }

    /// Controls by the original's ids (tests drive the dialog through them).
    QComboBox* GetCavityBox() const { return m_cavity; }
    QTableWidget* GetShellList() const { return m_shells; }
    QTableWidget* GetTrimList() const { return m_trims; }
    QLineEdit* GetEdit(int id) const;
    QPushButton* GetButton(int id) const;

    /// Chooses the cavity and the shell as the application table does.
    void SelectCavity(const QString& cavity);
    void SelectShell(const QString& shell);
    /// The row of the trim list that is selected; -1 none.
    int GetSelectedTrimRow() const;
    void SelectTrimRow(int row);

    /// The open layer dialog ended (OK: its trims were written).
    void OnLayerDialogClosed(bool ok);
    /// Refills the lists and the buttons from the logic.
    void Refresh();

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillShellList();
    void FillTrimList();
    void UpdateControls();
    void OnCavityChosen(int index);
    void OnShellClicked(int row);
    void OnTrimCellChanged(QTableWidgetItem* item);
    void OnAdd();
    void OnDelete();
    void OnRestore();
    void OnLayers();
    void OnDamping();
    void OnCalcOptions();
    void OnApplicationTable();
    void OnOtherFace();
    void OnGapList();
    /// The model database's result element of that type under the chosen face; null when none.
    CMElement* ResultElement(int type) const;
    void OnResultTable(int type);
    void ApplySpace();
    void ApplyExclude();
    QPushButton* AddButton(int id, const QString& text, const QString& tip = QString());
    void RefreshApplicationTable();

    std::unique_ptr<CDlgModifyTrim> m_logic;
    QComboBox* m_cavity;
    QTableWidget* m_shells;
    QTableWidget* m_trims;
    QLineEdit* m_spaceThickness;
    QLineEdit* m_spaceValue;
    QLineEdit* m_exclude;
    QPushButton* m_ok;
    bool m_filling = false;
    bool m_layerOpen = false;
};

/// The one trim dialog: made and shown for the model, null when one is open already.
CDlgModifyTrimWnd* OpenModifyTrimDialog(int modelIndex, QWidget* parent);
/// The open trim dialog, null when none.
CDlgModifyTrimWnd* GetModifyTrimDialog();
/// Closes the open one without committing.
void CloseModifyTrimDialog();
