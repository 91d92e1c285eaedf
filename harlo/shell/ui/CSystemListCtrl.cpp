#include "ui/CSystemListCtrl.h"

#include "shell/CDlgDefSystemComponents.h"

CSystemListCtrl::CSystemListCtrl(CDlgDefSystemComponents& rules, QWidget* parent)
    : CEditListCtrl(parent), m_rules(rules)
{
}

bool CSystemListCtrl::IsCellEditable(int column) const
{
    return m_rules.IsDefaultModel() && (column == 1 || column == 2);
}

void CSystemListCtrl::OnEndCellEdit(int row, int column, const std::optional<QString>& text)
{
    // The cell is not written here: the rules decide what it shows (a refused name stays old).
    if (!text || row < 0 || row >= int(m_rules.Rows().size()))
        return;
    if (column == 1)
        m_rules.Rename(row, *text);
    else if (column == 2)
        m_rules.SetOrderText(row, *text);
    else
        return;
    emit systemsChanged();
}
