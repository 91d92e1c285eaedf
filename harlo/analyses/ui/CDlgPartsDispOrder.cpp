/*
 * Shows part names beside their order numbers in a two-column table and copies the numbers back
 * when the dialog is accepted. A row carries its part index as item data, and the write-back uses
 * that index, not the row position. The order array is held by reference, so it has to outlive the
 * dialog.
 */
#include "analyses/ui/CDlgPartsDispOrder.h"

#include "framework/ui/CEditListCtrl.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

#include <cstdlib>

CDlgPartsDispOrder::CDlgPartsDispOrder(const TagEtlPartsList& parts, CZoArray<int>& orders, QWidget* parent)
    : QDialog(parent), m_orders(orders)
{
    setWindowTitle(QStringLiteral("Parts Display Order"));
    auto* layout = new QVBoxLayout(this);
    m_list = new CPartsListCtrl(this);
    m_list->setObjectName(QStringLiteral("List1002"));
    m_list->setColumnCount(2);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Parts Name"), QStringLiteral("Display Order")});
    m_list->setColumnWidth(0, 250);
    m_list->setColumnWidth(1, 90);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setRowCount(parts.GetSize());
    for (int i = 0; i < parts.GetSize(); ++i) {
        m_list->SetItemText(i, 0, parts[i] ? parts[i]->strText2 : QString());
        // The item exists only once SetItemText has filled the cell, so this line has to follow
        // it.
        m_list->item(i, 0)->setData(Qt::UserRole, i);
        m_list->SetDisplayOrder(i, i < orders.GetSize() ? orders[i] : 0);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPartsDispOrder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPartsDispOrder::reject);
    layout->addWidget(buttons);
    resize(400, 400);
}

int CDlgPartsDispOrder::ParseOrder(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const long v = std::strtol(bytes.constData(), nullptr, 10);
    // strtol stops at the first character that is not a digit: "12abc" gives 12, while "abc", "-3"
    // and "1000001" give 0. The range is tested on the long, before it is narrowed to int.
    return v > 0 && v <= 1000000 ? int(v) : 0;
}

void CDlgPartsDispOrder::accept()
{
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const QTableWidgetItem* item = m_list->item(r, 0);
        const int i = item ? item->data(Qt::UserRole).toInt() : -1;
        if (i < 0)
            continue;
        // The array can be shorter than the parts list; the constructor shows 0 for such parts,
        // and here it grows to reach the index.
        if (i >= m_orders.GetSize())
            m_orders.SetSize(i + 1);
        m_orders[i] = ParseOrder(m_list->GetItemText(r, 1));
    }
    QDialog::accept();
}
