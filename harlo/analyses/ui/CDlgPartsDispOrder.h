// The "Parts Display Order" dialog: the Default model's ETL parts with the order in which the
// L6 results bar lists them. An order of 0 or less, or text that is not a number, is stored as
// 0 (unordered: listed after the ordered parts). Cancel stores nothing.
#pragma once

#include "core/HarloRecords.h"

#include <QDialog>

class CPartsListCtrl;

class CDlgPartsDispOrder : public QDialog {
    Q_OBJECT
public:
    /// `parts` and `orders` belong to the model; the dialog writes `orders` on OK only.
    CDlgPartsDispOrder(const TagEtlPartsList& parts, CZoArray<int>& orders, QWidget* parent = nullptr);

    CPartsListCtrl* GetList() const { return m_list; }
    void accept() override;

    /// atoi's reading of an order cell, with 0 for anything not above 0.
    static int ParseOrder(const QString& text);

private:
    CZoArray<int>& m_orders;
    CPartsListCtrl* m_list;
};
