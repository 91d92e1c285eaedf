// Model-project updates in place: trim map sets of chosen subsystems out to a file and back, and
// global-CLF groups taken over from the project a model was copied from.
#include "AseaTestSupport.h"
#include "ModelCoreTestSupport.h"

#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CHSEAModelData.h"
#include "model/CModelProjectRefs.h"
#include "model/CProjectHistory.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "modeldb/CModelCavity.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Drives CModelProjectRefs against pairs of projects that a test context serves by index, base at
// 0 and copy at 1. The trim tests export sets from the base to a file, import that file into the
// copy and compare the copy's trim database with a snapshot. The group test links the projects
// through a copy index and watches which global-CLF groups change hands. PanelUpdateTest imports a
// small plated model into both projects, plants wrong values or changes a volume, and checks what
// an update around one panel recomputes, keeps or refuses.
class ModelProjectRefsTest : public ::testing::Test {
protected:
    // The order in context.projects fixes the indices used throughout: CModelProjectRefs(0) is the
    // base and CModelProjectRefs(1) the copy. MakeTestProject asks for no trim database, so each
    // project gets one here before a test calls Db.
    void SetUp() override
    {
        base.reset(MakeTestProject("Base"));
        copy.reset(MakeTestProject("Copy"));
        context.projects = {base.get(), copy.get()};
        for (CHSEAProject* p : {base.get(), copy.get()}) {
            CASEAModelData* data = p->GetASEAData();
            ASSERT_TRUE(data->GetOrCreateTrimDatabase(data->GetModelData()));
        }
    }

