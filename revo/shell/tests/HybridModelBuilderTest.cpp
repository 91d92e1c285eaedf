/*
 * Runs the steps of CHybridModelBuilder on small models of two plates and two cavities, first
 * singly and then as whole builds. FillData gives a model its bands, table, matrix and densities,
 * and must run before SetClf, which edits that matrix by subsystem name. The tests of single steps
 * call the builder's static methods on such models and read the matrix back with Clf. The tests of
 * whole builds put base and modified data into projects through Models and pass CFakeServices,
 * which counts transfers and can make one fail. Their checks compare the returned data, the base
 * matrix and the projects' child counts.
 */
#include "shell/CHybridModelBuilder.h"

#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoClfFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"
#include "trim/CZoTrimDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Octave bands 125 to 1000 Hz: four bands.
constexpr int kBands = 4;
// The order fixes the indices: plates are 0 and 1, cavities 2 and 3. Tests rely on it, both for
// "first in table order" and where C1- is read as row and column 2.
const QStringList kNames = {QStringLiteral("P1-F"), QStringLiteral("P2-F"), QStringLiteral("C1-"),
                            QStringLiteral("C2-")};

/// Gives `data` bands, the table above, a loss-factor matrix with every CLF and total DLF 0.01
/// except the pairs coupled below, and modal densities of 1.
void FillData(CSEAModelData& data, double tdlf = 0.05)
{
    // Octaves from 125 to 1000 Hz are 125, 250, 500 and 1000, so kBands must change together with
    // this range.
    data.SetFreqInfo(COctaveManager::kOctave, 125.0, 1000.0);
    for (const QString& n : kNames)
        data.GetSubsystemTable().Add(n);
    // The names are added first because the matrix and the density vector below take their rows
    // and columns from this table.
    const CZoSubsystemTable& t = data.GetSubsystemTable();
    // Both functions get the data set as parent and a type id; the tests later reach them through
    // GetEtaMatrix and GetModalDensity, not through these local pointers. Off-diagonal entries
    // start at 0, so no pair is coupled until SetClf is called.
    auto* m = new CZoMatFunc(QStringLiteral("M"), t, t, kBands, &data, ElementType::EtaMatrix);
    auto* n = new CZoVecFunc(QStringLiteral("n"), t, kBands, &data, ElementType::ModalDensity);
    for (int b = 0; b < kBands; ++b)
        for (int s = 0; s < t.GetCount(); ++s) {
            n->DataValue(b, s) = 1.0;
            for (int r = 0; r < t.GetCount(); ++r)
                m->DataValue(b, r, s) = r == s ? tdlf : 0.0;
        }
    // Bands start switched on; tests that need an ignored band clear its flag afterwards.
    data.SetAllBandFlags(1);
}

/// CLF(source -> receiver) in every band (n is 1, so the entry is -clf; the diagonal keeps the IDLF).
void SetClf(CSEAModelData& data, const QString& source, const QString& receiver, double clf, int band = -1)
{
    // Columns are sources and rows are receivers. Swapping the two would set the coupling of the
    // opposite direction.
    CZoMatFunc* m = data.GetEtaMatrix();
    const int s = m->GetColIndex(source), r = m->GetRowIndex(receiver);
    for (int b = 0; b < kBands; ++b)
        if (band < 0 || b == band) {
            // The present CLF is read back so that the diagonal moves only by the difference, and
            // a second call replaces the first. With a diagonal of 0.05, setting 0.01 gives 0.06;
            // setting 0.02 afterwards gives 0.07, not 0.08, and the intrinsic part stays 0.05.
            const double old = -m->DataValue(b, r, s);
            m->DataValue(b, r, s) = -clf;
            m->DataValue(b, s, s) += clf - old;
        }
}

// Undoes the sign used by SetClf but does not divide by the modal density, so the result is the
// CLF only where the density is 1.
double Clf(CSEAModelData& data, const QString& source, const QString& receiver, int band)
{
    CZoMatFunc* m = data.GetEtaMatrix();
    return -m->DataValue(band, m->GetRowIndex(receiver), m->GetColIndex(source));
}

