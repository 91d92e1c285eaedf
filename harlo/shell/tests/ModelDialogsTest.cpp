// The rules of the model dialogs: wizard bars, the model program's project settings, importing
// models from another design project and deleting models.

#include "shell/CDlgDeleteModels.h"
#include "shell/CDlgImportHarloModel.h"
#include "shell/CDlgSetRevoProject.h"
#include "shell/CZoDlgWizard.h"
#include "shell/HarloDlgStringIds.h"

#include "core/CHarloDoc.h"
#include "core/CRevoProject.h"
#include "shell/tests/SetupDialogFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Corners 0 to 3 are top left, top right, bottom left and bottom right of the anchor. The
// alignment then moves the bar back from that corner: 1 by its width, 2 by its height, 3 by both.
TEST(WizardBarTest, BarsGoOnTheirAnchorCorner)
{
    // The edges meant are left plus width and top plus height. QRect::right() and bottom() give
    // one less, 179 and 69, and would put the bar one pixel off.
    const QRect anchor(100, 50, 80, 20); // right edge 180, bottom 70
    const QSize bar(30, 10);
    struct Case {
        int corner, alignment;
        QPoint expected;
    };
    // Corner 3 with alignment 3 starts at (180, 70) and goes back by 30 and 10 to (150, 60).
    // Corners outside 0 to 3 count as bottom left, and alignment 9 counts as 0: read as bits, it
    // would have moved the bar left by its width.
    const Case cases[] = {
        {2, 0, {100, 70}}, {5, 9, {100, 70}}, {0, 0, {100, 50}}, {1, 1, {150, 50}},
        {3, 3, {150, 60}}, {0, 2, {100, 40}}, {-1, 0, {100, 70}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZoDlgWizard::Place(anchor, c.corner, bar, c.alignment), c.expected) << c.corner << "/" << c.alignment;
}

TEST(WizardBarTest, StepsAndSkipsFollowTheProgressLevel)
{
    // The level comes first, then the step's own level: equal means current, above means passed
    // and below means disabled.
    EXPECT_EQ(CZoDlgWizard::UpdateStep(30, 30).colour, CZoDlgWizard::kCurrent);
    EXPECT_EQ(CZoDlgWizard::UpdateStep(40, 30).colour, CZoDlgWizard::kPassed);
    EXPECT_FALSE(CZoDlgWizard::UpdateStep(20, 30).enabled);
    // A range has a first and a last level. At 35 the step from 30 to 40 is current, at 50 it is
    // passed and at 20 it cannot be used yet.
    EXPECT_EQ(CZoDlgWizard::UpdateStepRange(50, 30, 40).colour, CZoDlgWizard::kPassed);
    EXPECT_EQ(CZoDlgWizard::UpdateStepRange(35, 30, 40).colour, CZoDlgWizard::kCurrent);
    EXPECT_FALSE(CZoDlgWizard::UpdateStepRange(20, 30, 40).enabled);

    EXPECT_EQ(CModelWizardRules::CloseText(10, 20), QStringLiteral("Skip"));
    EXPECT_EQ(CModelWizardRules::CloseText(30, 20), QStringLiteral("Close"));
    // At exactly the page's own level the button still says "Skip"; one above it, as in the next
    // check but one, says "Close".
    EXPECT_EQ(CModelWizardRules::CloseText(30, 30), QStringLiteral("Skip"));
    EXPECT_EQ(CModelWizardRules::CloseText(31, 30), QStringLiteral("Close"));
    struct Case {
        int before;
        bool target;
        int after;
    };
    // Skipping raises the level to 30 for the target and to 40 for adding a model, but never
    // lowers it: 70 and 80 stay as they are.
    for (const Case& c : {Case{10, true, 30}, Case{70, true, 70}, Case{30, false, 40}, Case{80, false, 80}}) {
        // A new project for each case, so that no level is carried over from the case before.
        CHarloProject project(true);
        SetProgressLevel(&project, c.before);
        c.target ? CModelWizardRules::SkipTarget(project) : CModelWizardRules::SkipAddModel(project);
        EXPECT_EQ(GetProgressLevel(&project), c.after) << c.before;
    }
}

TEST(WizardBarTest, ModelInformationOffersWhatTheModelHas)
{
    auto project = MakeCarProject();
    // Models 1 and 2 get a project file and an input file, while model 0 keeps an empty link for
    // the comparison further down.
    for (int m : {1, 2}) {
        CRevoProject* link = project->GetModel(m)->GetLink();
        link->SetProjectFile(QStringLiteral("/x/car.revo"));
        link->SetInputPowerFiles(Strings({"/x/in.txt"}));
    }
    const auto def = CModelWizardRules::ModelInfo(*project, 1);
    EXPECT_TRUE(def.showSettings);
    EXPECT_FALSE(def.setDefault) << "the default model";
    const auto b = CModelWizardRules::ModelInfo(*project, 2);
    EXPECT_TRUE(b.showSettings && b.setDefault);
    EXPECT_FALSE(b.makeCorvel);
    // The link stays the same; the source type alone decides whether making from the sibling is
    // offered.
    project->GetModel(2)->SetSourceType(1);
    EXPECT_TRUE(CModelWizardRules::ModelInfo(*project, 2).makeCorvel);
    const auto unlinked = CModelWizardRules::ModelInfo(*project, 0);
    EXPECT_FALSE(unlinked.showSettings || unlinked.setDefault);
    // A position past the last model offers nothing instead of failing.
    EXPECT_FALSE(CModelWizardRules::ModelInfo(*project, 7).showSettings);
}

namespace {

// The dialog's two readers are replaced by functions, so the paths in these tests need not exist
// and no model program has to run.
class RevoSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc = std::make_unique<FakeDocument>(&project, dir.filePath(QStringLiteral("p.hlo")));
        link = project.GetModel(1)->GetLink();
        link->SetProjectFile(QStringLiteral("/old/old.revo"));
        link->SetMainTargetCavity(QStringLiteral("Cabin"));
        link->SetInputPowerFiles(Strings({"/old/in.txt"}));
        // The first reader looks at the fixture's members when it is called, so a test changes the
        // next answer by changing `targets` or `readOk`. The fixture must therefore outlive the
        // dialog's use of it.
        dlg.SetReaders(
            [this](const QString& path, CRevoProjectTargets& out) {
                reads << path;
                out = targets;
                return readOk;
            },
            [](const QString&, std::vector<std::pair<int, QString>>& out) {
                // The ids 0 and 2 leave a gap, so the id of "Trim B" (2) cannot be mistaken for
                // its place in the list (1).
                out = {{0, QStringLiteral("Base Model")}, {2, QStringLiteral("Trim B")}};
                return true;
            });
    }

    QTemporaryDir dir;
    CHarloProject project{true};
    std::unique_ptr<FakeDocument> doc;
    // Borrowed from model 1 of `project`. The dialog under test is given this pointer, so the
    // project has to live as long as the dialog is used.
    CRevoProject* link = nullptr;
    CDlgSetRevoProject dlg;
    CRevoProjectTargets targets{true, QStringLiteral("Cabin front"), {"Cabin front", "Engine bay"}};
    bool readOk = true;
    QStringList reads;
    RecordingUi ui;
};

} // namespace

