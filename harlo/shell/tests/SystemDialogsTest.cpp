// The rules of the SYSTEM definition, new-SYSTEM and input-subsystem dialogs on a small car.

#include "shell/CDlgDefSystemComponents.h"
#include "shell/CDlgEditInputSubsystems.h"
#include "shell/CDlgMakeUserParts.h"
#include "shell/HarloDlgStringIds.h"

#include "automation/CProjectManager.h"
#include "shell/tests/SetupDialogFixtures.h"

#include <gtest/gtest.h>

namespace {

/// Makes an acoustic SYSTEM named `name` of cavities `cavities` on every model.
void AddAcoustic(CHarloProject& project, const QString& name, std::initializer_list<int> cavities)
{
    for (int m = 0; m < project.GetModelCount(); ++m) {
        // Kind 2 with an empty name makes a new acoustic SYSTEM. The name is set after Init,
        // because Init fills in a proposed one.
        CDlgMakeUserParts dlg(2, QString());
        dlg.SetModel(project.GetModel(m));
        dlg.Init();
        dlg.m_name = name;
        for (int c : cavities)
            dlg.SetCavityChecked(c, true);
        // A fatal assertion in a helper leaves only the helper, so the calling test would go on
        // with the SYSTEM absent from the remaining models.
        ASSERT_TRUE(dlg.Apply());
    }
    // The mapping name belongs to the project, so it is added once, after each model has its
    // SYSTEM.
    CProjectManager(&project).AddMappingName(name, 2);
}

// Every test gets a fresh car project, so changes to the models do not carry over. The ui member
// records the messages and supplies the answer to questions.
class SystemDialogsTest : public ::testing::Test {
protected:
    std::unique_ptr<CHarloProject> project = MakeCarProject();
    RecordingUi ui;
};

} // namespace

