// The new-model import on the sample car: from a Bex project (a scripted stand-in that exports the
// sample's model file) and from model files. The import is all or nothing: whichever step fails,
// the document's model projects stay as they were and no exported file is left in the temporary
// folder. Counting the steps of an import changes nothing.
#include "exchange/CDlgImportProjectFile.h"
#include "exchange/CImportFileList.h"
#include "exchange/CModelImporter.h"
#include "exchange/IModelImportTarget.h"
#include "exchange/IModelImporterUi.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoFunc.h"
#include "framework/CBexWrapper.h"
#include "framework/CQuillWrapper.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelData.h"
#include "settings/CSettingsStore.h"
#include "trim/CZoLeak.h"
#include "workbook/CWorkbook.h"
#include "exchange/CQuillOutputWorkbook.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include "FakeQuillScript.h"
#include "FakeSiblings.h"
#include "ExchangeTestSupport.h"
#include "SeaTestPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ImportStep = CModelImporter::EStep;

QString Sample(const char* ext)
{
    return SeaSourceDir() + QStringLiteral("/examples/sample-car.") + QLatin1String(ext);
}

using TestTarget = CListImportTarget;

/// Fails the import at one step.
class FailingImporter : public CModelImporter {
public:
    FailingImporter(IModelImportTarget& target, IModelImporterUi& ui, ImportStep failAt)
        : CModelImporter(target, ui), m_failAt(failAt)
    {
    }
    // Set once the import gets to the chosen step. Without this check, an import that broke down
    // earlier for another reason would look like the wanted failure.
    bool reached = false;

protected:
    // Returning false makes the import fail at this point, before the step's work is done. The
    // other steps go ahead as usual.
    bool BeforeStep(ImportStep step) override
    {
        if (step != m_failAt)
            return true;
        reached = true;
        return false;
    }

private:
    ImportStep m_failAt;
};

/// Answers the model-file sheet as a user filled it.
class SheetAnswers : public IModelImporterUi {
public:
    // Chooses the model-file route, so Run goes on to ask AskModelFiles instead of asking for a
    // Bex project.
    bool AskNewModelKind(bool, CZoTrimDatabase&, CNewModelChoice& choice) override
    {
        choice.choice = CModelImporter::kModelFiles;
        return true;
    }
    bool AskModelFiles(bool, CModelFilesChoice& files) override
    {
        // Handed over anew at each call, so a test can change answer between two runs and keep the
        // same object.
        files = answer;
        return true;
    }
    CModelFilesChoice answer;
};

// Gives each test an empty list document, a scripted Bex and a private temporary folder. Tests
// that need a base model call MakeBase themselves, since an import into an empty list makes the
// base model and any later one adds to it.
class ModelImporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first, because the path of this folder becomes TMPDIR for the rest of the test.
        ASSERT_TRUE(m_temp.isValid());
        m_oldTemp = qgetenv("TMPDIR");
        // Qt takes its temporary folder from this variable on Unix, so the files an import exports
        // land where TempEntries looks.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        // The stand-in's Bex exports the sample car's XML model file and has a history.
        m_fakes.Script(CBexWrapper::kClassName, QStringLiteral(R"js({"objects": {
            "app": {"ProjectFile": null, "SetVisible": null, "Quit": {"quit": true},
                    "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
            "project": {"FilePathName": "/data/car.bex", "ProjectHistory": "@history",
                        "ExportModelNtf": {"result": true, "copyFile": {"from": "%1", "toArg": 0}}},
            "history": {"ID": 0, "AppName": "Bex", "AppVersion": "2.1.0", "PathName": "/data/car.bex",
                        "RevoModelName": "Car", "ChildCount": 0}}})js")
                                                         .arg(Sample("xml"))
                                                         .toUtf8());
    }
    void TearDown() override
    {
        // An empty saved value is how qgetenv reports a variable that was not set, so it is
        // removed again rather than left behind as an empty one.
        if (m_oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemp);
    }
    /// Files left in the temporary folder.
    QStringList TempEntries() const
    {
        // The folder's own "." and ".." are left out, as with them the list could not be empty.
        return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Makes the base model directly on the target, without an importer, so neither begun nor
    // committed changes. The target refuses a base model when it already holds a project, so the
    // list must be empty. Returns null when the file cannot be imported or the recalculation
    // fails.
    CHSEAProject* MakeBase()
    {
        CHSEAProject* base = m_target.CreateBaseModelProject(Sample("ntf"), 1, 0, 1);
        return base && base->GetASEAData()->Recalculate(true) ? base : nullptr;
    }

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    CFakeSiblings m_fakes;
    TestTarget m_target;
    // The interface's own default answers, for tests that pass their choices as arguments and need
    // no sheet.
    IModelImporterUi m_noWindows;
};

