// The contribution tables on hand-filled values: group factors, exchange-sort ranks, grid cells,
// the clipboard texts and the stored form.
#include "model/CCavPowerCont.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CInputContribution.h"

#include "archive/CArchive.h"
#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/ElementTypes.h"
#include "model/CASEAModelData.h"
#include "model/RevoStringIds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CZoSubsystemTable Table(const QStringList& names)
{
    CZoSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

template <class T>
std::unique_ptr<T> RoundTrip(T& table)
{
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    table.Serialize(out);
    CArchive in(CArchive::load, &bytes);
    auto copy = std::make_unique<T>();
    copy->Serialize(in);
    return copy;
}

} // namespace

TEST(ContributionTableTest, ExportFrequencyAndPalette)
{
    const std::pair<double, const char*> freqs[] = {{31.5, "31.5"}, {1000, "1000"}, {125, "125"}, {1250, "1250"}, {12.5, "12.5"}};
    for (const auto& [f, text] : freqs)
        EXPECT_EQ(CZoTableData::ExportFrequencyText(f), QString::fromLatin1(text)) << f;
    EXPECT_EQ(CZoTableData::RankPaletteIndex(5.0, 10.0), 7);
    EXPECT_EQ(CZoTableData::RankPaletteIndex(-10.0, 10.0), 15);
    EXPECT_EQ(CZoTableData::RankPaletteIndex(30.0, 10.0), 15); // beyond the top value: clamped
    EXPECT_EQ(CZoTableData::RankPaletteIndex(3.0, 0.0), 0);    // zero top value: no division
    EXPECT_EQ(CZoTableData::RankPaletteColor(15), 0x0000FFu);
    EXPECT_EQ(CZoTableData::RankPaletteColor(0), 0xFF0000u);
    EXPECT_EQ(CZoTableData::RankPaletteColor(99), 0x0000FFu);
}

class InputContributionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_table = std::make_unique<CInputContribution>("Input Contribution [Cabin-]",
                                                       Table({"A-F", "B-F", "C-", "D-F"}), 2);
        m_table->DataIndex(0) = 31.5;
        m_table->DataIndex(1) = 1000.0;
        const double raw[2][4] = {{4, -1, 2, 0}, {1, 1, 0, 0}};
        for (int b = 0; b < 2; ++b)
            for (int k = 0; k < 4; ++k)
                *m_table->GetDataPointer(b, k, CInputContribution::kRaw) = raw[b][k];
        m_table->Recalculate();
    }
    std::unique_ptr<CInputContribution> m_table;
};

TEST_F(InputContributionTest, GroupFactorsRatesAndExchangeRanks)
{
    CInputContribution& t = *m_table;
    // Plates: positive 4, negative 1 -> factor 0.75; the cavity group alone -> factor 1.
    EXPECT_DOUBLE_EQ(t.GetValue(0, 0, CInputContribution::kEnergy), 3.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 1, CInputContribution::kEnergy), -0.75);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 2, CInputContribution::kEnergy), 2.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 4, CInputContribution::kRaw), 5.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 4, CInputContribution::kRate), 1.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 0, CInputContribution::kRate), 60.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 1, CInputContribution::kRate), 0.0);
    // Zero energy after every positive and before every negative one.
    const int order0[] = {0, 2, 3, 1};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(t.GetRankedIndex(0, p), order0[p]) << p;
    // Equal energies keep their order; a cavity group without positive input has factor 0.
    EXPECT_EQ(t.GetRankedIndex(1, 0), 0);
    EXPECT_EQ(t.GetRankedIndex(1, 1), 1);
    EXPECT_DOUBLE_EQ(t.GetValue(1, 2, CInputContribution::kEnergy), 0.0);
    EXPECT_EQ(t.GetRankedIndex(1, 4), -1);
    EXPECT_EQ(t.GetRankedIndex(2, 0), -1);

    EXPECT_EQ(t.GetTableRowCount(0), 6);
    EXPECT_EQ(t.GetTableColCount(0), 4);
    EXPECT_EQ(t.GetTableCellData(0, 0, 0, 2), "31.5");
    EXPECT_EQ(t.GetTableCellData(0, 2, 0, 2), "Energy (J)");
    EXPECT_EQ(t.GetTableCellData(2, 0, 0, 2), "2");
    EXPECT_EQ(t.GetTableCellData(2, 1, 0, 2), "C-");
    EXPECT_EQ(t.GetTableCellData(5, 1, 0, 2), "<<O.A.>>");
    EXPECT_EQ(t.GetSourceLabel(4), RevoStringText(RevoStr::TotalColumn));
    EXPECT_EQ(t.GetSourceLabel(5), QString());
}