    CZoTrimDatabase* Db(CHSEAProject* p) const { return p->GetASEAData()->GetTrimDatabase(); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A file that cannot be opened reads as empty, the same as an empty file.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT_TRUE returns from the enclosing function, so this has to be void; a failure here ends
    // Write but not the calling test.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared before the projects so that it is destroyed after them: its list holds plain
    // pointers that it does not own, and the projects live their whole life inside an installed
    // context.
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> base;
    std::unique_ptr<CHSEAProject> copy;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ModelProjectRefsTest, RecordTakesThePointersOfItsProject)
{
    CModelProjectRefs refs(1);
    EXPECT_EQ(refs.GetProject(), copy.get());
    EXPECT_EQ(refs.GetASEAData(), copy->GetASEAData());
    EXPECT_EQ(refs.GetModelData(), copy->GetModelData());
    EXPECT_EQ(refs.GetTrimDatabase(), Db(copy.get()));

    // Only indices 0 and 1 exist, so the context answers 7 with a null project; export and import
    // then have to return false rather than follow it.
    CModelProjectRefs none(7);
    EXPECT_EQ(none.GetProject(), nullptr);
    EXPECT_FALSE(none.ExportSubsystemTrimData(Path("x"), CZoSubsystemTable()));
    EXPECT_FALSE(none.ImportSubsystemTrimData(Path("x")));
}

TEST_F(ModelProjectRefsTest, NamesWithoutASetStillGiveAReadableFile)
{
    CZoTrimDatabase* db = Db(base.get());
    // The odd area marks the base's set, so its arrival in the copy can be told from the copy's
    // own value.
    db->GetTrimSet("A")->SetArea(42.0);
    CZoSubsystemTable names;
    for (const char* n : {"Z", "A", "Nope"})
        names.Add(n);
    // Two of the three names have no trim set. The export still succeeds, and the import below
    // shows that the file holds just what can be read back.
    ASSERT_TRUE(CModelProjectRefs(0).ExportSubsystemTrimData(Path("a.trim"), names));

    CZoTrimDatabase* target = Db(copy.get());
    // Without this check the test could pass on a copy that held 42 from the start.
    ASSERT_NE(target->GetTrimSet("A")->GetArea(), 42.0);
    const int sets = target->GetTrimSetCount();
    ASSERT_TRUE(CModelProjectRefs(1).ImportSubsystemTrimData(Path("a.trim")));
    ASSERT_TRUE(target->GetTrimSet("A"));
    EXPECT_EQ(target->GetTrimSet("A")->GetArea(), 42.0);
    // The imported set must hang under the target database, and the unchanged count shows that it
    // replaced the old A instead of joining it.
    EXPECT_EQ(target->GetTrimSet("A")->GetParent(), target);
    EXPECT_EQ(target->GetTrimSetCount(), sets);
}

TEST_F(ModelProjectRefsTest, UnknownSetsChangeNothing)
{
    CZoSubsystemTable names;
    names.Add("A");
    names.Add("B");
    ASSERT_TRUE(CModelProjectRefs(0).ExportSubsystemTrimData(Path("ab.trim"), names));
    CZoTrimDatabase* target = Db(copy.get());
    // After the renaming the copy holds Ax and Bx, so neither A nor B from the file finds a
    // partner. The import still reports success but must not add them as new sets.
    for (CMElement* set : target->GetChildren())
        set->SetName(set->GetName() + "x");
    CZoTrimDatabase before;
    before = *target;
    EXPECT_TRUE(CModelProjectRefs(1).ImportSubsystemTrimData(Path("ab.trim")));
    EXPECT_TRUE(*target == before);
}

TEST_F(ModelProjectRefsTest, DamagedFilesAreRefusedWhole)
{
    CZoSubsystemTable names;
    names.Add("A");
    names.Add("B");
    // Makes the file differ from the copy, so taking over even this one set would break the
    // comparison with the snapshot.
    Db(base.get())->GetTrimSet("A")->SetArea(42.0);
    ASSERT_TRUE(CModelProjectRefs(0).ExportSubsystemTrimData(Path("ab.trim"), names));
    const QByteArray good = Read(Path("ab.trim"));
    CZoTrimDatabase* target = Db(copy.get());
    CZoTrimDatabase before;
    before = *target;
    // Tries every fifth length from the empty file upwards, always short of the full size. Late
    // cuts matter most: A may already have been read whole when B breaks off, and it still must
    // not be applied.
    for (int cut = 0; cut < good.size(); cut += 5) {
        Write(Path("cut.trim"), good.left(cut));
        // Cleared on each pass, so the count below means exactly one message per refused file.
        context.ui.messages.clear();
        EXPECT_FALSE(CModelProjectRefs(1).ImportSubsystemTrimData(Path("cut.trim"))) << cut;
        EXPECT_EQ(context.ui.messages.size(), 1) << cut;
        EXPECT_TRUE(*target == before) << "nothing of a damaged file is taken, cut at " << cut;
    }

    // A file that holds another class where sets belong.
    QByteArray foreign;
    {
        // The header carries the right archive kind, so the refusal has to come from the class of
        // the stored object. The block ends the archive's life before the bytes are written to
        // disk.
        CArchive ar(CArchive::store, &foreign);
        ar.WriteHeader(CModelProjectRefs::kTrimDataArchiveKind);
        ar << int32_t(1);
        CZoTrimDatabase db;
        ar.WriteObject(&db);
    }
    Write(Path("foreign.trim"), foreign);
    EXPECT_FALSE(CModelProjectRefs(1).ImportSubsystemTrimData(Path("foreign.trim")));
    EXPECT_TRUE(*target == before);
    EXPECT_FALSE(CModelProjectRefs(1).ImportSubsystemTrimData(Path("missing.trim")));
}

TEST_F(ModelProjectRefsTest, GlobalClfGroupsComeFromTheCopySource)
{
    base->SetCopyIndex(5);
    copy->ResetProjectHistory();
    // The copy source is found by number: this entry under the copy's history carries copy index
    // 5, which is the base's own index. The base has no such entry, so its lookup gives null.
    auto* older = new CProjectHistory("Revo", CProjectHistory::kRevo, copy->GetProjectHistory());
    older->SetCopyIndex(5);
    ASSERT_EQ(CModelProjectRefs::FindCopySource(copy.get()), base.get());
    EXPECT_EQ(CModelProjectRefs::FindCopySource(base.get()), nullptr);

    // The wave types decide which call below touches which group: kind 1 takes A, kind 2 takes C.
    ASSERT_EQ(base->GetWaveType("A"), 1);
    ASSERT_EQ(base->GetWaveType("C"), 6);
    // Gives a project hybrid data with the groups A, C and B in that order, each holding one CLF
    // function named after its origin. That name later tells whose content a group has.
    auto groups = [](CHSEAProject* p, const char* mark) {
        auto* hybrid = new CHSEAModelData(p->GetASEADataBase(), p);
        CGClfData* gclf = hybrid->FindGlobalClfData();
        if (!gclf)
            gclf = new CGClfData(hybrid);
        for (const char* name : {"A", "C", "B"})
            new CZoClfFunc(QString::fromLatin1(mark), "A-F", "D-", 2, gclf->CreateGroup(name), 82);
        return gclf;
    };
    groups(base.get(), "from base");
    CGClfData* own = groups(copy.get(), "own");
    CGClfGroup* baseB = base->GetHSEAData()->FindGlobalClfData()->FindSrcGroup("B", false);
    ASSERT_TRUE(baseB);
    // Leaves the copy's B without a namesake in the base, so B has to stay "own" through both
    // kinds.
    baseB->SetName("B2");

    // Lists the groups in child order as name:first function, for example "A:own", so one
    // comparison covers both content and position.
    auto marks = [&] {
        QStringList out;
        for (CMElement* g : own->GetChildren())
            out << g->GetName() + ":" + (g->GetChildCount() ? g->GetChild(0)->GetName() : QString());
        return out;
    };
    const QStringList start = marks();
    CModelProjectRefs(1).ReplaceHSEASrcGClfs(3);
    EXPECT_EQ(marks(), start) << "kind 3 does nothing";
    CModelProjectRefs(0).ReplaceHSEASrcGClfs(1);
    EXPECT_EQ(marks(), start) << "the base model has no copy source";

    CModelProjectRefs(1).ReplaceHSEASrcGClfs(1);
    EXPECT_EQ(marks(), (QStringList{"A:from base", "C:own", "B:own"})) << "groups keep their places";
    // A still reads "from base" from the previous call; kind 2 adds C and leaves A alone.
    CModelProjectRefs(1).ReplaceHSEASrcGClfs(2);
    EXPECT_EQ(marks(), (QStringList{"A:from base", "C:from base", "B:own"}));
}

namespace {

/// Modal density of a cavity of volume V at band centre f, as the analytical update computes it.
double CavityDensity(double V, double f)
{
    // V w^2 / (2 pi^2 c^3) with c = 343. For V = 2 and f = 100, w^2 is about 394784, divided by
    // pi^2 gives 40000, and by 343^3 about 0.00099. It grows linearly with V, which the volume
    // change further down relies on.
    const double w = 6.28318530717959 * f;
    return V * w * w * 0.5 / (3.14159265358979 * 3.14159265358979) / (343.0 * 343.0 * 343.0);
}

} // namespace

/// Model projects over the small plated model (Door-L, Door-R and Floor between Outside and
/// Cabin), so that trims can be computed.
class PanelUpdateTest : public ::testing::Test {
protected:
    // Both projects import the same file, so they start with equal models; pushing base first
    // gives it index 0.
    void SetUp() override
    {
        const QString path = dir.filePath("small.ntf");
        ASSERT_TRUE(asea_test::WriteFile(path, asea_test::SmallModelNtf()));
        for (auto* p : {&base, &copy}) {
            p->reset(new CHSEAProject(p == &base ? "Base Model" : "Copy"));
            context.projects.push_back(p->get());
            CASEAModelData* data = (*p)->ImportASEAData(path, nullptr, false, 0, 0, 1);
            ASSERT_TRUE(data);
            data->CreateCavityFaceFuncs();
        }
    }

    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> base;
    std::unique_ptr<CHSEAProject> copy;
};

TEST_F(PanelUpdateTest, OnTheBaseItStopsAfterTheAnalyticalPart)
{
    CASEAModelData* data = base->GetASEAData();
    CZoVecFunc* n = data->GetModalDensity();
    const int cabin = n->GetIndex("Cabin-");
    const int outside = n->GetIndex("Outside-");
    ASSERT_GE(cabin, 0);
    ASSERT_GE(outside, 0);
    // An impossible density is planted in both cavities, so finding the formula's value afterwards
    // proves a recalculation even though the call returns false.
    n->DataValue(0, cabin) = 999.0;
    n->DataValue(0, outside) = 999.0;
    CModelProjectRefs refs(0);
    EXPECT_FALSE(refs.Update3ElementsClfs("Floor", false)) << "the base model has no hybrid update";
    // The panel comes first, then its two cavities, and the index array gives their positions in
    // the modal density in the same order.
    EXPECT_EQ(refs.GetElementTable().Names(), (std::vector<QString>{"Floor-F", "Outside-", "Cabin-"}));
    EXPECT_EQ(refs.GetIndexArray(), (std::vector<int32_t>{n->GetIndex("Floor-F"), outside, cabin}));
    EXPECT_NEAR(n->DataValue(0, cabin), CavityDensity(2.0, data->GetFreq(0)), 1e-12) << "the analytical part ran";
    EXPECT_NEAR(n->DataValue(0, outside), CavityDensity(100.0, data->GetFreq(0)), 1e-12);
    EXPECT_GT(data->ExtractClf("Floor-F", "Cabin-", 3), 0.0);

    n->DataValue(0, cabin) = 999.0;
    // With true the update ends after the analytical part and counts as a success; with false it
    // goes on to the hybrid part, which the base cannot do.
    EXPECT_TRUE(CModelProjectRefs(0).Update3ElementsClfs("Floor", true));
    EXPECT_NEAR(n->DataValue(0, cabin), CavityDensity(2.0, data->GetFreq(0)), 1e-12);
}

TEST_F(PanelUpdateTest, WithoutItsPiecesNothingChanges)
{
    CASEAModelData* data = base->GetASEAData();
    // Copies of the values, compared once after all three refusals, so a partial update by any of
    // them would show.
    const std::vector<double> before = data->GetEtaMatrix()->GetValues();
    const std::vector<double> density = data->GetModalDensity()->GetValues();
    EXPECT_FALSE(CModelProjectRefs(0).Update3ElementsClfs("Roof", true)) << "no such panel";
    EXPECT_FALSE(CModelProjectRefs(0).Update3ElementsClfs("Cabin", true)) << "a cavity faces no cavities";
    CZoTrimDatabase* db = data->GetTrimDatabase();
    ASSERT_TRUE(db && db->GetTrimSet("Floor"));
    db->DeleteChild(db->GetTrimSet("Floor"));
    EXPECT_FALSE(CModelProjectRefs(0).Update3ElementsClfs("Floor", true)) << "no trim map set";
    EXPECT_EQ(data->GetEtaMatrix()->GetValues(), before);
    EXPECT_EQ(data->GetModalDensity()->GetValues(), density);
}

// A larger cabin changes the cabin's modal density. The update recomputes the couplings of the
// floor and of the two cavities; those it leaves (the doors with the cabin) keep the power balance
// of the matrix, n_i x CLF_ij = n_j x CLF_ji, with the new density.
TEST_F(PanelUpdateTest, CouplingsItDoesNotRecomputeStayReciprocal)
{
    CASEAModelData* data = base->GetASEAData();
    ASSERT_TRUE(data->Recalculate(false));
    // Compares n_a x CLF_ab with n_b x CLF_ba to a relative 1e-9, reading the current values on
    // each call. Densities 2 and 6 with CLFs 0.003 and 0.001 pass, as both products are 0.006. Two
    // zero products pass too, hence the separate threshold on the CLF below.
    auto reciprocal = [data](const QString& a, const QString& b, int band) {
        const double ab = data->ExtractModalDensity(a, band) * data->ExtractClf(a, b, band);
        const double ba = data->ExtractModalDensity(b, band) * data->ExtractClf(b, a, band);
        return std::fabs(ab - ba) <= 1e-9 * std::max(std::fabs(ab), std::fabs(ba));
    };
    const QStringList names{"Door-L-F", "Door-R-F", "Floor-F", "Cabin-", "Outside-"};
    struct Pair {
        QString a, b;
    };
    // Only pairs that are coupled and reciprocal in band 0 before the change are followed; a pair
    // that starts out unbalanced would say nothing about the update.
    std::vector<Pair> coupled;
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            if (data->ExtractClf(names[i], names[j], 0) > 1e-15 && reciprocal(names[i], names[j], 0))
                coupled.push_back({names[i], names[j]});
    // Guards against an empty check: the door and cabin are a pair the floor's update does not
    // recompute, so the list must contain them.
    ASSERT_TRUE(std::any_of(coupled.begin(), coupled.end(), [](const Pair& p) { return p.a == "Door-L-F" && p.b == "Cabin-"; }))
        << "the door and the cabin must start reciprocal";

    auto* cabin = dynamic_cast<CModelCavity*>(base->GetSubsystem("Cabin"));
    ASSERT_NE(cabin, nullptr);
    // The volume goes from 2 to 3, so the cabin's density rises by half. If a door's CLF to the
    // cabin stays as it was, the one back must fall to two thirds to keep the balance.
    cabin->SetVolume(3.0);
    ASSERT_TRUE(CModelProjectRefs(0).Update3ElementsClfs("Floor", true));
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        EXPECT_NEAR(data->ExtractModalDensity("Cabin-", b), CavityDensity(3.0, data->GetFreq(b)),
                    1e-12 * CavityDensity(3.0, data->GetFreq(b)));
        for (const Pair& p : coupled)
            EXPECT_TRUE(reciprocal(p.a, p.b, b)) << p.a.toStdString() << " / " << p.b.toStdString() << " band " << b;
    }
}

TEST_F(PanelUpdateTest, OnACopyItRebuildsTheHybridData)
{
    // The copy's hybrid update draws on the base's self-adjusting parameters, so the base needs
    // hybrid data first; the test is skipped where they cannot be computed.
    auto* baseHybrid = new CHSEAModelData(base->GetASEADataBase(), base.get());
    if (!baseHybrid->FindSelfAdjustingParameters() && !baseHybrid->CalcSelfAdjustingParameters())
        GTEST_SKIP() << "the model gives no self-adjusting parameters";
    // Shows that the hybrid data found afterwards was created by the update.
    ASSERT_EQ(copy->GetHSEAData(), nullptr);
    EXPECT_TRUE(CModelProjectRefs(1).Update3ElementsClfs("Floor", false));
    CHSEAModelData* made = copy->GetHSEAData();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetName(), QStringLiteral("Hybrid SEA Model #1"));
    EXPECT_EQ(made->GetParent(), copy.get());
    for (int b = 0; b < made->GetFreqCount(); ++b)
        EXPECT_EQ(made->GetBandFlag(b), copy->GetASEAData()->GetBandFlag(b));
    // A division by zero in the rebuilt matrices would surface here as an infinity or NaN.
    for (int b = 0; b < made->GetFreqCount(); ++b)
        EXPECT_TRUE(std::isfinite(made->ExtractTotalDlf("Cabin-", b)));
}

