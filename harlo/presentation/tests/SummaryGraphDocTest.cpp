// The summary's graph documents on a small project: the row graph equals the row's bands, the
// difference graph is model minus reference (no data stays no data, a gap below -307 is not
// drawn), the SYSTEM graph's axis rounding and title, the error bars of the acoustic SYSTEM ETL,
// the coherence limit lines (a drop outside the band table is held to it), and the band range a
// cell averages over, recomputed from the ETL functions.
#include "SummaryFixture.h"

#include "presentation/CSummaryDoc.h"
#include "presentation/CSummaryGraphDoc.h"
#include "presentation/CSystemEtlGraphDoc.h"

#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"

#include <cmath>
#include <memory>

namespace {

using namespace SummaryFixture;

constexpr double kNoData = CHarloGraphDoc::kNoData;

class SummaryGraphDocTest : public ::testing::Test {
protected:
    CHarloProject& P() { return m_doc.project; }
    /// Systems "a" and "b"; models 0 and 1 have band-dependent components, model 2 none.
    void Make()
    {
        Build(P(), {QStringLiteral("a"), QStringLiteral("b")});
        for (int m = 0; m < 2; ++m) {
            for (int s = 0; s < 2; ++s) {
                CZoFunc* plain = SetComponents(P(), m, s ? QStringLiteral("b") : QStringLiteral("a"), 10, 20, 30);
                for (int k = 0; k < plain->GetChildCount(); ++k) {
                    auto* f = static_cast<CZoFunc*>(plain->GetChild(k));
                    for (int i = 0; i < f->GetDataCount(); ++i)
                        f->DataValue(i) += 0.5 * i * (m + 1) + 3.0 * s + k;
                }
            }
        }
        P().SetReferenceModel(1);
        m_summary = std::make_unique<CSummaryDocAc>();
        Refill();
    }
    void Refill()
    {
        m_summary->BuildColumns();
        m_summary->UpdateEtlMatrix();
    }
    /// The acoustic SYSTEM ETL of a model's SYSTEM at a band: the sum of its components.
    double Etl(int model, const QString& system, int band)
    {
        CZoFunc* plain = System(P(), model, system)->GetSystemEtl(false);
        double sum = 0.0;
        for (int k = 0; k < plain->GetChildCount(); ++k)
            sum += static_cast<CZoFunc*>(plain->GetChild(k))->DataValue(band);
        return sum;
    }

