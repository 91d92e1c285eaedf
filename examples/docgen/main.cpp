// make-sample-document: the model program's document of the sample car.
//   make-sample-document <examples folder>
// Reads <folder>/sample-car.ntf (with its .dat beside it) as the base model, gives it hybrid data
// and the first subsystem as input subsystem, adds two modified copies whose trim sets 1 and 2
// exclude a quarter and a half of their trim area, and saves <folder>/sample-car.revo.

#include "shell/CModuleInfo.h"
#include "shell/CRevoDoc.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"

#include "framework/CVerRes.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "settings/CSettingsStore.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

/// Says every message on the error stream and answers as a careful user would.
class ConsoleUserInteraction : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        std::fprintf(stderr, "make-sample-document: %s\n", qPrintable(text));
        return CHeadlessUserInteraction::ShowMessage(text, flags);
    }
};

class ConsoleHost : public IRevoDocHost {
public:
    IRevoUserInteraction& UserInteraction() override { return m_ui; }

private:
    ConsoleUserInteraction m_ui;
};

int Fail(const QString& what)
{
    std::fprintf(stderr, "make-sample-document: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make-sample-document <examples folder>\n");
        return 2;
    }
    const QDir folder(args[1]);
    const QString model = folder.absoluteFilePath(QStringLiteral("sample-car.ntf"));
    const QString output = folder.absoluteFilePath(QStringLiteral("sample-car.revo"));
    if (!QFileInfo::exists(model))
        return Fail(QStringLiteral("%1 not found").arg(model));

    // The user's own settings must not shape the sample: the model data reads its defaults.
    QTemporaryDir settings;
    CSettingsStore::SetRootPath(settings.path());
    // A current build, so that no fix-up of older files applies when the document is opened.
    CVerRes::RegisterModule(CModuleInfo::RunningProgramPath(),
                            ProgramVersionBlock::Make(2, 10, 3, 20000, QStringLiteral("Revo"), QString()));

    ConsoleHost host;
    CRevoDoc doc(&host);
    CHSEAProject* base = doc.GetProject().CreateBaseModelProject(model, 1, 0, 0);
    if (!base || !base->GetASEAData())
        return Fail(QStringLiteral("the base model could not be made from %1").arg(model));
    // Saved updated, so that the cavity functions that the contribution views need are there
    // from the start; the hybrid data is made from the updated analytical data.
    if (!base->GetASEAData()->Recalculate(true))
        return Fail(QStringLiteral("the base model could not be updated"));
    new CHSEAModelData(base->GetASEAData(), base);
    doc.GetProject().GetInputSubsystems().Add(base->GetASEAData()->GetSubsystem(0));

    for (int k = 1; k <= 2; ++k) {
        CHSEAProject* copy = doc.CopyModelProject(0, QStringLiteral("Modified %1").arg(k), false);
        CZoTrimDatabase* db = copy && copy->GetASEAData() ? copy->GetASEAData()->GetTrimDatabase() : nullptr;
        if (!db || db->GetTrimSetCount() <= k || !db->GetTrimSet(k)->SetExcludeTrimArea(0.25 * k))
            return Fail(QStringLiteral("modified copy %1 could not be made").arg(k));
        doc.SetModelModified(k, true);
    }
    if (!doc.DoSave(output))
        return Fail(doc.GetLastError());
    std::printf("%s\n", qPrintable(output));
    CSettingsStore::SetRootPath(QString());
    return 0;
}