TEST_F(ModelProjectRefsTest, RecalculationDropsCachesAndShowsProgress)
{
    CASEAModelData* data = base->GetASEAData();
    CZoSubsystemTable faces;
    faces.Add("Face 1");
    // Placed in the folder of cavity functions so that the recalculation removes it. It is looked
    // up by name afterwards, since the pointer must not be used once the object is gone.
    auto* stale = new CZoCavityFunc("stale", "C", faces, data->GetFreqCount(),
                                    data->GetDataFolder(RevoStr::CavityFuncFolder));
    data->GetWorkFunc("A-F");
    ASSERT_TRUE(data->FindWorkFunc("A-F"));
    (void)stale;
    // Drops earlier texts, so the first one recorded belongs to the recalculation.
    context.ui.statusTexts.clear();
    CModelProjectRefs(0).RecalcASEAData();
    EXPECT_FALSE(data->FindOne(QStringLiteral("stale"))) << "cavity functions are rebuilt on demand";
    EXPECT_FALSE(data->FindWorkFunc("A-F"));
    ASSERT_FALSE(context.ui.statusTexts.isEmpty());
    EXPECT_EQ(context.ui.statusTexts.front(), context.FormatString(RevoStr::StatusUpdateAnalytical, {data->GetName()}));
    // Every progress display that was opened has to be closed again.
    EXPECT_EQ(context.ui.begun, context.ui.ended);
}