TEST_F(ModelImporterTest, NewProject1MakesTheBaseModelWithTheBexHistoryAndKeepsNoFile)
{
    CModelImporter importer(m_target, m_noWindows);
    CHSEAProject* p = importer.NewProject1(QStringLiteral("/data/car.bex"), QString(), QString());
    ASSERT_NE(p, nullptr) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    // The list was empty when the import started, which is what makes it a new document.
    EXPECT_TRUE(importer.IsNewDocument());
    ASSERT_EQ(m_target.projects.size(), 1u);
    EXPECT_EQ(p->GetName(), QStringLiteral("Base Model"));
    // Exactly one commit, and of the very project that was returned.
    EXPECT_EQ(m_target.committed, std::vector<CHSEAProject*>{p});
    ASSERT_NE(p->GetASEAData(), nullptr);
    EXPECT_GT(p->GetASEAData()->GetSubsystemCount(), 50);

    // The Bex project's history hangs below the model's own.
    CProjectHistory* own = p->GetProjectHistory();
    ASSERT_NE(own, nullptr);
    // The scripted history has ChildCount 0, so it adds a single entry and nothing beneath it.
    ASSERT_EQ(own->GetChildCount(), 1);
    auto* bex = dynamic_cast<CProjectHistory*>(own->GetChild(0));
    ASSERT_NE(bex, nullptr);
    EXPECT_EQ(bex->GetName(), QStringLiteral("Bex"));
    EXPECT_EQ(bex->GetPathName(), QStringLiteral("/data/car.bex"));

    // Bex was driven invisibly, asked for the whole model and let go; its file is gone.
    const QStringList calls = m_fakes.Calls(CBexWrapper::kClassName);
    EXPECT_TRUE(calls.contains(QStringLiteral("app.SetVisible(BOOL:0)")));
    EXPECT_TRUE(calls.contains(QStringLiteral("app.OpenProjectFile(BSTR:/data/car.bex)")));
    // The exported file's name is made up during the import. Only the ends of the call are
    // therefore compared: the temporary folder at the start, and the .xml ending with the last
    // argument 1 at the end.
    bool exported = false;
    for (const QString& c : calls)
        exported = exported || (c.startsWith(QStringLiteral("project.ExportModelNtf(BSTR:") + m_temp.path())
                                && c.endsWith(QStringLiteral(".xml,I4:1)")));
    EXPECT_TRUE(exported) << qPrintable(calls.join(QLatin1Char('\n')));
    // Quit must be the last call, so nothing is asked of Bex once the export is done.
    EXPECT_EQ(calls.last(), QStringLiteral("app.Quit()"));
    EXPECT_TRUE(TempEntries().isEmpty()) << qPrintable(TempEntries().join(QLatin1Char(' ')));
}