// The plate is named without the "-F" that its table entry carries: "P1" here belongs to "P1-F"
// there. The modulus is the same in every band, so the ratio of two models does not depend on the
// band.
void AddTrimSet(CSEAModelData& data, const QString& plate, double modulus)
{
    CZoTrimDatabase* db = data.GetTrimDatabase();
    // The first call for a model creates the database as a child of the data; a second call, for
    // the other plate, must find that one again instead of adding another.
    if (!db) {
        db = new CZoTrimDatabase(QStringLiteral("Trim Database"), &data);
        db->SetID(ElementType::TrimDatabase);
    }
    auto* set = db->AddTrimSet(new CZoTrimMapSet(plate));
    CZoFunc e(QStringLiteral("E"), kBands);
    for (int b = 0; b < kBands; ++b)
        e.DataValue(b) = modulus;
    set->CopyEFunc(&e);
}

TEST(HybridModelBuilderTest, FindChangedPairsTakesTheFirstChangedCavityPerPlate)
{
    CASEAModelData base, modified;
    FillData(base);
    FillData(modified);
    // Both models start with the same four plate-to-cavity CLFs, so each pair found later comes
    // from the edits of the modified model below.
    for (CSEAModelData* d : {static_cast<CSEAModelData*>(&base), static_cast<CSEAModelData*>(&modified)}) {
        SetClf(*d, "P1-F", "C1-", 0.01);
        SetClf(*d, "P1-F", "C2-", 0.01);
        SetClf(*d, "P2-F", "C1-", 0.01);
        SetClf(*d, "P2-F", "C2-", 0.01);
    }
    // P1: C1 changes by 0.5 % (no change), C2 by 2 % (a change) -> partner C2.
    SetClf(modified, "P1-F", "C1-", 0.00995);
    SetClf(modified, "P1-F", "C2-", 0.0098);
    // P2: C1 changes only in band 2, whose flag is 0; C2 changes in band 3 -> partner C2.
    SetClf(modified, "P2-F", "C1-", 0.005, 2);
    SetClf(modified, "P2-F", "C2-", 0.02, 3);
    // The flag is cleared in the modified model only, while the base keeps the band on. If that
    // flag were ignored, the drop from 0.01 to 0.005 would make C1- the partner of P2-F.
    modified.SetBandFlag(2, 0);

    // The two tables run in parallel: partners[i] belongs to plates[i]. The partner table
    // therefore has to accept a repeated name, here C2- for both plates.
    CZoSubsystemTable plates, partners;
    CHybridModelBuilder::FindChangedPairs(base, modified, plates, partners, false, HybridBuildServices());
    ASSERT_EQ(plates.GetCount(), 2);
    EXPECT_EQ(plates[0], "P1-F");
    EXPECT_EQ(partners[0], "C2-");
    EXPECT_EQ(plates[1], "P2-F");
    EXPECT_EQ(partners[1], "C2-");

    // With both cavities changed, only the first in table order is taken.
    SetClf(modified, "P1-F", "C1-", 0.02);
    CZoSubsystemTable plates2, partners2;
    // C1- is now 100 % off and C2- still 2 % off, so the size of the change does not decide, only
    // the table order.
    CHybridModelBuilder::FindChangedPairs(base, modified, plates2, partners2, false, HybridBuildServices());
    ASSERT_GE(plates2.GetCount(), 1);
    EXPECT_EQ(partners2[0], "C1-");
    EXPECT_EQ(plates2.GetIndex("P1-F"), 0);

    // Identical models give empty tables.
    CZoSubsystemTable none1, none2;
    // The same object serves as both models, so no ratio can differ from 1.
    CHybridModelBuilder::FindChangedPairs(base, base, none1, none2, false, HybridBuildServices());
    EXPECT_EQ(none1.GetCount(), 0);
}

