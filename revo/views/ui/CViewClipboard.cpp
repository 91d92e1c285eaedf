/*
 * Puts window pictures, chart images and plain text on the application's clipboard and reports the
 * outcome. The lock test is separate from the copying: none of the copy functions looks at the
 * project, so a caller has to ask IsCopyAllowed or MayCopyDataOf before it copies. Both rest on
 * one search up the element tree. Messages go either through the project context or, for viewer
 * dialogs, into a modal box over the dialog.
 */
#include "views/ui/CViewClipboard.h"

#include "framework/ui/CZoModalDialogs.h"

#include "views/RevoViewsStringIds.h"

#include "shell/CModelExportGuard.h"
#include "shell/CRevoApp.h"

#include "model/CHSEAProject.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

namespace {

// Climbs from each element, itself included, to the nearest project above it and returns the first
// one whose export is not allowed. Null elements and elements outside a project count as unlocked,
// so an empty list gives null.
const CHSEAProject* LockedProjectOf(std::initializer_list<const CMElement*> data)
{
    for (const CMElement* element : data)
        for (const CMElement* e = element; e; e = e->GetParent())
            if (auto* project = dynamic_cast<const CHSEAProject*>(e)) {
                if (!CModelExportGuard::IsExportAllowed(project))
                    return project;
                // Ends only this element's climb; the next element may belong to another project.
                break;
            }
    return nullptr;
}

} // namespace

bool CViewClipboard::IsCopyAllowed(std::initializer_list<const CMElement*> data)
{
    return !LockedProjectOf(data);
}

bool CViewClipboard::MayCopyDataOf(std::initializer_list<const CMElement*> data)
{
    const CHSEAProject* locked = LockedProjectOf(data);
    // The guard is asked only when a locked project was found, and its answer becomes the result.
    return !locked || CModelExportGuard::CheckExport(locked, RevoContext());
}

bool CViewClipboard::RefuseLockedCopy()
{
    RevoContext().Message(CModelExportGuard::kMsgProtected, {}, IRevoUserInteraction::kIconWarning);
    return false;
}

bool CViewClipboard::CopyWindowBitmapToClipboard(QWidget* window)
{
    if (!window)
        return false;
    // grab() renders the widget and its children itself, so windows lying over it do not appear in
    // the picture.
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

bool CViewClipboard::CopyTextChecked(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    // setText returns no status, so reading the text back is how a failed copy shows.
    return clipboard->text() == text;
}

void CViewClipboard::ReportTextCopy(QWidget* dialog, bool copied)
{
    const QString title = dialog->windowTitle();
    if (!copied)
        CZoModalDialogs::Warning(dialog, title, QCoreApplication::translate("CViewClipboard", "The clipboard could not be opened."));
    else
        CZoModalDialogs::Information(dialog, title,
                                 QCoreApplication::translate("CViewClipboard", "The data were copied to the clipboard."));
}

void CViewClipboard::CopyChartImage(QWidget* dialog, const QImage& image)
{
    const QString title = dialog->windowTitle();
    QClipboard* clipboard = QApplication::clipboard();
    // Tested before setImage, so a null image leaves the clipboard's content as it was.
    if (image.isNull() || !clipboard) {
        CZoModalDialogs::Critical(dialog, title, QCoreApplication::translate("CViewClipboard", "The chart could not be copied."));
        return;
    }
    clipboard->setImage(image);
    CZoModalDialogs::Information(dialog, title,
                             QCoreApplication::translate("CViewClipboard", "The chart was copied to the clipboard."));
}

int CViewClipboard::Message(const QString& text, unsigned flags)
{
    return RevoContext().UserInteraction().ShowMessage(text, flags);
}

bool CViewClipboard::IsInteractive()
{
    const CRevoApp* app = CRevoApp::Current();
    // Without an application object the answer is false, which keeps CopyWindowBitmapWithMessage
    // silent.
    return app && app->IsInteractive();
}
