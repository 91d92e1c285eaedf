// The trim outline the ETL items read in one call: what it reads, the shell a name finds, the
// edits it makes and queues, and answers it refuses.
#include "automation/CTrimOutline.h"

#include <gtest/gtest.h>

namespace {

// "Roof": one leak, one damping layer on the plate; face 0 towards "Cabin" with a layered trim
// (two layers, one damping layer) and a trim given by spectra; face 1 missing. "Grid": a child
// of the database that is no trim set. A second "Roof" later, which Trims never finds.
const QStringList kOutline = {
    "Roof", "1",
    "1", "Grommet",
    "1", "Bitumen\nB 3",
    "1", "Cabin", "2",
    "0", "2", "Felt\nF 10", "Foam\nPU 30", "1", "Mastic",
    "1", "0", "0",
    "0",
    "Grid", "0",
    "Roof", "1", "0", "0", "0", "0",
};

TEST(TrimOutlineTest, ReadsShellsFacesTrimsAndLayersAndFindsTheFirstOfAName)
{
    CTrimOutline outline;
    ASSERT_TRUE(outline.Parse(kOutline));
    CTrimOutline::Shell* roof = outline.Find(QStringLiteral("Roof"));
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->leaks, QStringList{"Grommet"});
    EXPECT_EQ(roof->damping, QStringList{"Bitumen\nB 3"});
    ASSERT_TRUE(roof->faces[0].present);
    EXPECT_FALSE(roof->faces[1].present);
    EXPECT_EQ(roof->faces[0].cavity, QStringLiteral("Cabin"));
    ASSERT_EQ(roof->faces[0].trims.size(), 2u);
    const CTrimOutline::Trim& felt = *roof->faces[0].trims[0];
    EXPECT_FALSE(felt.userDefined);
    EXPECT_EQ(felt.layers, (QStringList{"Felt\nF 10", "Foam\nPU 30"}));
    EXPECT_EQ(felt.damping, QStringList{"Mastic"});
    EXPECT_TRUE(roof->faces[0].trims[1]->userDefined);
    EXPECT_EQ(roof->faces[0].trims[1]->index, 1);
    EXPECT_EQ(outline.Find(QStringLiteral("Grid")), nullptr);
    EXPECT_EQ(outline.Find(QStringLiteral("roof")), nullptr);
    EXPECT_FALSE(outline.HasEdits());
}

TEST(TrimOutlineTest, EditsChangeTheOutlineAndQueueFiveNumbersEachInOrder)
{
    CTrimOutline outline;
    ASSERT_TRUE(outline.Parse(kOutline));
    CTrimOutline::Shell& roof = *outline.Find(QStringLiteral("Roof"));
    CTrimOutline::Trim& felt = *roof.faces[0].trims[0];
    outline.DeleteLayer(roof, 0, felt, 0);
    outline.DeleteTrimDamping(roof, 0, felt, 0);
    outline.DeleteShellDamping(roof, 0);
    outline.DeleteLeak(roof, 0);
    outline.SetFaceModified(roof, 0, true);
    outline.SetShellModified(roof, 1, false);
    outline.DeleteAllLeaks(roof);
    EXPECT_EQ(felt.layers, QStringList{"Foam\nPU 30"});
    EXPECT_TRUE(felt.damping.isEmpty());
    EXPECT_TRUE(roof.damping.isEmpty());
    EXPECT_TRUE(roof.leaks.isEmpty());

    QStringList shells;
    QList<int> edits;
    outline.TakeEdits(&shells, &edits);
    EXPECT_EQ(shells, QStringList(7, QStringLiteral("Roof")));
    // Kinds as the model program's EditTrims numbers them.
    const QList<int> expected = {6, 0, 0, 0, 0, 7, 0, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0, 0, 0, 0,
                                 5, 0, 0, 0, 1, 4, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(edits, expected);
    EXPECT_FALSE(outline.HasEdits());
}

TEST(TrimOutlineTest, AMalformedAnswerIsRefusedWhole)
{
    const struct {
        const char* what;
        QStringList tokens;
    } cases[] = {
        {"kind missing", {"Roof"}},
        {"kind not 0 or 1", {"Roof", "2"}},
        {"count not a number", {"Roof", "1", "x"}},
        {"negative count", {"Roof", "1", "-1"}},
        {"count beyond the end", {"Roof", "1", "3", "a", "b"}},
        {"face missing", {"Roof", "1", "0", "0", "0"}},
        {"face flag not 0 or 1", {"Roof", "1", "0", "0", "2", "0"}},
        {"trim cut short", {"Roof", "1", "0", "0", "1", "Cabin", "1", "0", "1"}},
        {"good shell then a broken one", QStringList(kOutline) << "Hood" << "1" << "0"},
    };
    for (const auto& c : cases) {
        CTrimOutline outline;
        EXPECT_FALSE(outline.Parse(c.tokens)) << c.what;
        EXPECT_EQ(outline.Find(QStringLiteral("Roof")), nullptr) << c.what;
    }
}

} // namespace
