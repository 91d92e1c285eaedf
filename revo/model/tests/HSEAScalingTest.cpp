// The scaling of cavity TDLFs of a modified model: the limit file, volume points, the change test
// of cavity functions, the grid term and the updates it writes (or refuses to write).
#include "ModelCoreTestSupport.h"

#include "model/CCVPoint.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAScaling.h"
#include "model/CRevoCalcSettings.h"
#include "model/RevoStringIds.h"

#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGrid.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace HSEAScaling;

namespace {

/// Points the limit file's folder at a temporary folder for one test.
struct LimitDir {
    LimitDir() { CHSEAScaling::SetProgramDir(dir.path()); }
    ~LimitDir() { CHSEAScaling::SetProgramDir(QString()); }
    void Write(const QByteArray& bytes) const
    {
        QFile f(dir.filePath(QStringLiteral("sdlimit.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

std::unique_ptr<CZoVecFunc> MakeCavityFunc(const QStringList& plates, int bands, double value)
{
    CZoSubsystemTable t;
    for (const QString& p : plates)
        t.Add(p);
    auto f = std::make_unique<CZoVecFunc>(QStringLiteral("cavity"), t, bands);
    for (int b = 0; b < bands; ++b)
        for (int s = 0; s < t.GetCount(); ++s)
            f->DataValue(b, s) = value;
    return f;
}

/// A trim set with a grid of cells at (x, 0, 0) for each x, face 0 toward `cavity` with a trim
/// covering `share` of it.
CZoTrimMapSet* AddTrimSet(CZoTrimDatabase& db, const QString& name, double area, const std::vector<double>& xs,
                          double unitArea, const QString& cavity, double share)
{
    auto* set = db.AddTrimSet(new CZoTrimMapSet(name));
    set->SetArea(area);
    set->GetGrid().SetUnitArea(unitArea);
    for (double x : xs)
        set->GetGrid().AddPoint(tagGPOINT{x, 0.0, 0.0});
    CZoTrimMap* map = set->GetTrimMap(0);
    map->SetCavity(cavity);
    map->AddTrim(new CZoTrim);
    map->SetAppliedArea(0, share);
    return set;
}

} // namespace

TEST(HSEAScalingTest, LimitFileIsReadByExactName)
{
    CTestRevoContext context;
    LimitDir dir;
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Cabin")), 0.1); // no file
    dir.Write("Cabin\t0.25\r\nTrunk\t0.5\n");
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Cabin")), 0.25);
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Trunk")), 0.5);
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("cabin")), 0.1);
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Engine")), 0.1);

    // Malformed lines are passed over: no TAB, a number that does not read, an empty number,
    // an over-long name; the first readable matching line counts.
    dir.Write("Cabin 0.7\nCabin\tabc\nCabin\t\nCabin\t0.3x\n" + QByteArray(300, 'x') +
              "\t0.9\nCabin\t0.4\nCabin\t0.6\n");
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Cabin")), 0.4);
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QString(300, QLatin1Char('x'))), 0.1);
    dir.Write(QByteArray("\0\0\xff\xfe garbage", 12));
    EXPECT_EQ(CHSEAScaling::ReadSdLimit(QStringLiteral("Cabin")), 0.1);
}

TEST(HSEAScalingTest, VolumePoints)
{
    struct Case {
        const char* text;
        bool ok;
        double x, y, z;
    };
    const Case cases[] = {
        {"1,2,3", true, 1, 2, 3},
        {" 1.5 , -2e-1 ,3 ", true, 1.5, -0.2, 3},
        {"1,2,3,4", true, 1, 2, 3},
        {"1,2", false, 0, 0, 0},
        {"1,,3", false, 0, 0, 0},
        {"a,2,3", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1,2,nan", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double x = -9, y = -9, z = -9;
        EXPECT_EQ(ParseCVPoint(QString::fromLatin1(c.text), x, y, z), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            EXPECT_EQ(z, c.z);
        }
    }
    CTestRevoContext context;
    CHSEAProject project(QStringLiteral("Base Model"));
    EXPECT_EQ(GetCVPointCount(&project, QStringLiteral("C")), 0);
    EXPECT_EQ(FindCVPoint(&project, QString()), nullptr);
    CCVPoint* set = project.GetOrAddCVPoint(QStringLiteral("C"));
    set->GetPoints().Add(QStringLiteral("0,0,1"));
    set->GetPoints().Add(QStringLiteral("bad"));
    set->GetPoints().Add(QStringLiteral("2,0,0"));
    EXPECT_EQ(GetCVPointCount(&project, QStringLiteral("C")), 3);
    const auto points = ReadCVPoints(&project, QStringLiteral("C"));
    ASSERT_EQ(points.size(), 2u); // the unreadable point is skipped
    EXPECT_EQ(points[1].x, 2.0);
}

TEST(HSEAScalingTest, CavityFunctionChangeNeedsOnePercent)
{
    const auto basePtr = MakeCavityFunc({QStringLiteral("A"), QStringLiteral("B")}, 3, 1.0);
    const auto modifiedPtr = MakeCavityFunc({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")}, 3, 1.0);
    const CZoVecFunc& base = *basePtr;
    CZoVecFunc& modified = *modifiedPtr;
    modified.DataValue(1, 2) = 50.0; // only in the modified function: does not count
    modified.DataValue(2, 0) = 0.995;
    EXPECT_FALSE(CavityFuncChanged(base, modified));
    modified.DataValue(2, 1) = 0.98;
    EXPECT_TRUE(CavityFuncChanged(base, modified));
    EXPECT_TRUE(CavityFuncColumnChanged(QStringLiteral("B"), base, modified));
    EXPECT_FALSE(CavityFuncColumnChanged(QStringLiteral("X"), base, modified));
    // Both zero is no change; one side zero is.
    const auto zero = MakeCavityFunc({QStringLiteral("A"), QStringLiteral("B")}, 3, 0.0);
    EXPECT_FALSE(CavityFuncChanged(*zero, *zero));
    EXPECT_TRUE(CavityFuncChanged(*zero, base));
}

TEST(HSEAScalingTest, GridTermWeightsCellsByDistance)
{
    CTestRevoContext context;
    CZoTrimDatabase db;
    // Plate A: cells at x = 1, 2, 4 with unit area 0.5, half trimmed toward C.
    AddTrimSet(db, QStringLiteral("A"), 2.0, {1.0, 2.0, 4.0}, 0.5, QStringLiteral("C"), 0.5);
    // Plate B: no positive cavity value, so it never contributes.
    AddTrimSet(db, QStringLiteral("B"), 1.0, {3.0}, 1.0, QStringLiteral("C"), 1.0);
    const auto funcPtr = MakeCavityFunc({QStringLiteral("A-F"), QStringLiteral("B-F"), QStringLiteral("Q-F")}, 2, 0.0);
    CZoVecFunc& func = *funcPtr;
    func.DataValue(0, 0) = 2.0;
    func.DataValue(1, 0) = 4.0;
    EXPECT_EQ(SumTrimSetArea(&db, func), 3.0); // Q has no trim set

    // One point at the origin: weights 0.5, 0.25, 0.125 on A; B's cell 1/3 is the largest.
    const std::vector<tagGPOINT> origin{tagGPOINT{0, 0, 0}};
    double out[2];
    ComputeGridTerm(&db, origin, 0.0, func, QStringLiteral("C"), out, 2);
    const double sum = (0.5 + 0.25 + 0.125) * 0.5; // weights x trimmed share
    EXPECT_DOUBLE_EQ(out[0], sum * 2.0);
    EXPECT_DOUBLE_EQ(out[1], sum * 4.0);
    // A limit of 1 or more leaves no cell above the threshold.
    for (double limit : {1.0, 3.0}) {
        ComputeGridTerm(&db, origin, limit, func, QStringLiteral("C"), out, 2);
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], 0.0);
    }
    // Threshold 0.6 x 0.5: only the nearest cell of A passes (B's weight 1/3 is the maximum).
    ComputeGridTerm(&db, origin, 0.6, func, QStringLiteral("C"), out, 2);
    EXPECT_DOUBLE_EQ(out[0], 0.5 * 2.0 * 0.5);
    // A point on a cell gives that cell the weight 0 (no division by zero).
    const std::vector<tagGPOINT> onCell{tagGPOINT{1, 0, 0}};
    ComputeGridTerm(&db, onCell, 0.0, func, QStringLiteral("C"), out, 2);
    EXPECT_TRUE(std::isfinite(out[0]));
    EXPECT_DOUBLE_EQ(out[0], (0.5 / 1.0 + 0.5 / 3.0) * 0.5 * 2.0);
}

namespace {

/// A base and a modified model project with hybrid data, volume points for cavity C and cavity
/// functions for C in both analytical data sets.
struct ScalingFixture {
    ScalingFixture()
    {
        context.projects = {base.get(), modified.get()};
        for (CHSEAProject* p : {base.get(), modified.get()}) {
            CASEAModelData* a = p->GetASEAData();
            a->GetOrCreateTrimDatabase(a->GetModelData());
            auto* h = new CHSEAModelData(a, p);
            h->CreateConnectionInfo(p->GetSubsystemTable());
            h->UpdateConnectionInfo();
            CZoVecFunc* f = a->FindCavityFunc(QStringLiteral("C"));
            if (!f) {
                CZoSubsystemTable t;
                t.Add(QStringLiteral("A-F"));
                t.Add(QStringLiteral("B-F"));
                f = new CZoVecFunc(RevoContext().FormatString(11609, {QStringLiteral("C")}), t, a->GetFreqCount(),
                                   a->GetDataFolder(7753));
            }
            for (int b = 0; b < f->GetDataCount(); ++b)
                f->DataValue(b, 0) = f->DataValue(b, 1) = 1.0;
        }
        base->GetOrAddCVPoint(QStringLiteral("C"))->GetPoints().Add(QStringLiteral("0,0,0"));
    }
    CHSEAModelData* H(CHSEAProject* p) { return p->GetHSEAData(); }
    CTestRevoContext context;
    LimitDir limits;
    std::unique_ptr<CHSEAProject> base{MakeTestProject(QStringLiteral("Base Model"))};
    std::unique_ptr<CHSEAProject> modified{MakeTestProject(QStringLiteral("M1"))};
};

} // namespace

TEST(HSEAScalingTest, ChangedCavityIsScaledByTheCouplingEstimates)
{
    ScalingFixture f;
    const QString c = QStringLiteral("C-");
    ASSERT_NE(f.modified->GetASEAData()->FindCavityFunc(QStringLiteral("C")), nullptr);
    // Unchanged cavity function: nothing changes; the base project itself is never scaled.
    const double before = f.H(f.modified.get())->ExtractTotalDlf(c, 2);
    CHSEAScaling scaling(f.base.get());
    scaling.Execute(f.modified.get());
    scaling.Execute(f.base.get());
    scaling.Execute(nullptr);
    EXPECT_EQ(f.H(f.modified.get())->ExtractTotalDlf(c, 2), before);

    // A changed cavity function and a larger coupling loss in the modified analytical data:
    // without grids the ratio is that of coupling losses (trim areas equal).
    f.modified->GetASEAData()->FindCavityFunc(QStringLiteral("C"))->DataValue(2, 0) = 2.0;
    CASEAModelData* am = f.modified->GetASEAData();
    CZoMatFunc* M = am->GetEtaMatrix();
    const int ci = M->GetColIndex(c);
    for (int b = 0; b < am->GetFreqCount(); ++b)
        CZoData::StoreClfValue(M, am->GetModalDensity(), ci, M->GetRowIndex(QStringLiteral("D-")), b, 0.004, true);
    f.H(f.modified.get())->SetBandFlag(4, 0);
    const double before4 = f.H(f.modified.get())->ExtractTotalDlf(c, 4);
    scaling.Execute(f.modified.get());
    const double kb = 0.003;                // analytical coupling losses of C: three CLFs of 0.001
    const double km = 0.002 + 0.004;        // one raised to 0.004
    const double tb = f.H(f.base.get())->ExtractTotalDlf(c, 2);
    EXPECT_NEAR(f.H(f.modified.get())->ExtractTotalDlf(c, 2), tb * km / kb, 1e-12);
    EXPECT_EQ(f.H(f.modified.get())->ExtractTotalDlf(c, 4), before4); // unflagged band
}

TEST(HSEAScalingTest, LeftoverOfOneWritesNoUpdate)
{
    ScalingFixture f;
    const QString c = QStringLiteral("C-");
    CZoUnfixVecFunc* leftover = f.base->GetASEAData()->CreateCavityTDlfLeftoverData();
    ASSERT_NE(leftover, nullptr);
    for (int b = 0; b < leftover->GetDataCount(); ++b)
        leftover->DataValue(b, leftover->GetIndex(QStringLiteral("C"))) = b == 1 ? 1.0 : 0.5;
    f.modified->GetASEAData()->FindCavityFunc(QStringLiteral("C"))->DataValue(0, 1) = 3.0;
    const double before = f.H(f.modified.get())->ExtractTotalDlf(c, 1);
    CHSEAScaling(f.base.get()).Execute(f.modified.get());
    const double after = f.H(f.modified.get())->ExtractTotalDlf(c, 1);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(std::isfinite(f.H(f.modified.get())->ExtractTotalDlf(c, 0)));
    EXPECT_GT(f.H(f.modified.get())->ExtractTotalDlf(c, 0), 0.0);
}

TEST(HSEAScalingTest, GridReportIsWrittenOnlyWhenAsked)
{
    CTestRevoContext context;
    QTemporaryDir work;
    struct Cwd {
        QString previous = QDir::currentPath();
        ~Cwd() { QDir::setCurrent(previous); }
    } cwd;
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    CZoTrimDatabase db;
    AddTrimSet(db, QStringLiteral("A"), 2.0, {1.0, 2.0}, 0.5, QStringLiteral("C"), 0.5);
    const auto func = MakeCavityFunc({QStringLiteral("A-F")}, 2, 1.0);
    const std::vector<tagGPOINT> points{tagGPOINT{0, 0, 0}, tagGPOINT{5, 0, 0}};
    double out[2];
    const QString report = work.filePath(QStringLiteral("sd_grid.txt"));

    ComputeGridTerm(&db, points, 0.25, *func, QStringLiteral("C"), out, 2);
    EXPECT_FALSE(QFile::exists(report));

    CSettingsStore store(CRevoCalcSettings::KeyPath());
    ASSERT_TRUE(store.WriteString(RevoStringText(RevoStr::RegGridReportFlag), QStringLiteral("1")));
    ComputeGridTerm(&db, points, 0.25, *func, QStringLiteral("C"), out, 2);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("sd_grid: max=5.000000e-01,0.25\r\n")) << text.left(60).toStdString();
    EXPECT_TRUE(text.contains("A-F")) << text.toStdString();
}
