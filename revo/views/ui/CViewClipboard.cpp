#include "views/ui/CViewClipboard.h"

#include "views/RevoViewsStringIds.h"

#include "shell/CRevoApp.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPixmap>
#include <QWidget>

bool CViewClipboard::CopyWindowBitmapToClipboard(QWidget* window)
{
    if (!window)
        return false;
    const QPixmap picture = window->grab();
    if (picture.isNull())
        return false;
    QApplication::clipboard()->setPixmap(picture);
    return true;
}

bool CViewClipboard::CopyWindowBitmapWithMessage(QWidget* window)
{
    const bool copied = CopyWindowBitmapToClipboard(window);
    if (IsInteractive())
        Message(RevoViewsText(copied ? RevoViewsStr::MsgImageCopied : RevoViewsStr::MsgImageCopyFailed),
                copied ? IRevoUserInteraction::kIconInformation : IRevoUserInteraction::kIconError);
    return copied;
}

void CViewClipboard::CopyText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

int CViewClipboard::Message(const QString& text, unsigned flags)
{
    return RevoContext().UserInteraction().ShowMessage(text, flags);
}

bool CViewClipboard::IsInteractive()
{
    const CRevoApp* app = CRevoApp::Current();
    return app && app->IsInteractive();
}