TEST_F(InputContributionTest, ExportSkipsZeroEnergiesAndHasAnEmptyField)
{
    QString text;
    ASSERT_TRUE(m_table->CopyToClipboard(text, 1, 0, nullptr));
    EXPECT_EQ(text, "31.5\tEnergy(J)\tRate(%)\n"
                    "A-F\t3.000000e+00\t\t6.000000e+01\n"
                    "B-F\t-7.500000e-01\t\t0.000000e+00\n"
                    "C-\t2.000000e+00\t\t4.000000e+01\n\n"
                    "1000\tEnergy(J)\tRate(%)\n"
                    "A-F\t1.000000e+00\t\t5.000000e+01\n"
                    "B-F\t1.000000e+00\t\t5.000000e+01\n");
}

TEST_F(InputContributionTest, LoadingResetsWeightsAndRecomputes)
{
    const double weights[] = {2.0, 1.0, 1.0, 1.0};
    m_table->SetWeights(weights, 4);
    EXPECT_DOUBLE_EQ(m_table->GetValue(0, 0, CInputContribution::kEnergy), 8.0 * (1.0 - 1.0 / 8.0));
    auto copy = RoundTrip(*m_table);
    EXPECT_EQ(copy->GetSourceTable(), m_table->GetSourceTable());
    EXPECT_DOUBLE_EQ(copy->GetWeight(0), 1.0);
    EXPECT_DOUBLE_EQ(copy->GetValue(0, 0, CInputContribution::kEnergy), 3.0);
    EXPECT_DOUBLE_EQ(copy->GetValue(0, 4, CInputContribution::kRaw), 5.0);
    EXPECT_DOUBLE_EQ(copy->DataIndex(1), 1000.0);

    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    m_table->Serialize(out);
    bytes.chop(12);
    CArchive in(CArchive::load, &bytes);
    CInputContribution broken;
    EXPECT_THROW(broken.Serialize(in), CArchiveException);
}

class PowerContributionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_table = std::make_unique<CHSEAPowerContribution>(
            "T-", Table({"S0-F", "S1-F", "S2-F", "S3-F", "S4-F", "S5-F", "S6-F", "S7-F"}), 2);
        m_table->DataIndex(0) = 125.0;
        m_table->DataIndex(1) = 250.0;
        const double power[9] = {5, 2, 3, -1, -4, -2, -0.5, -3, 1};
        for (int j = 0; j < 9; ++j)
            *m_table->GetDataPointer(0, j, CHSEAPowerContribution::kPower) = power[j];
        *m_table->GetDataPointer(0, 0, CHSEAPowerContribution::kLeak) = 1.0;
        *m_table->GetDataPointer(0, 2, CHSEAPowerContribution::kLeak) = 3.0; // all of it through a leak
        m_table->Recalculate();
    }
    std::unique_ptr<CHSEAPowerContribution> m_table;
};