TEST_F(ModelImporterTest, AnAddedModelTakesTheBaseModelsEpSpectraByTrimSetName)
{
    CHSEAProject* base = MakeBase();
    ASSERT_NE(base, nullptr);
    CZoTrimDatabase* baseDb = base->GetASEAData()->GetTrimDatabase();
    ASSERT_NE(baseDb, nullptr);
    // One set gets a spectrum and at least one other does not, so that both branches of the loop
    // below are run.
    ASSERT_GE(baseDb->GetTrimSetCount(), 2);
    const QString withEp = baseDb->GetTrimSet(0)->GetName();
    CZoFunc ep(QStringLiteral("Ep"), base->GetASEAData()->GetFreqCount());
    // Each band gets a different value, 0.01, 0.02, 0.03 and so on, so a shifted or constant copy
    // would show. The checks below expect 0.02 in band 1 and 0.01 in band 0.
    for (int i = 0; i < ep.GetDataCount(); ++i)
        ep.DataValue(i) = 0.01 * (i + 1);
    // Only the first set of the base model is given a spectrum, and this has to happen before the
    // import, which reads the base model's sets as templates.
    baseDb->GetTrimSet(0)->CopyEp(&ep);
    baseDb->SetMaxFieldAngle(65.0);

    CModelImporter importer(m_target, m_noWindows);
    CHSEAProject* added = importer.NewProject1(QStringLiteral("/data/car.bex"), QString(), QString());
    ASSERT_NE(added, nullptr) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    EXPECT_FALSE(importer.IsNewDocument());
    ASSERT_EQ(m_target.projects.size(), 2u);
    CZoTrimDatabase* db = added->GetASEAData()->GetTrimDatabase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetMaxFieldAngle(), 65.0); // the base model's options
    for (int i = 0; i < db->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = db->GetTrimSet(i);
        // Sets are matched by name and not by index. One whose name differs must have been left
        // without a spectrum.
        if (set->GetName() != withEp) {
            EXPECT_EQ(set->GetEp(), nullptr) << qPrintable(set->GetName());
            continue;
        }
        ASSERT_NE(set->GetEp(), nullptr);
        EXPECT_EQ(set->GetEp()->DataValue(1), 0.02);
        // The spectrum has to reach both faces of the set and each trim on them, not just the set
        // itself.
        for (int face = 0; face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            ASSERT_NE(map, nullptr);
            EXPECT_TRUE(map->GetEpFlag());
            for (int t = 0; t < map->GetTrimCount(); ++t) {
                ASSERT_NE(map->GetTrim(t)->GetEp(), nullptr);
                EXPECT_EQ(map->GetTrim(t)->GetEp()->DataValue(0), 0.01);
            }
        }
    }
    // A new document has no template sets: nothing is copied.
    TestTarget fresh;
    // The fresh target holds no project, so the same call makes a base model here, while m_target
    // still has its two.
    CModelImporter first(fresh, m_noWindows);
    CHSEAProject* made = first.NewProject1(QStringLiteral("/data/car.bex"), QString(), QString());
    ASSERT_NE(made, nullptr);
    for (int i = 0; i < made->GetASEAData()->GetTrimDatabase()->GetTrimSetCount(); ++i)
        EXPECT_EQ(made->GetASEAData()->GetTrimDatabase()->GetTrimSet(i)->GetEp(), nullptr);
}

