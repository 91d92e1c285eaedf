// The cavity contribution viewers on the sample car: what the power viewer shows adds up to the
// cabin's level and to the power the cavity table holds, the percent views share out a hundred,
// the user factors follow their rules, and the input and by-part viewers agree with the tables
// they are read from.
#include "CavViewSampleFixture.h"

#include "views/CCavIcView.h"
#include "views/CCavPcPartView.h"
#include "views/CCavPcView.h"

#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "model/CCavPowerCont.h"
#include "model/CInputContribution.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrimDatabase.h"

#include <cmath>

namespace {

double BandSum(const CZoVecFunc& data, int band)
{
    double sum = 0.0;
    for (int r = 0; r < data.GetSubsystemCount(); ++r)
        sum += data.DataValue(band, r);
    return sum;
}

} // namespace

using CavViewsTest = CavViewSampleFixture;

TEST_F(CavViewsTest, PowerContributionsAddUpToTheCabinLevelAndToTheCavityTable)
{
    CCavPcView view(m_result, kCabin);
    ASSERT_GT(view.GetRowTable().GetCount(), 3);
    ASSERT_NE(view.GetCavPowerCont(), nullptr);
    const int bands = m_result->GetFreqCount();

    // View 0: the rows' dB shares add up to the cabin's SPL the result gives, band by band.
    view.SetView(CCavPcView::kSplContribution);
    const CZoVecFunc* data = view.GetCurrentData();
    ASSERT_NE(data, nullptr);
    for (int b = 0; b < bands; ++b) {
        const double level = m_result->GetSPLValue(kCabin, b);
        EXPECT_NEAR(view.GetCurrentOAData()->DataValue(b), level, 1e-6) << b;
        EXPECT_NEAR(BandSum(*data, b), level, 1e-6 * std::fabs(level)) << b;
    }

    // View 2: the rows' levels add up, by energy, to the same level.
    view.SetView(CCavPcView::kSpl);
    for (int b = 0; b < bands; ++b) {
        double energy = 0.0;
        for (int r = 0; r < view.GetRowTable().GetCount(); ++r)
            if (view.GetCurrentData()->DataValue(b, r) > -307.0)
                energy += std::pow(10.0, 0.1 * view.GetCurrentData()->DataValue(b, r));
        EXPECT_NEAR(10.0 * std::log10(energy), m_result->GetSPLValue(kCabin, b), 1e-6) << b;
        EXPECT_NEAR(view.GetChangedTotal()->DataValue(b), m_result->GetSPLValue(kCabin, b), 1e-6) << b;
    }

    // View 3: the transmitted powers are the cavity table's, and their shares make a hundred.
    view.SetView(CCavPcView::kEachPart);
    const std::unique_ptr<CZoVecFunc> power = view.MakeTransmissionPowerData();
    ASSERT_NE(power, nullptr);
    for (int b = 0; b < bands; ++b) {
        double positive = 0.0;
        for (int r = 0; r < power->GetSubsystemCount(); ++r)
            if (power->DataValue(b, r) > 0.0 && power->GetSubsystem(r) != kCabin)
                positive += power->DataValue(b, r);
        EXPECT_NEAR(positive, view.GetCavPowerCont()->GetPositiveSum(b), 1e-9 * positive) << b;
        if (positive > 0.0)
            EXPECT_NEAR(BandSum(*view.GetCurrentData(), b), 100.0, 1e-9) << b;
    }
}

