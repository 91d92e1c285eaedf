// Project operations of the document, run headless against a host that answers the dialogs.
#include "HarloDocTestFixtures.h"

#include "ElementTestFixtures.h"

#include "core/CProgressState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The parent folder is made first because QFile::open does not create directories. The ASSERT
// leaves only this helper, so after a failed open the calling test records the failure and carries
// on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing or unreadable file gives an empty array, the same as an empty file. Comparing the
// result with non-empty text therefore also proves that the file exists.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a document with a path inside a fresh temporary folder and a host whose
// model-program dialog is already scripted. Tests steer that dialog through `revoFile` and
// `powerFiles`, or replace the callback altogether.
class DocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        doc = std::make_unique<CHarloDoc>(&host);
        doc->SetPathName(dir.filePath(QStringLiteral("project/car.hlo")));
        QDir().mkpath(dir.filePath(QStringLiteral("project")));
        // A model-program project dialog that links to `revoFile` with `powerFiles`.
        host.revoDialog = [this](CRevoProject& link, bool define, QString& quill) {
            // When nothing is being defined, the dialog is accepted and the link stays as the
            // document passed it.
            if (!define)
                return true;
            // Both members are read through `this` when the dialog is called, not when it is
            // installed, so a test may set them after SetUp.
            link.SetProjectFile(revoFile);
            link.SetInputPowerFiles(powerFiles);
            quill = QStringLiteral("/q/post.qpj");
            return true;
        };
    }
    QString Project(const QString& name) const { return dir.filePath(QStringLiteral("project/") + name); }
    // Sources lie in a folder beside the project's, so a link that ends up under Project() shows
    // that the document copied the file.
    QString Source(const QString& name) const { return dir.filePath(QStringLiteral("src/") + name); }

    QTemporaryDir dir;
    // Declared before `doc`, which is built with a pointer to it: members are destroyed in reverse
    // order, so the host outlives the document.
    FakeHost host;
    RecordingUi ui;
    std::unique_ptr<CHarloDoc> doc;
    QString revoFile;
    CZoStringList powerFiles;
};

} // namespace

// Walks OnNewDocument through its two ways of giving up, no save path and a refused project
// dialog, and then through a full success. Each refusal must leave the very same project object in
// place, which is why pointers are compared.
TEST_F(DocTest, NewDocumentNeedsTheSavePathAndADefinedModel)
{
    CHarloProject* before = doc->GetProject();
    const QString path = doc->GetPathName();
    host.savePath.clear(); // the save dialog is cancelled
    doc->SetPathName(QString());
    EXPECT_FALSE(doc->OnNewDocument());
    EXPECT_EQ(doc->GetProject(), before);
    // Without a save path the command stops before the project dialog is ever opened.
    EXPECT_FALSE(host.calls.contains(QStringLiteral("NewProjectDialog")));

    host.savePath = path;
    host.newProjectOk = false;
    EXPECT_FALSE(doc->OnNewDocument());
    EXPECT_EQ(doc->GetProject(), before);

    host.newProjectOk = true;
    revoFile = Source(QStringLiteral("car.revo"));
    WriteFile(revoFile, "revo project");
    powerFiles = Strings({});
    powerFiles.Add(Source(QStringLiteral("front.txt")));
    WriteFile(powerFiles.GetAt(0), "powers");
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_NE(doc->GetProject(), before);
    EXPECT_EQ(doc->GetPathName(), path);
    // Defining the model brings a new project to exactly level 20. The document is also saved at
    // once, so its file exists without a separate save.
    EXPECT_EQ(GetProgressLevel(doc->GetProject()), 20);
    EXPECT_TRUE(QFile::exists(path));
    const CRevoProject* link = doc->GetProject()->GetModel(1)->GetLink();
    // The copied model-program project gets the [HLO] prefix, while the input-power file keeps its
    // plain name.
    EXPECT_EQ(link->GetProjectFile(), Project(QStringLiteral("[HLO]car.revo")));
    EXPECT_EQ(link->GetInputPowerFile(0), Project(QStringLiteral("front.txt")));
    EXPECT_EQ(doc->GetProject()->GetModel(1)->GetQuillProjectFile(), QStringLiteral("/q/post.qpj"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("ImportModelData 1")));
}