    SummaryTestDocument m_doc;
    std::unique_ptr<CSummaryDoc> m_summary;
};

TEST_F(SummaryGraphDocTest, RowGraphShowsTheRowsEtlsAndTheDifferenceFromTheReference)
{
    Make();
    CSummaryGraphDoc graph(*m_summary);
    CSummaryDiffDoc diff(*m_summary);
    // Before a row is selected there is nothing to draw.
    graph.UpdateCurves();
    diff.UpdateCurves();
    EXPECT_EQ(graph.GetCurveCount(), 0);
    EXPECT_EQ(diff.GetCurveCount(), 0);

    ASSERT_NE(m_summary->BuildRowBands(1), nullptr);
    const QString sys = m_summary->GetRowSubsystem(1);
    graph.UpdateCurves();
    diff.UpdateCurves();
    const COctaveManager* bands = P().GetFreqBands();
    ASSERT_EQ(graph.GetCurveCount(), 3);
    ASSERT_EQ(graph.GetX().size(), bands->GetFreqCount());
    EXPECT_EQ(graph.GetTitle().toStdString(), "SYSTEM ETL [" + sys.toStdString() + "]");
    EXPECT_EQ(graph.GetXMin(), 100.0);
    EXPECT_EQ(graph.GetXMax(), 1000.0);
    EXPECT_FALSE(CHarloGraphDoc::IsManualRange(graph.GetYMin(), graph.GetYMax()));
    EXPECT_EQ(diff.GetTitle(), QStringLiteral("Diff. from [Default]"));
    for (int j = 0; j < bands->GetFreqCount(); ++j) {
        EXPECT_DOUBLE_EQ(graph.GetX()[j], bands->GetFreq(j));
        EXPECT_NEAR(graph.GetValues()[0][j], Etl(0, sys, j), 1e-9) << j;
        EXPECT_NEAR(graph.GetValues()[1][j], Etl(1, sys, j), 1e-9) << j;
        EXPECT_EQ(graph.GetValues()[2][j], kNoData); // model 2 has no ETLs
        EXPECT_NEAR(diff.GetValues()[0][j], Etl(0, sys, j) - Etl(1, sys, j), 1e-9);
        EXPECT_EQ(diff.GetValues()[1][j], 0.0); // the reference itself
        EXPECT_EQ(diff.GetValues()[2][j], kNoData);
    }
    // The difference tip shows the model's value, not the difference.
    EXPECT_EQ(diff.TipText(0, 2).toStdString(), QString::asprintf("%+.1f - %dHz", Etl(0, sys, 2), 160).toStdString());
    EXPECT_TRUE(diff.TipText(2, 2).isEmpty());

    // A gap far below -307 is not drawn; the reference hidden leaves the values as they are.
    CZoFunc* insulation = FindFuncOfType(EtlType::Insulation, System(P(), 1, sys)->GetSystemEtl(false));
    insulation->DataValue(3) = 400.0;
    m_summary->BuildRowBands(1);
    diff.UpdateCurves();
    EXPECT_EQ(diff.GetValues()[0][3], kNoData);
    P().GetModel(1)->SetDisplayOrder(0);
    Refill();
    m_summary->BuildRowBands(1);
    diff.UpdateCurves();
    graph.UpdateCurves();
    ASSERT_EQ(diff.GetCurveCount(), 2);
    for (int j = 0; j < bands->GetFreqCount(); ++j)
        EXPECT_EQ(diff.GetValues()[0][j], graph.GetValues()[0][j]);
}

TEST_F(SummaryGraphDocTest, SystemGraphRoundsItsAxisAndNamesTheAveragingRange)
{
    struct Case {
        double min, max, lo, hi;
    };
    for (const Case& c : {Case{42.3, 57.1, 35, 60}, Case{-3.2, 0.6, -5, 5}, Case{0.0, 4.9, -5, 5}, Case{-12.0, -7.5, -15, 0}}) {
        double lo = c.min, hi = c.max;
        CSystemEtlGraphDoc::RoundOutward5(lo, hi);
        EXPECT_EQ(lo, c.lo) << c.min;
        EXPECT_EQ(hi, c.hi) << c.max;
    }

    Make();
    P().SetFreqRange(kHarloKindAcoustic, 2, 8);
    Refill();
    CSystemEtlGraphDoc graph(*m_summary);
    CSystemEtlDiffDoc diff(*m_summary);
    graph.UpdateCurves();
    diff.UpdateCurves();
    EXPECT_EQ(graph.GetTitle(), QStringLiteral("SYSTEM ETL [Average (160-630Hz)]"));
    ASSERT_TRUE(graph.IsPointAxis());
    // Each point is labelled with its row's SYSTEM ID.
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(graph.GetPointLabels()[r], QString::number(m_summary->GetRowSystemIndex(r) + 1));
    const CZoMatFunc* m = m_summary->GetValueMatrix();
    double lo = 1e9, hi = -1e9;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(graph.GetValues()[c][r], m->DataValue(0, r, c));
            lo = std::min(lo, m->DataValue(0, r, c));
            hi = std::max(hi, m->DataValue(0, r, c));
        }
        EXPECT_EQ(graph.GetValues()[2][r], kNoData); // a cell of 0 is no data
    }
    CSystemEtlGraphDoc::RoundOutward5(lo, hi);
    EXPECT_EQ(graph.GetYMin(), lo);
    EXPECT_EQ(graph.GetYMax(), hi);
    EXPECT_EQ(diff.GetReferenceModel(), 1);
    EXPECT_EQ(diff.GetValues()[1][0], 0.0);
    EXPECT_NEAR(diff.GetValues()[0][1], m->DataValue(0, 1, 0) - m->DataValue(0, 1, 1), 1e-9);

    // The manual scale holds for the SYSTEM graph only.
    P().SetManualScale(1);
    P().SetScaleRange(90.0, 10.0);
    graph.UpdateCurves();
    diff.UpdateCurves();
    EXPECT_EQ(graph.GetYMin(), 10.0);
    EXPECT_EQ(graph.GetYMax(), 90.0);
    EXPECT_NE(diff.GetYMax(), 90.0);
}

