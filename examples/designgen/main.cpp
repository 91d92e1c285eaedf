// make-sample-project: the sample design project of the sample car.
//   make-sample-project <examples folder> [<revo program>]
// Imports the three models of <folder>/sample-car.revo (the base model and its two modified
// copies) through a model-program process, gives them an input power (engine and road vibration),
// the input cavities and plates of the calculation, the cabin's front as target cavity, acoustic
// SYSTEMs (dash, floor, windscreen, front doors, roof, and the front end with two source
// cavities) and structural SYSTEMs (dash, floor), the middle targets (the front footwells of the
// dash) calculated on the base model, and writes <folder>/sample-car.hlo with
// <folder>/sample-car-input.txt. The ETLs are not stored: the calculation makes them.

#include "automation/CInputPowerFile.h"
#include "automation/CProjectManager.h"
#include "automation/CRevoManager.h"
#include "automation/CDispatch.h"
#include "core/CHarloDoc.h"
#include "core/HarloProgramVersion.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "element/CZoTextFile.h"
#include "gfx/COctaveManager.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char* const kRevoFile = "sample-car.revo";
const char* const kInputFile = "sample-car-input.txt";
const char* const kProjectFile = "sample-car.hlo";

/// The design project being made, as the shared functions find it (its folder is the examples').
class SampleDocument : public IHarloDocumentContext, public IHarloUserInteraction {
public:
    explicit SampleDocument(const QString& path) : m_path(path)
    {
        SetCurrentHarloDocument(this);
        SetHarloUserInteraction(this);
    }
    ~SampleDocument() override
    {
        SetHarloUserInteraction(nullptr);
        SetCurrentHarloDocument(nullptr);
    }
    CHarloProject* GetProject() const override { return const_cast<CHarloProject*>(&project); }
    QString GetPathName() const override { return m_path; }
    void ShowMessage(const QString& text) override
    {
        std::fprintf(stderr, "make-sample-project: %s\n", qPrintable(text));
    }
    // Inputs without measured energy ratios stay inputs: the exterior cavities were not measured.
    Answer AskYesNo(const QString&) override { return Answer::No; }

    CHarloProject project{true};

private:
    QString m_path;
};

int Fail(const QString& what)
{
    std::fprintf(stderr, "make-sample-project: %s\n", qPrintable(what));
    return 1;
}

/// A SYSTEM of the kind made of the named plates between the named cavities, on every model.
struct SystemDef {
    const char* name;
    int kind;
    QStringList plates;
    QStringList cavities;
};

