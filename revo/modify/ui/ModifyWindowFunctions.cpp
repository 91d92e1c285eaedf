#include "ui/ModifyWindowFunctions.h"

#include "modify/CTrimEditSession.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "framework/CZoModalLoop.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

namespace {

/// True when `widget` is `window`'s child at any depth, in a window of its own or not.
bool Owns(const QWidget* window, const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

void CloseAsCancel(const QPointer<QDialog>& window)
{
    if (!window)
        return;
    // A modal child of the window runs on the window's stack: it ends first (as Cancel) and the
    // window closes once that loop has returned.
    QWidget* modal = QApplication::activeModalWidget();
    if (Owns(window, modal)) {
        if (auto* child = qobject_cast<QDialog*>(modal))
            child->reject();
        else
            modal->close();
        // It waits for the ending loop's run to be over (a plain posted call would still run in
        // that loop's last pass).
        CZoModalLoop::Post(window, [window] { CloseAsCancel(window); });
        return;
    }
    const QString title = window->windowTitle();
    window->reject();
    if (window && window->testAttribute(Qt::WA_DeleteOnClose))
        window->deleteLater();
    RevoContext().UserInteraction().ShowMessage(
        QDialog::tr("The model project edited in \"%1\" was closed or replaced: the dialog is closed and its changes are not kept.").arg(title),
        IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
}

} // namespace

void CloseWhenEditedDataGo(QDialog* dialog, CTrimEditSession& session)
{
    session.SetGoneNotice([window = QPointer<QDialog>(dialog)] {
        if (!window)
            return;
        window->setEnabled(false);
        CZoModalLoop::Post(window, [window] { CloseAsCancel(window); });
    });
}
