// The value editor of one input function, opened by "Edit Values" of the input power, one-watt and
// input energy dialogs: one row per band with the band's value editable. A typed value is checked
// at once (a bad one is put back and the reason shown under the table); OK writes the values into
// the function, Cancel leaves it as it was.
#pragma once

#include "modify/CInputPowerValues.h"

#include <QDialog>

class CZoFunc;
class QLabel;
class QTableWidget;
class QTableWidgetItem;

class CDlgEditInputValuesWnd : public QDialog {
    Q_OBJECT
public:
    CDlgEditInputValuesWnd(const CZoFunc& function, QWidget* parent = nullptr);

    const CInputPowerValues& Values() const { return m_values; }
    QTableWidget* GetTable() const { return m_table; }
    /// The reason the last typed value was refused; empty when none was.
    QLabel* GetErrorLabel() const { return m_error; }

    /// Opens the editor on `function` modally; on OK the values go into the function and true
    /// comes back when any changed.
    static bool Edit(CZoFunc& function, QWidget* parent);

    /// The heading of the value column: the quantity and unit of the function's type.
    static QString ValueHeading(int typeId);

protected:
    /// Return in the table ends the typing of a value, never the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnItemChanged(QTableWidgetItem* item);

    CInputPowerValues m_values;
    QTableWidget* m_table;
    QLabel* m_error;
    bool m_filling = false;
};