TEST_F(RevoSettingsTest, InputPowerRowsSkipNamesAlreadyListed)
{
    dlg.SetLink(link);
    ASSERT_EQ(dlg.InputRows().size(), 1u);
    EXPECT_EQ(dlg.InputRows()[0].file, QStringLiteral("in.txt"));
    EXPECT_EQ(dlg.InputRows()[0].folder, QStringLiteral("/old"));
    // Rows are compared by file name without the folder: "/other/in.txt" is left out because
    // "/old/in.txt" is already listed.
    dlg.AddInputFiles({QStringLiteral("/other/in.txt"), QStringLiteral("/a/b.txt"), QStringLiteral("/a/a.txt")});
    EXPECT_EQ(dlg.CollectInputPowers(), (QStringList{"/old/in.txt", "/a/b.txt", "/a/a.txt"}));
    // The sorted list is for showing; CollectInputPowers() keeps the order in which the files were
    // added.
    EXPECT_EQ(dlg.SortedInputRows()[0].file, QStringLiteral("a.txt"));

    ui.answer = IHarloUserInteraction::Answer::No;
    // The answer No leaves the rows alone and returns false.
    EXPECT_FALSE(dlg.RemoveInputRows({0, 2}));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::AskDeleteSelected));
    ui.answer = IHarloUserInteraction::Answer::Yes;
    // Both indexes count in the list as it stood before the removal. Applied one after the other
    // without allowing for the shift, index 2 would point past the two rows that are left.
    EXPECT_TRUE(dlg.RemoveInputRows({0, 2}));
    EXPECT_EQ(dlg.CollectInputPowers(), QStringList{"/a/b.txt"});
    EXPECT_EQ(link->GetInputPowerFileCount(), 1) << "the link waits for OK";
    EXPECT_EQ(link->GetInputPowerFile(0), QStringLiteral("/old/in.txt"));
}

