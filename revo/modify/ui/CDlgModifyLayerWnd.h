// The trim layer dialog: the layers of one trim in a grid, the layer type, a material box, the
// property edits of the chosen type, and buttons to add, apply, delete, move and undo. It works on
// copies; OK puts them back into the trims and tells the trim dialog (closedWith). One modeless
// instance at most (OpenModifyLayerDialog); it deletes itself when it closes.
#pragma once

#include "modify/CDlgModifyLayer.h"
#include "ui/CDlgModifyTrimFuncWnd.h"

#include <QPointer>

#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgModifyLayerWnd : public CChildEditDialog {
    Q_OBJECT
public:
    CDlgModifyLayerWnd(CModelData* model, CZoTrimDatabase* database, const QString& cavity, const QString& shell,
                       CZoTrim* trim, CZoTrim* partner, QWidget* parent = nullptr);
    ~CDlgModifyLayerWnd() override;

    CDlgModifyLayer& Logic() { return *m_logic; }
    QTableWidget* GetGrid() const { return m_grid; }
    QButtonGroup* GetTypeChoice() const { return m_type; }
    QComboBox* GetMaterialBox() const { return m_material; }
    QLineEdit* GetEdit(int id) const;
    QPushButton* GetButton(int id) const;
    QCheckBox* GetCheckBox(int id) const;
    /// The grid's current layer (from 0), -1 none.
    int GetCurrentLayer() const;
    void SetCurrentLayer(int index);

    /// The function-trim dialog opened from this one (2584), null when none is open.
    CDlgModifyTrimFuncWnd* GetTrimFuncDialog() const { return m_trimFunc; }

    void accept() override;

private:
    void FillGrid();
    void ShowLayer(int index);
    void ShowFields();
    void ReadEdits();
    void OnType(int index);
    void OnMaterial(int index);
    void OnCommand(int id);
    void UpdateButtons();
    void OpenTrimFunc();
    void OpenModulusTable(bool young);

    std::unique_ptr<CDlgModifyLayer> m_logic;
    QTableWidget* m_grid;
    QButtonGroup* m_type;
    QComboBox* m_material;
    std::map<int, QLineEdit*> m_edits;
    QLineEdit* m_layerText;
    QCheckBox* m_functionTrim;
    QCheckBox* m_tDist;
    QFormLayout* m_form;
    QPushButton* m_ok;
    QPointer<CDlgModifyTrimFuncWnd> m_trimFunc;
};

CDlgModifyLayerWnd* OpenModifyLayerDialog(CModelData* model, CZoTrimDatabase* database, const QString& cavity,
                                          const QString& shell, CZoTrim* trim, CZoTrim* partner, QWidget* parent);
CDlgModifyLayerWnd* GetModifyLayerDialog();
/// Closes the open one as a Cancel.
void CloseModifyLayerDialog();