// A row's check and its order are two views of one value. Checking gives order 1, typing an order
// checks the row, and a negative order clears both. The models see the result only when OK is
// pressed.
TEST_F(SystemDialogsTest, DefaultModelChecksGiveOrdersAndOkWritesThemToEveryModel)
{
    AddAcoustic(*project, QStringLiteral("Dash"), {0, 1});
    AddAcoustic(*project, QStringLiteral("Roof"), {0, 2});
    CDlgDefSystemComponents dlg;
    // Model 1 is the default model, the one where orders can be typed; 2 selects the acoustic
    // SYSTEMs.
    dlg.SetModel(project.get(), 1, 2);
    dlg.Init();
    ASSERT_EQ(dlg.Rows().size(), 2u);
    EXPECT_EQ(dlg.GetTitle(), QStringLiteral("Define SYSTEM [Default]"));

    dlg.SetChecked(0, true);
    EXPECT_EQ(dlg.OrderText(0), QStringLiteral("1"));
    // Typing into an unchecked row checks it, so no separate SetChecked is needed.
    dlg.SetOrderText(1, QStringLiteral("3"));
    EXPECT_TRUE(dlg.Rows()[1].checked);
    // Row 0 had order 1. The text "-3" is not taken as 3 but empties the order and unchecks the
    // row.
    dlg.SetOrderText(0, QStringLiteral("-3"));
    EXPECT_EQ(dlg.OrderText(0), QString());
    EXPECT_FALSE(dlg.Rows()[0].checked);
    // Nothing reaches the models before OK.
    EXPECT_EQ(project->GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof"))->GetEnabled(), 0);

    // Dash ends at 0 and Roof at 3 in all three models, although the dialog was opened on model 1
    // alone.
    dlg.Ok();
    for (int m = 0; m < 3; ++m) {
        const CHarloSystemGroup* g = project->GetModel(m)->GetSystemGroup(2);
        EXPECT_EQ(g->FindSystem(QStringLiteral("Dash"))->GetEnabled(), 0) << m;
        EXPECT_EQ(g->FindSystem(QStringLiteral("Roof"))->GetEnabled(), 3) << m;
    }
    // One enabled SYSTEM is enough for level 70; the end of this test shows the fall to 40 when
    // none is left.
    EXPECT_EQ(GetProgressLevel(project->GetModel(1)), 70);

    // Another model: no orders; OK writes 1 or 0 into every model, replacing the order 3.
    CDlgDefSystemComponents other;
    // Model 2 is the further model. Roof's stored order 3 shows there as a check without an order,
    // so OK turns it into 1 in the default model too.
    other.SetModel(project.get(), 2, 2);
    other.Init();
    EXPECT_EQ(other.OrderText(1), QString());
    other.SetOrderText(0, QStringLiteral("5"));
    EXPECT_FALSE(other.Rows()[0].checked) << "no typing outside the default model";
    EXPECT_FALSE(other.Rename(0, QStringLiteral("X")));
    EXPECT_FALSE(other.DeleteSystem(0));
    other.Ok();
    EXPECT_EQ(project->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof"))->GetEnabled(), 1);

    // Nothing enabled: the model goes back to level 40.
    other.CheckAll(false);
    other.Ok();
    EXPECT_EQ(GetProgressLevel(project->GetModel(2)), 40);
}

// Unlike the checks and orders of the definition dialog, a rename, a deletion or an import changes
// the models at once and does not wait for OK.
TEST_F(SystemDialogsTest, RenameDeleteAndFilesReachEveryModelAtOnce)
{
    AddAcoustic(*project, QStringLiteral("Dash"), {0, 1});
    AddAcoustic(*project, QStringLiteral("Roof"), {0, 2});
    CDlgDefSystemComponents dlg;
    dlg.SetModel(project.get(), 1, 2);
    dlg.Init();
    // The members are the cavities and the plate between them in one alphabetical list. "Dash"
    // here is the plate shared by Cabin and Engine, not the SYSTEM of the same name.
    EXPECT_EQ(dlg.Members(QStringLiteral("Dash")), (QStringList{"Cabin", "Dash", "Engine"}));

    // A name in use is refused with a message and an empty one is refused too. Neither marks the
    // dialog as modified, which the first successful rename does.
    EXPECT_FALSE(dlg.Rename(0, QStringLiteral("Roof")));
    EXPECT_EQ(ui.messages.value(0), HarloDlgText(HarloDlgStr::MsgSameSystemName));
    EXPECT_FALSE(dlg.Rename(0, QString()));
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_TRUE(dlg.Rename(0, QStringLiteral("Bulkhead")));
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_TRUE(project->GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Bulkhead")));
    EXPECT_EQ(Names(project->GetNameList(0, 1)), (QStringList{"Bulkhead", "Roof"}));

    // Export, delete, import back.
    const QString path = QDir::temp().filePath(QStringLiteral("harlo-sysdef-%1.txt").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(dlg.Export(path));
    // Deletion asks first. With No the row stays, and with Yes the SYSTEM is gone from the other
    // models as well.
    ui.answer = IHarloUserInteraction::Answer::No;
    EXPECT_FALSE(dlg.DeleteSystem(1));
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_TRUE(dlg.DeleteSystem(1));
    EXPECT_EQ(dlg.Rows().size(), 1u);
    EXPECT_FALSE(project->GetModel(2)->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof")));

    ui.messages.clear();
    EXPECT_FALSE(dlg.Import(QString())) << "a cancelled file dialog";
    EXPECT_EQ(ui.messages, QStringList{HarloDlgText(HarloDlgStr::MsgProcessFailed)});
    // The answer is still Yes here. The confirmation is a step of its own, and Import does the
    // work.
    EXPECT_TRUE(dlg.ConfirmImport());
    EXPECT_TRUE(dlg.Import(path));
    QFile::remove(path);
    // Roof was deleted above, so finding it again in the default model shows that the exported
    // file carried it.
    EXPECT_TRUE(project->GetModel(1)->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof")));
    EXPECT_EQ(dlg.Rows().size(), 2u);
}

// Follows a new acoustic SYSTEM from the proposed name to the stored record. The checked cavities
// decide which panels are offered, and the chosen side changes the name only at Apply.
TEST_F(SystemDialogsTest, NewAcousticSystemProposesAFreeNameAndTakesItsSide)
{
    CHarloModelData* model = project->GetModel(1);
    // The records hold names and numbers 01 and 02, so the proposals must move on to "SYSTEM03"
    // and "#UP03".
    AddRecord(*model, 2, "#UP01", "SYSTEM01");
    AddRecord(*model, 2, "#UP02", "SYSTEM02");
    CDlgMakeUserParts dlg(2, QString());
    dlg.SetModel(model);
    dlg.Init();
    EXPECT_EQ(dlg.m_name, QStringLiteral("SYSTEM03"));
    EXPECT_EQ(dlg.GetNumber(), QStringLiteral("#UP03"));
    EXPECT_TRUE(dlg.IsOkEnabled());

    // One cavity: no panels, and OK asks for two.
    dlg.SetCavityChecked(0, true);
    EXPECT_TRUE(dlg.Panels().empty());
    EXPECT_FALSE(dlg.Apply());
    // Two are enough, so the message must not ask for more than two.
    EXPECT_EQ(ui.messages.takeLast(), QStringLiteral("Select two or more cavities."));
    // Cabin and the trunk have no common face.
    dlg.SetCavityChecked(3, true);
    EXPECT_TRUE(dlg.Panels().empty());
    EXPECT_FALSE(dlg.Apply());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgSelectPanels));
    dlg.SetCavityChecked(3, false);
    // Cabin and outside share floor, roof and door, each face listed in face order.
    dlg.SetCavityChecked(2, true);
    ASSERT_EQ(dlg.Panels().size(), 3u);
    EXPECT_EQ(dlg.Panels()[0].name, QStringLiteral("Floor"));
    EXPECT_TRUE(dlg.Panels()[2].checked);
    // Panels start checked. Index 1 is a place in the panel list Floor, Roof, Door-L and not a
    // plate number, so this drops Roof and leaves plates 1 and 3.
    dlg.SetPanelChecked(1, false);
    dlg.m_side = 1;
    ASSERT_TRUE(dlg.Apply());
    // Side 1 adds "-L", and m_name is updated with it, so the record has to be looked up by the
    // longer name.
    EXPECT_EQ(dlg.m_name, QStringLiteral("SYSTEM03-L"));
    const int record = model->FindPartsGroupByName(QStringLiteral("SYSTEM03-L"), 2);
    // The lookup must have succeeded before its result is used as an index on the next line.
    ASSERT_GE(record, 0);
    const TAG_PARTSGROUP* r = model->GetPartsGroupList(2).GetAt(record);
    EXPECT_EQ(r->strNumber, QStringLiteral("#UP03"));
    EXPECT_EQ(r->plates, (CZoArray<int>{1, 3}));
    EXPECT_EQ(r->cavities1, (CZoArray<int>{0, 2}));
    EXPECT_TRUE(model->GetSystemGroup(2)->FindSystem(QStringLiteral("SYSTEM03-L")));
}

// The typed name "Door" is already taken, and the check must refuse it for both side values. Side
// 1 would otherwise store under a longer name, so comparing only the final name would not be
// enough.
TEST_F(SystemDialogsTest, ASideSystemNeverTakesOverAnotherSystemsRecord)
{
    CHarloModelData* model = project->GetModel(1);
    AddAcoustic(*project, QStringLiteral("Door"), {0, 2});
    const CZoArray<int> before = model->GetPartsGroupList(2).GetAt(0)->plates;
    for (int side : {0, 1}) {
        CDlgMakeUserParts dlg(2, QString());
        dlg.SetModel(model);
        dlg.Init();
        dlg.m_name = QStringLiteral("Door");
        dlg.m_side = side;
        dlg.SetCavityChecked(0, true);
        dlg.SetCavityChecked(1, true);
        EXPECT_FALSE(dlg.Apply()) << side;
        EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgSameSystemName));
    }
    // A refused Apply leaves the list as it was: one record with its plates unchanged.
    EXPECT_EQ(model->GetPartsGroupList(2).GetSize(), 1);
    EXPECT_EQ(model->GetPartsGroupList(2).GetAt(0)->plates, before);
}

// Opening the dialog with a name edits that SYSTEM. OK stays disabled until something changes, and
// Ok asks before it writes, while the record keeps its place, name and number.
TEST_F(SystemDialogsTest, EditModeWaitsForAChangeAsksFirstAndKeepsTheNumber)
{
    CHarloModelData* model = project->GetModel(1);
    AddAcoustic(*project, QStringLiteral("Roof"), {0, 2});
    // A number unlike the first free one shows that editing keeps the stored number and does not
    // propose a new one.
    model->GetPartsGroupList(2).GetAt(0)->strNumber = QStringLiteral("#UP07");
    CDlgMakeUserParts dlg(2, QStringLiteral("Roof"));
    dlg.SetModel(model);
    dlg.Init();
    EXPECT_EQ(dlg.GetTitle(), HarloDlgText(HarloDlgStr::TitleEditComponents));
    EXPECT_FALSE(dlg.IsOkEnabled());
    EXPECT_TRUE(dlg.Cavities()[0].checked && dlg.Cavities()[2].checked);
    // Roof has plates 1, 2 and 3. Unchecking the first panel takes out plate 1, Floor, so {2, 3}
    // is stored after Yes.
    dlg.SetPanelChecked(0, false);
    EXPECT_TRUE(dlg.IsOkEnabled());
    ui.answer = IHarloUserInteraction::Answer::No;
    EXPECT_FALSE(dlg.Ok());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::AskClearSystemEtls));
    // After No all three plates are still stored, so the question comes before any write.
    EXPECT_EQ(model->GetPartsGroupList(2).GetAt(0)->plates.GetSize(), 3);
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_TRUE(dlg.Ok());
    ASSERT_EQ(model->GetPartsGroupList(2).GetSize(), 1);
    EXPECT_EQ(model->GetPartsGroupList(2).GetAt(0)->plates, (CZoArray<int>{2, 3}));
    EXPECT_EQ(model->GetPartsGroupList(2).GetAt(0)->strNumber, QStringLiteral("#UP07"));
    EXPECT_EQ(dlg.m_name, QStringLiteral("Roof"));

    // The definition dialog then clears the SYSTEM's part data.
    CHarloSystem* roof = model->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof"));
    // Gives the SYSTEM a reference area and a parts group, so that the two checks below have
    // something to see removed.
    roof->GetPartRefAreas().Add(new TAG_PARTREFAREA{QStringLiteral("Carpet"), {}, {1}});
    roof->GetOrAddPartsGroup();
    CDlgDefSystemComponents def;
    def.SetModel(project.get(), 1, 2);
    def.OnSystemEdited(QStringLiteral("Roof"));
    EXPECT_EQ(roof->GetPartRefAreas().GetSize(), 0);
    EXPECT_EQ(roof->GetPartsGroup(), nullptr);
}

