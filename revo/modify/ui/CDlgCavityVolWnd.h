// The cavity volume points dialog over CDlgCavityVol: a cavity, its points as a numbered list,
// a point typed as "x,y,z", and the import of a workbook. OK writes the points into the model
// project; Cancel leaves it as it was.
#pragma once

#include "modify/CDlgCavityVol.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDlgCavityVolWnd : public QDialog {
    Q_OBJECT
public:
    explicit CDlgCavityVolWnd(CHSEAProject* project, QWidget* parent = nullptr);

    CDlgCavityVol& GetRules() { return m_rules; }
    QComboBox* GetCavityBox() const { return m_cavities; }
    QTreeWidget* GetPointList() const { return m_points; }
    QLineEdit* GetPointEdit() const { return m_edit; }

    void AddPoint();
    void DeletePoint();
    /// Asks for a workbook and imports it.
    void Import();
    void accept() override;

private:
    void FillPointList();

    CDlgCavityVol m_rules;
    QComboBox* m_cavities;
    QTreeWidget* m_points;
    QLineEdit* m_edit;
};
