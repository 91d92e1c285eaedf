/*
 * Lets the user pick one subsystem of a vector table and keeps its name for the caller. The combo
 * is filled once, in the constructor, and OK goes through the accept override, which checks the
 * choice before closing.
 */
#include "ui/CSearchDataInVectorDlg.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/RevoShellStringIds.h"

#include "element/CZoVecFunc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CSearchDataInVectorDlg::CSearchDataInVectorDlg(const CZoVecFunc& vector, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Search Data"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("4363"));
    for (int i = 0; i < vector.GetSubsystemCount(); ++i)
        m_combo->addItem(vector.GetSubsystem(i));
    // Clears the selection that adding the first item made, so OK needs a deliberate choice.
    m_combo->setCurrentIndex(-1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSearchDataInVectorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSearchDataInVectorDlg::reject);
}

void CSearchDataInVectorDlg::accept()
{
    if (m_combo->currentIndex() < 0) {
        CRevoDialogMessages::Show(this, RevoShellStr::MsgNoSubsystemChosen);
        return;
    }
    // Copied only after the check, so the name stays empty on Cancel.
    m_name = m_combo->currentText();
    QDialog::accept();
}
