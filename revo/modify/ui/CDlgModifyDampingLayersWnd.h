// The damping layer dialog: the shell's plate and its damping layers in a grid, the edits of the
// chosen entry, the damping percentage and mode; run modally by the trim dialog.
#pragma once

#include "modify/CDlgModifyDampingLayers.h"

#include <QDialog>

#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgModifyDampingLayersWnd : public QDialog {
    Q_OBJECT
public:
    CDlgModifyDampingLayersWnd(CZoTrimDatabase* database, const QString& shell, CZoTrim* trim, CZoTrim* otherFace,
                               CZoTrim* partner, CZoTrim* partnerOtherFace, QWidget* parent = nullptr);
    ~CDlgModifyDampingLayersWnd() override;

    CDlgModifyDampingLayers& Logic() { return *m_logic; }
    QTableWidget* GetGrid() const { return m_grid; }
    QLineEdit* GetEdit(int id) const;
    QPushButton* GetButton(int id) const;
    QCheckBox* GetPercentCheck() const { return m_percentOn; }
    QButtonGroup* GetModeChoice() const { return m_mode; }
    int GetCurrentEntry() const;
    void SetCurrentEntry(int index);

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillGrid();
    void ShowEntry(int index);
    void ReadEdits();
    void WriteEdits();
    void OnCommand(int id);
    void UpdateControls();

    std::unique_ptr<CDlgModifyDampingLayers> m_logic;
    QTableWidget* m_grid;
    std::map<int, QLineEdit*> m_edits;
    QLineEdit* m_layerText;
    QCheckBox* m_percentOn;
    QButtonGroup* m_mode;
    QPushButton* m_ok;
};
