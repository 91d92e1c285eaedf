// The rules of the name-mapping table: filling and storing per category, the part rows, cut and
// paste of a block, the table as text and back.

#include "shell/CDlgBenchmarkMappingTable.h"
#include "shell/HarloDlgStringIds.h"

#include "shell/tests/SetupDialogFixtures.h"

#include <gtest/gtest.h>

namespace {

enum { kInputs = 0, kParts = 1, kLeaks = 2 };

class NameMappingTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetNames(project->GetNameList(3, 1), {"Gap A", "Gap B", "Gap C"});
        SetNames(project->GetNameList(3, 0), {"a", "b", "c"});
        SetNames(project->GetNameList(3, 2), {"x", "y", "z"});
    }
    QStringList Column(const CDlgBenchmarkMappingTable& t, int c)
    {
        QStringList out;
        for (int r = 0; r < t.GetRowCount(); ++r)
            out << t.GetCell(r, c).text;
        return out;
    }
    /// A part record `display` -> `part` in ETL part list 0 of model m.
    void AddPartRecord(int m, const char* part, const char* display)
    {
        auto* e = new TAG_ETLPARTS;
        e->strText1 = QString::fromLatin1(part);
        e->strText2 = QString::fromLatin1(display);
        project->GetModel(m)->GetEtlPartsList(0).Add(e);
    }

    std::unique_ptr<CHarloProject> project = MakeCarProject();
    RecordingUi ui;
};

} // namespace

TEST_F(NameMappingTableTest, CategoriesFillFromEveryModelAndStoreWhenLeft)
{
    CDlgBenchmarkMappingTable t(project.get());
    EXPECT_EQ(t.Headers(), (QStringList{"No.", "Common Name", "Target Model Name", "Model B"}));
    EXPECT_EQ(t.GetRowCount(), 0) << "no category before the user picks one";
    EXPECT_EQ(t.CopyText(), QString());

    t.SelectCategory(kLeaks);
    EXPECT_EQ(Column(t, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(t, 1), (QStringList{"Gap A", "Gap B", "Gap C"}));
    EXPECT_EQ(Column(t, 2), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Column(t, 3), (QStringList{"x", "y", "z"}));
    EXPECT_TRUE(t.SetCommonName(0, QStringLiteral("Gap front")));
    EXPECT_EQ(Names(project->GetNameList(3, 1)).value(0), QStringLiteral("Gap A")) << "stored only when left";
    t.SelectCategory(kInputs);
    EXPECT_EQ(Names(project->GetNameList(3, 1)).value(0), QStringLiteral("Gap front"));

    // Two models only: three columns.
    CHarloProject two(true);
    EXPECT_EQ(CDlgBenchmarkMappingTable(&two).Headers(), (QStringList{"No.", "Common Name", "Target Model Name"}));
}

TEST_F(NameMappingTableTest, PartRowsKeepTheirPositionsAndShowExcludedPartsGrey)
{
    SetNames(project->GetNameList(2, 1), {"Carpet", "Mat", "Ghost", "Felt"});
    SetNames(project->GetNameList(2, 0), {"t-carpet", "t-mat", "t-ghost", "t-felt"});
    SetNames(project->GetNameList(2, 2), {"b-carpet", "b-mat", "b-ghost", "b-felt"});
    AddPartRecord(1, "carpet", "Carpet");
    AddPartRecord(1, "mat", "Mat");
    AddPartRecord(1, "felt", "Felt");
    AddPartRecord(2, "carpet", "b-carpet");
    AddPartRecord(2, "mat", "b-mat");
    AddPartRecord(2, "felt", "b-felt");
    // Model 1 leaves out the mat (model B uses it: grey) and the felt (model B leaves it out too: no row).
    project->GetModel(1)->GetCalcTextList() = Strings({"mat", "felt"});
    project->GetModel(2)->GetCalcTextList() = Strings({"felt"});

    CDlgBenchmarkMappingTable t(project.get());
    t.SelectCategory(kParts);
    EXPECT_EQ(Column(t, 0), (QStringList{"1", "2"})) << "the ghost has no record, the felt is left out everywhere";
    EXPECT_FALSE(t.GetCell(0, 1).grey);
    EXPECT_TRUE(t.GetCell(1, 1).grey);
    EXPECT_TRUE(t.GetCell(1, 2).grey);
    EXPECT_EQ(t.GetCell(1, 3).text, QStringLiteral("b-mat"));

    // Storing writes back only the shown positions.
    t.SetCommonName(1, QStringLiteral("Mat 2"));
    t.Ok();
    EXPECT_EQ(Names(project->GetNameList(2, 1)), (QStringList{"Carpet", "Mat 2", "Ghost", "Felt"}));
}

TEST_F(NameMappingTableTest, CutAndPasteMoveABlockAndAddedRowsAreAppendedThenPurged)
{
    CDlgBenchmarkMappingTable t(project.get());
    t.SelectCategory(kLeaks);
    EXPECT_FALSE(t.Cut(1, {0})) << "the common names cannot be cut";
    EXPECT_FALSE(t.Paste(0)) << "nothing cut";
    ASSERT_TRUE(t.Cut(3, {0, 1}));
    EXPECT_FALSE(t.Cut(3, {2})) << "one cut at a time";
    ASSERT_TRUE(t.Paste(1));
    // The block x, y moves down one row; z, which stood where it landed, takes the freed row.
    EXPECT_EQ(Column(t, 3), (QStringList{"z", "x", "y"}));

    // A block pasted below the last row adds rows numbered past the lists' ends.
    ASSERT_TRUE(t.Cut(3, {2}));
    ASSERT_TRUE(t.Paste(4));
    EXPECT_EQ(Column(t, 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Column(t, 3), (QStringList{"z", "x", QString(), QString(), "y"}));
    t.Ok();
    // Position 4 is empty in every model and is purged; position 5 keeps y for model B.
    EXPECT_EQ(Names(project->GetNameList(3, 2)), (QStringList{"z", "x", QString(), "y"}));
    EXPECT_EQ(Names(project->GetNameList(3, 1)), (QStringList{"Gap A", "Gap B", "Gap C", QString()}));
}

TEST_F(NameMappingTableTest, TableTextRoundTripsAndPastesByHeader)
{
    CDlgBenchmarkMappingTable t(project.get());
    t.SelectCategory(kLeaks);
    const QString text = t.CopyText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("No.\tCommon Name\tTarget Model Name\tModel B\t\n1\tGap A\ta\tx\t\n")));
    ASSERT_TRUE(t.PasteText(text));
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::MsgTablePasted));
    EXPECT_EQ(Column(t, 3), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(Column(t, 1), (QStringList{"Gap A", "Gap B", "Gap C"}));

    // Only "Common Name": accepted, nothing changes. Reordered columns land by header; a field
    // under an unknown header is skipped.
    EXPECT_TRUE(t.PasteText(QStringLiteral("Common Name\nfoo\n")));
    EXPECT_EQ(Column(t, 1), (QStringList{"Gap A", "Gap B", "Gap C"}));
    ASSERT_TRUE(t.PasteText(QStringLiteral("Model B\tWho\tTarget Model Name\r\nq\tw\te\r\n\r\nignored\n")));
    EXPECT_EQ(Column(t, 3), (QStringList{"q", QString(), QString()}));
    EXPECT_EQ(Column(t, 2), (QStringList{"e", QString(), QString()}));

    ui.messages.clear();
    EXPECT_FALSE(t.PasteText(QStringLiteral("Nobody\tNothing\n1\t2\n")));
    EXPECT_FALSE(t.PasteText(QString()));
    EXPECT_EQ(ui.messages, (QStringList{HarloDlgText(HarloDlgStr::MsgClipboardNoData), HarloDlgText(HarloDlgStr::MsgClipboardNoData)}));
}

