// Hybrid data: construction and copy, the per-source work matrix with global CLFs, and the
// edits that spread over a plate's wave fields, mirror, or keep CLF reciprocity.
#include "SolverTestSupport.h"

#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CUpdateLog.h"

#include "element/CZoClfFunc.h"
#include "element/CZoDlfFunc.h"
#include "element/CZoStringList.h"
#include "archive/CArchive.h"

#include <gtest/gtest.h>

using namespace solver_test;

namespace {

// Three plates with three wave fields each and a cavity; every pair of fields coupled in every
// band, with distinct values so that a wrong entry shows.
CSEAModelData* MakeThreeWaveModel(CMElement* parent, bool singleWave)
{
    QStringList names;
    for (int p = 0; p < 3; ++p) {
        if (singleWave) {
            names << QStringLiteral("Q%1-F").arg(p) << QStringLiteral("R%1-F").arg(p) << QStringLiteral("P%1-F").arg(p);
        } else {
            names << QStringLiteral("P%1-E").arg(p) << QStringLiteral("P%1-S").arg(p) << QStringLiteral("P%1-F").arg(p);
        }
    }
    names << "Cab-";
    CSEAModelData* data = MakeDataSet(parent, names);
    const int count = names.size();
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        std::vector<double> density;
        std::vector<double> idlf;
        std::vector<Coupling> couplings;
        for (int i = 0; i < count; ++i) {
            density.push_back(1.0 + 0.5 * i);
            idlf.push_back(0.01 + 0.001 * i);
            for (int j = 0; j < count; ++j)
                if (i != j)
                    couplings.push_back({i, j, 1e-3 * (1 + (i * 13 + j * 7 + b) % 9)});
        }
        FillMatrix(data, b, density, idlf, couplings);
    }
    return data;
}

struct HybridFixture {
    SolverContext context;
    CMElement root{QStringLiteral("Project")};
    CHSEAModelData* hybrid = nullptr;
    explicit HybridFixture(bool singleWave = false)
    {
        hybrid = new CHSEAModelData(MakeThreeWaveModel(&root, singleWave), &root);
    }
    std::vector<double> Values() const { return hybrid->GetEtaMatrix()->GetValues(); }
    CZoMatValueRef M(int band, int r, int c) { return hybrid->GetEtaMatrix()->DataValue(band, r, c); }
};

bool ApplyOne(CHSEAModelData* data, const CUpdateRecord& record)
{
    CUpdateLog log(data);
    log.AddUpdate(record);
    const int applied = data->ApplyUpdateLog(&log);
    return applied > 0 && log.GetUpdateCount() == 1;
}

} // namespace

TEST(HybridDataTest, ConstructionForcesConstraintsAndCopiesTheSource)
{
    SolverContext context;
    CMElement root("Project");
    CSEAModelData* base = MakeThreeWaveModel(&root, false);
    auto* user = new CHSEAGeneralData("User", &root, ElementType::UserClfData, base->GetFreqDomainType(),
                                      base->GetStartFreq(), base->GetEndFreq());
    user->CreateClfFunc("P0-F", "Cab-")->DataValue(0, 0) = 0.25;
    // The user data lies below the copied data set, as in a project whose hybrid data is copied.
    root.DeleteChild(user, false);
    base->AddChild(user);

    auto* hybrid = new CHSEAModelData(base, &root, 0, 0, 1, 1);
    EXPECT_EQ(hybrid->GetID(), ElementType::HybridData);
    EXPECT_EQ(hybrid->ClfConstraint, 1);
    EXPECT_EQ(hybrid->DlfConstraint, 1);
    EXPECT_EQ(hybrid->KeepClfReciprocity, 1);
    EXPECT_EQ(hybrid->SymmetricCopy, 1);
    EXPECT_EQ(hybrid->GetState(), 1);
    EXPECT_EQ(*hybrid->GetEtaMatrix(), *base->GetEtaMatrix());
    const CGClfData* global = hybrid->FindGlobalClfData();
    ASSERT_NE(global, nullptr);
    const CZoClfFunc* copied = global->FindClf("P0-F", "Cab-");
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->DataValue(0, 0), 0.25);
    EXPECT_NE(copied, user->GetClf("P0-F", "Cab-"));

    // A source without any global or user CLFs gives empty global CLF data.
    auto* plain = new CHSEAModelData(MakeThreeWaveModel(&root, false), &root);
    ASSERT_NE(plain->FindGlobalClfData(), nullptr);
    EXPECT_FALSE(plain->HasSourceDependentMatrix());
}