// Kind 1 makes a structural SYSTEM. Its panels come from a query on the checked input plates, not
// from the faces between cavities.
TEST_F(SystemDialogsTest, StructuralSystemPanelsComeFromTheModelProgramsConnections)
{
    CHarloModelData* model = project->GetModel(1);
    QStringList asked;
    CDlgMakeUserParts dlg(1, QString());
    dlg.SetModel(model);
    // The query gets the names of the checked inputs and of the plates that are not inputs, and
    // fills one flag per candidate in the same order. {true, false, false, true} therefore selects
    // Dash and Door-L. Returning true means the question was answered.
    dlg.SetRelatedQuery([&](const QStringList& inputs, const QStringList& candidates, std::vector<bool>& related) {
        asked = inputs;
        EXPECT_EQ(candidates, (QStringList{"Dash", "Floor", "Roof", "Door-L"}));
        related = {true, false, false, true};
        return true;
    });
    dlg.Init();
    ASSERT_EQ(dlg.Inputs().size(), 1u);
    EXPECT_EQ(dlg.Inputs()[0].name, QStringLiteral("Shaker"));
    // Without a checked input there are no panels, and Apply asks for inputs first.
    EXPECT_TRUE(dlg.Panels().empty());
    EXPECT_FALSE(dlg.Apply());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgSelectInputs));

    dlg.SetInputChecked(0, true);
    EXPECT_EQ(asked, QStringList{"Shaker"});
    ASSERT_EQ(dlg.Panels().size(), 2u);
    EXPECT_EQ(dlg.Panels()[1].name, QStringLiteral("Door-L"));
    // "Check All" of the cavities checks all four, more than there are panels.
    dlg.CheckAllCavities(true);
    EXPECT_TRUE(std::all_of(dlg.Cavities().begin(), dlg.Cavities().end(), [](const auto& c) { return c.checked; }));
    dlg.CheckAllCavities(false);
    dlg.SetCavityChecked(0, true);
    ASSERT_TRUE(dlg.Apply());
    const TAG_PARTSGROUP* r = model->GetPartsGroupList(1).GetAt(0);
    // Shaker is plate 4, Dash 0 and Door-L 3, so the stored order is not sorted by plate number.
    EXPECT_EQ(r->plates, (CZoArray<int>{4, 0, 3})) << "inputs first, then the panels";
    EXPECT_EQ(r->cavities1, (CZoArray<int>{0}));
    EXPECT_TRUE(model->GetSystemGroup(1)->FindSystem(QStringLiteral("SYSTEM01"))->IsStructural());

    // A model program that cannot be asked leaves the panels as they were.
    CDlgMakeUserParts failing(1, QString());
    failing.SetModel(model);
    failing.SetRelatedQuery([](const QStringList&, const QStringList&, std::vector<bool>&) { return false; });
    failing.Init();
    failing.SetInputChecked(0, true);
    EXPECT_TRUE(failing.Panels().empty());
}