TEST_F(PowerContributionTest, RanksRowsAndCells)
{
    CHSEAPowerContribution& t = *m_table;
    EXPECT_EQ(t.GetName(), "Power Contribution [T-]");
    EXPECT_EQ(t.GetID(), ElementType::ContributionTable);
    EXPECT_DOUBLE_EQ(t.GetInflowTotal(0), 11.0);
    EXPECT_DOUBLE_EQ(t.GetOutflowTotal(0), 10.5);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 0, CHSEAPowerContribution::kRate), 5.0 * 100.0 / 11.0);
    EXPECT_DOUBLE_EQ(t.GetValue(0, 4, CHSEAPowerContribution::kRate), -4.0 * 100.0 / 11.0);
    const int in[] = {0, 2, 1, 8};
    const int out[] = {4, 7, 5, 3, 6};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(t.GetRankedIndex(0, p), in[p]) << p;
    EXPECT_EQ(t.GetRankedIndex(0, 4), -1);
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(t.GetRankedOutflowIndex(0, p), out[p]) << p;
    EXPECT_EQ(t.GetRankedIndex(0, 8), -1);
    EXPECT_EQ(t.GetRankedIndex(5, 0), -1);

    // 4 inflows and 5 outflows: header, 5 ranked rows, totals.
    EXPECT_EQ(t.GetTableRowCount(0), 7);
    EXPECT_EQ(t.GetTableCellData(1, 2, 0, 2), "4.00 + 1.00");
    EXPECT_EQ(t.GetTableCellData(4, 1, 0, 2), RevoStringText(RevoStr::PathExtraEntry));
    EXPECT_EQ(t.GetTableCellData(5, 1, 0, 2), QString());
    EXPECT_EQ(t.GetTableCellData(5, 2, 0, 2), QString());
    EXPECT_EQ(t.GetTableCellData(5, 4, 0, 2), "S6-F");
    EXPECT_EQ(t.GetTableCellData(1, 5, 0, 2), "4.00");
    EXPECT_EQ(t.GetTableCellData(6, 1, 0, 2), "<<Inflow>>");
    EXPECT_EQ(t.GetTableCellData(6, 5, 0, 2), "10.5");
    EXPECT_EQ(t.GetTableCellColor(1, 3, 0), CZoTableData::RankPaletteColor(15));
    const uint32_t fifth = t.GetTableCellColor(4, 3, 0); // a fifth of the top value
    EXPECT_TRUE(fifth == CZoTableData::RankPaletteColor(2) || fifth == CZoTableData::RankPaletteColor(3));
    EXPECT_EQ(t.GetTableCellColor(5, 3, 0), 0u);
    EXPECT_EQ(t.GetTableCellColor(1, 2, 0), 0u);

    // A band without flow: zero rates, header and totals only.
    EXPECT_EQ(t.GetTableRowCount(1), 2);
    EXPECT_DOUBLE_EQ(t.GetValue(1, 0, CHSEAPowerContribution::kRate), 0.0);
}

TEST_F(PowerContributionTest, ExportAndStoredForm)
{
    QString text;
    ASSERT_TRUE(m_table->CopyToClipboard(text, 0, 0, nullptr));
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines[0], "125\tPower(W)\tLeak(W)\tRate(%)");
    EXPECT_EQ(lines[1], "S0-F\t4.000000e+00\t1.000000e+00\t4.545455e+01");
    EXPECT_EQ(lines[2], "S1-F\t2.000000e+00\t\t1.818182e+01");
    EXPECT_EQ(lines[3], "S3-F\t-1.000000e+00\t\t-9.090909e+00"); // S2 is all leak
    EXPECT_FALSE(text.contains(RevoStringText(RevoStr::PathExtraEntry)));
    EXPECT_TRUE(text.endsWith("\n\n250\tPower(W)\tLeak(W)\tRate(%)\n"));

    auto copy = RoundTrip(*m_table);
    EXPECT_EQ(copy->GetColumnCount(), 8);
    copy->SetSubsystemTable(m_table->GetSubsystemTable());
    QString again;
    copy->CopyToClipboard(again, 0, 0, nullptr);
    EXPECT_EQ(again, text);
    EXPECT_EQ(copy->GetRankedOutflowIndex(0, 1), 7);
}