TEST_F(SummaryGraphDocTest, ErrorBarsAreTheBaseErMinusTheMeasuredErAverage)
{
    Make();
    SetEr(P(), 0, QStringLiteral("a"), 1.0, 2.0, 3.5);      // bar +1.5
    SetEr(P(), 1, QStringLiteral("a"), 1.0, 2.0, 2.0005);   // |bar| < 0.001: none
    Refill();
    CSystemEtlDiffDoc diff(*m_summary);
    diff.UpdateCurves();
    const int a = m_summary->GetRowSubsystem(0) == QStringLiteral("a") ? 0 : 1;
    const int id = m_summary->GetRowSystemIndex(a) + 1;
    EXPECT_NEAR(diff.GetErrorBar(0, a), 1.5, 1e-9);
    EXPECT_EQ(diff.GetErrorBar(1, a), 0.0);
    EXPECT_EQ(diff.GetErrorBar(0, 1 - a), 0.0); // "b" has no ER functions
    ASSERT_EQ(diff.GetLines().size(), 2);        // the bar and its cap
    const CHarloGraphDoc::Line bar = diff.GetLines()[0];
    EXPECT_EQ(bar.curve, 0);
    EXPECT_EQ(bar.x1, a + 1.0);
    EXPECT_NEAR(bar.y2 - bar.y1, 1.5, 1e-9);
    EXPECT_EQ(diff.TipText(0, a).toStdString(),
              QString::asprintf("[%d]a - %+.1f(%+.2f)[dB]", id, diff.GetValues()[0][a], 1.5).toStdString());
    EXPECT_EQ(diff.TipText(1, a).toStdString(), QString::asprintf("[%d]a - +0.0[dB]", id).toStdString());

    // Only for the SYSTEM ETL kind, and only while the setting is on.
    for (auto change : {+[](CSummaryDoc& s, CHarloProject&) { s.SetValueKind(1); },
                        +[](CSummaryDoc& s, CHarloProject& p) { s.SetValueKind(0), p.SetShowErrorBars(0); }}) {
        change(*m_summary, P());
        Refill();
        diff.UpdateCurves();
        EXPECT_TRUE(diff.GetLines().isEmpty());
        EXPECT_EQ(diff.GetErrorBar(0, a), 0.0);
    }
}

TEST_F(SummaryGraphDocTest, CoherenceLimitLinesStayInsideTheBands)
{
    const QList<double> centres = {100.0, 125.0, 160.0};
    struct Case {
        double f, drawn;
    };
    for (const Case& c : {Case{100.0, 102.0}, Case{50.0, 102.0}, Case{125.0, 125.0}, Case{160.0, 156.8}, Case{5e4, 156.8}})
        EXPECT_DOUBLE_EQ(CSummaryGraphDoc::LimitLineX(centres, c.f), c.drawn) << c.f;

    Make();
    P().SetFreqRange(kHarloKindAcoustic, 2, 8);
    m_summary->SetValueKind(7);
    Refill();
    m_summary->BuildRowBands(0);
    CSummaryGraphDoc graph(*m_summary);
    graph.UpdateCurves();
    ASSERT_TRUE(graph.HasLimitLines());
    ASSERT_EQ(graph.GetLines().size(), 2);
    EXPECT_EQ(graph.GetLines()[0].rgb, CSummaryGraphDoc::kLowerLineRgb);
    EXPECT_EQ(graph.GetLines()[1].rgb, CSummaryGraphDoc::kUpperLineRgb);

    // A drop below the band table stores the first band, and the band range stays within its
    // old start; a drop inside moves the start.
    EXPECT_TRUE(graph.MoveLimit(0, 3.0));
    EXPECT_EQ(P().GetFreqLower(kHarloKindAcoustic), 100.0);
    EXPECT_EQ(P().GetFreqRangeStart(kHarloKindAcoustic), 2);
    EXPECT_TRUE(graph.MoveLimit(0, 250.0));
    EXPECT_EQ(P().GetFreqLower(kHarloKindAcoustic), 250.0);
    EXPECT_EQ(P().GetFreqRangeStart(kHarloKindAcoustic), 4);
    EXPECT_TRUE(graph.MoveLimit(1, 1e7));
    EXPECT_EQ(P().GetFreqUpper(kHarloKindAcoustic), 1000.0);
    EXPECT_EQ(P().GetFreqRangeEnd(kHarloKindAcoustic), 8);
    EXPECT_FALSE(graph.MoveLimit(2, 250.0));
    EXPECT_FALSE(graph.MoveLimit(0, std::nan("")));
}