// The last constructor argument picks the kind: 2 for cavities, 1 for plates and 0 for both.
// Changes stay in the dialog's own list until Ok, which asks before it writes them.
TEST_F(SystemDialogsTest, InputSubsystemsOfferTheRightCandidatesAndClearResultsOnOk)
{
    CDlgEditInputSubsystems cavities(project.get(), 1, 2);
    EXPECT_EQ(cavities.Names(), QStringList{"Outside"});
    EXPECT_EQ(cavities.Candidates(), (QStringList{"Cabin", "Engine"})) << "no -C cavity, nothing listed";
    CDlgEditInputSubsystems plates(project.get(), 1, 1);
    EXPECT_EQ(plates.Candidates(), (QStringList{"Dash", "Floor", "Roof", "Door-L"}));
    CDlgEditInputSubsystems both(project.get(), 1, 0);
    EXPECT_EQ(both.Names(), (QStringList{"Outside", "Shaker"}));

    // A typed name finds the candidate it names; a name of no candidate is never added.
    EXPECT_EQ(cavities.FindCandidate(QStringLiteral(" engine ")), QStringLiteral("Engine"));
    for (const char* none : {"Engine-", "Dash", "Outside", "", "Eng"}) {
        EXPECT_EQ(cavities.FindCandidate(QLatin1String(none)), QString()) << none;
        EXPECT_FALSE(cavities.Add(QLatin1String(none))) << none;
    }
    EXPECT_EQ(cavities.Names(), QStringList{"Outside"});
    EXPECT_TRUE(cavities.Add(QStringLiteral("Engine")));
    // Engine is in the list by now, so adding it a second time is refused.
    EXPECT_FALSE(cavities.Add(QStringLiteral("Engine")));
    ui.answer = IHarloUserInteraction::Answer::No;
    EXPECT_FALSE(cavities.Delete({QStringLiteral("Engine"), QStringLiteral("Outside")}));
    EXPECT_EQ(cavities.Names(), (QStringList{"Engine", "Outside"}));
    // Engine is in the dialog's list, yet its input flag in the model is still 0 after the
    // declined Ok.
    EXPECT_FALSE(cavities.Ok()) << "declined: the dialog stays";
    EXPECT_EQ(project->GetModel(1)->GetSubsystemList(2).GetAt(1)->nInput, 0);

    SetNames(project->GetModel(1)->GetNameList(4), {"Cabin"});
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_TRUE(cavities.Delete({QStringLiteral("Outside")}));
    EXPECT_TRUE(cavities.Ok());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgTargetsChanged));
    // Adding Engine and deleting Outside swap the flags of cavities 1 and 2. The Shaker plate
    // keeps its flag because this dialog handles cavities only.
    EXPECT_EQ(project->GetModel(1)->GetSubsystemList(2).GetAt(1)->nInput, 1);
    EXPECT_EQ(project->GetModel(1)->GetSubsystemList(2).GetAt(2)->nInput, 0);
    EXPECT_EQ(project->GetModel(1)->GetSubsystemList(1).GetAt(4)->nInput, 1) << "plates untouched";
}