TEST_F(RevoSettingsTest, ValidationKeepsTheDialogAndTheLinkAsTheyWere)
{
    dlg.SetEditable(true);
    struct Case {
        QString project;
        QStringList inputs;
        QString target;
        int message;
    };
    // Each case lacks exactly one thing, so the single message expected shows which check refused
    // it.
    const Case cases[] = {
        {QString(), {"/i/a.txt"}, QStringLiteral("Cabin"), HarloDlgStr::MsgNoRevoProject},
        {QStringLiteral("/n/new.revo"), {}, QStringLiteral("Cabin"), HarloDlgStr::MsgNoInputPower},
        {QStringLiteral("/n/new.revo"), {"/i/a.txt"}, QString(), HarloDlgStr::MsgSelectTarget},
    };
    for (const Case& c : cases) {
        CDlgSetRevoProject d;
        d.SetEditable(true);
        // SetLink() fills the rows from the link, so it has to come before the fields are set to
        // the values of the case.
        d.SetLink(link);
        d.m_projectFile = c.project;
        // Takes out the rows that came from the link. The answer must be Yes: a refused removal
        // would leave the row in place and the loop would not end.
        while (!d.InputRows().empty()) {
            ui.answer = IHarloUserInteraction::Answer::Yes;
            d.RemoveInputRows({0});
        }
        d.AddInputFiles(c.inputs);
        d.m_mainTarget = c.target;
        // Drops the questions asked by the removals, so that what remains comes from Ok().
        ui.messages.clear();
        EXPECT_FALSE(d.Ok());
        EXPECT_EQ(ui.messages, QStringList{HarloDlgText(c.message)});
        EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
    }
}

TEST_F(RevoSettingsTest, BrowsingReadsTheTargetsAndOkStoresTheLink)
{
    dlg.SetEditable(true);
    dlg.SetLink(link);
    // Lacking experimental data is worth a message but does not fail the browse: the targets are
    // still read and one is chosen.
    targets.hasExpData = false;
    ASSERT_TRUE(dlg.OnBrowse(QStringLiteral("/n/new.revo")));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgNoExpData));
    EXPECT_EQ(dlg.TargetChoices(), (QStringList{"Cabin front", "Engine bay"}));
    EXPECT_EQ(dlg.m_mainTarget, QStringLiteral("Cabin front"));

    // A default target that is not a cavity of the project leaves the choice empty.
    targets.defaultTarget = QStringLiteral("Roof");
    ASSERT_TRUE(dlg.OnBrowse(QStringLiteral("/n/new.revo")));
    EXPECT_EQ(dlg.m_mainTarget, QString());
    // An emptied target is not replaced by a guess on OK; the user has to choose one.
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgSelectTarget));
    // No default target: "Cav Interior -C", kept only when the project has it.
    targets.defaultTarget.clear();
    // The fallback name is added to the cavities here because it is chosen only when the list
    // contains it.
    targets.cavities << QStringLiteral("Cav Interior -C");
    ASSERT_TRUE(dlg.OnBrowse(QStringLiteral("/n/new.revo")));
    EXPECT_EQ(dlg.m_mainTarget, QStringLiteral("Cav Interior -C"));
    // A failed read keeps the choices.
    readOk = false;
    EXPECT_FALSE(dlg.OnBrowse(QStringLiteral("/n/bad.revo")));
    // The three choices are those of the last good read: "Cabin front", "Engine bay" and "Cav
    // Interior -C".
    EXPECT_EQ(dlg.TargetChoices().size(), 3);

    std::vector<std::pair<int, QString>> models;
    ASSERT_TRUE(dlg.ListModelProjects(models));
    ASSERT_EQ(models.size(), 2u);
    // The id is passed on, not the row, so the link gets index 2 for the second entry.
    dlg.SelectModelProject(models[1].first, models[1].second);
    dlg.m_mainTarget = QStringLiteral("Engine bay");
    ASSERT_TRUE(dlg.Ok());
    // The path of the failed browse is the one stored: the field takes the new file even when its
    // targets cannot be read, and OK does not read it again.
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/n/bad.revo"));
    EXPECT_EQ(link->GetModelProjectIndex(), 2);
    EXPECT_EQ(link->GetModelProjectName(), QStringLiteral("Trim B"));
    EXPECT_EQ(link->GetMainTargetCavity(), QStringLiteral("Engine bay"));
    // The input files loaded from the link are written back unchanged.
    EXPECT_EQ(link->GetInputPowerFile(0), QStringLiteral("/old/in.txt"));

    CDlgSetRevoProject empty;
    // Without a project file the list is refused with a message, and `models` from above is of no
    // use to the caller.
    EXPECT_FALSE(empty.ListModelProjects(models));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgNoRevoProject));
}