TEST_F(SummaryGraphDocTest, ACellIsTheMeanOfTheBandsTheWindowNames)
{
    Make();
    P().SetFreqRange(kHarloKindAcoustic, 3, 9);
    Refill();
    double lo = 0.0, hi = 0.0;
    ASSERT_TRUE(CSummaryGraphDoc::AverageRange(*m_summary, lo, hi));
    EXPECT_EQ(CSummaryGraphDoc::AverageRangeText(*m_summary), QStringLiteral("Average (200-800Hz)"));
    EXPECT_TRUE(CSummaryGraphDoc::AverageDescription(*m_summary).contains(QStringLiteral("from the 200 Hz band")));
    const COctaveManager* bands = P().GetFreqBands();
    for (int r = 0; r < m_summary->GetRowCount(); ++r) {
        for (int c = 0; c < 2; ++c) {
            double sum = 0.0;
            int n = 0;
            for (int i = 0; i < bands->GetFreqCount(); ++i) {
                if (bands->GetFreq(i) >= lo && bands->GetFreq(i) <= hi)
                    sum += Etl(m_summary->GetColumnModels()[c], m_summary->GetRowSubsystem(r), i), ++n;
            }
            EXPECT_NEAR(m_summary->GetValueMatrix()->DataValue(0, r, c), sum / n, 1e-9) << r << c;
        }
    }
    // A range never set (ending at 999) ends at the last band.
    P().SetFreqRange(kHarloKindAcoustic, 0, 999);
    EXPECT_EQ(CSummaryGraphDoc::AverageRangeText(*m_summary), QStringLiteral("Average (100-1000Hz)"));
}

TEST(HarloGraphDocTest, TextHasTitlesHeaderAndOneLinePerBand)
{
    struct Doc : CHarloGraphDoc {
        Doc() : CHarloGraphDoc(nullptr)
        {
            m_title = QStringLiteral("T");
            m_subtitle = QStringLiteral("S");
            m_x = {31.5, 63.0};
            m_values = {{1.5, kNoData}, {2.0, 0.0}};
            m_names = {QStringLiteral("m1"), QStringLiteral("m2")};
        }
        int GetCurveCount() const override { return 2; }
        void UpdateCurves() override {}
    } doc;
    EXPECT_EQ(doc.WriteText(), QStringLiteral("T\nS\nFreq.[Hz]\tm1\tm2\n31.5\t1.5\t2\n63\t\t0\n"));
    EXPECT_EQ(CHarloGraphDoc::DecadeRange({31.5, 8000.0}), std::make_pair(10.0, 10000.0));
    EXPECT_EQ(CHarloGraphDoc::DecadeRange({}), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(CHarloGraphDoc::IsManualRange(0.0, 0.0));
    EXPECT_FALSE(CHarloGraphDoc::IsManualRange(5.0, 1.0));
    EXPECT_TRUE(CHarloGraphDoc::IsManualRange(1.0, 5.0));
}

} // namespace
