/*
 * Closes a child dialog through AcceptChecked() or reject(), which share m_closing, and by default
 * runs value tables in a modal window.
 */
#include "ui/CChildEditDialog.h"

#include "framework/ui/CZoModalDialogs.h"

#include "ui/CDlgFuncTableWnd.h"

#include <QKeyEvent>

CChildEditDialog::CChildEditDialog(QWidget* parent) : QDialog(parent)
{
    m_runTable = [this](CFuncTableEdit& table) {
        CDlgFuncTableWnd dlg(table, this);
        if (CZoModalDialogs::Exec(dlg) != QDialog::Accepted)
            return false;
        table = dlg.GetResult();
        return true;
    };
}

void CChildEditDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would turn Escape into reject().
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CChildEditDialog::AcceptChecked()
{
    // Set before emitting, so a listener that calls reject() in response cannot send
    // closedWith(false) as well.
    m_closing = true;
    emit closedWith(true);
    QDialog::accept();
}

void CChildEditDialog::reject()
{
    if (!m_closing) {
        m_closing = true;
        emit closedWith(false);
    }
    QDialog::reject();
}