// The CLF limit only acts for a changed plate (ratio outside [0.9, 1.1]) next to an unchanged plate.
TEST(HybridModelBuilderTest, ModulusRatioLimitsOnlyChangedPlates)
{
    struct Case {
        double plateRatio;     // P1 modified / base modulus
        double neighbourRatio; // P2
        bool limited;
    };
    // The ends 0.9 and 1.1 still count as unchanged, for the plate and for its neighbour. With 0.5
    // and 0.9 the limit acts; with 0.5 and 0.89 both plates are changed and it does not.
    const Case cases[] = {
        {0.89, 1.0, true}, {0.9, 1.0, false}, {1.1, 1.0, false}, {1.11, 1.0, true},
        {0.5, 0.9, true},  {0.5, 1.1, true},  {0.5, 1.2, false}, {0.5, 0.89, false},
    };
    for (const Case& c : cases) {
        CASEAModelData ba, ma;
        CHSEAModelData bh, h;
        // The casts are needed because a braced list of two different pointer types has no single
        // element type to deduce.
        for (CSEAModelData* d : {static_cast<CSEAModelData*>(&ba), static_cast<CSEAModelData*>(&ma),
                                 static_cast<CSEAModelData*>(&bh), static_cast<CSEAModelData*>(&h)})
            FillData(*d);
        AddTrimSet(ba, "P1", 1e9);
        AddTrimSet(ba, "P2", 1e9);
        AddTrimSet(ma, "P1", 1e9 * c.plateRatio);
        AddTrimSet(ma, "P2", 1e9 * c.neighbourRatio);
        SetClf(bh, "P2-F", "P1-F", 0.01);
        SetClf(h, "P2-F", "P1-F", 0.02); // more energy from the neighbour than the base model lets in
        SetClf(h, "C1-", "P1-F", 0.03);  // a cavity neighbour never triggers the limit
        SetClf(bh, "C1-", "P1-F", 0.001);
        // The modified hybrid data comes first and is the one changed; the other three are only
        // compared with. When the limit acts, the CLF from P2-F falls from 0.02 to the base value
        // 0.01.
        CHybridModelBuilder::LimitModifiedPlateClfs(h, ma, ba, bh);
        const QString what = QStringLiteral("%1/%2").arg(c.plateRatio).arg(c.neighbourRatio);
        EXPECT_DOUBLE_EQ(Clf(h, "P2-F", "P1-F", 0), c.limited ? 0.01 : 0.02) << what.toStdString();
        EXPECT_DOUBLE_EQ(Clf(h, "C1-", "P1-F", 0), 0.03) << what.toStdString();
    }
}

TEST(HybridModelBuilderTest, NeighbourLimitCarriesTheBaseGlobalClf)
{
    struct Case {
        double baseGlobal;
        bool created;
    };
    // The two values enclose the threshold: a base global CLF of 1e-15 counts as none, while 2e-15
    // is carried over.
    for (const Case& c : {Case{1e-15, false}, Case{2e-15, true}}) {
        CHSEAModelData bh, h;
        FillData(bh);
        FillData(h);
        SetClf(bh, "P2-F", "P1-F", 0.01);
        SetClf(h, "P2-F", "P1-F", 0.02);
        auto* baseGlobal = new CGClfData(&bh, COctaveManager::kOctave, 125.0, 1000.0);
        CZoClfFunc* f = baseGlobal->GetOrCreateClf("P2-F", "P1-F", 1);
        ASSERT_NE(f, nullptr);
        f->DataValue(1, f->GetIndex("P2-F")) = c.baseGlobal;
        // The target gets global data without any CLF for the pair, so that a CLF found later was
        // made by the limit. FindGlobalClfData below is also used without a null check.
        new CGClfData(&h, COctaveManager::kOctave, 125.0, 1000.0);

        const CZoMatFunc* m = h.GetEtaMatrix();
        // Takes matrix indices, source before receiver, and one band. Only band 1 may change,
        // which the check of band 0 confirms.
        CHybridModelBuilder::LimitClfFromNeighbour(m->GetColIndex("P2-F"), m->GetColIndex("P1-F"), 1, h, bh);
        EXPECT_DOUBLE_EQ(Clf(h, "P2-F", "P1-F", 1), 0.01);
        EXPECT_DOUBLE_EQ(Clf(h, "P2-F", "P1-F", 0), 0.02); // other bands untouched
        CZoClfFunc* made = h.FindGlobalClfData()->FindClf("P2-F", "P1-F");
        EXPECT_EQ(made != nullptr, c.created) << c.baseGlobal;
        if (made) {
            EXPECT_DOUBLE_EQ(made->DataValue(1, made->GetIndex("P2-F")), c.baseGlobal);
        }
    }
}

