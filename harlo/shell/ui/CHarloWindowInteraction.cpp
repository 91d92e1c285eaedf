#include "ui/CHarloWindowInteraction.h"

#include "ui/CHarloFilePrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString Title()
{
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Harlo") : QApplication::applicationName();
}
} // namespace

void CHarloWindowInteraction::ShowMessage(const QString& text)
{
    QMessageBox::information(m_owner, Title(), text, QMessageBox::Ok);
}

IHarloUserInteraction::Answer CHarloWindowInteraction::AskYesNo(const QString& text)
{
    return QMessageBox::question(m_owner, Title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                   == QMessageBox::Yes
               ? Answer::Yes
               : Answer::No;
}

IHarloUserInteraction::Answer CHarloWindowInteraction::AskYesNoCancel(const QString& text)
{
    switch (QMessageBox::question(m_owner, Title(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel; // also the window's close button
    }
}

IHarloUserInteraction::Answer CHarloWindowInteraction::AskOkCancel(const QString& text)
{
    return QMessageBox::information(m_owner, Title(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                   == QMessageBox::Ok
               ? Answer::Ok
               : Answer::Cancel;
}

QString CHarloWindowInteraction::AskSaveFilePath(const QString& title, const QString& filter, const QString& proposed)
{
    return CHarloFilePrompt::Save(m_owner, title, filter, proposed);
}