// A refused dialog and a failed import are tried one at a time, each with the other step set to
// succeed, so each failure is seen to undo the addition by itself.
TEST_F(DocTest, AddNewModelThatFailsLeavesTheModelsAsTheyWere)
{
    struct Case {
        bool dialogOk;
        bool importOk;
    } cases[] = {{false, true}, {true, false}};
    revoFile = Source(QStringLiteral("car.revo"));
    WriteFile(revoFile, "revo");
    for (const Case& c : cases) {
        ui.messages.clear();
        host.revoDialog = [&](CRevoProject& link, bool, QString&) {
            // The link is written even when the dialog then returns false, so a refusal has
            // something to leave behind.
            link.SetProjectFile(revoFile);
            return c.dialogOk;
        };
        host.importModelData = [&](int, CRevoProject&) { return c.importOk; };
        doc->AddNewModel(0);
        // The project starts with two models, at positions 0 and 1. A third one here would be left
        // over from the failed attempt.
        EXPECT_EQ(doc->GetProject()->GetModelCount(), 2);
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Process is failed.")});
        EXPECT_FALSE(doc->IsModified());
    }
    // The dialog of the last pass stays installed, and its case has dialogOk true. With the
    // failing import taken away, the same call now succeeds and the count goes from 2 to 3.
    host.importModelData = nullptr;
    doc->AddNewModel(0);
    EXPECT_EQ(doc->GetProject()->GetModelCount(), 3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("UpdateAllDocuments")));
}

TEST_F(DocTest, AnAddedModelTakesItsModelProgramNameAndTheNextDisplayOrder)
{
    revoFile = Source(QStringLiteral("car.revo"));
    WriteFile(revoFile, "revo");
    host.revoDialog = [&](CRevoProject& link, bool, QString&) {
        link.SetProjectFile(revoFile);
        link.SetModelProjectName(QStringLiteral("Modified 2"));
        return true;
    };
    CHarloProject* project = doc->GetProject();
    // New models take the highest order plus one, not the model count: after 7 come 8 and then 9.
    project->GetModel(1)->SetDisplayOrder(7); // the highest order so far
    // The second model of the same name keeps its ID to tell them apart.
    const struct {
        const char* name;
        int order;
    } expected[] = {{"Modified 2", 8}, {"Modified 2 (ID#%1)", 9}};
    for (const auto& e : expected) {
        ui.messages.clear();
        doc->AddNewModel(0);
        const CHarloModelData* added = project->GetModel(project->GetModelCount() - 1);
        // arg() puts the ID in place of %1 and leaves a text without %1 unchanged, so one
        // expression serves both rows. A second model with ID 4 would be called "Modified 2
        // (ID#4)".
        EXPECT_EQ(added->GetName(), QString::fromLatin1(e.name).arg(added->GetModelId()));
        EXPECT_EQ(added->GetDisplayOrder(), e.order);
        // Not yet ready for the calculation: the program says what is next.
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("Define SYSTEM"))) << ui.messages[0].toStdString();
        EXPECT_EQ(GetProgressLevel(project), 40);
    }
}

// The project's level follows the displayed models in both directions, but only lowering it
// notifies the main window. The third row is raised from 40 to 70 without a notification.
TEST_F(DocTest, UpdateProgressLevel)
{
    struct Case {
        int projectLevel;
        int order;      // of model 2
        int modelLevel; // of model 2
        int expected;
        bool notified;
    } cases[] = {
        {80, 1, 40, 40, true},  // a displayed model below 70 lowers the project
        {80, 0, 40, 80, false}, // a hidden one does not count
        {40, 1, 70, 70, false}, // all displayed models ready: raised to 70
        {80, 1, 70, 80, false}, // never lowered by the raise
    };
    CHarloProject* project = doc->GetProject();
    CHarloModelData* model = project->GetOrAddModel(QStringLiteral("Third"));
    // Model 1 is held at 70, so model 2 alone decides the outcome of each row.
    SetProgressLevel(project->GetModel(1), 70);
    for (const Case& c : cases) {
        // Cleared on every pass; otherwise the notification from the first row would still be
        // found in the later ones.
        host.calls.clear();
        SetProgressLevel(project, c.projectLevel);
        model->SetDisplayOrder(c.order);
        SetProgressLevel(model, c.modelLevel);
        doc->UpdateProgressLevel();
        EXPECT_EQ(GetProgressLevel(project), c.expected) << c.projectLevel << " " << c.order << " " << c.modelLevel;
        EXPECT_EQ(host.calls.contains(QStringLiteral("NotifyMainWindow")), c.notified);
    }
}

