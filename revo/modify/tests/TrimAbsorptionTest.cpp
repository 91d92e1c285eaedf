// The absorption curves of the cavity power-contribution charts and the trim gap list, on the
// sample car: a shell's absorption from the footwell's cavity function, capped at 1; a trim
// part's area-weighted average of its shells; rows the cavity function does not know; and the
// gaps of a face with their widths per band.
#include "ModifyTestSupport.h"

#include "modify/CTrimAbsorption.h"
#include "modify/CTrimGapList.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace modify_test;

namespace {

// Both names must exist in the sample car, and the floor must border this cavity, because the
// tests look it up as a column of the cavity's function.
const QString kAbsorptionFootwell = QStringLiteral("Footwell front-C-L");
const QString kAbsorptionFloor = QStringLiteral("Floor front-L");

// Each test gets its own document with one sample model. The project and data pointers are
// borrowed from it.
class TrimAbsorptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = m_doc.AddSampleModel(QStringLiteral("Base Model"));
        ASSERT_NE(m_project, nullptr);
        m_data = m_project->GetASEAData();
        // The cavity function has to be computed here: the tests fetch it with FindCavityFunc and
        // use the result without a null check.
        ASSERT_NE(m_data->UpdateCavityFunc(kAbsorptionFootwell), nullptr);
    }
    // The name must be that of a shell in the model, since the result of the cast is used
    // directly.
    double Area(const QString& shell) const
    {
        return dynamic_cast<const CModelShell*>(m_data->GetModelData()->GetSubsystem(shell, 1, 0))->GetArea();
    }
    TestDocument m_doc;
    CHSEAProject* m_project = nullptr;
    CASEAModelData* m_data = nullptr;
};

TEST_F(TrimAbsorptionTest, AShellsAbsorptionFollowsItsShareOfTheCavityDampingCappedAtOne)
{
    CTrimAbsorption abs(m_project, kAbsorptionFootwell + QStringLiteral("-")); // the wave mark goes
    EXPECT_EQ(abs.GetCavity(), kAbsorptionFootwell);
    CTrimAbsorption::Curve curve;
    ASSERT_TRUE(abs.ShellCurve(kAbsorptionFloor, 1.0, curve));
    const CZoVecFunc* q = m_data->FindCavityFunc(kAbsorptionFootwell);
    const int column = q->GetIndex(kAbsorptionFloor);
    ASSERT_EQ(curve.values.size(), q->GetDataCount());
    const double volume = m_data->GetModelData()->GetCavity(kAbsorptionFootwell)->GetVolume();
    // Turns a damping loss factor into an absorption coefficient: the absorbing area is 4 V omega
    // eta / c, divided here by the shell's area. With V = 0.5, area 0.5, 1000 Hz and eta = 0.01
    // the result is about 0.73.
    const double k = volume * 4.0 / 343.0 / Area(kAbsorptionFloor);
    bool someBelowOne = false;
    for (int i = 0; i < curve.values.size(); ++i) {
        const double expected = std::min(1.0, 2.0 * M_PI * q->DataIndex(i) * q->DataValue(i, column) * k);
        EXPECT_NEAR(curve.values[i], expected, 1e-12 * std::max(1.0, expected)) << i;
        EXPECT_DOUBLE_EQ(curve.freqs[i], q->DataIndex(i));
        // Records that at least one band lies strictly between 0 and 1. If every band were capped
        // or zero, the comparison above would say nothing about the formula.
        someBelowOne = someBelowOne || (curve.values[i] > 0.0 && curve.values[i] < 1.0);
    }
    EXPECT_TRUE(someBelowOne);
    // A large factor caps every value at 1.
    ASSERT_TRUE(abs.ShellCurve(kAbsorptionFloor, 1e9, curve));
    // Zero stays possible because a band without damping remains zero under any factor.
    for (double v : curve.values)
        EXPECT_TRUE(v == 1.0 || v == 0.0) << v;
    // Rows the cavity function does not know give no curve.
    EXPECT_FALSE(abs.ShellCurve(QStringLiteral("Hood"), 1.0, curve));
    // The curve still held the values of the previous call, so being empty shows that a failed
    // call clears it.
    EXPECT_TRUE(curve.values.isEmpty());
    EXPECT_FALSE(CTrimAbsorption(m_project, QStringLiteral("Nowhere")).ShellCurve(kAbsorptionFloor, 1.0, curve));

    EXPECT_EQ(CTrimAbsorption::Title(kAbsorptionFloor), QStringLiteral("Trim Absorption [Floor front-L]"));
    // The factor is shown with one decimal, so 2.0 keeps its zero.
    EXPECT_EQ(CTrimAbsorption::Subtitle(kAbsorptionFootwell, 2.0), QStringLiteral("Cavity: Footwell front-C-L,   alpha x   2.0"));
}

