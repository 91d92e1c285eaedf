// The rules of the part reference-area, part-selection and SYSTEM grouping dialogs.

#include "shell/CDlgDefPartRefArea.h"
#include "shell/CDlgSelCalcParts.h"
#include "shell/CDlgSystemGrouping.h"
#include "shell/HarloDlgStringIds.h"

#include "core/CMirelData.h"
#include "automation/CProjectManager.h"
#include "shell/tests/SetupDialogFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The record comes from plain new and is handed back unowned; AddFloorSystem passes each one
// straight to the Add of a part list.
TAG_ETLPARTS* PartRecord(const char* part, const char* display)
{
    auto* e = new TAG_ETLPARTS;
    e->strText1 = QString::fromLatin1(part);
    e->strText2 = QString::fromLatin1(display);
    return e;
}

/// An enabled acoustic SYSTEM "Floor" of the floor and roof panels with parts carpet and mat,
/// calculated to `level`.
CHarloSystem* AddFloorSystem(CHarloModelData& model, int level)
{
    // The parts record is added first because the next two lines fill in its panels and cavities
    // through GetAt(0).
    AddRecord(model, 2, "1", "Floor");
    model.GetPartsGroupList(2).GetAt(0)->plates = {1, 2};
    model.GetPartsGroupList(2).GetAt(0)->cavities1 = {0, 2};
    auto* s = static_cast<CHarloSystem*>(model.GetSystemGroup(2)->AddSystem(QStringLiteral("Floor"), 2));
    s->AddPanel(0);
    s->SetEnabled(1);
    model.EnsureSystemGroups();
    model.SetTargetCavity(0);
    s->SetCalculatedLevel(level);
    if (level >= 5)
        new CMirelData(QStringLiteral("Floor"), 1, s->GetOrAddMirelData()); // a level above 4 stands on the analyses' results
    s->GetEtlPartsList(0).Add(PartRecord("carpet", "Carpet"));
    s->GetEtlPartsList(0).Add(PartRecord("mat", "Mat"));
    // List 1 holds mat before Carpet, the reverse of list 0, and spells mat in lower case. The
    // selection dialog shows these spellings, and since C (67) comes before m (109) it must put
    // Carpet first although mat was added first.
    s->GetEtlPartsList(1).Add(PartRecord("mat", "mat"));
    s->GetEtlPartsList(1).Add(PartRecord("carpet", "Carpet"));
    // Only the carpet gets a reference-area record, and with a single flag although the SYSTEM has
    // two panels. That gives the tests a panel without a stored flag and, in mat, a part without a
    // record.
    s->GetPartRefAreas().Add(new TAG_PARTREFAREA{QStringLiteral("carpet"), {}, {1}});
    return s;
}

// Members are built in the order of declaration, so project has to stand before model, which
// points into it.
class PartsTest : public ::testing::Test {
protected:
    std::unique_ptr<CHarloProject> project = MakeCarProject();
    CHarloModelData* model = project->GetModel(1);
    RecordingUi ui;
};

} // namespace

TEST_F(PartsTest, ReferenceAreaFlagsChangeAtOnceAndCapTheLevel)
{
    CHarloSystem* floor = AddFloorSystem(*model, 5);
    // The model's text list names the parts left out of the calculation, so of the two parts only
    // the carpet remains in the tree.
    model->GetCalcTextList() = Strings({"mat"});
    CDlgDefPartRefArea dlg;
    dlg.SetModel(project.get(), 1);
    ASSERT_EQ(dlg.Tree().size(), 1u);
    ASSERT_EQ(dlg.Tree()[0].parts.size(), 1u) << "an excluded part is not listed";
    EXPECT_EQ(dlg.Tree()[0].parts[0].display, QStringLiteral("Carpet"));
    dlg.SelectPart(0, 0);
    ASSERT_EQ(dlg.Panels().size(), 2u);
    EXPECT_EQ(dlg.Panels()[0].name, QStringLiteral("Floor"));
    EXPECT_TRUE(dlg.Panels()[0].checked);
    EXPECT_FALSE(dlg.Panels()[1].checked) << "beyond the record's flags";
    // SetPanelChecked answers true only when a stored flag really changes. Both refused calls here
    // must leave the level at 5 and the dialog unmodified.
    EXPECT_FALSE(dlg.SetPanelChecked(1, true)) << "no flag to store";
    EXPECT_FALSE(dlg.SetPanelChecked(0, true)) << "unchanged";
    EXPECT_EQ(floor->GetCalculatedLevel(), 5);
    EXPECT_FALSE(dlg.IsModified());
    EXPECT_TRUE(dlg.SetPanelChecked(0, false));
    EXPECT_EQ(floor->FindPartRefArea(QStringLiteral("carpet"))->subsystems, (CZoArray<int>{0}));
    // A changed flag lowers the level to 4 at most: 5 becomes 4, while the 3 set further down
    // stays 3. The change reaches the SYSTEM at once, without an Ok.
    EXPECT_EQ(floor->GetCalculatedLevel(), 4);
    EXPECT_TRUE(dlg.IsModified());

    // At level 3 the level stays; a part without a record shows no panels.
    floor->SetCalculatedLevel(3);
    dlg.CheckAll(true);
    EXPECT_EQ(floor->GetCalculatedLevel(), 3);
    // With nothing left out, setting the model again rebuilds the tree and mat appears as part 1.
    model->GetCalcTextList() = CZoStringList();
    dlg.SetModel(project.get(), 1);
    dlg.SelectPart(0, 1);
    EXPECT_TRUE(dlg.Panels().empty());
}

