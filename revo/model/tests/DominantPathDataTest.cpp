// The dominant-path table: ranks shown, cell layout, text export and storage.
#include "model/CHSEADominantPathData.h"
#include "model/CHSEAPath.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Text(int id)
{
    return RevoContext().LoadString(id);
}

/// Two bands, three ranks. Band 0: rank 0 Door <- Floor <- input power, rank 1 Roof then a loop
/// back to the cabin, rank 2 no inflow. Band 1: the largest inflow is not positive.
std::unique_ptr<CHSEADominantPathData> MakeTable()
{
    auto t = std::make_unique<CHSEADominantPathData>(QStringLiteral("Cabin-"), 2, 3);
    t->DataIndex(0) = 125.0;
    t->DataIndex(1) = 31.5;
    t->AddNode(0, 0, "Door-F", 2.0);
    t->AddNode(0, 0, "Floor-F", 1.5);
    t->AddNode(0, 0, Text(RevoStr::PathExtraEntry), 1.0);
    t->AddNode(0, 1, "Roof-F", 0.5);
    t->AddNode(0, 1, "Cabin-", 0.25);
    t->AddNode(0, 1, Text(RevoStr::PathLoopEnd), 0.25);
    t->AddNode(0, 2, Text(RevoStr::PathStepLabel), -0.1);
    t->AddNode(1, 0, Text(RevoStr::PathStepLabel), 0.0);
    return t;
}

} // namespace

TEST(DominantPathData, AccessorsAndShownRanks)
{
    auto t = MakeTable();
    EXPECT_EQ(t->GetID(), 55);
    EXPECT_EQ(t->GetName(), RevoContext().FormatString(RevoStr::DominantPathName, {"Cabin-"}));
    EXPECT_EQ(t->GetNodeCount(0, 0), 3);
    EXPECT_EQ(t->GetMaxNodeCount(0), 3);
    EXPECT_EQ(t->GetShownRankCount(0), 2) << "rank 2 holds the no-inflow node";
    EXPECT_EQ(t->GetShownRankCount(1), 0) << "no positive inflow at all: no rank shown";
    EXPECT_EQ(t->GetTableColCount(0), 5);
    EXPECT_EQ(t->GetTableColCount(1), 1);
    EXPECT_EQ(t->GetTableRowCount(0), 5);
    EXPECT_EQ(t->GetTableFreqCount(), 2);

    // Out of range: nothing happens, nothing is found.
    t->AddNode(2, 0, "X", 1.0);
    t->AddNode(0, 3, "X", 1.0);
    t->AddNode(-1, 0, "X", 1.0);
    EXPECT_EQ(t->GetNodeCount(2, 0), 0);
    EXPECT_EQ(t->GetNodeCount(0, 3), 0);
    EXPECT_EQ(t->GetNodeName(0, 0, 3), QString());
    EXPECT_EQ(t->GetNodeValue(0, 0, -1), 0.0);
    EXPECT_EQ(t->GetMaxNodeCount(0), 3);

    // A rank without nodes before the no-inflow node is passed over.
    CHSEADominantPathData empty("S", 1, 3);
    EXPECT_EQ(empty.GetShownRankCount(0), 3);
    empty.AddNode(0, 2, Text(RevoStr::PathStepLabel), 0.0);
    EXPECT_EQ(empty.GetShownRankCount(0), 2);
}

