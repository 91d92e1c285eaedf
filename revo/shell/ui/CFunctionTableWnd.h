// A small editable table of one band function: a row per band with its frequency and value.
// The CLF magnification dialog edits a pair's factors in it; the owner closes it before the
// function goes.
#pragma once

#include <QDialog>

class CZoFunc;
class QTableWidget;
class QTableWidgetItem;

class CFunctionTableWnd : public QDialog {
    Q_OBJECT
public:
    CFunctionTableWnd(CZoFunc* function, const QString& title, QWidget* owner);

    CZoFunc* GetFunction() const { return m_function; }
    QTableWidget* GetTable() const { return m_table; }

private:
    void OnItemChanged(QTableWidgetItem* item);
    void Fill();

    CZoFunc* m_function;
    QTableWidget* m_table;
    bool m_filling = false;
};
