// A modal table of one function's values: the frequency of each point and its value to type.
// OK takes the values when every one is accepted (else a message names the point and the dialog
// stays); Cancel takes nothing. The caller writes the accepted values back.
#pragma once

#include "modify/CFuncTableEdit.h"

#include <QDialog>

class QTableWidget;

class CDlgFuncTableWnd : public QDialog {
    Q_OBJECT
public:
    CDlgFuncTableWnd(const CFuncTableEdit& table, QWidget* parent = nullptr);

    QTableWidget* GetTable() const { return m_table; }
    /// The values taken by OK.
    const CFuncTableEdit& GetResult() const { return m_edit; }

    void accept() override;

private:
    CFuncTableEdit m_edit;
    QTableWidget* m_table;
};