TEST_F(ModelImporterTest, AFailureAtAnyStepLeavesTheProjectsAsTheyWereAndNoFile)
{
    // A CLF-magnification file the import can read, so that its step is reached.
    CHSEAProject* base = MakeBase();
    ASSERT_NE(base, nullptr);
    // Kept in the fakes' folder and not in the temporary one, where it would count as a file left
    // behind.
    const QString clfMag = QDir(m_fakes.Dir()).filePath(QStringLiteral("clfmag.xml"));
    ASSERT_TRUE(base->GetASEAData()->ExportClfMagXml(clfMag));
    m_target.projects.clear();

    // The steps the Bex route goes through. The model-file route further down has its own list,
    // with the experimental data in place of the project history and the CLF magnification.
    const ImportStep bexSteps[] = {ImportStep::CreateModel, ImportStep::ProjectHistory, ImportStep::EpSpectra, ImportStep::CavityVolumes,
                             ImportStep::ClfMagnification, ImportStep::Recalculate};
    for (bool newDocument : {true, false}) {
        m_target.projects.clear();
        if (!newDocument)
            ASSERT_NE(MakeBase(), nullptr);
        // Holds the addresses of the projects, so the comparison after a failure shows that the
        // same objects are still there in the same order, not merely as many of them. For a new
        // document it is empty.
        const std::vector<CHSEAProject*> before = [&] {
            std::vector<CHSEAProject*> v;
            for (auto& p : m_target.projects)
                v.push_back(p.get());
            return v;
        }();
        for (ImportStep step : bexSteps) {
            if (step == ImportStep::CavityVolumes && !newDocument)
                continue; // only a new document asks for cavity volumes
            // Each round needs a dialog of its own, because OnOK exports a model file and the
            // import that follows must remove it again.
            CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexProject);
            dialog.m_projectPath = QStringLiteral("/data/car.bex");
            dialog.m_dataPath = clfMag;
            ASSERT_TRUE(dialog.OnOK());
            // Makes sure there is an exported file, without which the check for an empty temporary
            // folder would prove nothing.
            ASSERT_FALSE(dialog.GetModelFile().isEmpty());
            FailingImporter importer(m_target, m_noWindows, step);
            // Has to precede ImportBexProject when that is called directly, since it tells the
            // importer whether to make a base model or to add one.
            importer.PrepareImport(newDocument);
            const bool made = importer.ImportBexProject(dialog, true, false, true) != nullptr;
            EXPECT_FALSE(made) << int(step);
            EXPECT_TRUE(importer.reached) << int(step);
            std::vector<CHSEAProject*> after;
            for (auto& p : m_target.projects)
                after.push_back(p.get());
            EXPECT_EQ(after, before) << "step " << int(step) << (newDocument ? " new" : " add");
            // A failed import must not have announced a project to the document either.
            EXPECT_TRUE(m_target.committed.empty());
            EXPECT_TRUE(TempEntries().isEmpty()) << int(step);
        }
        // And with nothing failing the same import succeeds.
        CDlgImportProjectFile dialog(CDlgImportProjectFile::kBexProject);
        dialog.m_projectPath = QStringLiteral("/data/car.bex");
        dialog.m_dataPath = clfMag;
        ASSERT_TRUE(dialog.OnOK());
        // A plain importer with the same input. It shows that the failures above came from the
        // forced step and not from the dialog's data.
        CModelImporter importer(m_target, m_noWindows);
        importer.PrepareImport(newDocument);
        EXPECT_NE(importer.ImportBexProject(dialog, true, false, true), nullptr);
        // From 0 projects to 1 for a new document, and from 1 to 2 for an added model.
        EXPECT_EQ(m_target.projects.size(), before.size() + 1);
        EXPECT_TRUE(TempEntries().isEmpty());
        // The next round expects an empty commit list after its failures, so this round's success
        // is taken out.
        m_target.committed.clear();
    }

    // The model-file sheet: its steps, a new document and an added model alike.
    m_target.projects.clear();
    SheetAnswers sheet;
    sheet.answer.modelFile = Sample("ntf");
    sheet.answer.readText = true;
    for (bool newDocument : {true, false}) {
        // The first round's import made the base model the second round adds to.
        ASSERT_EQ(m_target.projects.size(), newDocument ? 0u : 1u);
        // 0 in the first round and 1 in the second; each failed run has to leave this number as it
        // is.
        const size_t count = m_target.projects.size();
        for (ImportStep step : {ImportStep::CreateModel, ImportStep::EpSpectra, ImportStep::ExperimentalData, ImportStep::CavityVolumes,
                          ImportStep::Recalculate}) {
            if (step == ImportStep::CavityVolumes && !newDocument)
                continue;
            FailingImporter importer(m_target, sheet, step);
            EXPECT_FALSE(importer.Run(newDocument));
            EXPECT_TRUE(importer.reached) << int(step);
            EXPECT_EQ(m_target.projects.size(), count) << int(step);
        }
        CModelImporter importer(m_target, sheet);
        EXPECT_TRUE(importer.Run(newDocument));
        EXPECT_EQ(m_target.projects.size(), count + 1);
        // Keeps only the base model. After the first round this changes nothing; after the second
        // it drops the model just added.
        m_target.projects.resize(1);
    }
}

TEST_F(ModelImporterTest, ABexThatExportsNothingFailsAndIsLetGo)
{
    // The scripted project has no ExportModelNtf, so Bex starts and opens the project but the
    // export gets no answer.
    m_fakes.Script(CBexWrapper::kClassName, R"js({"objects": {
        "app": {"ProjectFile": null, "SetVisible": null, "Quit": {"quit": true},
                "OpenProjectFile": {"result": true, "set": {"app.ProjectFile": "@project"}}},
        "project": {"FilePathName": "/data/car.bex"}}})js");
    CModelImporter importer(m_target, m_noWindows);
    EXPECT_EQ(importer.NewProject1(QStringLiteral("/data/car.bex"), QString(), QString()), nullptr);
    EXPECT_TRUE(m_target.projects.empty());
    ASSERT_EQ(m_target.ui.messages.size(), 1);
    EXPECT_TRUE(m_target.ui.messages[0].contains(QStringLiteral("could not be exported")));
    // Bex must be ended on the failing path too.
    EXPECT_EQ(m_fakes.Calls(CBexWrapper::kClassName).last(), QStringLiteral("app.Quit()"));
    EXPECT_TRUE(TempEntries().isEmpty());
    // An empty project path fails before Bex is started.
    m_fakes.ClearLog(CBexWrapper::kClassName);
    // The importer that has just failed is used again, so a failed run must not hinder a later
    // call.
    EXPECT_EQ(importer.NewProject1(QString(), QString(), QString()), nullptr);
    EXPECT_EQ(m_fakes.Starts(CBexWrapper::kClassName), 0);
}

