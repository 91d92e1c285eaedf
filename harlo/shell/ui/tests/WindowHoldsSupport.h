// What the window tables of the design program share (docs/window-holds.md): a script's call of
// the application served in this process through the program's own server and call gate, the
// calls each destroying path of the table sends, and what a dialog shows, to tell that a busy
// answer left it as it was.
#pragma once

#include "ui/tests/ModalTestSupport.h"

#include "shell/CAppProxy.h"
#include "shell/CHarloApp.h"
#include "shell/HarloAutoErrors.h"

#include "automation/AutomationTypes.h"
#include "automation/CAutoServer.h"
#include "automation/COleException.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace harlo_window_holds {

inline const QString kBusyText = QStringLiteral("The design program is waiting for a dialog to close.");

/// How a script's call went: it ran (with its value), or the error it got.
struct ScriptAnswer {
    bool ran = false;
    QVariant value;
    int code = 0;
    QString text;
};

/// A script's call of an application member, served by the program's automation server in this
/// process, through its call gate as a call over the bus is.
inline ScriptAnswer ScriptedCall(const QString& member, int flags = DISPATCH_METHOD, const QVariantList& args = {})
{
    ScriptAnswer answer;
    CAutoServer* server = CAutoServer::Instance();
    CHarloApp* app = CHarloApp::Current();
    CAutoObject* proxy = app ? app->GetAppProxy() : nullptr;
    if (!server || !proxy) {
        answer.text = QStringLiteral("no automation server");
        return answer;
    }
    try {
        answer.value = server->Invoke(server->PathOf(proxy), QStringLiteral(":window-holds"), member, flags, args);
        answer.ran = true;
    } catch (const COleDispatchException& e) {
        answer.code = e.m_wCode;
        answer.text = e.m_strDescription;
    } catch (const std::exception& e) {
        answer.code = -1;
        answer.text = QString::fromLocal8Bit(e.what());
    }
    return answer;
}

/// The project file's path a script reads; whether the read answered goes to `answered`.
inline QString ReadProjectFile(bool* answered = nullptr)
{
    const ScriptAnswer read = ScriptedCall(QStringLiteral("ProjectFilePath"), DISPATCH_PROPERTYGET);
    if (answered)
        *answered = read.ran;
    return read.value.toString();
}

/// What a case does with its modal dialog once it is the modal one; it must end the dialog.
using Act = std::function<void(QDialog*)>;
/// Opens a modal dialog the way a user does and hands it to the act.
using ModalOpener = std::function<void(const Act&)>;

/// The opener of a modal dialog of type T that `open` shows (and waits for).
template <class T>
ModalOpener Modal(std::function<void()> open)
{
    return [open](const Act& act) {
        OnModal<T>([act](T* dialog) { act(dialog); });
        open();
    };
}

/// One scripted call of a destroying path.
struct ScriptedStep {
    QString what;
    std::function<ScriptAnswer()> call;
};

/// The calls a script makes for a path of the table that a script can take: Close is
/// CloseProjectFile, an OpenProjectFile of the project and NewDocument (both replace it). Paths only a
/// user's menu takes (Delete SYSTEM, Delete Models, Set As Default) have none: a modal dialog
/// blocks the menus.
inline std::vector<ScriptedStep> ScriptedSteps(const QString& path, const QString& projectFile)
{
    if (path == QStringLiteral("Close"))
        return {{QStringLiteral("CloseProjectFile"), [] { return ScriptedCall(QStringLiteral("CloseProjectFile")); }},
                {QStringLiteral("OpenProjectFile"), [projectFile] {
                     return ScriptedCall(QStringLiteral("OpenProjectFile"), DISPATCH_METHOD, {projectFile});
                 }},
                {QStringLiteral("NewDocument"), [] { return ScriptedCall(QStringLiteral("NewDocument")); }}};
    return {};
}

/// What a dialog shows: its title and the text, choices and ticks of its controls, in order.
inline QString DialogText(const QWidget* dialog)
{
    QStringList parts{dialog->windowTitle()};
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            parts << label->text();
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
            parts << edit->text();
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            parts << button->text() + (button->isChecked() ? QStringLiteral("[x]") : QString());
        } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
            parts << combo->currentText();
        } else if (auto* table = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem* item = table->item(r, c))
                        parts << item->text() + QString::number(int(item->checkState()));
        } else if (auto* list = qobject_cast<const QListWidget*>(w)) {
            for (int r = 0; r < list->count(); ++r)
                parts << list->item(r)->text() + QString::number(int(list->item(r)->checkState()));
        } else if (auto* tree = qobject_cast<const QTreeWidget*>(w)) {
            for (int r = 0; r < tree->topLevelItemCount(); ++r)
                parts << tree->topLevelItem(r)->text(0);
        }
    }
    return parts.join(QLatin1Char('|'));
}

/// While `dialog` runs modal: each scripted call of each path is answered busy, the dialog stays
/// the modal one and shows what it showed, and a read still answers. Then it is cancelled.
inline void ExpectAnsweredBusy(QDialog* dialog, const QStringList& paths, const QString& projectFile)
{
    QPointer<QDialog> alive(dialog);
    // What the dialog fills from the event loop once it shows counts as what it shows.
    QApplication::processEvents();
    const std::string before = DialogText(dialog).toStdString();
    EXPECT_FALSE(before.empty());
    for (const QString& path : paths) {
        for (const ScriptedStep& step : ScriptedSteps(path, projectFile)) {
            SCOPED_TRACE(step.what.toStdString());
            const ScriptAnswer answer = step.call();
            EXPECT_FALSE(answer.ran) << "the call ran under the dialog";
            EXPECT_EQ(answer.code, HarloAutoErrors::kBusy);
            EXPECT_EQ(answer.text, kBusyText);
            QApplication::processEvents();
            ASSERT_FALSE(alive.isNull());
            EXPECT_EQ(QApplication::activeModalWidget(), dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(DialogText(dialog).toStdString(), before);
        }
    }
    bool answered = false;
    EXPECT_EQ(ReadProjectFile(&answered), projectFile);
    EXPECT_TRUE(answered) << "a read is no longer answered";
    dialog->reject();
}

/// Closed windows go (they are deleted later than they close).
inline void LetEventsRun()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// A modal row's dialog opened as a user opens it, with each scripted call of its paths answered
/// busy while it runs (ExpectAnsweredBusy); once it has ended the project is still open.
inline void ExpectModalRowAnsweredBusy(const ModalOpener& modal, const QStringList& paths, const QString& projectFile)
{
    ASSERT_TRUE(modal) << "a modal row needs its dialog";
    bool ran = false;
    modal([&](QDialog* dialog) {
        ran = true;
        ExpectAnsweredBusy(dialog, paths, projectFile);
    });
    LetEventsRun();
    EXPECT_TRUE(ran);
    ASSERT_NE(CHarloApp::Current(), nullptr);
    EXPECT_NE(CHarloApp::Current()->GetProjectDocument(), nullptr) << "the project went under the dialog";
}

} // namespace harlo_window_holds
