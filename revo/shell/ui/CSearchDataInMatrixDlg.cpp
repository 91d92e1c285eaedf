/*
 * Lets the user pick one row and one column subsystem of a matrix and keeps their texts for the
 * caller. The constructor copies the names into two combos and does not keep the matrix. OK runs
 * the accept override, which stores the texts before it closes the dialog.
 */
#include "ui/CSearchDataInMatrixDlg.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/RevoShellStringIds.h"

#include "element/CZoMatFunc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

CSearchDataInMatrixDlg::CSearchDataInMatrixDlg(const CZoMatFunc& matrix, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Search Data"));
    m_rows = new QComboBox(this);
    m_rows->setObjectName(QStringLiteral("4365"));
    m_cols = new QComboBox(this);
    m_cols->setObjectName(QStringLiteral("4366"));
    for (int i = 0; i < matrix.GetRowSubsystemCount(); ++i)
        m_rows->addItem(matrix.GetRowSubsystem(i));
    for (int i = 0; i < matrix.GetColSubsystemCount(); ++i)
        m_cols->addItem(matrix.GetColSubsystem(i));
    // A combo selects its first item as soon as one is added; -1 undoes that, so accept can tell a
    // real choice from none.
    m_rows->setCurrentIndex(-1);
    m_cols->setCurrentIndex(-1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Row"), m_rows);
    layout->addRow(tr("Column"), m_cols);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSearchDataInMatrixDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSearchDataInMatrixDlg::reject);
}

void CSearchDataInMatrixDlg::accept()
{
    // A matrix without row or column subsystems leaves a combo at -1, so the dialog can then only
    // be cancelled.
    if (m_rows->currentIndex() < 0 || m_cols->currentIndex() < 0) {
        CRevoDialogMessages::Show(this, RevoShellStr::MsgNoSubsystemChosen);
        return;
    }
    m_row = m_rows->currentText();
    m_col = m_cols->currentText();
    QDialog::accept();
}
