/*
 * Checks the per-case contribution tables: how decibel input becomes powers, which columns the
 * totals take, how weights and absorption scale a value, and what the archive form holds. The
 * tests build case objects from a small subsystem table and one shared octave axis, fill them
 * through SetValues or SetValue and read the results back through the getters. Values are
 * addressed by frequency point first and subsystem position second. Weighted results come from a
 * fake weight table with one factor per position.
 */
#include "core/CCasePcData.h"

#include "archive/CArchive.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

CZoSubsystemTable Table(std::initializer_list<const char*> names)
{
    CZoSubsystemTable t;
    for (const char* n : names)
        t.Add(QString::fromLatin1(n));
    return t;
}

/// Weight w(position) for every point.
class Weights : public ICaseWeightTable {
public:
    // The frequency argument of GetWeight is ignored. The list needs an entry for each position a
    // total may ask for, since the index is not checked.
    explicit Weights(std::vector<double> w) : m_w(std::move(w)) {}
    double GetWeight(int position, int) const override { return m_w[size_t(position)]; }

private:
    std::vector<double> m_w;
};

// Four octave points, 125, 250, 500 and 1000 Hz, which is why the source functions in these tests
// are made with 4 data points.
const COctaveManager& Bands()
{
    static const COctaveManager bands(COctaveManager::kOctave, 125.0, 1000.0);
    return bands;
}

} // namespace

TEST(CCasePcData, BuildsItsTableAndFrequencyAxis)
{
    CMElement model;
    // The stored table drops what follows the hyphen: "Roof-F" becomes "Roof" and "Cabin-" becomes
    // "Cabin".
    CCasePcData c(0, Table({"Roof-F", "Dash-F", "Cabin-"}), Bands(), QStringLiteral("Output PC[a]-Cabin"), 126, &model);
    ASSERT_TRUE(c.GetValuesFunc());
    EXPECT_EQ(c.GetParent(), &model);
    EXPECT_EQ(c.GetSubsystemTable().GetAt(0), QStringLiteral("Roof"));
    EXPECT_EQ(c.GetSubsystemTable().GetAt(2), QStringLiteral("Cabin"));
    EXPECT_EQ(c.GetValuesFunc()->GetDataCount(), 4);
    EXPECT_DOUBLE_EQ(c.GetValuesFunc()->DataIndex(3), 1000.0);
    EXPECT_EQ(c.GetSubsystemCount(), 2); // the last column is left out for contributions
}

TEST(CCasePcData, SetValuesTurnsContributionDecibelsIntoPowers)
{
    const CZoSubsystemTable table = Table({"A", "B", "C", "T"});
    CZoVecFunc source(QString(), table, 4);
    // As a plain power -307 dB would still be about 2e-31, but exactly 0 is expected, so levels
    // this low count as no contribution. 0 dB gives 10^0 = 1.
    const double db[] = {-307.0, -400.0, 0.0, 10.0};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            source.DataValue(j, i) = db[i];
    CCasePcData pc(1, table, Bands(), QStringLiteral("Input PC"), 125, nullptr);
    pc.SetValues(source);
    const double expected[] = {0.0, 0.0, 1.0, 0.0}; // the last column is not covered
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(pc.GetValue(2, i), expected[i]) << i;

    CZoVecFunc source2(QString(), Table({"A", "B"}), 4);
    source2.DataValue(0, 0) = 10.0;
    CCasePcData pc2(0, Table({"A", "B"}), Bands(), QStringLiteral("Output PC"), 126, nullptr);
    pc2.SetValues(source2);
    EXPECT_DOUBLE_EQ(pc2.GetValue(0, 0), 10.0);

    CCaseTpData tp(table, Bands(), QStringLiteral("Output TP"), 127, nullptr);
    tp.SetValues(source);
    EXPECT_EQ(tp.GetKind(), 3);
    // The same 10.0 that the contribution case left out of its last column is kept here, without
    // conversion.
    EXPECT_DOUBLE_EQ(tp.GetValue(1, 3), 10.0); // stored as given, every column
}

TEST(CCasePcData, TotalsSkipTheLastColumnAndNegatives)
{
    CCasePcData pc(0, Table({"A", "B", "C", "D", "T"}), Bands(), QStringLiteral("pc"), 126, nullptr);
    const double values[] = {1.0, -2.0, 3.0, 4.0, 100.0};
    for (int i = 0; i < 5; ++i)
        pc.SetValue(0, i, values[i]);
    // 1 + 3 + 4 = 8: the -2 is skipped as negative and the 100 as last column.
    EXPECT_DOUBLE_EQ(pc.GetTotal(0), 8.0);
    // The sign is tested on the weighted product: 1 x 2 + 4 x 0.5 = 4, while 3 x -1 = -3 drops out
    // although its value is positive.
    EXPECT_DOUBLE_EQ(pc.GetWeightedTotal(0, Weights({2.0, 1.0, -1.0, 0.5, 9.0})), 4.0);
    EXPECT_NEAR(pc.GetChangeDb(0, Weights({2.0, 1.0, -1.0, 0.5, 9.0})), 10.0 * std::log10(4.0 / 8.0), 1e-12);
    // A total of zero on either side of the quotient gives no change instead of the logarithm of
    // zero or a division by zero.
    EXPECT_DOUBLE_EQ(pc.GetChangeDb(0, Weights({0.0, 0.0, 0.0, 0.0, 0.0})), 0.0);
    EXPECT_DOUBLE_EQ(pc.GetChangeDb(1, Weights({1.0, 1.0, 1.0, 1.0, 1.0})), 0.0); // empty point
    EXPECT_DOUBLE_EQ(pc.GetScaledValue(0, 3, 0.5), 2.0);
    // Point 9 lies beyond the four bands; reading outside the table gives 0.
    EXPECT_DOUBLE_EQ(pc.GetValue(9, 0), 0.0);
}