// Shells of 0.6 and 0.2 m^2 with absorptions of 0.5 and 0.9 would average to (0.30 + 0.18) / 0.8 =
// 0.6. A member shell outside the cavity must count neither in the sum nor in the area.
TEST_F(TrimAbsorptionTest, APartsAbsorptionIsTheAreaWeightedMeanOfItsShells)
{
    CZoTrimDatabase* db = m_data->GetTrimDatabase();
    const CZoVecFunc* q = m_data->FindCavityFunc(kAbsorptionFootwell);
    // A part of two of the footwell's shells and one elsewhere.
    QStringList members;
    // Takes the first two columns that really are shells, since the cast rejects columns of
    // another kind.
    for (int j = 0; j < q->GetSubsystemCount() && members.size() < 2; ++j)
        if (dynamic_cast<const CModelShell*>(m_data->GetModelData()->GetSubsystem(q->GetSubsystem(j), 1, 0)))
            members << q->GetSubsystem(j);
    ASSERT_EQ(members.size(), 2);
    auto* part = new CZoSheetMetal;
    part->SetPartName(QStringLiteral("Footwell part"));
    // Hood has no column in this cavity's function, so it tests that such members are left out of
    // the mean.
    part->SetPlateList(members + QStringList{QStringLiteral("Hood")});
    db->AddSheetMetal(part);
    auto* empty = new CZoSheetMetal;
    empty->SetPartName(QStringLiteral("Elsewhere"));
    empty->SetPlateList({QStringLiteral("Hood")});
    db->AddSheetMetal(empty);

    CTrimAbsorption abs(m_project, kAbsorptionFootwell);
    CTrimAbsorption::Curve a, b, mean;
    // The same factor goes into the shell curves and the part curve. As each shell's curve is
    // capped at 1 by itself, the mean is one of capped values.
    ASSERT_TRUE(abs.ShellCurve(members[0], 3.0, a));
    ASSERT_TRUE(abs.ShellCurve(members[1], 3.0, b));
    ASSERT_TRUE(abs.PartCurve(QStringLiteral("Footwell part"), 3.0, mean));
    const double sa = Area(members[0]), sb = Area(members[1]);
    ASSERT_EQ(mean.values.size(), a.values.size());
    for (int i = 0; i < mean.values.size(); ++i)
        EXPECT_NEAR(mean.values[i], (sa * a.values[i] + sb * b.values[i]) / (sa + sb), 1e-12) << i;
    // A shell's name gives the shell's own curve; a part without a shell here gives none.
    ASSERT_TRUE(abs.PartCurve(members[0], 3.0, mean));
    EXPECT_EQ(mean.values, a.values);
    // This part is known to the database, but its only shell is not in the cavity, which must fail
    // just like an unknown name.
    EXPECT_FALSE(abs.PartCurve(QStringLiteral("Elsewhere"), 3.0, mean));
    EXPECT_FALSE(abs.PartCurve(QStringLiteral("No such part"), 3.0, mean));
}

TEST_F(TrimAbsorptionTest, TheGapListShowsEachGapsLengthAndWidthPerBand)
{
    CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet(kAbsorptionFloor);
    CZoTrimMap* map = set->GetTrimMap(set->GetFace(kAbsorptionFootwell));
    ASSERT_NE(map, nullptr);
    // The sample must start without gaps, so that the row found later is the one added here.
    ASSERT_EQ(map->GetTrimGapCount(), 0);
    CTrimGapList none(map, m_data);
    EXPECT_TRUE(none.GetRows().empty());
    EXPECT_EQ(none.GetGap(0), nullptr);
    // Without model data there are no bands, which leaves just the three fixed columns.
    EXPECT_EQ(CTrimGapList(map, nullptr).GetHeaders().size(), 3);

    auto* gap = new CZoTrimGap;
    gap->SetName(QStringLiteral("Seat rail"));
    gap->SetLength(0.45);
    gap->CreateWidthFunc(m_data->GetOctaveManager(), 0.003);
    // One band gets a width of its own, so a list that repeated the first width in every band
    // would fail.
    gap->GetWidthFunc()->DataValue(1) = 0.004;
    // The list built before this is not used again; a new one is made to read the map with its
    // gap.
    map->AddTrimGap(gap);
    CTrimGapList list(map, m_data);
    const QStringList headers = list.GetHeaders();
    ASSERT_EQ(headers.size(), 3 + m_data->GetFreqCount());
    EXPECT_EQ(headers[3], QString::asprintf("%g Hz\nWidth(m)", m_data->GetFreq(0)));
    const auto rows = list.GetRows();
    ASSERT_EQ(rows.size(), 1u);
    // Rows are numbered from 1 for display, while GetGap counts from 0.
    EXPECT_EQ(rows[0].number, QStringLiteral("1"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Seat rail"));
    // Lengths are shown with three decimals and widths with five.
    EXPECT_EQ(rows[0].length, QStringLiteral("0.450"));
    ASSERT_EQ(rows[0].widths.size(), m_data->GetFreqCount());
    EXPECT_EQ(rows[0].widths[0], QStringLiteral("0.00300"));
    EXPECT_EQ(rows[0].widths[1], QStringLiteral("0.00400"));
    EXPECT_EQ(list.GetGap(0), gap);
}

} // namespace
