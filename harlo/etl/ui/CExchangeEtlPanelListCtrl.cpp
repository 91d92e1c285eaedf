/*
 * Takes a cell's choices from its item; without an item none are added.
 */
#include "etl/ui/CExchangeEtlPanelListCtrl.h"

void CExchangeEtlPanelListCtrl::FillCellChoices(QStringList& choices, int row, int column)
{
    if (const QTableWidgetItem* cell = item(row, column))
        choices << cell->data(kChoicesRole).toStringList();
}