TEST_F(RevoSettingsTest, PostProcessorFilesAreCopiedOnceAndReadOnlyDialogsStoreNothingElse)
{
    const QString quill = dir.filePath(QStringLiteral("car.quill"));
    QFile f(quill);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("quill");
    // Closing writes the text out before Ok() copies the file.
    f.close();

    dlg.SetLink(link); // read-only
    // Set in the field to show that a read-only dialog does not pass it on: the link keeps its old
    // file although Ok() succeeds.
    dlg.m_projectFile = QStringLiteral("/n/new.revo");
    dlg.m_quillFile = quill;
    ASSERT_TRUE(dlg.Ok());
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/old/old.revo"));
    // The copy has "[HLO]" in front of the name, and the field now names the copy. A second OK
    // therefore finds the mark and does not go on to "[HLO][HLO]car.quill".
    EXPECT_EQ(QFileInfo(dlg.m_quillFile).fileName(), QStringLiteral("[HLO]car.quill"));
    EXPECT_TRUE(QFileInfo::exists(dlg.m_quillFile));

    // A "[HLO]" file is not copied again; a missing file keeps the dialog open.
    const QString copied = dlg.m_quillFile;
    ASSERT_TRUE(dlg.Ok());
    EXPECT_EQ(dlg.m_quillFile, copied);
    // Without the mark the file has to be copied, and there is none to copy.
    dlg.m_quillFile = dir.filePath(QStringLiteral("gone.quill"));
    EXPECT_FALSE(dlg.Ok());
}

TEST(ImportModelTest, ListsEveryModelAndHandsOutTheCheckedOnes)
{
    QTemporaryDir dir;
    RecordingUi ui;
    auto other = MakeCarProject();
    other->GetModel(2)->SetComment(QStringLiteral("with trims"));
    other->GetModel(2)->GetLink()->SetProjectFile(QStringLiteral("/data/revo/trim.revo"));
    const QString path = dir.filePath(QStringLiteral("other.hlo"));
    // An empty text means that the file was written; anything else is the error.
    ASSERT_EQ(CHarloDoc::WriteProjectFile(path, *other), QString());

    CHarloProject current(true);
    // This document becomes the current one. Opening another project file for the import must not
    // take its place, which is checked at the end.
    FakeDocument doc(&current, dir.filePath(QStringLiteral("current.hlo")));
    CDlgImportHarloModel dlg;
    // A failed Open() gives one message and no rows, and the dialog can be used for another file.
    EXPECT_FALSE(dlg.Open(dir.filePath(QStringLiteral("missing.hlo"))));
    EXPECT_TRUE(dlg.Rows().empty());
    EXPECT_EQ(ui.messages.size(), 1);
    ASSERT_TRUE(dlg.Open(path));
    ASSERT_EQ(dlg.Rows().size(), 3u);
    EXPECT_EQ(dlg.Rows()[0].name, QStringLiteral("Target"));
    EXPECT_EQ(dlg.Rows()[1].name, QStringLiteral("Default"));
    // A model without a project file shows an empty name; the third row shows only "trim.revo" of
    // its full path.
    EXPECT_EQ(dlg.Rows()[1].fileName, QString());
    EXPECT_EQ(dlg.Rows()[2].notes, QStringLiteral("with trims"));
    EXPECT_EQ(dlg.Rows()[2].fileName, QStringLiteral("trim.revo"));
    EXPECT_FALSE(dlg.IsOkEnabled());
    std::vector<std::unique_ptr<CHarloModelData>> chosen;
    // With nothing ticked there is nothing to hand out, so the call returns false, matching the
    // disabled OK button.
    EXPECT_FALSE(dlg.TakeChosen(chosen));

    dlg.SetChecked(0, true);
    dlg.SetChecked(2, true);
    EXPECT_TRUE(dlg.IsOkEnabled());
    // The chosen models pass to the caller as unique_ptrs in the order of the rows.
    ASSERT_TRUE(dlg.TakeChosen(chosen));
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]->GetName(), QStringLiteral("Target"));
    EXPECT_EQ(chosen[1]->GetName(), QStringLiteral("Model B"));
    // A model handed out no longer has a parent, so it can be added to another project; what it
    // holds, such as its five subsystems of kind 1, comes along.
    EXPECT_EQ(chosen[1]->GetParent(), nullptr);
    EXPECT_EQ(chosen[1]->GetSubsystemList(1).GetSize(), 5);
    EXPECT_EQ(GetCurrentHarloDocument(), &doc) << "the open project stays the current one";
    // The dialog only hands the models out. Adding them to the open project is left to the caller,
    // so the count is still 2.
    EXPECT_EQ(current.GetModelCount(), 2);
}