// Imported models arrive with IDs, orders and name lists from another project, which mean nothing
// here. The import replaces the first two and empties the third.
TEST_F(DocTest, ImportedModelsGetNewIdsNamesAndOrder)
{
    CHarloProject* project = doc->GetProject();
    project->GetOrAddModel(QStringLiteral("Third"));
    // Makes 7 the highest ID in use. The two imports must then get 8 and 9, although both arrive
    // with ID 2.
    project->GetModel(2)->SetModelId(7);
    project->SetTargetModel(0);
    for (const char* name : {"Sedan", "Wagon"}) {
        auto m = std::make_unique<CHarloModelData>(QString::fromLatin1(name), nullptr, true);
        m->SetModelId(2);
        // A non-zero order makes the reset to 0 visible; by the rule in UpdateProgressLevel's
        // table, a model with order 0 is hidden.
        m->SetDisplayOrder(4);
        *m->GetNameList(0) = Strings({"x"});
        host.importedModels.push_back(std::move(m));
    }
    doc->ImportDesignModels();
    // Three models were there and two were added, so the imports sit at positions 3 and 4. The
    // check is fatal because those positions are read next.
    ASSERT_EQ(project->GetModelCount(), 5);
    EXPECT_EQ(project->GetModel(3)->GetName(), QStringLiteral("Sedan (imported)"));
    EXPECT_EQ(project->GetModel(4)->GetName(), QStringLiteral("Wagon (imported)"));
    EXPECT_EQ(project->GetModel(3)->GetModelId(), 8);
    EXPECT_EQ(project->GetModel(4)->GetModelId(), 9);
    for (int m : {3, 4}) {
        EXPECT_EQ(project->GetModel(m)->GetDisplayOrder(), 0);
        EXPECT_EQ(project->GetModel(m)->GetNameList(0)->GetCount(), 0);
    }
    EXPECT_TRUE(host.calls.contains(QStringLiteral("CarryTarget 0 3")));
    EXPECT_TRUE(doc->IsModified());
}