// The factor acts on the absorption coefficient, not on the value: the result is value x min(alpha
// x factor, 1) / alpha, so a surface cannot absorb more than everything. A coefficient of 0 gives
// 0 instead of a division by zero.
TEST(CCaseApData, AbsorptionScalingCapsAtOne)
{
    const CZoSubsystemTable table = Table({"Felt", "Carpet", "Roof"});
    CCaseApData ap(table, Bands(), QStringLiteral("Output AP"), 128, nullptr);
    CZoVecFunc alpha(QString(), table, 4);
    alpha.DataValue(0, 0) = 0.5;
    alpha.DataValue(0, 1) = 0.0;
    alpha.DataValue(0, 2) = 0.25;
    ap.SetAbsorptionCoefficients(alpha);
    ap.SetValue(0, 0, 10.0);
    ap.SetValue(0, 1, 7.0);
    ap.SetValue(0, 2, 4.0);
    struct Case {
        int position;
        double factor;
        double expected;
    } cases[] = {
        {0, 1.0, 10.0},          // 0.5 x 1 = 0.5
        {0, 4.0, 20.0},          // min(2, 1) / 0.5 = 2
        {1, 3.0, 0.0},           // no absorption
        {2, 2.0, 8.0},           // 0.5 / 0.25 = 2
        {2, 8.0, 16.0},          // capped: 1 / 0.25 = 4
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ap.GetScaledValue(0, c.position, c.factor), c.expected) << c.position << " " << c.factor;
    const Weights w({4.0, 3.0, 2.0});
    // Unlike the contribution totals, this one includes the last column: 10 + 7 + 4 = 21.
    EXPECT_DOUBLE_EQ(ap.GetTotal(0), 21.0);
    // Each term is scaled through its coefficient: 10 x 2 + 0 + 4 x 2 = 28.
    EXPECT_DOUBLE_EQ(ap.GetWeightedTotal(0, w), 28.0);
    // The quotient is the other way round than for contributions, unweighted over weighted, so
    // more absorption shows as a fall, here about -1.25 dB.
    EXPECT_NEAR(ap.GetChangeDb(0, w), 10.0 * std::log10(21.0 / 28.0), 1e-12);
}

TEST(CCasePcData, ArchiveRoundTripAndOldSchema)
{
    CCaseApData ap(Table({"A-F", "B"}), Bands(), QStringLiteral("Output AP[p]-Cabin"), 128, nullptr);
    ap.SetTexts(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
    ap.SetValue(3, 1, 2.5);
    CZoVecFunc alpha(QString(), ap.GetSubsystemTable(), 4);
    alpha.DataValue(3, 1) = 0.75;
    ap.SetAbsorptionCoefficients(alpha);
    QByteArray buffer;
    {
        CArchive out(CArchive::store, &buffer);
        out.WriteObject(&ap);
    }
    CArchive in(CArchive::load, &buffer);
    std::unique_ptr<CCaseApData> copy(in.ReadObjectAs<CCaseApData>(CClassAllowList{RUNTIME_CLASS(CMElement)}));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetName(), ap.GetName());
    EXPECT_EQ(copy->GetID(), 128);
    EXPECT_EQ(copy->GetKind(), 3);
    // SetTexts takes the third text first: "a", "b", "c" are read back as texts 3, 1 and 2.
    EXPECT_EQ(copy->GetText1(), QStringLiteral("b"));
    EXPECT_EQ(copy->GetText2(), QStringLiteral("c"));
    EXPECT_EQ(copy->GetText3(), QStringLiteral("a"));
    EXPECT_EQ(copy->GetSubsystemTable(), ap.GetSubsystemTable());
    EXPECT_DOUBLE_EQ(copy->GetValue(3, 1), 2.5);
    EXPECT_DOUBLE_EQ(copy->GetAbsorption(3, 1), 0.75);

    // Schema 1 had no subsystem table after the values.
    QByteArray old;
    {
        CArchive out(CArchive::store, &old);
        out << uint8_t(1);
        CMElement element(QStringLiteral("Output PC[p]-Cabin"), nullptr, 126);
        element.CMElement::Serialize(out);
        // The kind comes first, then the texts with text 1 in the second place, which is why "1"
        // is expected from GetText1 below.
        out << int32_t(0) << QStringLiteral("2") << QStringLiteral("1") << QStringLiteral("3");
        CZoVecFunc values(QString(), Table({"A", "T"}), 4);
        values.DataValue(1, 0) = 6.0;
        out.WriteObject(&values);
    }
    CArchive oldIn(CArchive::load, &old);
    CCasePcData pc;
    pc.Serialize(oldIn);
    // Nothing may be left over or missed: the reader has to stop after the values and not look for
    // a table.
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(pc.GetSubsystemTable().GetCount(), 0);
    EXPECT_EQ(pc.GetText1(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(pc.GetValue(1, 0), 6.0);
    // With the table empty, the count comes from the two value columns less the last one.
    EXPECT_EQ(pc.GetSubsystemCount(), 1);
}