TEST(DeleteModelsTest, DeletesCheckedModelsByIdAfterTheQuestion)
{
    RecordingUi ui;
    auto project = MakeCarProject();
    // The project now holds Target, Default, Model B, C and D at positions 0 to 4, and the dialog
    // lists the last three.
    for (const char* name : {"C", "D"})
        project->AddModel(new CHarloModelData(QString::fromLatin1(name), nullptr, true));
    CDlgDeleteModels dlg(project.get());
    ASSERT_EQ(dlg.Rows().size(), 3u) << "neither the target nor the default model";
    EXPECT_EQ(dlg.Rows()[0].name, QStringLiteral("Model B"));
    dlg.CheckAll(true);
    dlg.CheckAll(false);
    EXPECT_FALSE(dlg.Rows()[2].checked);
    dlg.SetChecked(0, true);
    dlg.SetChecked(2, true);
    // Without the answer Yes, Delete() returns -1 and deletes nothing. That keeps a refusal apart
    // from 0, which means that no model was there to delete.
    EXPECT_EQ(dlg.Delete(), -1);
    EXPECT_EQ(project->GetModelCount(), 5);
    ui.answer = IHarloUserInteraction::Answer::Yes;
    // Model B and D stood at positions 2 and 4. Once Model B is gone D stands at 3, so working by
    // the old positions would miss it.
    EXPECT_EQ(dlg.Delete(), 2);
    ASSERT_EQ(project->GetModelCount(), 3);
    EXPECT_EQ(project->GetModel(2)->GetName(), QStringLiteral("C"));
    // Models gone meanwhile are skipped; nothing deleted reports 0.
    EXPECT_EQ(dlg.Delete(), 0);

    CHarloProject two(true);
    // A project with just its target and default model has nothing to offer.
    CDlgDeleteModels none(&two);
    EXPECT_TRUE(none.Rows().empty());
    EXPECT_EQ(none.Delete(), 0);
}

