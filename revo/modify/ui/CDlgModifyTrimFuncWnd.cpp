/*
 * Edits a trim through one button per function and a text field for its scalar, all held in
 * m_logic. A button has a value table filled from the logic, run by m_runTable and applied only
 * when that succeeds. Each edit asks the logic anew whether OK may be pressed, and accept lets the
 * logic check everything before the dialog ends.
 */
#include "ui/CDlgModifyTrimFuncWnd.h"

#include "ui/CDlgFuncTableWnd.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgModifyTrimFuncWnd::CDlgModifyTrimFuncWnd(CZoTrim* copy, CZoTrim* partner, QWidget* parent)
    : CChildEditDialog(parent), m_logic(copy, partner)
{
    setObjectName(QString::number(CDlgModifyTrimFunc::kResource));
    setWindowTitle(tr("Trim Defined by Functions"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* buttons = new QVBoxLayout;
    for (int i = 0; i < CDlgModifyTrimFunc::kFunctionCount; ++i) {
        auto* button = new QPushButton(CDlgModifyTrimFunc::FunctionName(i) + QStringLiteral("..."), this);
        button->setObjectName(QString::number(CDlgModifyTrimFunc::kFirstButton + i));
        button->setAutoDefault(false);
        // A function the trim does not have leaves its button disabled for the life of the dialog.
        button->setEnabled(m_logic.GetFunction(i) != nullptr);
        connect(button, &QPushButton::clicked, this, [this, i] { OpenFunction(i); });
        buttons->addWidget(button);
    }
    m_scalar = new QLineEdit(m_logic.m_scalarText, this);
    m_scalar->setObjectName(QStringLiteral("4566"));
    // textEdited comes from typing only, not from setText, so m_ok, which is assigned further
    // down, is set by the time this runs.
    connect(m_scalar, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_logic.m_scalarText = text;
        m_logic.OnScalarEdited();
        m_ok->setEnabled(m_logic.IsOkEnabled());
    });
    auto* form = new QFormLayout;
    form->addRow(tr("Area density [kg/m^2]"), m_scalar);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setEnabled(false);
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &CDlgModifyTrimFuncWnd::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDlgModifyTrimFuncWnd::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(form);
    layout->addWidget(box);
}

QPushButton* CDlgModifyTrimFuncWnd::GetButton(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CDlgModifyTrimFuncWnd::OpenFunction(int index)
{
    CFuncTableEdit table;
    // The order matters: the table is filled first, then run. If it cannot be made, no runner is
    // set or the run returns false, ApplyTable is not reached.
    if (!m_logic.MakeTable(index, table) || !m_runTable || !m_runTable(table))
        return;
    m_logic.ApplyTable(index, table);
    m_ok->setEnabled(m_logic.IsOkEnabled());
}

void CDlgModifyTrimFuncWnd::accept()
{
    // Read again from the field, since a text put in by setText has not passed through the
    // textEdited handler.
    m_logic.m_scalarText = m_scalar->text();
    QString error;
    if (!m_logic.OnOK(error)) {
        // A refusal keeps the dialog open in either case; an empty error means there is nothing to
        // tell the user.
        if (!error.isEmpty())
            RevoContext().UserInteraction().ShowMessage(error, IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
        return;
    }
    AcceptChecked();
}
