/*
 * Looks up dialog texts by string id and shows them in message boxes. Show resolves the id through
 * Text and passes it to ShowText, which hands it to the installed handler or else builds a
 * QMessageBox from the flags. Either way the caller gets one of IRevoUserInteraction's answer ids,
 * not a Qt button.
 */
#include "ui/CRevoDialogMessages.h"

#include "framework/ui/CZoModalDialogs.h"

#include "shell/RevoShellStringIds.h"

#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include <QMessageBox>

namespace {

CRevoDialogMessages::Handler& CurrentHandler()
{
    // One handler for the whole program, made on first use and returned by reference so that
    // SetHandler can replace it in place.
    static CRevoDialogMessages::Handler handler;
    return handler;
}

int MessageBox(QWidget* parent, const QString& text, unsigned flags)
{
    using UI = IRevoUserInteraction;
    QMessageBox box(parent);
    box.setText(text);
    // The second hex digit of the flags picks the icon and the lowest one the buttons; an unlisted
    // value falls back to a warning icon or a lone OK.
    switch (flags & 0xF0) {
    case UI::kIconError: box.setIcon(QMessageBox::Critical); break;
    case UI::kIconQuestion: box.setIcon(QMessageBox::Question); break;
    case UI::kIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::Warning); break;
    }
    switch (flags & 0xF) {
    case UI::kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case UI::kYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case UI::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (CZoModalDialogs::Exec(box)) {
    case QMessageBox::Ok: return UI::kIdOk;
    case QMessageBox::Yes: return UI::kIdYes;
    case QMessageBox::No: return UI::kIdNo;
    // Anything but OK, Yes or No counts as Cancel.
    default: return UI::kIdCancel;
    }
}

} // namespace

QString CRevoDialogMessages::Text(int id)
{
    QString text = RevoContext().LoadString(id);
    if (text.isEmpty())
        text = RevoShellStringText(id);
    if (text.isEmpty())
        text = RevoStringText(id);
    return text;
}

int CRevoDialogMessages::Show(QWidget* parent, int id, unsigned flags) { return ShowText(parent, Text(id), flags); }

int CRevoDialogMessages::ShowText(QWidget* parent, const QString& text, unsigned flags)
{
    if (CurrentHandler())
        return CurrentHandler()(parent, text, flags);
    return MessageBox(parent, text, flags);
}

void CRevoDialogMessages::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }
