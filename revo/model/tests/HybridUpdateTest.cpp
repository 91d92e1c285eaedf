// The update of a modified model's hybrid data from the base model's: plate pairs through their
// sums, the coupling limit, cavity total DLFs through the leftover, and bands left unflagged.
#include "ModelCoreTestSupport.h"

#include "model/CGClfData.h"
#include "model/CHSEAModelData.h"
#include "model/CRevoCalcSettings.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoUnfixVecFunc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QString A = QStringLiteral("A-F");
const QString B = QStringLiteral("B-F");
const QString E = QStringLiteral("E-F");
const QString C = QStringLiteral("C-");

/// The test model with a third shell "E" between the same cavities.
CHSEAProject* MakeThreePlateProject(const QString& name)
{
    auto* project = new CHSEAProject(name);
    auto* data = new CASEAModelData(project);
    CModelData* model = MakeTestModel(data);
    auto* e = model->GetSubsystemSet(1)->AddShell(new CModelShell(QStringLiteral("E")));
    e->SetArea(1.5);
    FillTestMatrix(*data, {A, B, E, C, QStringLiteral("D-")});
    project->UpdateSubsystemTables();
    return project;
}

void SetClf(CSEAModelData& data, const QString& source, const QString& receiver, double value)
{
    CZoMatFunc* M = data.GetEtaMatrix();
    for (int b = 0; b < data.GetFreqCount(); ++b)
        CZoData::StoreClfValue(M, data.GetModalDensity(), M->GetColIndex(source), M->GetRowIndex(receiver), b, value,
                               true);
}

void SetTDlf(CSEAModelData& data, const QString& name, double value)
{
    CZoMatFunc* M = data.GetEtaMatrix();
    for (int b = 0; b < data.GetFreqCount(); ++b)
        CZoData::StoreTDlfValue(M, data.GetModalDensity(), M->GetColIndex(name), b, value);
}

void SetGlobal(CHSEAModelData& hybrid, const QString& a, const QString& b, double ab, double ba)
{
    CGClfData* global = hybrid.FindGlobalClfData();
    if (!global)
        global = new CGClfData(&hybrid, hybrid.GetFreqDomainType(), hybrid.GetStartFreq(), hybrid.GetEndFreq());
    CZoClfFunc* f = global->GetOrCreateClf(a, b, 1);
    for (int i = 0; i < f->GetDataCount(); ++i) {
        f->DataValue(i, f->GetIndex(a)) = ab;
        f->DataValue(i, f->GetIndex(b)) = ba;
    }
}

double Global(const CHSEAModelData& hybrid, const QString& a, const QString& b, int band)
{
    const CGClfData* global = hybrid.FindGlobalClfData();
    const double v = global ? global->GetClfValue(a, b, band) : CGClfData::kNoValue;
    return v > 0.0 ? v : 0.0;
}

/// A base model with hybrid data and a modified model whose hybrid data is a copy of it.
struct Fixture {
    Fixture()
    {
        context.projects = {base.get(), modified.get()};
        baseH = new CHSEAModelData(base->GetASEAData(), base.get());
        baseH->CreateConnectionInfo(base->GetSubsystemTable());
        baseH->UpdateConnectionInfo();
    }
    /// The modified hybrid data, made from the base hybrid data as the builder makes it.
    CHSEAModelData* MakeModifiedHybrid()
    {
        if (CHSEAModelData* old = modified->GetHSEAData())
            modified->DeleteChild(old);
        auto* h = new CHSEAModelData(baseH, modified.get());
        h->CopyGlobalClfData(baseH);
        h->CreateConnectionInfo(modified->GetSubsystemTable());
        h->UpdateConnectionInfo();
        return h;
    }
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> base{MakeThreePlateProject(QStringLiteral("Base Model"))};
    std::unique_ptr<CHSEAProject> modified{MakeThreePlateProject(QStringLiteral("M1"))};
    CHSEAModelData* baseH = nullptr;
};

void WriteLimit(double limit)
{
    CSettingsStore store(CRevoCalcSettings::KeyPath());
    store.WriteString(RevoStringText(RevoStr::RegCouplingLimit), QString::number(limit, 'g', 17));
}

} // namespace

TEST(HybridUpdateTest, SelfAdjustingParametersAreRatiosOfHybridToAnalytical)
{
    Fixture f;
    SetClf(*f.baseH, A, B, 0.0025); // analytical 0.001
    SetTDlf(*f.baseH, C, 0.042);    // analytical 0.014
    CZoMatFunc* P = f.baseH->CalcSelfAdjustingParameters(-1);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P, f.baseH->FindSelfAdjustingParameters());
    EXPECT_EQ(P->GetName(), QStringLiteral("Self Adjusting Parameters"));
    const int a = P->GetColIndex(A), b = P->GetColIndex(B), c = P->GetColIndex(C);
    EXPECT_NEAR(P->DataValue(2, b, a), 2.5, 1e-12);
    EXPECT_NEAR(P->DataValue(2, a, b), 1.0, 1e-12);
    EXPECT_NEAR(P->DataValue(2, c, c), 3.0, 1e-12);
    // Plates compare intrinsic DLFs: the larger CLF out of A lowers none of A's own damping.
    EXPECT_NEAR(P->DataValue(2, a, a), 1.0, 1e-12);
    // Recomputing reuses the matrix.
    EXPECT_EQ(f.baseH->CalcSelfAdjustingParameters(-1), P);
}

TEST(HybridUpdateTest, PlatePairWithUnchangedAnalyticalClf)
{
    // Ratio 1 for A -> B. With E's ratio 1 the global sum exceeds the direct sum: direct and
    // global CLFs stay the base's. With E's analytical CLF halved the global sum falls below:
    // the direct CLF takes both and the global one is dropped.
    for (bool halveE : {false, true}) {
        Fixture f;
        WriteLimit(1e9);
        SetClf(*f.baseH, A, B, 0.002);
        SetClf(*f.baseH, A, E, 0.004);
        SetGlobal(*f.baseH, A, B, 0.0005, 0.0);
        if (halveE)
            SetClf(*f.modified->GetASEAData(), A, E, 0.0005);
        CHSEAModelData* h = f.MakeModifiedHybrid();
        ASSERT_TRUE(h->UpdateFromBaseHybrid(f.base->GetASEAData(), f.baseH));
        for (int band = 0; band < h->GetFreqCount(); ++band) {
            if (!halveE) {
                EXPECT_NEAR(h->ExtractClf(A, B, band), 0.002, 1e-12) << band;
                EXPECT_NEAR(Global(*h, A, B, band), 0.0005, 1e-12) << band;
            } else {
                EXPECT_NEAR(h->ExtractClf(A, B, band), 0.0025, 1e-12) << band;
                EXPECT_EQ(Global(*h, A, B, band), 0.0) << band;
                EXPECT_NEAR(h->ExtractClf(A, E, band), 0.5 * (0.004 + 0.0), 1e-12) << band;
            }
        }
        // The base's flags end set and its parameters exist.
        EXPECT_NE(f.baseH->FindSelfAdjustingParameters(), nullptr);
        for (int flag : f.baseH->GetBandFlags())
            EXPECT_EQ(flag, 1);
    }
}

TEST(HybridUpdateTest, CouplingLimitScalesTotalCouplingsThroughGlobalClfs)
{
    auto run = [](double limit, std::vector<double>& x, std::vector<double>& y, std::vector<double>& strength,
                  std::vector<double>& gab) {
        Fixture f;
        WriteLimit(limit);
        SetClf(*f.baseH, A, B, 0.002);
        SetClf(*f.baseH, B, A, 0.001);
        SetGlobal(*f.baseH, A, B, 0.01, 0.0105);
        CHSEAModelData* h = f.MakeModifiedHybrid();
        EXPECT_TRUE(h->UpdateFromBaseHybrid(f.base->GetASEAData(), f.baseH));
        for (int band = 0; band < h->GetFreqCount(); ++band) {
            const double dab = h->ExtractClf(A, B, band), dba = h->ExtractClf(B, A, band);
            gab.push_back(Global(*h, A, B, band));
            x.push_back(dab + gab.back());
            y.push_back(dba + Global(*h, B, A, band));
            strength.push_back(x.back() * y.back() / h->ExtractTotalDlf(A, band) / h->ExtractTotalDlf(B, band));
        }
    };
    std::vector<double> x0, y0, b0, g0;
    run(1e9, x0, y0, b0, g0);
    ASSERT_GT(b0[0], 0.0);
    // A limit of a quarter of the strength halves both total couplings.
    std::vector<double> x1, y1, b1, g1;
    run(b0[0] / 4.0, x1, y1, b1, g1);
    for (size_t band = 0; band < x0.size(); ++band) {
        ASSERT_NEAR(b0[band], b0[0], 1e-12 * b0[0]);
        EXPECT_NEAR(x1[band], 0.5 * x0[band], 1e-12) << band;
        EXPECT_NEAR(y1[band], 0.5 * y0[band], 1e-12) << band;
    }
    // A limit so low that c X falls below the direct CLF: the global CLF becomes 0, not negative.
    std::vector<double> x2, y2, b2, g2;
    run(b0[0] * 1e-4, x2, y2, b2, g2);
    for (double g : g2)
        EXPECT_EQ(g, 0.0);
}

