// The plate list of the ETL replacement dialogs: the shared in-place editing list in which one
// column (the structural dialog's cavity column) offers, in an in-place drop-down list, the two
// sides of the plate's face. The choice changes only the text shown.
#pragma once

#include "framework/ui/CEditListCtrl.h"

class CExchangeEtlPanelListCtrl : public CEditListCtrl {
    Q_OBJECT
public:
    /// The item data role of a drop-list cell that holds its choices (a QStringList).
    static constexpr int kChoicesRole = Qt::UserRole + 1;

    using CEditListCtrl::CEditListCtrl;

    /// The column whose cells open the drop-down list; -1 (the default) for none.
    void SetDropListColumn(int column) { m_dropListColumn = column; }
    int GetDropListColumn() const { return m_dropListColumn; }

    bool IsCellChoice(int column) const override { return column >= 0 && column == m_dropListColumn; }
    /// The sides of the row's face that the cell's item holds.
    void FillCellChoices(QStringList& choices, int row, int column) override;

private:
    int m_dropListColumn = -1;
};
