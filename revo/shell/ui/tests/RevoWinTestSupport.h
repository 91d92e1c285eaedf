// What the model program's window tests share: private settings, the program's version, a
// copy of the sample document, message boxes answered without a user, an interruption at an
// operation's first step, and what a save writes of a document.
#pragma once

#include "SeaTestPaths.h"

#include "ui/CMainFrame.h"
#include "ui/CRevoDialogMessages.h"

#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"

#include "model/CHSEAProject.h"

#include "archive/CArchive.h"

#include "framework/CVerRes.h"
#include "framework/ui/CZoModalDialogs.h"
#include "settings/CSettingsStore.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace revo_win_test {

class WinTestEnvironment {
public:
    WinTestEnvironment()
    {
        CSettingsStore::SetRootPath(m_dir.filePath(QStringLiteral("settings")));
        // A current build: no fix-up of older files applies to the sample.
        CVerRes::RegisterModule(CModuleInfo::RunningProgramPath(),
                                ProgramVersionBlock::Make(2, 10, 3, 20000, QStringLiteral("Revo"), QString()));
        CRevoDialogMessages::SetHandler([this](QWidget*, const QString& text, unsigned flags) {
            messages << text;
            // OK for a plain message, No or Cancel for a question.
            return (flags & 0xF) == 0 ? 1 : ((flags & 0xF) == 4 ? 7 : 2);
        });
    }
    ~WinTestEnvironment()
    {
        CRevoDialogMessages::SetHandler({});
        CVerRes::UnregisterModule(CModuleInfo::RunningProgramPath());
        CSettingsStore::SetRootPath(QString());
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    /// A copy of examples/sample-car.revo (with its model files) in the temporary folder.
    QString CopySample() const
    {
        for (const char* ext : {"revo", "ntf", "dat"})
            QFile::copy(SeaSourceDir() + "/examples/sample-car." + ext, Path(QStringLiteral("sample-car.") + ext));
        return Path(QStringLiteral("sample-car.revo"));
    }

    QStringList messages;

private:
    QTemporaryDir m_dir;
};

/// While it lives, every modal dialog the program opens goes to `answer` the moment the program
/// waits for it (through the program's modal seam, not by looking at the screen); one the answer
/// leaves open is cancelled. `seen` lists their classes in order.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<void(QDialog*)> answer)
    {
        m_previous = CZoModalDialogs::SetAnswer([this, answer = std::move(answer)](QDialog& dialog) {
            seen << QString::fromLatin1(dialog.metaObject()->className());
            if (answer)
                answer(&dialog);
        });
    }
    ~ModalAnswers() { CZoModalDialogs::SetAnswer(std::move(m_previous)); }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    QStringList seen;

private:
    CZoModalDialogs::Answer m_previous;
};

/// The entry named `name` of the result menu of `command`, filled as the program fills it when
/// it opens; null when the menu or the entry is missing.
inline QAction* ResultMenuEntry(CMainFrame* frame, int command, const QString& name)
{
    QMenu* menu = frame->GetResultMenu(command);
    if (!menu)
        return nullptr;
    frame->FillResultMenu(menu);
    for (QAction* a : menu->actions())
        if (a->text() == name)
            return a;
    return nullptr;
}

/// Calls `interrupt` once, at the first pump after `reached` holds: an operation's own progress,
/// not a clock (a zero timer fires at every pump of the operation).
class FirstStepWatch {
public:
    FirstStepWatch(std::function<bool()> reached, std::function<void()> interrupt)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, reached = std::move(reached), interrupt = std::move(interrupt)] {
            if (m_fired || !reached())
                return;
            m_fired = true;
            m_timer.stop();
            interrupt();
        });
        m_timer.start();
    }
    bool Fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

/// What a save writes of the document's data: the model projects, each child of each (results,
/// data sets, models, the cache of one-watt solutions), and the document's keyed data. Left out
/// is only the count of data sets ever made, which every data set takes a number from, the work
/// copies of a cancelled run too.
inline QByteArray SavedData(CRevoDoc& doc)
{
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    const CRevoProject& project = doc.GetProject();
    ar << int32_t(project.GetModelProjectCount());
    for (int i = 0; i < project.GetModelProjectCount(); ++i) {
        const CHSEAProject* model = project.GetModelProject(i);
        ar << model->GetName() << int32_t(model->GetChildCount());
        for (CMElement* child : model->GetChildren())
            ar.WriteObject(child);
    }
    doc.GetKeyedData().Serialize(ar);
    return bytes;
}

/// Runs `run`; each modal window it opens is handed to `answer`, which closes it as a user would
/// (a window `answer` leaves open is cancelled). The classes of the modal windows, in order.
inline QStringList RunAnswering(const std::function<void()>& run, const std::function<void(QDialog*)>& answer)
{
    ModalAnswers answers(answer);
    run();
    return answers.seen;
}

} // namespace revo_win_test