TEST_F(PartsTest, PartSelectionListsPartsInByteOrderAndStoresOnlyChanges)
{
    CHarloSystem* floor = AddFloorSystem(*model, 4);
    // Materials: carpet has felt (id 1) and foam (id 2), foam excluded; mat has rubber (id 3).
    for (auto [list, items] : {std::pair{0, QStringList{"carpet", "carpet", "mat"}}, std::pair{1, QStringList{"", "", ""}},
                               std::pair{2, QStringList{"1", "2", "3"}}, std::pair{3, QStringList{"Foam", "Felt", "Rubber"}}})
        SetNames(model->GetPartEntryList(list), items);
    SetNames(model->GetPartEntryList(0), {"carpet", "carpet", "mat"});
    // Replaces the ids set in the loop so that the parallel lists agree row by row: carpet, 2,
    // Foam; carpet, 1, Felt; mat, 3, Rubber.
    SetNames(model->GetPartEntryList(2), {"2", "1", "3"});
    // Lists 4 and 5 are parallel too: one row names the part and the id of a material left out,
    // here carpet with id 2, the foam.
    SetNames(model->GetPartEntryList(4), {"carpet"});
    SetNames(model->GetPartEntryList(5), {"2"});

    CDlgSelCalcParts dlg;
    dlg.SetModel(project.get(), 1);
    ASSERT_EQ(dlg.Parts().size(), 2u);
    EXPECT_EQ(dlg.Parts()[0].display, QStringLiteral("Carpet")) << "upper case sorts before lower case";
    EXPECT_EQ(dlg.Parts()[1].display, QStringLiteral("mat"));
    ASSERT_EQ(dlg.Parts()[0].materials.size(), 2u);
    EXPECT_EQ(dlg.Parts()[0].materials[0].display, QStringLiteral("Felt"));
    EXPECT_TRUE(dlg.Parts()[0].materials[0].checked);
    EXPECT_FALSE(dlg.Parts()[0].materials[1].checked);
    // One material left out does not untick the part itself.
    EXPECT_TRUE(dlg.Parts()[0].checked);

    EXPECT_FALSE(dlg.Ok()) << "nothing changed";
    EXPECT_EQ(floor->GetCalculatedLevel(), 4);

    // Swap which material of the carpet is left out: same count, still stored.
    dlg.SetMaterialChecked(0, 0, false);
    // The excluded id goes from 2 to 1 while the list keeps one row, so comparing counts alone
    // would miss the change. Storing it drops the level from 4 to 2.
    dlg.SetMaterialChecked(0, 1, true);
    ASSERT_TRUE(dlg.Ok());
    EXPECT_EQ(Names(model->GetPartEntryList(5)), QStringList{"1"});
    EXPECT_EQ(floor->GetCalculatedLevel(), 2);

    // Leaving out a whole part.
    CDlgSelCalcParts again;
    // A new dialog reads back what the previous one stored in the model.
    again.SetModel(project.get(), 1);
    again.SetPartChecked(1, false);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(Names(&model->GetCalcTextList()), QStringList{"mat"});
    CDlgSelCalcParts third;
    third.SetModel(project.get(), 1);
    EXPECT_FALSE(third.Parts()[1].checked);
    // CheckAll reaches the materials as well as the parts, so both the part list and the material
    // list end up empty.
    third.CheckAll(true);
    ASSERT_TRUE(third.Ok());
    EXPECT_TRUE(model->GetCalcTextList().GetCount() == 0);
    EXPECT_EQ(model->GetPartEntryList(4)->GetCount(), 0);
}

namespace {

class GroupingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // S(i) finds the SYSTEM named S(i+1) only because the group holds no others beforehand;
        // all four start without a group name.
        for (const char* n : {"S1", "S2", "S3", "S4"})
            group->AddSystem(QString::fromLatin1(n), 2);
    }
    CHarloSystem* S(int i) { return group->GetSystem(i); }

    std::unique_ptr<CHarloProject> project = MakeCarProject();
    CHarloSystemGroup* group = project->GetModel(1)->GetSystemGroup(2);
    RecordingUi ui;
};

} // namespace