TEST_F(ModelImporterTest, NewProject1RngCountsWithoutChangingTheDocument)
{
    CModelImporter importer(m_target, m_noWindows);
    // Counting needs a base model to take the number of steps from; without one the result is 0.
    EXPECT_EQ(importer.NewProject1Rng(QStringLiteral("/data/car.bex"), QString(), QString()), 0); // no base model
    CHSEAProject* base = MakeBase();
    ASSERT_NE(base, nullptr);
    // With only a Bex project given, the count is that of the base model's own update steps.
    const int expected = base->GetASEAData()->GetUpdateStepCount();
    const int count = importer.NewProject1Rng(QStringLiteral("/data/car.bex"), QString(), QString());
    EXPECT_EQ(count, expected);
    // Guards the comparison above, which would also hold if both numbers were 0.
    EXPECT_GT(count, 0);
    EXPECT_EQ(m_target.projects.size(), 1u);
    EXPECT_TRUE(m_target.committed.empty());
    // MakeBase does not call Begin, so any count here would come from NewProject1Rng.
    EXPECT_EQ(m_target.begun, 0);
    EXPECT_TRUE(TempEntries().isEmpty());
}

namespace {

/// A shell of the sample between two cavities without a symmetric partner, one of its cavities
/// and the frequency of band 3: what the post-processor's stand-ins scan.
struct QuillShell {
    // Stays empty when no shell fits, and the tests check that before they use the rest.
    QString shell;
    QString cavity;
    double freq = 0.0;
};

// Searches the sample's trim sets in a scratch project that is gone on return, so the document
// under test stays empty. The result holds copies of the names. If the sample cannot be imported,
// an empty result comes back.
QuillShell FindQuillShell()
{
    QuillShell out;
    CHSEAProject scratch(QStringLiteral("Scratch"));
    CASEAModelData* data = scratch.ImportASEAData(Sample("ntf"), nullptr, false, 1, 0, 1);
    if (!data)
        return out;
    const CZoTrimDatabase* db = data->GetTrimDatabase();
    // Stops at the first shell that fits.
    for (int i = 0; i < db->GetTrimSetCount() && out.shell.isEmpty(); ++i) {
        const CZoTrimMapSet* set = db->GetTrimSet(i);
        QString partner = set->GetName();
        // A shell needs a cavity on both sides and no symmetric partner. The call gets a separate
        // copy of the name, so the set's own name is what is stored.
        if (!set->GetCavity(0).isEmpty() && !set->GetCavity(1).isEmpty() && !CGfxUtil::GetSymmetricSubsystem(partner)) {
            out.shell = set->GetName();
            out.cavity = set->GetCavity(0);
        }
    }
    // Index 3 counts from zero, so this is the fourth band. The workbook test later looks for its
    // leak value at the same index.
    out.freq = data->GetModelData()->GetFreq(3);
    return out;
}

} // namespace

