/*
 * Routes closing through CancelRun(): a working run makes the close be ignored, otherwise Closed()
 * runs before it is accepted.
 */
#include "ui/CRunDialog.h"

#include <QCloseEvent>

CRunDialog::CRunDialog(QWidget* parent) : QDialog(parent) {}

bool CRunDialog::CancelRun()
{
    if (!IsRunWorking())
        return false;
    RequestRunCancel();
    return true;
}

void CRunDialog::closeEvent(QCloseEvent* event)
{
    if (CancelRun()) {
        event->ignore();
        return;
    }
    Closed();
    event->accept();
}