TEST_F(GroupingTest, AssemblingGroupsTakesTheFirstFreeNameOrTheFirstMembersGroup)
{
    S(0)->SetGroupName(QStringLiteral("Group1"));
    S(2)->SetGroupName(QStringLiteral("Group3"));
    CDlgSystemGrouping dlg(group);
    // The numbers are SYSTEM indexes within the group, not positions in the dialog's list.
    EXPECT_EQ(dlg.Ungrouped(), (std::vector<int>{1, 3}));
    dlg.AddToGroup({1});
    EXPECT_EQ(S(1)->GetGroupName(), QStringLiteral("Group2"));
    EXPECT_EQ(dlg.Members(), std::vector<int>{1});
    // Group2 is now taken, so a fresh name would be Group4; the open group's first member, index
    // 1, decides instead.
    dlg.AddToGroup({3});
    EXPECT_EQ(S(3)->GetGroupName(), QStringLiteral("Group2")) << "joins the first member's group";
    dlg.FinishGroup();
    ASSERT_EQ(dlg.Tree().size(), 3u);
    EXPECT_EQ(dlg.Tree()[1].name, QStringLiteral("Group2"));

    // Adding or removing an empty selection must be harmless, even with no group open.
    dlg.AddToGroup({});
    dlg.RemoveFromGroup({});
    EXPECT_TRUE(dlg.Members().empty());
    dlg.AddToGroup({});
    // Loads indexes 1 and 3 as the open members, so removing 3 clears that SYSTEM's name and
    // leaves 1.
    dlg.FillFromTree(QStringLiteral("Group2"));
    dlg.RemoveFromGroup({3});
    EXPECT_TRUE(S(3)->GetGroupName().isEmpty());
    EXPECT_EQ(dlg.Members(), std::vector<int>{1});

    EXPECT_FALSE(dlg.Rename(QStringLiteral("Group1"), QStringLiteral("Group1")));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgSameSystemName));
    EXPECT_FALSE(dlg.Rename(QStringLiteral("Group1"), QString()));
    EXPECT_TRUE(dlg.Rename(QStringLiteral("Group1"), QStringLiteral("Front")));
    EXPECT_EQ(S(0)->GetGroupName(), QStringLiteral("Front"));

    // Delete asks first, and without a Yes the group stays. Deleting only clears the members'
    // group names; the SYSTEMs remain.
    EXPECT_FALSE(dlg.Delete(QStringLiteral("Front")));
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_TRUE(dlg.Delete(QStringLiteral("Front")));
    EXPECT_TRUE(S(0)->GetGroupName().isEmpty());
}

TEST_F(GroupingTest, GroupingFilesWriteGroupsInSystemOrderAndSkipUnknownNames)
{
    S(0)->SetGroupName(QStringLiteral("A"));
    S(1)->SetGroupName(QStringLiteral("B"));
    S(2)->SetGroupName(QStringLiteral("A"));
    CDlgSystemGrouping dlg(group);
    // Groups appear in the order of their first member, and S4, having no group, is not written.
    EXPECT_EQ(dlg.ExportText(), QStringLiteral("#GROUP\tA\tS1\tS3\r\n#GROUP\tB\tS2\r\n"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SystemGrouping.txt"));
    ASSERT_TRUE(dlg.Export(path));
    // Clears every name so that the groups found after the import can only come from the file.
    for (int i = 0; i < 4; ++i)
        S(i)->SetGroupName(QString());
    ASSERT_TRUE(dlg.Import(path));
    EXPECT_EQ(S(2)->GetGroupName(), QStringLiteral("A"));

    // Nobody is skipped while S4 still joins C. The line with an empty group name and the one
    // lacking the # leave S1 in A, and F takes S2 out of B. Bare line feeds are read as well as
    // the CRLF that export writes.
    dlg.ImportText(QStringLiteral("#GROUP\tC\tS4\tNobody\t\n#GROUP\tD\n#GROUP\t\tS1\nGROUP\tE\tS1\n#GROUP\tF\tS2\n"));
    EXPECT_EQ(S(3)->GetGroupName(), QStringLiteral("C"));
    EXPECT_EQ(S(0)->GetGroupName(), QStringLiteral("A"));
    EXPECT_EQ(S(1)->GetGroupName(), QStringLiteral("F")) << "the later line wins";

    ui.messages.clear();
    EXPECT_FALSE(dlg.Import(QString()));
    EXPECT_EQ(ui.messages, QStringList{HarloDlgText(HarloDlgStr::MsgProcessFailed)});
    EXPECT_FALSE(dlg.Import(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(ui.messages.size(), 3) << "the file's error, then the failure";
}
