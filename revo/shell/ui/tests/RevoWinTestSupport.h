// What the model program's window tests share: private settings, the program's version, a
// copy of the sample document, and message boxes answered without a user.
#pragma once

#include "SeaTestPaths.h"

#include "ui/CRevoDialogMessages.h"

#include "shell/CModuleInfo.h"

#include "framework/CVerRes.h"
#include "settings/CSettingsStore.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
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

/// Runs `run`; each modal window it opens is handed to `answer`, which closes it as a user would
/// (a window `answer` leaves open is cancelled). The classes of the modal windows, in order.
inline QStringList RunAnswering(const std::function<void()>& run, const std::function<void(QDialog*)>& answer)
{
    QStringList seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen << QString::fromLatin1(dialog->metaObject()->className());
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    run();
    return seen;
}

} // namespace revo_win_test