TEST(HybridModelBuilderTest, AdjustedIntrinsicDlfIsParameterTimesDensityTimesIdlfMinusOtherRows)
{
    CASEAModelData ma;
    CHSEAModelData h;
    // The intrinsic DLFs differ on purpose: the result must use 0.05 of the SEA model. Taking 0.07
    // from the hybrid data would give 0.21 instead of 0.15 for the first term.
    FillData(ma, 0.05);
    FillData(h, 0.07);
    SetClf(h, "P1-F", "C1-", 0.01);
    SetClf(h, "P1-F", "P2-F", 0.02);
    CZoVecFunc* n = h.GetModalDensity();
    const int p1 = n->GetIndex("P1-F");
    for (int b = 0; b < kBands; ++b)
        n->DataValue(b, p1) = 1.5;
    h.SetBandFlag(3, 0);
    const CZoSubsystemTable& t = h.GetSubsystemTable();
    // Has no parent because it lives on the stack and must not be owned by a model. Cavities get
    // the parameter 2 as well, so their unchanged diagonal shows that they are left out, not that
    // their factor was 1.
    CZoMatFunc p(QStringLiteral("Self Adjusting Parameters"), t, t, kBands, nullptr, ElementType::SelfAdjustingParams);
    for (int b = 0; b < kBands; ++b)
        for (int s = 0; s < t.GetCount(); ++s)
            p.DataValue(b, s, s) = 2.0;

    const double before3 = h.GetEtaMatrix()->DataValue(3, p1, p1);
    const double cavityDiagonal = h.GetEtaMatrix()->DataValue(0, 2, 2);
    CHybridModelBuilder::ApplyAdjustedIntrinsicDlfs(h, &p, ma);
    const double d = 0.05; // MA's intrinsic DLF of P1 (no couplings in MA)
    // Traced: 2.0 * 1.5 * 0.05 = 0.15, plus the CLFs 0.01 and 0.02, gives 0.18. Before the call
    // the diagonal was 0.07 + 0.03 = 0.10, which band 3 keeps.
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR(h.GetEtaMatrix()->DataValue(b, p1, p1), 2.0 * 1.5 * d + 0.01 + 0.02, 1e-15) << b;
    EXPECT_DOUBLE_EQ(h.GetEtaMatrix()->DataValue(3, p1, p1), before3); // band flag 0
    EXPECT_DOUBLE_EQ(h.GetEtaMatrix()->DataValue(0, 2, 2), cavityDiagonal); // cavities keep theirs
}

/// Services that stand in for the hybrid update and fail the transfer on request after
/// writing into the target (as a real transfer that fails half-way does).
class CFakeServices : public IHybridBuildServices {
public:
    bool failTransfer = false;
    int transfers = 0;
    bool TransferToHSEAData(CASEAModelData& a, CHSEAModelData& h, const CZoSubsystemTable& plates,
                            const CZoSubsystemTable& partners, bool symmetric, IRevoUserInteraction& ui) override
    {
        // Counted before the real transfer runs, so a failing call counts too. The target has been
        // written by the time false is returned, which is what the builder has to undo.
        ++transfers;
        const bool ok = IHybridBuildServices::TransferToHSEAData(a, h, plates, partners, symmetric, ui);
        return ok && !failTransfer;
    }
    // The matrix check passes and the two updates do nothing, so these tests see the effect of the
    // transfers without those steps.
    bool CheckEtaMatrix(CHSEAModelData&, bool, int) override { return true; }
    void UpdateExpTDlfs(CHSEAModelData&, CHSEAModelData&) override {}
    void RecalcResults(CHSEAProject&, CHSEAModelData&) override {}
};

// The projects are declared before the data sets because members are initialised in that order and
// each data set takes its project as parent. The modified project starts with SEA data only, so it
// has one child until a build succeeds.
struct Models {
    CHSEAProject base{QStringLiteral("Base Model")};
    CHSEAProject modified{QStringLiteral("Model #1")};
    CASEAModelData* ba = new CASEAModelData(&base);
    CHSEAModelData* bh = new CHSEAModelData(nullptr, &base);
    CASEAModelData* ma = new CASEAModelData(&modified);
    Models()
    {
        FillData(*ba);
        FillData(*bh);
        FillData(*ma);
        for (CSEAModelData* d : {static_cast<CSEAModelData*>(ba), static_cast<CSEAModelData*>(ma)})
            SetClf(*d, "P1-F", "C1-", 0.01);
        SetClf(*bh, "P1-F", "C1-", 0.004); // measured
        SetClf(*ma, "P1-F", "C1-", 0.02);  // the modification
    }
};