TEST_F(ModelImporterTest, APostProcessorProjectGivesTheNewModelItsTrimsAndIsEndedAfterwards)
{
    const QuillShell q = FindQuillShell();
    ASSERT_FALSE(q.shell.isEmpty());
    CSettingsStore(CQuillWrapper::kSettingsKey).WriteString(CQuillWrapper::kScanAccessCodeValue, QStringLiteral("20481024"));
    // The worksheet also lists its shell, as the count of an import reads it.
    m_fakes.Script(CQuillWrapper::kClassName,
                   QString::fromUtf8(FakeQuillScript(q.shell, q.cavity, q.freq))
                       .replace(QStringLiteral("\"WorksheetIndex\": null,"),
                                QStringLiteral("\"WorksheetIndex\": null, \"SubsystemCount\": 1, \"SubsystemName\": \"%1\",")
                                    .arg(q.shell))
                       .toUtf8());
    const QString bex = QStringLiteral("/data/car.bex");
    const QString qpj = QStringLiteral("/data/car.qpj");
    // Waits for each post-processor process in the log to end and gives up at the first that does
    // not. With no process logged it is true at once, so the check of the OpenProjectFile call
    // above it is what shows that one ran.
    const auto quillGone = [&] {
        for (pid_t pid : m_fakes.Pids(CQuillWrapper::kClassName))
            if (!CFakeSiblings::WaitUntil([pid] { return CFakeSiblings::ProcessGone(pid); }, 10000))
                return false;
        return true;
    };

    CModelImporter importer(m_target, m_noWindows);
    CHSEAProject* p = importer.NewProject1(bex, qpj, QString());
    ASSERT_NE(p, nullptr) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    const CZoTrimMapSet* set = p->GetASEAData()->GetTrimDatabase()->GetTrimSet(q.shell);
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->GetLeak(QStringLiteral("L1")), nullptr) << "the scanned leak is the new model's";
    EXPECT_TRUE(m_fakes.Calls(CQuillWrapper::kClassName).contains(QStringLiteral("app.OpenProjectFile(BSTR:/data/car.qpj)")));
    EXPECT_TRUE(quillGone()) << "the post-processor started for the import outlived it";
    EXPECT_TRUE(TempEntries().isEmpty());

    // The count of a further import: one worksheet and one scanned shell more than without.
    CModelImporter counter(m_target, m_noWindows);
    // Counted on the document that already holds the new model, which serves as the base model a
    // count needs.
    const int without = counter.NewProject1Rng(bex, QString(), QString());
    ASSERT_GT(without, 0);
    // The script lists one worksheet with one shell, and each adds a step: if the count is 40
    // without the post-processor project, it is 42 with it.
    EXPECT_EQ(counter.NewProject1Rng(bex, qpj, QString()), without + 2);
    EXPECT_EQ(m_target.projects.size(), 1u);
    EXPECT_TRUE(quillGone());

    // A project the post-processor cannot open: nothing is made, and it says which project.
    m_fakes.Script(CQuillWrapper::kClassName, R"js({"objects": {
        "app": {"ProjectFile": null, "SetVisible": null, "CloseWindows": {"quit": true},
                "OpenProjectFile": false}}})js");
    // Leaves only the refused import's messages to be searched for the project path.
    m_target.ui.messages.clear();
    CModelImporter refused(m_target, m_noWindows);
    EXPECT_EQ(refused.NewProject1(bex, QStringLiteral("/data/broken.qpj"), QString()), nullptr);
    // The one project is that of the first import; the refused one added nothing and removed
    // nothing.
    EXPECT_EQ(m_target.projects.size(), 1u);
    EXPECT_TRUE(m_target.ui.messages.join(QLatin1Char('\n')).contains(QStringLiteral("/data/broken.qpj")))
        << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(quillGone());
    EXPECT_TRUE(TempEntries().isEmpty());
}