// Work matrix of a source: a one-sided global CLF gets 1e-20 the other way; top-level functions
// count only from the driven source or from subsystems that are not inputs; diagonals stay.
TEST(HybridDataTest, SourceWorkMatrixAppliesGlobalClfs)
{
    HybridFixture f;
    f.context.inputs = {"P0", "P1"};
    CGClfData* global = f.hybrid->FindGlobalClfData();
    const int bands = f.hybrid->GetFreqCount();
    auto* top = new CZoClfFunc("top", "P0-F", "P2-F", bands, global, ElementType::ClfFunc);
    auto* other = new CZoClfFunc("other", "P1-F", "Cab-", bands, global, ElementType::ClfFunc);
    for (int b = 0; b < bands; ++b) {
        top->DataValue(b, 0) = 0.002; // P0 -> P2 only
        other->DataValue(b, 0) = 0.004;
        other->DataValue(b, 1) = 0.001;
    }
    // The pairs start uncoupled so that even a 1e-20 coupling shows in the work matrix.
    for (int b = 0; b < bands; ++b)
        f.M(b, 8, 2) = f.M(b, 2, 8) = f.M(b, 9, 5) = f.M(b, 5, 9) = 0.0;
    const CZoVecFunc* n = f.hybrid->GetModalDensity();
    const std::vector<double> base = f.Values();
    auto entry = [&](const std::vector<double>& v, int b, int r, int c) { return v[(size_t(b) * 10 + r) * 10 + c]; };

    struct Case {
        const char* source;
        double p0ToP2;
        double p2ToP0;
        double p1ToCab;
        double cabToP1;
    };
    for (const Case c : {Case{"P0", 0.002, 1e-20, 0.0, 0.001}, Case{"P1", 0.0, 0.0, 0.004, 0.001},
                         Case{"P2", 0.0, 0.0, 0.0, 0.001}}) {
        SCOPED_TRACE(c.source);
        const CZoMatFunc* work = f.hybrid->GetSourceEtaMatrix(c.source);
        ASSERT_NE(work, nullptr);
        const std::vector<double>& w = work->GetValues();
        for (int b = 0; b < bands; ++b) {
            EXPECT_DOUBLE_EQ(entry(w, b, 8, 2) - entry(base, b, 8, 2), -n->DataValue(b, 2) * c.p0ToP2);
            EXPECT_DOUBLE_EQ(entry(w, b, 2, 8) - entry(base, b, 2, 8), -n->DataValue(b, 8) * c.p2ToP0);
            // A kept reverse direction pairs with 1e-20 where the forward one is filtered out.
            const double forward = c.p1ToCab != 0.0 ? c.p1ToCab : 1e-20;
            EXPECT_DOUBLE_EQ(entry(w, b, 9, 5) - entry(base, b, 9, 5), -n->DataValue(b, 5) * forward);
            EXPECT_DOUBLE_EQ(entry(w, b, 5, 9) - entry(base, b, 5, 9), -n->DataValue(b, 9) * c.cabToP1);
            for (int s = 0; s < 10; ++s)
                EXPECT_EQ(entry(w, b, s, s), entry(base, b, s, s));
        }
    }
    EXPECT_EQ(f.Values(), base) << "the data set's own matrix is never touched";
}

