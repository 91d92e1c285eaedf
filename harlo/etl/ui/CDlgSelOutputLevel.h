// "Select Output Level": per model of a summary, the ETL levels (L0, L1a, L1b, L2, L3) written to
// the level tables. Check cells read "X" when ticked and " " when not. OK needs one tick.
#pragma once

#include "etl/COutputLevelSelection.h"

#include <QDialog>

class QCheckBox;
class QTableWidget;
class QTableWidgetItem;

class CDlgSelOutputLevel : public QDialog {
    Q_OBJECT
public:
    CDlgSelOutputLevel(const QList<int>& models, QWidget* parent = nullptr);

    COutputLevelSelection& GetSelection() { return m_selection; }
    QTableWidget* GetGrid() const { return m_grid; }
    QCheckBox* GetCheckAll() const { return m_checkAll; }
    /// The cell of a model row and level; ticking it is setting its text to "X".
    QTableWidgetItem* LevelCell(int row, int level) const;

    void accept() override;

private:
    void Fill();

    COutputLevelSelection m_selection;
    QTableWidget* m_grid = nullptr;
    QCheckBox* m_checkAll = nullptr;
};

/// Runs the dialog modally for the summary's models; true when OK wrote the output levels.
bool RunOutputLevelDialog(QWidget* parent, const QList<int>& models);
