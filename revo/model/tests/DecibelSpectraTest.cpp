// Decibel spectra table texts and the A-weighting.
#include "model/CDBFunc.h"

#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
CZoSubsystemTable Names(std::initializer_list<const char*> names)
{
    CZoSubsystemTable t;
    for (const char* n : names)
        t.Add(QString::fromLatin1(n));
    return t;
}
} // namespace

TEST(DecibelSpectra, VectorTablesStartWithNoData)
{
    CMultiDBFunc multi(QStringLiteral("SPL"), Names({"A", "B", "C"}), 4);
    CCavityDBFunc cavity(QStringLiteral("Faces"), QStringLiteral("Cabin"), Names({"Roof", "Face 2"}), 4);
    for (const auto* f : {static_cast<const CZoVecFunc*>(&multi), static_cast<const CZoVecFunc*>(&cavity)})
        for (int b = 0; b < 4; ++b)
            for (int s = 0; s < f->GetSubsystemCount(); ++s)
                EXPECT_EQ(f->DataValue(b, s), -307.0);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(multi.GetTableCellData(r, c, 0, 2), QStringLiteral("---"));
}

TEST(DecibelSpectra, TableCells)
{
    CDBFunc spl(QStringLiteral("SPL [Cabin]"), 3);
    const double freqs[] = {31.5, 1000.0, 1250.0};
    for (int i = 0; i < 3; ++i)
        spl.DataIndex(i) = freqs[i];
    spl.DataValue(0) = -307.0;
    spl.DataValue(1) = -306.99;
    spl.DataValue(2) = 65.4321;

    CMultiDBFunc multi(QStringLiteral("By source"), Names({"A", "B"}), 3);
    for (int i = 0; i < 3; ++i)
        multi.DataIndex(i) = freqs[i];
    multi.DataValue(2, 1) = 12.5;

    struct Case {
        const char* what;
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {"spectrum name", spl.GetTableCellData(0, 0, 0, 2), QStringLiteral("SPL [Cabin]")},
        {"spectrum header", spl.GetTableCellData(0, 1, 0, 2), QStringLiteral("Spectrum")},
        {"band label", spl.GetTableCellData(1, 0, 0, 2), QStringLiteral("31.5")},
        {"no data", spl.GetTableCellData(1, 1, 0, 2), QStringLiteral("---")},
        {"just above no data", spl.GetTableCellData(2, 1, 0, 2), CGfxUtil::SciFormat(-306.99, 2)},
        {"value", spl.GetTableCellData(3, 1, 0, 3), CGfxUtil::SciFormat(65.4321, 3)},
        {"column 2", spl.GetTableCellData(1, 2, 0, 2), QString()},
        {"past the last band", spl.GetTableCellData(4, 1, 0, 2), QString()},
        {"vector name", multi.GetTableCellData(0, 0, 0, 2), QStringLiteral("By source")},
        {"vector column header", multi.GetTableCellData(0, 2, 0, 2), QStringLiteral("B")},
        {"vector band label", multi.GetTableCellData(2, 0, 0, 2), QStringLiteral("1000")},
        {"vector value", multi.GetTableCellData(3, 2, 0, 1), CGfxUtil::SciFormat(12.5, 1)},
        {"vector page beyond", multi.GetTableCellData(3, 2, 1, 1), QString()},
        {"vector column beyond", multi.GetTableCellData(3, 3, 0, 1), QString()},
        {"vector row beyond", multi.GetTableCellData(4, 1, 0, 1), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(DecibelSpectra, ArchiveRoundTripKeepsClassAndValues)
{
    CCavityDBFunc cavity(QStringLiteral("Faces"), QStringLiteral("Cabin"), Names({"Roof"}), 2, nullptr, 54);
    cavity.DataValue(1, 0) = 3.0;
    std::unique_ptr<CObject> copy(DuplicateSerializable(cavity));
    auto* read = dynamic_cast<CCavityDBFunc*>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(*read == cavity);
    EXPECT_EQ(read->GetID(), 54);
    EXPECT_EQ(read->Cavity(), QStringLiteral("Cabin"));
}

TEST(AWeighting, KnownValuesAndLevelShift)
{
    EXPECT_NEAR(GetAWeightingDecibel(1000.0, 0.0), 0.0002, 0.00005);
    EXPECT_NEAR(GetAWeightingDecibel(100.0, 0.0), -19.14, 0.005);
    for (double f : {31.5, 250.0, 4000.0, 16000.0})
        EXPECT_DOUBLE_EQ(GetAWeightingDecibel(f, 73.0), 73.0 + GetAWeightingDecibel(f, 0.0)) << f;
    EXPECT_EQ(GetAWeightingResponse(0.0), 0.0);
    EXPECT_EQ(GetAWeightingDecibel(0.0, 50.0), CGfxCalc::kNoData);
    EXPECT_EQ(GetAWeightingDecibel(1000.0, CGfxCalc::kNoData), CGfxCalc::kNoData);
}