TEST(HybridModelBuilderTest, FailedTransferLeavesBaseAndModelHybridDataAsTheyWere)
{
    for (bool hadHybrid : {false, true}) {
        Models m;
        CHSEAModelData* old = nullptr;
        if (hadHybrid) {
            // The value 0.123 marks a pair that Models leaves at 0, so old data that was
            // overwritten or rebuilt would show.
            old = new CHSEAModelData(m.bh, &m.modified);
            SetClf(*old, "P2-F", "C2-", 0.123);
        }
        CZoMatFunc baseBefore;
        baseBefore = *m.bh->GetEtaMatrix();
        const int baseChildren = m.bh->GetChildCount();
        CFakeServices services;
        services.failTransfer = true;
        CHybridModelBuilder::Settings settings;
        settings.buildMode = 1;
        CHeadlessUserInteraction ui;
        CHybridModelBuilder builder(&m.base, settings, services, ui);
        EXPECT_EQ(builder.Build(&m.modified, 1, true), nullptr);
        // One transfer means that the build stopped at the base data and did not go on to the
        // modified model.
        EXPECT_EQ(services.transfers, 1);
        EXPECT_TRUE(*m.bh->GetEtaMatrix() == baseBefore);
        EXPECT_EQ(m.bh->GetChildCount(), baseChildren);
        // The transfer would have put the base SEA model's 0.01 here, so 0.004 shows that the
        // measured value was restored.
        EXPECT_DOUBLE_EQ(Clf(*m.bh, "P1-F", "C1-", 0), 0.004);
        EXPECT_EQ(m.modified.GetHSEAData(), old);
        if (old) {
            EXPECT_DOUBLE_EQ(Clf(*old, "P2-F", "C2-", 0), 0.123);
        }
    }
}

TEST(HybridModelBuilderTest, ModeZeroKeepsBaseHybridDataAndModeOneTransfersPairs)
{
    {
        Models m;
        CZoMatFunc baseBefore;
        baseBefore = *m.bh->GetEtaMatrix();
        CFakeServices services;
        CHybridModelBuilder::Settings settings; // mode 0
        CHeadlessUserInteraction ui;
        CHybridModelBuilder builder(&m.base, settings, services, ui);
        CHSEAModelData* h = builder.Build(&m.modified, 1, false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetParent(), &m.modified);
        EXPECT_EQ(h->GetName(), "Hybrid SEA Model #1");
        EXPECT_EQ(services.transfers, 0);
        EXPECT_TRUE(*m.bh->GetEtaMatrix() == baseBefore);
        // A second build refreshes the same data set in place.
        EXPECT_EQ(builder.Build(&m.modified, 1, false), h);
        // The two children are the SEA data and the hybrid data; a third would mean that the
        // second build added a new set.
        EXPECT_EQ(m.modified.GetChildCount(), 2);
    }
    {
        Models m;
        CFakeServices services;
        CHybridModelBuilder::Settings settings;
        settings.buildMode = 1;
        CHeadlessUserInteraction ui;
        CHybridModelBuilder builder(&m.base, settings, services, ui);
        CHSEAModelData* h = builder.Build(&m.modified, 1, false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(services.transfers, 2); // base, then the temporary copy of the modified model
        EXPECT_DOUBLE_EQ(Clf(*m.bh, "P1-F", "C1-", 0), 0.01); // the base hybrid data takes BA's value
        EXPECT_EQ(m.modified.GetChildCount(), 2);             // the temporary copy is gone
    }
}

TEST(HybridModelBuilderTest, BuildingTheBaseModelOrWithoutDataGivesNull)
{
    Models m;
    CFakeServices services;
    CHeadlessUserInteraction ui;
    CHybridModelBuilder builder(&m.base, {}, services, ui);
    CZoMatFunc baseBefore;
        baseBefore = *m.bh->GetEtaMatrix();
    // For the base project, a null project and a project without data, Build returns null before
    // it touches the base data, even with the last argument true.
    EXPECT_EQ(builder.Build(&m.base, 0, true), nullptr);
    EXPECT_EQ(builder.Build(nullptr, 1, true), nullptr);
    CHSEAProject empty(QStringLiteral("No data"));
    EXPECT_EQ(builder.Build(&empty, 2, true), nullptr);
    EXPECT_TRUE(*m.bh->GetEtaMatrix() == baseBefore);
    EXPECT_EQ(m.base.GetChildCount(), 2);
}

} // namespace