const SystemDef kSystems[] = {
    {"Dash", kHarloKindAcoustic, {"Dash upper", "Dash lower-L", "Dash lower-R"},
     {"Engine bay", "Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
    {"Floor", kHarloKindAcoustic, {"Floor seat-L", "Floor seat-R", "Tunnel"}, {"Underbody", "Cabin front"}},
    {"Windscreen", kHarloKindAcoustic, {"Windscreen"}, {"Exterior front", "Cabin front"}},
    {"Front doors", kHarloKindAcoustic, {"Door front-L", "Door front-R", "Door glass front-L", "Door glass front-R"},
     {"Exterior side-L", "Exterior side-R", "Cabin front"}},
    {"Roof", kHarloKindAcoustic, {"Roof front"}, {"Exterior roof", "Cabin front"}},
    // Two sources of different volumes: the engine bay behind the dash, the air before the
    // windscreen.
    {"Front end", kHarloKindAcoustic, {"Dash upper", "Windscreen"}, {"Engine bay", "Exterior front", "Cabin front"}},
    {"Dash", kHarloKindStructural, {"Dash upper", "Dash lower-L", "Dash lower-R"},
     {"Cabin front", "Footwell front-C-L", "Footwell front-C-R"}},
    {"Floor", kHarloKindStructural, {"Floor front-L", "Floor seat-L", "Floor seat-R", "Tunnel"}, {"Cabin front"}},
};

/// The sources of the calculation: the engine bay, the road below and the wind outside are input
/// cavities; the dash and the front floor take the engine's and the road's vibration.
const QStringList kInputCavities = {"Engine bay", "Underbody", "Exterior front", "Exterior side-L", "Exterior side-R",
                                    "Exterior roof"};
const QStringList kInputPlates = {"Dash upper", "Floor front-L"};

bool DefineSystems(CHarloModelData& model, CProjectManager& manager)
{
    for (const SystemDef& def : kSystems) {
        CZoArray<int> plates, cavities;
        for (const QString& p : def.plates) {
            const int i = model.FindSubsystem(p, 1);
            if (i < 0)
                return Fail(QStringLiteral("no plate %1 in %2").arg(p, model.GetName())), false;
            plates.Add(i);
        }
        for (const QString& c : def.cavities) {
            const int i = model.FindSubsystem(c, 2);
            if (i < 0)
                return Fail(QStringLiteral("no cavity %1 in %2").arg(c, model.GetName())), false;
            cavities.Add(i);
        }
        const int list = IsStructuralKind(def.kind) ? 1 : 2;
        CHarloSystem* system = CProjectManager::AddPartEntry(model.GetSystemGroup(def.kind), model.GetPartsGroupList(list),
                                                             QString(), QString::fromLatin1(def.name), -1, def.kind,
                                                             plates, cavities);
        if (!system)
            return Fail(QStringLiteral("SYSTEM %1 not made").arg(QString::fromLatin1(def.name))), false;
        system->SetEnabled(1);
    }
    model.EnsureSystemGroups();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The sample is stored with the design program's version, as the program stores it.
    RegisterHarloProgramVersion();
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: make-sample-project <examples folder> [<revo program>]\n");
        return 2;
    }
    const QDir folder(args[1]);
#ifdef REVO_PROGRAM
    const QString revo = args.size() == 3 ? args[2] : QStringLiteral(REVO_PROGRAM);
#else
    if (args.size() != 3)
        return Fail(QStringLiteral("give the revo program to run"));
    const QString revo = args[2];
#endif
    if (!QFileInfo(folder.filePath(QString::fromLatin1(kRevoFile))).isFile())
        return Fail(QStringLiteral("%1 not found").arg(folder.filePath(QString::fromLatin1(kRevoFile))));

    // The user's own settings must not shape the sample.
    QTemporaryDir settings;
    CSettingsStore::SetRootPath(settings.path());
    CSettingsStore(CDispatch::kProgramsKey).WriteString(QStringLiteral("Revo.Application"), revo);
    CDispatch::SetStartTimeout(120000);

    SampleDocument doc(folder.absoluteFilePath(QString::fromLatin1(kProjectFile)));
    CHarloProject& project = doc.project;
    CProjectManager manager(&project, &doc);
    const QStringList names = {QStringLiteral("Base model"), QStringLiteral("Modified 1"), QStringLiteral("Modified 2")};
    for (int m = 0; m < names.size(); ++m) {
        const int index = m == 0 ? 1 : project.AddModel(new CHarloModelData(names[m], nullptr, true));
        CHarloModelData* model = project.GetModel(index);
        model->SetName(names[m]);
        CRevoProject* link = model->GetLink();
        link->SetProjectFile(QString::fromLatin1(kRevoFile));
        link->SetModelProjectIndex(m);
        link->SetMainTargetCavity(QStringLiteral("Cabin front"));
        CZoStringList inputs;
        inputs.Add(QString::fromLatin1(kInputFile));
        link->SetInputPowerFiles(inputs);
        CRevoManager revoManager(link, 0);
        const bool ok = manager.ImportHSEAModelData(index, revoManager);
        revoManager.QuitRevo();
        if (!ok)
            return Fail(QStringLiteral("the model %1 could not be imported").arg(names[m]));
        for (int c = 0; c < model->GetSubsystemList(2).GetSize(); ++c) {
            TAG_SUBSYSTEM* s = model->GetSubsystemList(2).GetAt(c);
            s->nInput = kInputCavities.contains(s->strName) ? 1 : 0;
        }
        for (int p = 0; p < model->GetSubsystemList(1).GetSize(); ++p) {
            TAG_SUBSYSTEM* s = model->GetSubsystemList(1).GetAt(p);
            s->nInput = kInputPlates.contains(s->strName) ? 1 : 0;
        }
        if (!DefineSystems(*model, manager))
            return 1;
    }
    manager.UpdateNameMapping();

    // The input power: engine and road vibration, one watt shared by the dash and the front floor.
    const CHarloModelData* base = project.GetModel(1);
    // The file names itself without a folder, so that the sample reads the same on every machine.
    const QString text = CInputPowerFile::MakeText(QString::fromLatin1(kInputFile), QStringLiteral("Engine and road"),
                                                   {QStringLiteral("Dash upper-F"), QStringLiteral("Floor front-L-F")},
                                                   *base->GetOctaveManager(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                                                   QStringLiteral("sample"));
    QSaveFile input(folder.absoluteFilePath(QString::fromLatin1(kInputFile)));
    if (text.isEmpty() || !input.open(QIODevice::WriteOnly))
        return Fail(QStringLiteral("cannot write %1").arg(input.fileName()));
    CZoTextFile writer(&input, input.fileName());
    if (!writer.WriteString(text) || !input.commit())
        return Fail(QStringLiteral("cannot write %1").arg(input.fileName()));

    // The cabin's front as target, for all input cavities; middle targets (the dash's "-C"
    // footwells) to L2a/L2b on the base model.
    manager.SetTarget(base->FindSubsystem(QStringLiteral("Cabin front"), 2));
    manager.SetSource(-1);
    project.GetModel(1)->SetMiddleTargetLevel(1);
    // Where the set-up dialogs leave a project: every model with SYSTEMs and input power is
    // ready, and the confirmed name mapping opens the summaries.
    for (int m = 1; m < project.GetModelCount(); ++m)
        RaiseProgressLevel(project.GetModel(m), 70);
    // The summaries show the models with a display order: all of them, in project order.
    for (int m = 0; m < project.GetModelCount(); ++m)
        project.GetModel(m)->SetDisplayOrder(m + 1);
    RaiseProgressLevel(&project, 80);

    const QString out = folder.absoluteFilePath(QString::fromLatin1(kProjectFile));
    const QString written = CHarloDoc::WriteProjectFile(out, project);
    if (!written.isEmpty())
        return Fail(written);
    std::printf("%s\n", qPrintable(out));
    CSettingsStore::SetRootPath(QString());
    return 0;
}