TEST_F(CavViewsTest, PowerViewerFactorsFollowTheirRules)
{
    CCavPcView view(m_result, kCabin);
    view.SetView(CCavPcView::kContribution);
    const int row = 0;
    const double before = view.GetCurrentData()->DataValue(0, row);

    // A negative factor is stored as 0: the row drops out and the rest make a hundred.
    view.SetFactor(CCavViewBase::kContributionFactors, row, -3.0);
    EXPECT_EQ(view.GetFactor(CCavViewBase::kContributionFactors, row), 0.0);
    EXPECT_TRUE(view.IsChanged());
    EXPECT_EQ(view.GetCurrentData()->DataValue(0, row), 0.0);
    EXPECT_NEAR(BandSum(*view.GetCurrentData(), 0), 100.0, 1e-9);
    EXPECT_TRUE(view.GetTitle().startsWith(QStringLiteral("Changed Power Contributions")));
    const CCavViewBase::Difference diff = view.MakeDifference();
    ASSERT_TRUE(diff.present);
    EXPECT_LE(diff.values[0], 0.0); // less in, less level

    view.ResetFactors(CCavViewBase::kContributionFactors);
    EXPECT_FALSE(view.IsChanged());
    EXPECT_DOUBLE_EQ(view.GetCurrentData()->DataValue(0, row), before);
    EXPECT_FALSE(view.MakeDifference().present);

    // Absorption: with factor 2 a shell's absorbed power grows by min(2 a, 1) / a.
    view.SetView(CCavPcView::kTrimAbsorption);
    int shell = -1;
    for (int r = 0; r < view.GetRowTable().GetCount() && shell < 0; ++r)
        if (view.RowAbsorbedPower(r, 3) > 0.0)
            shell = r;
    ASSERT_GE(shell, 0);
    const std::vector<double> a = view.RowAbsorptionCoefficients(shell);
    view.SetFactor(CCavViewBase::kAbsorptionFactors, shell, 2.0);
    EXPECT_TRUE(view.IsIncreased());
    double changed = 0.0;
    for (int r = 0; r < view.GetRowTable().GetCount(); ++r) {
        const double p = std::max(view.RowAbsorbedPower(r, 3), 0.0);
        const double ar = view.RowAbsorptionCoefficients(r)[3];
        const double f = r == shell ? 2.0 : 1.0;
        changed += ar > 0.0 ? std::min(f * ar, 1.0) / ar * p : 0.0;
    }
    const double expected = std::min(2.0 * a[3], 1.0) / a[3] * view.RowAbsorbedPower(shell, 3) / (changed * 0.01);
    EXPECT_NEAR(view.GetCurrentData()->DataValue(3, shell), expected, 1e-9 * expected);
    EXPECT_NEAR(BandSum(*view.GetCurrentData(), 3), 100.0, 1e-9);

    // The powers the design program reads do not depend on the view, weighting or factors.
    const std::unique_ptr<CZoVecFunc> first = view.MakeAbsorptionPowerData();
    view.SetWeighting(1);
    view.SetView(CCavPcView::kSplContribution);
    const std::unique_ptr<CZoVecFunc> second = view.MakeAbsorptionPowerData();
    for (int b = 0; b < first->GetDataCount(); ++b)
        for (int r = 0; r < first->GetSubsystemCount(); ++r)
            EXPECT_EQ(first->DataValue(b, r), second->DataValue(b, r));
}

TEST_F(CavViewsTest, ReferenceResultGivesTheLevelDifferenceAndScalesThePercentShares)
{
    CHSEAResultData* base = Solve(0);
    ASSERT_NE(base, nullptr);
    CCavPcView view(m_result, kCabin);
    const QStringList names = view.GetReferenceNames();
    ASSERT_TRUE(names.contains(base->GetName()));
    EXPECT_EQ(names.back(), QStringLiteral("normalized by NONE"));
    view.SetFactor(CCavViewBase::kContributionFactors, 0, 2.0);
    view.SetReferenceAndReset(base->GetName());
    EXPECT_EQ(view.GetReference(), base);
    EXPECT_FALSE(view.IsChanged());
    EXPECT_EQ(view.GetFactor(CCavViewBase::kContributionFactors, 0), 1.0);
    const CCavViewBase::Difference diff = view.MakeDifference();
    ASSERT_TRUE(diff.present);
    for (int b = 0; b < m_result->GetFreqCount(); ++b) {
        const double d = m_result->GetSPLValue(kCabin, b) - base->GetSPLValue(kCabin, b);
        EXPECT_NEAR(diff.values[size_t(b)], std::fabs(d) < 0.01 ? 0.0 : d, 1e-9) << b;
    }
    view.SetReference(QStringLiteral("normalized by NONE"));
    EXPECT_EQ(view.GetReference(), nullptr);
    EXPECT_FALSE(view.MakeDifference().present);

    // A result of the base model has nothing to compare with.
    CCavPcView baseView(base, kCabin);
    EXPECT_TRUE(baseView.GetReferenceNames().isEmpty());
}

