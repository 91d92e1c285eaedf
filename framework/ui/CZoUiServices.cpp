#include "framework/ui/CZoUiServices.h"

#include "framework/CZoDocument.h"
#include "framework/CZoMessageSink.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

void CZoUiServices::Install(QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    CZoMessageSink::SetHandler([owner](const QString& text) {
        QMessageBox::critical(owner, QApplication::applicationName(), text, QMessageBox::Ok);
    });
    CZoDocument::SetSaveQuestion([owner](CZoDocument& doc) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            owner, QApplication::applicationName(),
            QStringLiteral("Save changes to %1?").arg(doc.GetTitle()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            return int(CZoDocument::kSaveYes);
        if (answer == QMessageBox::No)
            return int(CZoDocument::kSaveNo);
        return int(CZoDocument::kSaveCancel);
    });
}

void CZoUiServices::Uninstall()
{
    CZoMessageSink::SetHandler({});
    CZoDocument::SetSaveQuestion({});
}

QString CZoUiServices::AskOpenFileName(QWidget* parent, const QString& title, const QString& filters)
{
    // Hide-read-only has no meaning here; the dialog only offers existing files.
    return QFileDialog::getOpenFileName(parent, title.isEmpty() ? QStringLiteral("Open") : title, QString(), filters);
}