TEST_F(NameMappingTableTest, TwoModelsOfOneNameEachKeepTheirOwnColumn)
{
    auto* c = new CHarloModelData(QStringLiteral("Model B"), nullptr, true);
    project->AddModel(c);
    FillCar(*c);
    SetNames(project->GetNameList(3, 3), {"p", "q", "r"});
    CDlgBenchmarkMappingTable t(project.get());
    t.SelectCategory(kLeaks);
    ASSERT_EQ(t.Headers().count(QStringLiteral("Model B")), 2);
    ASSERT_TRUE(t.PasteText(t.CopyText()));
    EXPECT_EQ(Column(t, 3), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(Column(t, 4), (QStringList{"p", "q", "r"}));
}

TEST_F(NameMappingTableTest, InitializeRebuildsTheCategoryAfterTheQuestion)
{
    CDlgBenchmarkMappingTable t(project.get());
    EXPECT_FALSE(t.Initialize()) << "no category";
    t.SelectCategory(kLeaks);
    EXPECT_FALSE(t.Initialize());
    EXPECT_EQ(ui.messages.takeLast(), HarloDlgText(HarloDlgStr::AskInitializeTable));
    EXPECT_EQ(Names(project->GetNameList(3, 1)).size(), 3);
    ui.answer = IHarloUserInteraction::Answer::Yes;
    EXPECT_TRUE(t.Initialize());
    EXPECT_EQ(t.GetRowCount(), Names(project->GetNameList(3, 1)).size());
}
