// "Set Level To Calculate": per model of the summary how far its SYSTEMs are calculated and the
// levels to calculate as check cells, with the button to the target-cavity pairs, on the rules of
// CDlgSetLevelToCalc. After OK the caller reads the pair lists.
#pragma once

#include "etl/CDlgSetLevelToCalc.h"

#include <QDialog>

class QTableWidget;

class CDlgSetLevelToCalcWnd : public QDialog {
    Q_OBJECT
public:
    CDlgSetLevelToCalcWnd(CHarloProject* project, std::vector<int> models, int kind, QWidget* parent = nullptr);

    CDlgSetLevelToCalc& Rules() { return m_rules; }
    QTableWidget* Grid() const { return m_grid; }
    /// The grid row of model row `row` and the grid column of a column of the rules.
    static int GridRow(int row) { return row + 2; }
    static int GridColumn(int column) { return column - 1; }
    void SelectTargets();
    /// With false, OK only closes the dialog and the caller applies the rules (Rules().Ok())
    /// once the run is confirmed; true (the default) applies them on OK.
    void SetApplyOnOk(bool apply) { m_bApplyOnOk = apply; }
    void accept() override;

private:
    void Fill();

    CDlgSetLevelToCalc m_rules;
    CHarloProject* m_pProject;
    QTableWidget* m_grid;
    bool m_bFilling = false;
    bool m_bApplyOnOk = true;
};
