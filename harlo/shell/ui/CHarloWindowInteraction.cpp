/*
 * The message methods share Ask, which builds and runs one modal box; the questions turn the
 * pressed button into an Answer, and ShowMessage ignores it. The owner is held in a QPointer, so
 * it turns null when the window is destroyed and a later box opens without a parent.
 */
#include "ui/CHarloWindowInteraction.h"

#include "ui/CHarloFilePrompt.h"

#include "framework/ui/CZoModalDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString Title()
{
    return QApplication::applicationName().isEmpty() ? QStringLiteral("Harlo") : QApplication::applicationName();
}

// Through the one seam of modal dialogs: a long text scrolls in a box that fits the screen, and
// window tests answer the box when it shows.
int Ask(QWidget* owner, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton preferred)
{
    QMessageBox box(icon, Title(), text, buttons, owner);
    // Enter presses the default button, so a hasty Enter means Yes or Ok in each of the methods
    // below.
    box.setDefaultButton(preferred);
    return CZoModalDialogs::Exec(box);
}
} // namespace

void CHarloWindowInteraction::ShowMessage(const QString& text)
{
    Ask(m_owner, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

IHarloUserInteraction::Answer CHarloWindowInteraction::AskYesNo(const QString& text)
{
    // Whatever is not Yes counts as No, including a box closed without a choice.
    return Ask(m_owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                   == QMessageBox::Yes
               ? Answer::Yes
               : Answer::No;
}

IHarloUserInteraction::Answer CHarloWindowInteraction::AskYesNoCancel(const QString& text)
{
    switch (Ask(m_owner, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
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
    // Only an explicit Ok lets the caller go on.
    return Ask(m_owner, QMessageBox::Information, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                   == QMessageBox::Ok
               ? Answer::Ok
               : Answer::Cancel;
}

QString CHarloWindowInteraction::AskSaveFilePath(const QString& title, const QString& filter, const QString& proposed)
{
    // No default extension is passed here, unlike in CHarloWinApp::AskSavePath.
    return CHarloFilePrompt::Save(m_owner, title, filter, proposed);
}
