/*
 * Answers two hooks of the framework, the message sink's handler and the document's save question,
 * with modal boxes run through CZoModalDialogs.
 */
#include "framework/ui/CZoUiServices.h"

#include "framework/CZoDocument.h"
#include "framework/CZoMessageSink.h"
#include "framework/ui/CZoModalDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void CZoUiServices::Install(QWidget* parent)
{
    // The handlers outlive this call and may outlive the window: once it is deleted this reads
    // null and the boxes open without a parent.
    QPointer<QWidget> owner(parent);
    CZoMessageSink::SetHandler([owner](const QString& text) {
        CZoModalDialogs::Critical(owner, QApplication::applicationName(), text);
    });
    CZoDocument::SetSaveQuestion([owner](CZoDocument& doc) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                        QStringLiteral("Save changes to %1?").arg(doc.GetTitle()),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
        box.setDefaultButton(QMessageBox::Yes);
        const int answer = CZoModalDialogs::Exec(box);
        if (answer == QMessageBox::Yes)
            return int(CZoDocument::kSaveYes);
        if (answer == QMessageBox::No)
            return int(CZoDocument::kSaveNo);
        // Whatever is neither Yes nor No cancels, such as the QDialog::Rejected (0) that Exec
        // returns for a box a test's answer left open.
        return int(CZoDocument::kSaveCancel);
    });
}

void CZoUiServices::Uninstall()
{
    CZoMessageSink::SetHandler({});
    CZoDocument::SetSaveQuestion({});
}

// An empty title becomes "Open".
QString CZoUiServices::AskOpenFileName(QWidget* parent, const QString& title, const QString& filters)
{
    // Hide-read-only has no meaning here; the dialog only offers existing files.
    return CZoModalDialogs::OpenFileName(parent, title.isEmpty() ? QStringLiteral("Open") : title, QString(), filters);
}