// CopyModelFilesIntoProject puts every copy in one flat folder, so equal file names from different
// folders collide. The test covers the three outcomes: a suffixed name for different content, one
// shared copy for equal content, and replacement of a model's own copy.
TEST_F(DocTest, ModelFilesNeverOverwriteAnotherModelsCopy)
{
    CHarloProject* project = doc->GetProject();
    CHarloModelData* second = project->GetOrAddModel(QStringLiteral("Second"));
    // Two model-program projects with the same file name in different folders, and two
    // different input-power files of the same name.
    const QString carA = Source(QStringLiteral("a/car.revo"));
    const QString carB = Source(QStringLiteral("b/car.revo"));
    const QString powerA = Source(QStringLiteral("a/front.txt"));
    const QString powerB = Source(QStringLiteral("b/front.txt"));
    const QString shared = Source(QStringLiteral("shared.txt"));
    WriteFile(carA, "project A");
    WriteFile(carB, "project B");
    WriteFile(powerA, "powers A");
    WriteFile(powerB, "powers B");
    WriteFile(shared, "shared powers");

    CRevoProject* linkA = project->GetModel(1)->GetLink();
    CZoStringList filesA;
    filesA.Add(powerA);
    filesA.Add(shared);
    ASSERT_TRUE(doc->CopyModelFilesIntoProject(*linkA, carA, filesA, 0));
    EXPECT_EQ(linkA->GetProjectFile(), Project(QStringLiteral("[HLO]car.revo")));

    CRevoProject* linkB = second->GetLink();
    CZoStringList filesB;
    filesB.Add(powerB);
    filesB.Add(shared);
    ASSERT_TRUE(doc->CopyModelFilesIntoProject(*linkB, carB, filesB, 0));
    // The suffix is the ID of the model being defined. With ID 3 the copies would be
    // "[HLO]car(3).revo" and "front(3).txt".
    const QString suffix = QString::number(second->GetModelId());
    EXPECT_EQ(linkB->GetProjectFile(), Project(QStringLiteral("[HLO]car(%1).revo").arg(suffix)));
    // Model A's copy is read only after B's files went in, since an overwrite would show up here
    // and not in the paths.
    EXPECT_EQ(ReadFile(linkA->GetProjectFile()), QByteArray("project A"));
    EXPECT_EQ(ReadFile(linkB->GetProjectFile()), QByteArray("project B"));
    EXPECT_EQ(linkB->GetInputPowerFile(0), Project(QStringLiteral("front(%1).txt").arg(suffix)));
    EXPECT_EQ(ReadFile(linkA->GetInputPowerFile(0)), QByteArray("powers A"));
    EXPECT_EQ(ReadFile(linkB->GetInputPowerFile(0)), QByteArray("powers B"));
    // An identical file already in the project is shared.
    EXPECT_EQ(linkB->GetInputPowerFile(1), Project(QStringLiteral("shared.txt")));
    EXPECT_EQ(linkA->GetInputPowerFile(1), linkB->GetInputPowerFile(1));

    // Defining model A again from a changed project replaces its own copy.
    WriteFile(carA, "project A2");
    // The content now differs from the copy in the project, yet no suffix is added, because that
    // copy belongs to the same link.
    ASSERT_TRUE(doc->CopyModelFilesIntoProject(*linkA, carA, filesA, 0));
    EXPECT_EQ(linkA->GetProjectFile(), Project(QStringLiteral("[HLO]car.revo")));
    EXPECT_EQ(ReadFile(linkA->GetProjectFile()), QByteArray("project A2"));

    // A source that cannot be read: the message names both files and the link is unchanged.
    const QString before = linkA->GetProjectFile();
    EXPECT_FALSE(doc->CopyModelFilesIntoProject(*linkA, Source(QStringLiteral("missing.revo")), filesA, 0));
    // The messages are not cleared in this test, so a count of one also proves that the three
    // successful copies reported nothing.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("Failed to copy a file \n\nFrom:[")));
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("missing.revo")));
    EXPECT_EQ(linkA->GetProjectFile(), before);
}

// Deleting depends on where the temporary project lies. Inside the project's Work folder it is
// removed, and a "corvel-" folder goes with it; a file elsewhere stays, because it may be the
// user's own.
TEST_F(DocTest, CorvelTemporaryProjectIsRemovedOnlyWhenTheProgramMadeIt)
{
    struct Case {
        QString temporary;
        bool removed;
    } cases[] = {
        {Project(QStringLiteral("Work/sedan_0.revo")), true},
        {Project(QStringLiteral("Work/corvel-x1/sedan.revo")), true}, // the settings dialog's own folder
        {Source(QStringLiteral("sedan.revo")), false}, // a user's file beside the sibling's project
    };
    for (const Case& c : cases) {
        QDir().mkpath(QFileInfo(c.temporary).absolutePath());
        WriteFile(c.temporary, "temporary");
        host.corvelDialog = [&](CRevoProject& link, bool define, CorvelProjectChoice& choice) {
            link.SetProjectFile(c.temporary);
            choice.corvelProjectFile = QStringLiteral("/c/sedan.cvp");
            choice.hseaModel = QStringLiteral("HSEA 1");
            choice.exteriorEnv = 1;
            // Accepts only when asked to define, so the test passes only if the document opens the
            // dialog in that mode.
            return define;
        };
        ASSERT_TRUE(doc->DefineModelFromCorvelProject(1));
        CHarloModelData* model = doc->GetProject()->GetModel(1);
        EXPECT_EQ(model->GetSourceType(), 1);
        EXPECT_EQ(model->GetCorvelHseaModel(), QStringLiteral("HSEA 1"));
        EXPECT_EQ(model->GetCorvelExteriorEnv(), 1);
        EXPECT_EQ(QFile::exists(c.temporary), !c.removed) << c.temporary.toStdString();
        if (c.temporary.contains(QLatin1String("/corvel-")))
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(c.temporary).absolutePath())) << "its folder goes with it";
        // The model must link to a copy that outlives the temporary file; a link to the file
        // itself would fail in the first two rows.
        EXPECT_TRUE(QFile::exists(model->GetLink()->GetProjectFile()));
    }
}

