// "Name Mapping Table of Competing Car Model": one category of names in a grid of one row per
// position and one column per model, on the rules of CDlgBenchmarkMappingTable. Only the common
// names are typed; model names move by cut and paste (Ctrl+X / Shift+Del, Ctrl+V / Shift+Ins).
#pragma once

#include "shell/CDlgBenchmarkMappingTable.h"

#include <QDialog>

class QComboBox;
class QTableWidget;

class CDlgBenchmarkMappingTableWnd : public QDialog {
    Q_OBJECT
public:
    CDlgBenchmarkMappingTableWnd(CHarloProject* project, QWidget* parent = nullptr);

    CDlgBenchmarkMappingTable& Rules() { return m_rules; }
    QTableWidget* Grid() const { return m_grid; }
    void SelectCategory(int category);
    void Cut();
    void Paste();
    void CopyTable();
    void PasteTable();
    void InitializeTable();
    void accept() override;

private:
    void FillGrid();

    CDlgBenchmarkMappingTable m_rules;
    QComboBox* m_category;
    QTableWidget* m_grid;
    bool m_bFilling = false;
};