TEST(DominantPathData, CellsStandBesideTheirReceiver)
{
    auto t = MakeTable();
    struct Cell {
        int row, col;
        const char* text;
    } cells[] = {
        {0, 0, "125Hz"}, {0, 1, "Rank #1"}, {0, 2, "Net Power (W)"}, {0, 3, "Rank #2"},
        {1, 0, "1"},     {1, 1, "Cabin-"},  {1, 2, "2.00"},     {2, 1, "Door-F"},
        {2, 2, "1.50"}, {3, 1, "Floor-F"}, {3, 2, "1.00"}, {4, 2, ""},
        {1, 3, "Cabin-"}, {1, 4, "0.500"}, {2, 3, "Roof-F"},  {3, 3, "Cabin-"},
        {3, 4, "0.250"}, {4, 4, ""},     {5, 3, ""},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(t->GetTableCellData(c.row, c.col, 0, 2), QString::fromLatin1(c.text)) << c.row << "," << c.col;
    EXPECT_EQ(t->GetTableCellData(4, 1, 0, 2), Text(RevoStr::PathExtraEntry));
    EXPECT_EQ(t->GetTableCellData(4, 3, 0, 2), Text(RevoStr::PathLoopEnd));
    EXPECT_EQ(t->GetTableCellData(0, 0, 1, 2), QStringLiteral("31.5Hz"));
    EXPECT_EQ(t->GetTableCellData(0, 0, 2, 2), QString()) << "band out of range";

    QStringList selection;
    t->GetSelection(2, 1, 0, selection);
    t->GetSelection(1, 2, 0, selection);
    EXPECT_EQ(selection, (QStringList{"Door-F", "2"}));
}

TEST(DominantPathData, TextExportWithAndWithoutRectangle)
{
    auto t = MakeTable();
    QString all;
    ASSERT_TRUE(t->CopyToClipboard(all, 1, 0, nullptr));
    const QString expected = QStringLiteral(
        "125Hz\tRank #1\tNet Power (W)\tRank #2\tNet Power (W)\r\n"
        "1\tCabin-\t2.00\tCabin-\t0.500\r\n"
        "2\tDoor-F\t1.50\tRoof-F\t0.250\r\n"
        "3\tFloor-F\t1.00\tCabin-\t0.250\r\n"
        "4\t%1\t\t%2\t\r\n"
        "\r\n"
        "31.5Hz\r\n"
        "1\t\r\n"
        "2\t\r\n")
                                 .arg(Text(RevoStr::PathExtraEntry), Text(RevoStr::PathLoopEnd));
    EXPECT_EQ(all.toStdString(), expected.toStdString());

    // Without the flag and without a rectangle: every band, no headers.
    QString bare;
    t->CopyToClipboard(bare, 0, 1, nullptr);
    EXPECT_TRUE(bare.startsWith(QStringLiteral("Cabin-\t2.00\tCabin-\t0.500\r\n")));
    EXPECT_TRUE(bare.endsWith(QStringLiteral("\r\n\r\n\r\n\r\n"))) << "band 1 has two empty rows";

    // A rectangle given bottom-right first is normalised; only its band is written.
    CZoTableRect rect{3, 2, 2, 1};
    QString block;
    t->CopyToClipboard(block, 0, 0, &rect);
    EXPECT_EQ(block, QStringLiteral("Door-F\t1.50\r\nFloor-F\t1.00\r\n"));
}

TEST(DominantPathData, ArchiveRoundTripAndDamagedFiles)
{
    auto t = MakeTable();
    QByteArray buffer;
    {
        CArchive ar(CArchive::store, &buffer);
        ar.WriteObject(t.get());
    }
    const CClassAllowList allowed{RUNTIME_CLASS(CHSEADominantPathData)};
    {
        CArchive ar(CArchive::load, &buffer);
        std::unique_ptr<CHSEADominantPathData> back(ar.ReadObjectAs<CHSEADominantPathData>(allowed));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRankCount(), 3);
        EXPECT_EQ(back->GetSubsystemName(), QStringLiteral("Cabin-"));
        for (int b = 0; b < 2; ++b)
            for (int q = 0; q < 3; ++q) {
                ASSERT_EQ(back->GetNodeCount(b, q), t->GetNodeCount(b, q));
                for (int i = 0; i < t->GetNodeCount(b, q); ++i) {
                    EXPECT_EQ(back->GetNodeName(b, q, i), t->GetNodeName(b, q, i));
                    EXPECT_EQ(back->GetNodeValue(b, q, i), t->GetNodeValue(b, q, i));
                }
            }
        EXPECT_EQ(back->GetPath(1, 3), nullptr) << "exactly R paths per band";
        EXPECT_EQ(back->DataIndex(1), 31.5);
    }
    // Every truncation fails with an archive error, never a crash or a half table.
    for (int cut = 0; cut < buffer.size(); ++cut) {
        QByteArray part = buffer.left(cut);
        CArchive ar(CArchive::load, &part);
        EXPECT_THROW(delete ar.ReadObject(allowed), CArchiveException) << cut;
    }
}

TEST(DominantPathData, PathRefusesCountsBeyondTheFile)
{
    CHSEAPath path;
    EXPECT_EQ(path.AddNode("A", 1.0), 1);
    EXPECT_EQ(path.AddNode("B", 2.0), 2);
    EXPECT_EQ(*path.GetNodeName(1), QStringLiteral("B"));
    EXPECT_EQ(*path.GetNodeValue(0), 1.0);
    EXPECT_EQ(path.GetNodeName(2), nullptr);

    QByteArray buffer;
    {
        CArchive ar(CArchive::store, &buffer);
        ar.WriteSchema(CHSEAPath::kSchema);
        ar << int32_t(1000000) << QStringLiteral("A") << 1.0;
    }
    CArchive ar(CArchive::load, &buffer);
    EXPECT_THROW(path.Serialize(ar), CArchiveException);
    EXPECT_EQ(path.GetNodeCount(), 2) << "a refused load keeps the path";
}