// The save dialog can let other work run, including a timed save. The callback imitates this by
// calling AutoSave again while the outer one is still asking for a path.
TEST_F(DocTest, AutoSaveInsideASaveDoesNotSaveTwice)
{
    doc->SetPathName(QString());
    host.savePath = Project(QStringLiteral("auto.hlo"));
    // -1 means the callback never ran, which keeps that apart from an inner call that returned
    // false.
    int inner = -1;
    host.onAskSavePath = [&] { inner = doc->AutoSave() ? 1 : 0; };
    EXPECT_TRUE(doc->AutoSave());
    EXPECT_EQ(inner, 1);
    // The inner call reports success without asking for a path itself. If it did ask, it would
    // enter this callback again without end.
    EXPECT_EQ(host.calls.count(QStringLiteral("AskSavePath")), 1);
    EXPECT_TRUE(QFile::exists(host.savePath));
    EXPECT_TRUE(doc->GetPathName().isEmpty()); // the document keeps its path and title
}

// Making a model the default moves it to position 1, after a confirmation. Requests that make no
// sense are dropped without a question.
TEST_F(DocTest, SwitchToDefaultModel)
{
    CHarloProject* project = doc->GetProject();
    CHarloModelData* third = project->GetOrAddModel(QStringLiteral("Third"));
    // Model 1 is the default already, so there is nothing to switch.
    doc->SwitchToDefaultModel(1);
    doc->SwitchToDefaultModel(2); // not linked
    EXPECT_TRUE(ui.messages.isEmpty());
    third->GetLink()->SetProjectFile(QStringLiteral("/p/third.revo"));
    third->GetLink()->SetInputPowerFiles(Strings({"/p/front.txt"}));
    ui.answer = IHarloUserInteraction::Answer::No;
    doc->SwitchToDefaultModel(2);
    // Answering No leaves the order as it was. Here and after Yes the pointers are compared, so
    // the same object has to move, not a copy of it.
    EXPECT_EQ(project->GetModel(2), third);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Are you sure you would like to switch the model [Third] to Default Model."));
    ui.answer = IHarloUserInteraction::Answer::Yes;
    doc->SwitchToDefaultModel(2);
    EXPECT_EQ(project->GetModel(1), third);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("SortNameMapping")));
    EXPECT_TRUE(doc->IsModified());
}

// Follows the later steps of a project: the summary needs an enabled SYSTEM, name mapping needs
// level 70, and a target model can be imported at position 0.
TEST_F(DocTest, SummaryNameMappingAndTargetModel)
{
    CHarloProject* project = doc->GetProject();
    doc->ShowSummary(2);
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("No default SYSTEM is defined.")});
    auto* system = static_cast<CHarloSystem*>(project->GetSystemGroup(2, 1)->AddSystem(QStringLiteral("S"), 2));
    // The summary opens once a SYSTEM is enabled, so this line separates the refused call from the
    // accepted one.
    system->SetEnabled(1);
    doc->ShowSummary(2);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("OpenSummary 2")));
    EXPECT_TRUE(project->GetSystemGroup(1, 1)->GetEnabledSystemCount() == 0);

    SetProgressLevel(project, 60);
    EXPECT_FALSE(doc->OnUpdateNameMapping());
    SetProgressLevel(project, 70);
    EXPECT_TRUE(doc->OnUpdateNameMapping());
    project->SetTargetModel(1);
    host.calls.clear();
    doc->OnNameMapping();
    EXPECT_EQ(GetProgressLevel(project), 80);
    // The whole list is compared, so the order counts: the mapping is refreshed before its dialog
    // opens, and the target is set again before the main window is told.
    EXPECT_EQ(host.calls, (QStringList{"UpdateNameMapping", "NameMappingDialog", "SetTarget 1", "NotifyMainWindow"}));

    // Target model: imported into position 0, renamed, its SYSTEMs removed.
    revoFile = Source(QStringLiteral("t.revo"));
    WriteFile(revoFile, "t");
    project->GetModel(0)->SetName(QStringLiteral("Old"));
    // Position 0 gets a SYSTEM in both groups, so the zero counts below show a removal and not
    // groups that were empty from the start.
    project->GetSystemGroup(2, 0)->AddSystem(QStringLiteral("gone"), 2);
    project->GetSystemGroup(1, 0)->AddSystem(QStringLiteral("gone too"), 1);
    doc->SetTargetModel(0);
    EXPECT_EQ(project->GetModel(0)->GetName(), QStringLiteral("Target"));
    EXPECT_EQ(project->GetSystemGroup(2, 0)->GetSystemCount(), 0);
    EXPECT_EQ(project->GetSystemGroup(1, 0)->GetSystemCount(), 0);
    EXPECT_EQ(GetProgressLevel(project), 80); // raised to 30 only

    doc->SetTargetModel(7); // no such kind
    EXPECT_EQ(ui.messages.last(), QStringLiteral("Process is failed."));
}