TEST(CavPowerContTest, RowsSortedWithLeaksAndStoredForms)
{
    CASEAModelData data;
    CZoSubsystemTable faces = Table({"Roof", "Floor"});
    auto* q = new CZoCavityFunc(RevoFormatText(RevoStringText(RevoStr::IntrinsicDlfName), {"Cabin"}), "Cabin", faces,
                                2, data.GetDataFolder(RevoStr::CavityFuncFolder));
    ASSERT_EQ(data.FindCavityFunc("Cabin-"), q);
    new CZoCavity2Func("Leak CLF [Cabin]<->[Trunk]", "Cabin", "Trunk", Table({"Door gap", "Roof"}), 2,
                       data.GetDataFolder(RevoStr::LeakClfFolder));
    new CZoCavity2Func("Leak CLF [Trunk]<->[Cabin]", "Trunk", "Cabin", Table({"Seal"}), 2,
                       data.GetDataFolder(RevoStr::LeakClfFolder));

    CCavPowerCont table("Cabin-", 2);
    EXPECT_EQ(table.GetName(), "Cavity Power Contribution [Cabin-]");
    table.CollectSubsystems(&data);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetRowTable().GetAt(0), "Door gap");
    EXPECT_EQ(table.GetRowTable().GetAt(1), "Floor");
    EXPECT_EQ(table.GetRowTable().GetAt(2), "Roof");
}

TEST(CavPowerContTest, SchemaOneLoadsWithoutTheTwoParts)
{
    // Written as the older schema did: dissipation and transmission per cell only.
    CCavPowerCont source("Cabin-", 1);
    source.DataIndex(0) = 500.0;
    QByteArray bytes;
    CArchive out(CArchive::store, &bytes);
    source.CZoFuncElement::Serialize(out);
    out.WriteSchema(1);
    out << QString("Cabin-");
    CZoSubsystemTable rows = Table({"Floor", "Roof"});
    out.WriteObject(&rows);
    const double cells[3][2] = {{0.25, 2.0}, {0.75, -1.0}, {0.0, 0.0}};
    for (const auto& c : cells)
        out << c[0] << c[1];

    CArchive in(CArchive::load, &bytes);
    CCavPowerCont loaded;
    loaded.Serialize(in);
    ASSERT_EQ(loaded.GetRowCount(), 2);
    EXPECT_DOUBLE_EQ(loaded.GetValue(0, 0, CCavPowerCont::kTransmission), 2.0);
    EXPECT_DOUBLE_EQ(loaded.GetValue(0, 1, CCavPowerCont::kDissipation), 0.75);
    EXPECT_DOUBLE_EQ(loaded.GetValue(0, 0, CCavPowerCont::kNonResonant), 0.0);
    EXPECT_DOUBLE_EQ(loaded.GetValue(0, 1, CCavPowerCont::kResonant), 0.0);
    EXPECT_DOUBLE_EQ(loaded.GetTotal(0), 1.0);
    EXPECT_DOUBLE_EQ(loaded.GetPositiveSum(0), 2.0);
    EXPECT_EQ(loaded.FindShellIndex("Roof"), 1);

    QString text;
    loaded.CopyToClipboard(text, 0, 0, nullptr);
    EXPECT_EQ(text, "500\tTransmission (W)\tRate (%)\tDissipation (W)\tRate (%)\n"
                    "Floor\t2.000000e+00\t2.000000e+02\t2.500000e-01\t2.500000e+01\n"
                    "Roof\t-1.000000e+00\t-1.000000e+02\t7.500000e-01\t7.500000e+01\n\r\n");
    EXPECT_EQ(loaded.GetTableCellData(0, 0, 0, 2), "500[Hz]");
    EXPECT_EQ(loaded.GetTableCellData(2, 4, 0, 2), "75.0");

    auto copy = RoundTrip(loaded);
    EXPECT_DOUBLE_EQ(copy->GetValue(0, 1, CCavPowerCont::kTransmission), -1.0);
    EXPECT_EQ(copy->GetCavity(), "Cabin-");

    bytes.chop(8);
    CArchive shortIn(CArchive::load, &bytes);
    CCavPowerCont broken;
    EXPECT_THROW(broken.Serialize(shortIn), CArchiveException);
}