// Set As Default between the ticks and Delete swaps the models' positions and IDs: the models
// ticked are the ones deleted, never the model that took a ticked one's ID; a ticked model that
// is the default model now stays, and the user is told why.
TEST(DeleteModelsTest, DeletesTheTickedModelsWhereSetAsDefaultMovedThem)
{
    struct Case {
        const char* what;
        QStringList ticked;
        int madeDefault; ///< the position Set As Default is run on
        QStringList left; ///< the models left, in order
        int deleted;
        bool told;
    };
    // Before the swap the order is Target, Default, Model B, C, D. In the third case C at position
    // 3 changes places with Default, which gives Target, C, Model B, Default, D. D is deleted,
    // while C is now the default model and stays, so the count is 1 and the user is told.
    const Case cases[] = {
        {"the ticked model made the default", {"D"}, 4, {"Target", "D", "Model B", "C", "Default"}, 0, true},
        {"another model made the default", {"Model B"}, 4, {"Target", "D", "C", "Default"}, 1, false},
        {"one of two ticked made the default", {"C", "D"}, 3, {"Target", "C", "Model B", "Default"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingUi ui;
        auto project = MakeCarProject();
        project->GetModel(0)->SetName(QStringLiteral("Target"));
        project->GetModel(1)->SetName(QStringLiteral("Default"));
        for (const char* name : {"C", "D"})
            project->AddModel(new CHarloModelData(QString::fromLatin1(name), nullptr, true));
        CDlgDeleteModels dlg(project.get());
        // Ticks are set by name before the swap, while the rows still match the positions.
        for (int r = 0; r < int(dlg.Rows().size()); ++r)
            dlg.SetChecked(r, c.ticked.contains(dlg.Rows()[size_t(r)].name));
        // Read before the swap, since afterwards this position holds the former default model.
        const QString moved = project->GetModel(c.madeDefault)->GetName();
        project->SwapModels(c.madeDefault, 1);
        ui.answer = IHarloUserInteraction::Answer::Yes;
        EXPECT_EQ(dlg.Delete(), c.deleted);
        QStringList left;
        for (int i = 0; i < project->GetModelCount(); ++i)
            left << project->GetModel(i)->GetName();
        // Joined into one text, so that a failure prints the names left on both sides.
        EXPECT_EQ(left.join(QLatin1Char('|')).toStdString(), c.left.join(QLatin1Char('|')).toStdString());
        const QString told = QStringLiteral("%1 is the default model now (Set As Default) and was not deleted.").arg(moved);
        EXPECT_EQ(ui.messages.contains(told), c.told) << ui.messages.join(QLatin1Char('\n')).toStdString();
    }
}

// Filled again after Set As Default, the list is the models from position 2 on under their IDs
// of now: the new default model is gone from it, the former one is offered unticked, and the
// other ticks stay with their models, so Delete deletes what is ticked and nothing is kept back.
TEST(DeleteModelsTest, RefilledAfterSetAsDefaultTheListIsTheModelsOfNowWithTheirTicks)
{
    RecordingUi ui;
    auto project = MakeCarProject();
    project->GetModel(0)->SetName(QStringLiteral("Target"));
    project->GetModel(1)->SetName(QStringLiteral("Default"));
    for (const char* name : {"C", "D"})
        project->AddModel(new CHarloModelData(QString::fromLatin1(name), nullptr, true));
    CDlgDeleteModels dlg(project.get());
    // Ticks C and D and leaves Model B unticked. D becomes the default model in the next step, so
    // its tick has to vanish with its row.
    for (int r = 0; r < int(dlg.Rows().size()); ++r)
        dlg.SetChecked(r, dlg.Rows()[size_t(r)].name != QLatin1String("Model B"));
    // The order is now Target, D, Model B, C, Default, so the refilled list must be Model B, C
    // with its tick, and Default.
    project->SwapModels(4, 1);
    dlg.Refill();
    QStringList rows, expected;
    // Id, name and tick go into one text per row, so a single comparison covers the order of the
    // rows as well as their contents.
    for (const CDlgDeleteModels::Row& row : dlg.Rows())
        rows << QStringLiteral("%1 %2%3").arg(row.id).arg(row.name, row.checked ? QStringLiteral(" ticked") : QString());
    for (int i = 2; i < project->GetModelCount(); ++i)
        expected << QStringLiteral("%1 %2%3")
                        .arg(project->GetModel(i)->GetModelId())
                        .arg(project->GetModel(i)->GetName(),
                             project->GetModel(i)->GetName() == QLatin1String("C") ? QStringLiteral(" ticked") : QString());
    EXPECT_EQ(rows.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_EQ(dlg.Delete(), 1);
    QStringList left;
    for (int i = 0; i < project->GetModelCount(); ++i)
        left << project->GetModel(i)->GetName();
    EXPECT_EQ(left, (QStringList{"Target", "D", "Model B", "Default"}));
    // The question is the only message: D is no longer in the list, so there is no ticked default
    // model to report as kept.
    EXPECT_EQ(ui.messages, QStringList{HarloDlgText(HarloDlgStr::AskDeleteSelected)});
}