// SetTargetModel overwrites the model at position 0, so a failed import must bring back the
// earlier one with its name, link and subsystems.
TEST_F(DocTest, AFailedTargetImportGivesTheTargetModelBack)
{
    CHarloProject* project = doc->GetProject();
    project->GetModel(0)->SetName(QStringLiteral("Old target"));
    project->GetModel(0)->GetLink()->SetProjectFile(QStringLiteral("/old/target.revo"));
    project->GetModel(0)->GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Cabin"), 0, 0, 1.0, 1.0));
    // Taken after the old target is filled in and before the import. Comparing the whole project
    // as bytes also catches leftovers that the single checks below would miss, such as the "Half"
    // subsystem.
    const QByteArray before = ProjectBytes(*project);
    revoFile = Source(QStringLiteral("t.revo"));
    WriteFile(revoFile, "t");
    // The import fails half-way, after the dialog wrote the link and the model got data.
    host.importModelData = [&](int model, CRevoProject&) {
        project->GetModel(model)->GetSubsystemList(2).Add(MakeSubsystem(QStringLiteral("Half"), 0, 1, 1.0, 1.0));
        return false;
    };
    doc->SetTargetModel(0);
    EXPECT_EQ(ui.messages.last(), QStringLiteral("Process is failed."));
    EXPECT_EQ(ProjectBytes(*project), before);
    EXPECT_EQ(project->GetModel(0)->GetLink()->GetProjectFile(), QStringLiteral("/old/target.revo"));
    EXPECT_EQ(project->GetModel(0)->GetName(), QStringLiteral("Old target"));
}

// An unlinked model is ignored without a word. A linked one asks first and then reports success or
// failure.
TEST_F(DocTest, MakeCorvelProjectReportsTheOutcome)
{
    CHarloModelData* model = doc->GetProject()->GetModel(1);
    doc->MakeCorvelProject(1); // not linked
    EXPECT_TRUE(ui.messages.isEmpty());
    model->GetLink()->SetProjectFile(QStringLiteral("/p/x.revo"));
    model->GetLink()->SetInputPowerFiles(Strings({"/p/front.txt"}));
    // The same source type that DefineModelFromCorvelProject gives a model.
    model->SetSourceType(1);
    ui.answer = IHarloUserInteraction::Answer::Yes;
    for (bool ok : {true, false}) {
        // Each run must give exactly two messages, the question and the result, so the first run's
        // pair has to go.
        ui.messages.clear();
        host.corvelResult = ok;
        doc->MakeCorvelProject(1);
        ASSERT_EQ(ui.messages.size(), 2);
        EXPECT_EQ(ui.messages[0], QStringLiteral("Would you like to make the Corvel project file from the model [Default]?"));
        EXPECT_EQ(ui.messages[1], ok ? QStringLiteral("Process is complete.") : QStringLiteral("Process is failed."));
        // The progress window must be closed after a failure as well as after a success.
        EXPECT_EQ(GetProgressDlg(), nullptr);
    }
}
