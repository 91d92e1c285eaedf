// A small editable table of one band function: a row per band with its frequency and value.
// The CLF magnification dialog edits a pair's factors in it. The table closes itself when its
// function is destroyed, whoever deletes it (the dialog, an import, an automation client).
#pragma once

#include "element/CMElementGuard.h"

#include <QDialog>

class CZoFunc;
class QTableWidget;
class QTableWidgetItem;

class CFunctionTableWnd : public QDialog {
    Q_OBJECT
public:
    CFunctionTableWnd(CZoFunc* function, const QString& title, QWidget* owner);

    /// The function shown; null once it is gone.
    CZoFunc* GetFunction() const;
    QTableWidget* GetTable() const { return m_table; }

private:
    void OnItemChanged(QTableWidgetItem* item);
    void Fill();

    CMElementPtr<CZoFunc> m_function;
    QTableWidget* m_table;
    bool m_filling = false;
};