TEST_F(CavViewsTest, InputViewerSharesFactorsAndText)
{
    CCavIcView view(m_result, kCabin);
    ASSERT_GT(view.GetRowTable().GetCount(), 0);
    auto* table = dynamic_cast<CInputContribution*>(m_result->FindOne(QStringLiteral("Input Contribution [Cabin front-]")));
    const int bands = m_result->GetFreqCount();

    // View 0: the sources' dB shares add up to the cabin's level (one source here: all of it).
    for (int b = 0; b < bands; ++b) {
        const double level = m_result->GetSPLValue(kCabin, b);
        double sum = 0.0;
        for (int r = 0; r < view.GetRowTable().GetCount(); ++r)
            if (view.GetCurrentData()->DataValue(b, r) > CCavIcView::kFloor)
                sum += view.GetCurrentData()->DataValue(b, r);
        EXPECT_NEAR(sum, level, 1e-6 * std::fabs(level)) << b;
    }

    // View 1 with the factor entered as 50 %: the changed total drops 3 dB; the table keeps
    // its own weights once drawn.
    view.SetView(CCavIcView::kContribution);
    const double overall = view.GetChangedTotal()->DataValue(2);
    view.SetFactor(CCavViewBase::kContributionFactors, 0, 0.5);
    EXPECT_NEAR(view.GetChangedTotal()->DataValue(2), overall + 10.0 * std::log10(0.5), 1e-9);
    EXPECT_TRUE(view.GetTitle().startsWith(QStringLiteral("Changed Input Contributions")));
    if (table)
        for (int s = 0; s < table->GetSourceCount(); ++s)
            EXPECT_EQ(table->GetWeight(s), 1.0);

    // The clipboard text: header, columns, one line per band; a share of 1e-10 is written 0.
    view.SetView(CCavIcView::kSplContribution);
    const QStringList lines = view.WriteCurrentData().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), bands + 2);
    EXPECT_EQ(lines[0], QStringLiteral("Input Contribution [Cabin front-] [dB (ref=2E-5Pa)]"));
    EXPECT_EQ(lines[1], QStringLiteral("Freq.[Hz]\t") + view.GetRowTable().GetAt(0));
    view.SetWeighting(1);
    view.SetView(CCavIcView::kSpl);
    EXPECT_TRUE(view.WriteCurrentData().startsWith(QStringLiteral("SPLs [Cabin front-] [dB(A) (ref=2E-5Pa)]\nFreq.[Hz]\t")));
}

TEST_F(CavViewsTest, ByPartViewerSumsTheShellsIntoTheTrimParts)
{
    CCavPcPartView view(m_result, kCabin);
    const CZoTrimDatabase* trims = m_doc.GetProject().GetModelProject(1)->GetASEAData()->GetTrimDatabase();
    ASSERT_EQ(trims->GetSheetMetalCount(), 6);
    ASSERT_GE(view.GetRowTable().GetCount(), 6);
    const CZoSheetMetal* first = trims->GetSheetMetal(0);
    EXPECT_EQ(view.GetRowTable().GetAt(0), QString::number(first->GetPartNo()) + QLatin1Char(' ') + first->GetPartName());
    ASSERT_TRUE(view.IsViewEnabled(CCavPcPartView::kTransmission));

    for (int v : {CCavPcPartView::kTransmission, CCavPcPartView::kAbsorption}) {
        view.SetView(v);
        const CZoVecFunc& parts = *view.GetCurrentData();
        const CZoVecFunc& shells = *view.GetShellData();
        for (int b = 0; b < parts.GetDataCount(); ++b) {
            // Each part holds exactly the sum of its shells (a part without shells shows 1e-10).
            for (int p = 0; p < trims->GetSheetMetalCount(); ++p) {
                double sum = CCavPcPartView::kEmptyPart;
                for (int s = 0; s < shells.GetSubsystemCount(); ++s)
                    if (trims->GetSheetMetal(p)->ContainsSubsystem(QString(shells.GetSubsystem(s)).remove(QStringLiteral("-F"))))
                        sum += shells.DataValue(b, s);
                EXPECT_NEAR(parts.DataValue(b, p), sum, 1e-9 * std::max(sum, 1.0)) << v << " " << b << " " << p;
            }
        }
    }

    // A factor on a part reaches each shell it holds, the first part winning.
    view.SetView(CCavPcPartView::kTransmission);
    view.SetFactor(CCavViewBase::kContributionFactors, 0, 0.0);
    const std::vector<double> f = view.MapShellFactorsFromParts(CCavPcPartView::kTransmission);
    for (int s = 0; s < view.GetShellRowTable().GetCount(); ++s) {
        QString plain = view.GetShellRowTable().GetAt(s);
        plain.remove(QStringLiteral("-F"));
        if (first->ContainsSubsystem(plain))
            EXPECT_EQ(f[size_t(s)], 0.0) << plain.toStdString();
    }
    const QStringList lines = view.WriteCurrentData().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines[0], QStringLiteral("Transmission Power [Cabin front-] [%]"));
}