// How one CLF edit spreads: by ClfConstraint over the 3 x 3 block of two plates' wave fields,
// never by position alone in a single-wave model.
TEST(HybridDataTest, ClfEditSpreading)
{
    struct Case {
        bool singleWave;
        int clfConstraint;
        bool block;
    };
    for (const Case c : {Case{false, 0, true}, Case{false, 1, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.singleWave << c.clfConstraint);
        HybridFixture f(c.singleWave);
        f.hybrid->ClfConstraint = c.clfConstraint;
        const std::vector<double> before = f.Values();
        const int band = 2;
        const double n8 = f.hybrid->GetModalDensity()->DataValue(band, 8);
        const double ratio = (-n8 * 0.05) / f.M(band, 5, 8);
        const QString source = f.hybrid->GetSubsystem(8);
        const QString receiver = f.hybrid->GetSubsystem(5);
        CUpdateLog log(f.hybrid);
        log.AddUpdate(CUpdateRecord(source, receiver, CUpdateRecord::kDirectClf, band, 0.05));
        ASSERT_EQ(f.hybrid->ApplyUpdateLog(&log), 1);
        EXPECT_NEAR(log.GetUpdate(0)->m_oldValue, -before[(size_t(band) * 10 + 5) * 10 + 8] / n8, 1e-15);
        for (int r = 0; r < 10; ++r) {
            for (int col = 0; col < 10; ++col) {
                const double old = before[(size_t(band) * 10 + r) * 10 + col];
                const bool inBlock = c.block ? (r >= 3 && r <= 5 && col >= 6 && col <= 8) : (r == 5 && col == 8);
                EXPECT_NEAR(f.M(band, r, col), inBlock ? old * ratio : old, 1e-15) << r << "," << col;
            }
        }
        EXPECT_NEAR(f.hybrid->ExtractClf(source, receiver, band), 0.05, 1e-15);
    }
}

TEST(HybridDataTest, TotalDlfEditSpreading)
{
    struct Case {
        bool singleWave;
        int dlfConstraint;
        bool spread;
    };
    for (const Case c : {Case{false, 0, true}, Case{false, 1, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.singleWave << c.dlfConstraint);
        HybridFixture f(c.singleWave);
        f.hybrid->DlfConstraint = c.dlfConstraint;
        const std::vector<double> before = f.Values();
        const CZoMatFunc* M = f.hybrid->GetEtaMatrix();
        const CZoVecFunc* n = f.hybrid->GetModalDensity();
        ASSERT_TRUE(ApplyOne(f.hybrid, CUpdateRecord(f.hybrid->GetSubsystem(5), "", CUpdateRecord::kTotalDlf, 1, 0.2)));
        EXPECT_NEAR(CZoData::GetTDlfValue(M, n, 5, 1), 0.2, 1e-15);
        const double idlf = CZoData::GetIDlfValue(M, n, 5, 1);
        for (int m : {3, 4}) {
            if (c.spread) {
                EXPECT_NEAR(CZoData::GetIDlfValue(M, n, m, 1), idlf, 1e-14);
            } else {
                EXPECT_EQ(f.M(1, m, m), before[(size_t(1) * 10 + m) * 10 + m]);
            }
        }
    }
}

// Records that change nothing: a CLF of 0 or less is applied without effect, the same value is
// dropped, a coupling that does not exist is refused with a message, an unknown kind is dropped.
TEST(HybridDataTest, UpdateRecordOutcomes)
{
    struct Case {
        const char* what;
        CUpdateRecord record;
        bool applied;
        bool changes;
        int messages;
    };
    HybridFixture probe;
    const double current = probe.hybrid->ExtractClf("P2-F", "P1-F", 0);
    const std::vector<Case> cases = {
        {"zero clf", CUpdateRecord("P2-F", "P1-F", CUpdateRecord::kDirectClf, 0, 0.0), true, false, 0},
        {"same value", CUpdateRecord("P2-F", "P1-F", CUpdateRecord::kDirectClf2, 0, current), false, false, 0},
        {"unknown name", CUpdateRecord("X-F", "P1-F", CUpdateRecord::kDirectClf, 0, 0.1), false, false, 0},
        {"no coupling", CUpdateRecord("P2-F", "P0-E", CUpdateRecord::kDirectClf, 0, 0.1), false, false, 1},
        {"unknown kind", CUpdateRecord("P2-F", "P1-F", 3, 0, 0.1), false, false, 0},
        {"negative tdlf", CUpdateRecord("P2-F", "", CUpdateRecord::kTotalDlf, 0, -1.0), false, false, 0},
        {"matrix entry", CUpdateRecord("P2-F", "P1-F", CUpdateRecord::kMatrixEntry, 0, -0.5), true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HybridFixture f;
        f.M(0, 0, 8) = 0.0; // P2-F -> P0-E uncoupled
        const std::vector<double> before = f.Values();
        CUpdateLog log(f.hybrid);
        log.AddUpdate(c.record);
        f.hybrid->ApplyUpdateLog(&log);
        EXPECT_EQ(log.GetUpdateCount(), c.applied ? 1 : 0);
        EXPECT_EQ(f.Values() != before, c.changes);
        EXPECT_EQ(f.context.ui.messages.size(), c.messages);
    }
    // Kind 7 writes the entry itself; the diagonal keeps its value.
    HybridFixture f;
    const double diagonal = f.M(0, 8, 8);
    ASSERT_TRUE(ApplyOne(f.hybrid, CUpdateRecord("P2-F", "P1-F", CUpdateRecord::kMatrixEntry, 0, -0.5)));
    EXPECT_EQ(f.M(0, 5, 8), -0.5);
    EXPECT_EQ(f.M(0, 8, 8), diagonal);
}

// The applied CLF edit keeps the source's total DLF; a cached one-watt solution is dropped.
TEST(HybridDataTest, ClfEditKeepsTotalDlfAndClearsTheCache)
{
    HybridFixture f;
    f.hybrid->GetWorkFunc("P2-F");
    const double tdlf = f.hybrid->ExtractTotalDlf("P2-F", 0);
    ASSERT_TRUE(ApplyOne(f.hybrid, CUpdateRecord("P2-F", "P1-F", CUpdateRecord::kDirectClf, 0, 0.03)));
    EXPECT_DOUBLE_EQ(f.hybrid->ExtractTotalDlf("P2-F", 0), tdlf);
    EXPECT_EQ(f.hybrid->FindWorkFunc("P2-F"), nullptr);
    EXPECT_TRUE(f.hybrid->IsModified());
}

// Reciprocity: a pair of 0.01 (a -> b) and 0.02 (b -> a) with modal densities 1 and 2 writes
// the mean -0.025 into both entries; without the switch each keeps its own value.
TEST(HybridDataTest, StoreClfPairKeepsReciprocity)
{
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        HybridFixture f;
        f.hybrid->KeepClfReciprocity = keep;
        CZoVecFunc* n = f.hybrid->GetModalDensity();
        n->DataValue(0, 2) = 1.0;
        n->DataValue(0, 5) = 2.0;
        CZoClfFunc pair("pair", "P0-F", "P1-F", f.hybrid->GetFreqCount());
        pair.DataValue(0, 0) = 0.01;
        pair.DataValue(0, 1) = 0.02;
        ASSERT_TRUE(f.hybrid->StoreClfPair(&pair, 2, 5, 1, true));
        EXPECT_DOUBLE_EQ(f.M(0, 5, 2), keep ? -0.025 : -0.01);
        EXPECT_DOUBLE_EQ(f.M(0, 2, 5), keep ? -0.025 : -0.04);
    }
}

// Mirrored edits: with SymmetricCopy the same entry goes to the "-R" pair; a mirror that is not
// in the table fails the record after the edited pair was written.
TEST(HybridDataTest, SymmetricCopy)
{
    SolverContext context;
    CMElement root("Project");
    CSEAModelData* base = MakeDataSet(&root, {"Door-L-F", "Door-R-F", "Roof-L-F", "Roof-R-F", "Seat-L-F"});
    for (int b = 0; b < base->GetFreqCount(); ++b) {
        std::vector<Coupling> couplings;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (i != j)
                    couplings.push_back({i, j, 0.001 * (1 + i + j)});
        FillMatrix(base, b, {1, 1, 2, 2, 3}, {0.01, 0.01, 0.01, 0.01, 0.01}, couplings);
    }
    auto* hybrid = new CHSEAModelData(base, &root, 1, 1, 0, 1);
    ASSERT_TRUE(ApplyOne(hybrid, CUpdateRecord("Door-L-F", "Roof-L-F", CUpdateRecord::kDirectClf, 0, 0.05)));
    EXPECT_NEAR(hybrid->ExtractClf("Door-R-F", "Roof-R-F", 0), 0.05, 1e-15);
    EXPECT_FALSE(ApplyOne(hybrid, CUpdateRecord("Seat-L-F", "Door-L-F", CUpdateRecord::kDirectClf, 0, 0.07)));
    EXPECT_NEAR(hybrid->ExtractClf("Seat-L-F", "Door-L-F", 0), 0.07, 1e-15);
}

// Global CLF edits go into the common group, made on demand, and mirror with SymmetricCopy.
TEST(HybridDataTest, GlobalClfUpdate)
{
    HybridFixture f;
    ASSERT_TRUE(ApplyOne(f.hybrid, CUpdateRecord("P0-F", "Cab-", CUpdateRecord::kGlobalClf, 3, 0.004)));
    const CGClfData* global = f.hybrid->FindGlobalClfData();
    const CZoClfFunc* func = global->FindClf("Cab-", "P0-F");
    ASSERT_NE(func, nullptr);
    EXPECT_EQ(func->GetParent()->GetName(), CGClfGroup::CommonGroupName());
    EXPECT_EQ(global->GetClfValue("P0-F", "Cab-", 3), 0.004);
    EXPECT_EQ(global->GetClfValue("Cab-", "P0-F", 3), 0.0);
    EXPECT_FALSE(ApplyOne(f.hybrid, CUpdateRecord("P0-F", "Cab-", CUpdateRecord::kGlobalClf, 3, 0.004)));
    EXPECT_TRUE(f.hybrid->HasSourceDependentMatrix());
}

// Storage keeps the switches, the state, the name list and the global CLFs; a damaged archive
// is refused.
TEST(HybridDataTest, ArchiveRoundTrip)
{
    HybridFixture f;
    f.hybrid->KeepClfReciprocity = 1;
    f.hybrid->SymmetricCopy = 1;
    f.hybrid->ClfConstraint = 0;
    f.hybrid->GetNameList().Add("Door");
    ASSERT_TRUE(ApplyOne(f.hybrid, CUpdateRecord("P0-F", "Cab-", CUpdateRecord::kGlobalClf, 1, 0.004)));
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        ar.WriteObject(f.hybrid);
    }
    {
        CArchive ar(CArchive::load, &bytes);
        std::unique_ptr<CHSEAModelData> copy(ar.ReadObjectAs<CHSEAModelData>(CClassAllowList{RUNTIME_CLASS(CHSEAModelData)}));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ClfConstraint, 0);
        EXPECT_EQ(copy->DlfConstraint, 1);
        EXPECT_EQ(copy->KeepClfReciprocity, 1);
        EXPECT_EQ(copy->SymmetricCopy, 1);
        EXPECT_EQ(copy->GetState(), 1);
        EXPECT_EQ(copy->GetNameList().Items(), std::vector<QString>{"Door"});
        EXPECT_EQ(*copy->GetEtaMatrix(), *f.hybrid->GetEtaMatrix());
        ASSERT_NE(copy->FindGlobalClfData(), nullptr);
        EXPECT_EQ(copy->FindGlobalClfData()->GetClfValue("P0-F", "Cab-", 1), 0.004);
    }
    QByteArray cut = bytes.left(bytes.size() - 6);
    CArchive ar(CArchive::load, &cut);
    EXPECT_THROW(delete ar.ReadObject(CClassAllowList{RUNTIME_CLASS(CHSEAModelData)}), CArchiveException);
}