TEST(HybridUpdateTest, UnflaggedBandsKeepTheirValues)
{
    Fixture f;
    WriteLimit(1e-6); // would clear every global CLF it reached
    SetClf(*f.baseH, A, B, 0.002);
    SetGlobal(*f.baseH, A, B, 0.01, 0.01);
    CHSEAModelData* h = f.MakeModifiedHybrid();
    SetClf(*h, A, B, 0.007); // what the new data held before the update
    h->SetBandFlag(0, 0);
    CZoMatFunc before;
    before = *h->GetEtaMatrix();
    ASSERT_TRUE(h->UpdateFromBaseHybrid(f.base->GetASEAData(), f.baseH));
    const CZoMatFunc* after = h->GetEtaMatrix();
    const int n = after->GetColSubsystemCount();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            EXPECT_EQ(after->DataValue(0, r, c), before.DataValue(0, r, c)) << r << "," << c;
    EXPECT_EQ(Global(*h, A, B, 0), 0.01);
    EXPECT_EQ(Global(*h, B, A, 0), 0.01);
    EXPECT_EQ(Global(*h, A, B, 1), 0.0); // limited in a flagged band
}

TEST(HybridUpdateTest, CavityTotalDlfFollowsTheLeftover)
{
    // P(C, C) = 2; base analytical TDLF 0.014, modified analytical 0.02.
    struct Case {
        double leftover;
        double expected;
    };
    for (const Case& c : {Case{1.0, 2 * 0.014}, Case{0.0, 2 * 0.02}, Case{0.25, 2 * (0.75 * 0.02 + 0.25 * 0.014)}}) {
        Fixture f;
        SetTDlf(*f.baseH, C, 0.028);
        SetTDlf(*f.modified->GetASEAData(), C, 0.02);
        CZoUnfixVecFunc* leftover = f.base->GetASEAData()->CreateCavityTDlfLeftoverData();
        ASSERT_NE(leftover, nullptr);
        for (int b = 0; b < leftover->GetDataCount(); ++b)
            leftover->DataValue(b, leftover->GetIndex(QStringLiteral("C"))) = c.leftover;
        CHSEAModelData* h = f.MakeModifiedHybrid();
        const double plateBefore = h->ExtractTotalDlf(A, 1);
        ASSERT_TRUE(h->UpdateCavityDlfsFromBase(f.base->GetASEAData(), f.baseH));
        EXPECT_NEAR(h->ExtractTotalDlf(C, 1), c.expected, 1e-12) << c.leftover;
        EXPECT_EQ(h->ExtractTotalDlf(A, 1), plateBefore);
    }
}

TEST(HybridUpdateTest, PlateToCavityClfsFollowTheFaceFunctions)
{
    Fixture f;
    SetClf(*f.baseH, A, C, 0.003);
    SetClf(*f.baseH, C, A, 0.0015);
    CASEAModelData* baseA = f.base->GetASEAData();
    CASEAModelData* ownA = f.modified->GetASEAData();
    baseA->CreateCavityFaceFuncs();
    ownA->CreateCavityFaceFuncs();
    CZoCavityFunc* base = baseA->FindCavityFaceFunc(QStringLiteral("C"));
    CZoCavityFunc* own = ownA->FindCavityFaceFunc(QStringLiteral("C"));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(own, nullptr);
    const int a = own->GetIndex(QStringLiteral("A"));
    ASSERT_GE(a, 0);
    for (int b = 0; b < own->GetDataCount(); ++b) {
        base->DataValue(b, base->GetIndex(QStringLiteral("A"))) = 0.2;
        own->DataValue(b, a) = b == 3 ? 0.0 : 0.5; // band 3: no own value, no change
    }
    CHSEAModelData* h = f.MakeModifiedHybrid();
    h->SetBandFlag(1, 0);
    const double unflagged = h->ExtractClf(A, C, 1);
    const double reverse = h->ExtractClf(C, A, 2);
    ASSERT_TRUE(h->UpdateCavityPlateClfs(baseA, f.baseH, -1));
    EXPECT_NEAR(h->ExtractClf(A, C, 2), 0.5 * 0.003 / 0.2, 1e-12);
    EXPECT_EQ(h->ExtractClf(A, C, 1), unflagged);
    EXPECT_NEAR(h->ExtractClf(A, C, 3), 0.003, 1e-12);
    EXPECT_EQ(h->ExtractClf(C, A, 2), reverse); // the other direction stays
    EXPECT_EQ(h->ClfConstraint, 1);              // switches restored
}