TEST_F(ModelImporterTest, TheModelFileRouteReadsPostProcessorOutputWorkbooks)
{
    const QuillShell q = FindQuillShell();
    ASSERT_FALSE(q.shell.isEmpty());
    // An output workbook: the shell with one foam trim of 40 percent, and a slit leak W1.
    const auto write = [&](const QString& name, const QString& shell) {
        // The same text is written to both sheets, so the trim and the leak refer to the same
        // frequency.
        const QString f = QString::number(q.freq);
        auto book = CWorkbook::CreateNew();
        book->RenameSheet(1, CQuillOutputWorkbook::kConfigSheet);
        book->GetSheet(1)->SetText(1, 1, QStringLiteral("SCAN_GRID_SIZE"));
        book->GetSheet(1)->SetText(1, 2, QStringLiteral("20"));
        book->GetSheet(1)->SetText(2, 1, QStringLiteral("LDB_DEFAULT_FOAM"));
        book->GetSheet(1)->SetText(2, 2, QStringLiteral("FoamDB"));
        // Sheets are numbered from 1 and each new one is placed after the number given: the
        // configuration is sheet 1, Output becomes sheet 2 and Leak sheet 3.
        book->InsertSheet(QStringLiteral("Output"), 1);
        const std::vector<QStringList> rows = {
            {"#@Car"}, {"SHELL", shell, "1", "2", "100, 2"}, {"", q.cavity}, {"", "1"}, {"AREA#", "1"}, {"", "40"},
            {"", "0"}, {"", "1"}, {"head"},
            {"", "FoamDB", "25", "30", "2e5", "1e5", "20000", "0.95", "1.2", "0.1", "", "1", "", "601"},
            {"", "0"}, {"", "-1"}, {"head"}, {"", "2.5"}, {"", f}, {"ABSORPTION", "0.5"}, {"INSERTION LOSS", "3"},
            {"#END"}};
        // The table counts from 0 and the cells from 1, so rows[1][0], the word SHELL, goes to row
        // 2, column 1. Empty strings are skipped and their cells are never written.
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty())
                    book->GetSheet(2)->SetText(int(r) + 1, c + 1, rows[r][c]);
        book->InsertSheet(QStringLiteral("Leak"), 2);
        const std::vector<QStringList> leaks = {{"", "", "", "", "", "", "", f},
                                                {"W1", shell, "0.01", "0.004", "0.05", "0", "0", "28"}};
        // This sheet starts at row 4. The frequency lands in row 4, column 8, and the 28 of leak
        // W1 right below it in row 5, column 8.
        for (size_t r = 0; r < leaks.size(); ++r)
            for (int c = 0; c < leaks[r].size(); ++c)
                if (!leaks[r][c].isEmpty())
                    book->GetSheet(3)->SetText(int(r) + 4, c + 1, leaks[r][c]);
        const QString path = QDir(m_fakes.Dir()).filePath(name);
        book->Save(path);
        return path;
    };
    SheetAnswers sheet;
    sheet.answer.modelFile = Sample("ntf");
    sheet.answer.readText = true;

    // A workbook naming a shell the model lacks: the import is not made, and the message names it.
    sheet.answer.quillWorkbooks = {write(QStringLiteral("good.xlsx"), q.shell),
                                   write(QStringLiteral("bad.xlsx"), QStringLiteral("NoSuchShell"))};
    {
        CModelImporter importer(m_target, sheet);
        // The good workbook comes first in the list, so the failure on the second must also undo
        // what the first one brought in.
        EXPECT_FALSE(importer.Run(true));
        EXPECT_TRUE(m_target.projects.empty());
        EXPECT_TRUE(m_target.ui.messages.join(QLatin1Char('\n')).contains(QStringLiteral("NoSuchShell")))
            << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    }

    // Takes the bad workbook off the list; the good one alone must now be imported.
    sheet.answer.quillWorkbooks.removeLast();
    CModelImporter importer(m_target, sheet);
    ASSERT_TRUE(importer.Run(true)) << qPrintable(m_target.ui.messages.join(QLatin1Char('\n')));
    ASSERT_EQ(m_target.projects.size(), 1u);
    const CZoTrimMapSet* set = m_target.projects[0]->GetASEAData()->GetTrimDatabase()->GetTrimSet(q.shell);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetLeak(QStringLiteral("W1")), nullptr);
    // The 28 stood under the frequency of band 3, so it has to come back at index 3.
    EXPECT_DOUBLE_EQ(set->GetLeak(QStringLiteral("W1"))->GetTL()->DataValue(3), 28.0);
}

TEST(ImportFileListTest, AddsAtTheTopAndMovesWithinTheEnds)
{
    CImportFileList list;
    // The files are put on top one after another, first a and then b above it.
    list.Add({"a", "b"});
    EXPECT_EQ(list.GetFiles(), (QStringList{"b", "a"})); // the last chosen first
    list.Add({"c"});
    EXPECT_EQ(list.GetFiles(), (QStringList{"c", "b", "a"}));
    struct Move {
        bool up;
        int row;
        int newRow;
        QStringList files;
    };
    // The moves run one after another on the same list, so the files of one entry are the starting
    // point of the next. Moving row 2 up turns c, b, a into c, a, b and returns 1; moving row 0
    // down then gives a, c, b. A move that cannot be made returns the row it was given.
    const Move moves[] = {
        {true, 0, 0, {"c", "b", "a"}},  // top: nothing
        {false, 2, 2, {"c", "b", "a"}}, // bottom: nothing
        {true, 2, 1, {"c", "a", "b"}},
        {false, 0, 1, {"a", "c", "b"}},
        {true, -1, -1, {"a", "c", "b"}}, // no selection
    };
    for (const Move& m : moves) {
        EXPECT_EQ(m.up ? list.MoveUp(m.row) : list.MoveDown(m.row), m.newRow);
        EXPECT_EQ(list.GetFiles(), m.files);
    }
    // The rows refer to the list as it was before the call, and a repeated row counts once. From
    // a, c, b, rows 2 and 0 take out b and a; applying the second 0 as well would have removed c.
    list.Remove({2, 0, 0});
    EXPECT_EQ(list.GetFiles(), QStringList{"c"});
}

} // namespace
