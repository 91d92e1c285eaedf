// Recalculation of the analytical data from trims and geometry: wave data, DLFs, cavity-pair,
// plate-cavity and line-junction CLFs, progress and quiet mode, and the sample vehicle's
// response to a heavier floor trim.
#include "model/CASEAModelData.h"

#include "AseaTestSupport.h"
#include "archive/CArchive.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoCalculators.h"
#include "model/RevoStringIds.h"

#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

using namespace asea_test;

namespace {

// Records the progress and status calls of an update.
class ProgressUI : public RecordingUI {
public:
    // The overrides only count or store, so a test can look afterwards at what an update showed
    // and whether it closed what it opened.
    void SetProgressRange(int low, int high) override { ranges.push_back({low, high}); }
    void BeginProgress() override { ++begins; }
    void SetStatusText(const QString& text) override { status << text; }
    void StepProgress() override { ++steps; }
    void EndProgress() override { ++ends; }
    // The sum over the five overridden calls; 0 means that an update showed no progress and no
    // status at all. Whatever else RecordingUI records is not included.
    int Calls() const { return int(ranges.size()) + begins + int(status.size()) + steps + ends; }
    std::vector<std::pair<int, int>> ranges;
    int begins = 0;
    int steps = 0;
    int ends = 0;
    QStringList status;
};

class ProgressContext : public TestContext {
public:
    // The interface hands out a non-const reference from a const method. The cast is well defined
    // as long as the context object itself is not declared const, which holds for the fixture's
    // member.
    IRevoUserInteraction& UserInteraction() const override { return const_cast<ProgressUI&>(progress); }
    // A fixed text, so that the version stamped on a project by Recalculate can be compared
    // literally.
    QString GetFileVersion() const override { return QStringLiteral("1.2.3 build(4)"); }
    ProgressUI progress;
};

// Two plates and a floor between a cabin and the outside, a trunk behind an opening of the
// cabin, three line junctions (two of them on the same plate pair when asked).
QByteArray UpdateModelNtf(bool junctions, bool twinJunction)
{
    // Several tests repeat numbers from this text by hand: sound speed 343, volumes 2, 100 and 0.5
    // of Cabin, Outside and Trunk, and the 0.3 area of the opening. Change them here and the
    // expected values must follow.
    QByteArray text = "SEAMODEL format=1 version=\"test\"\n"
                      "BANDS domain=1 first=125 last=4000\n"
                      "FLUID \"Air\" density=1.21 c=343\n"
                      "SOLID \"Steel\" density=7850 E=2.1e+11 G=8e+10 eta=0.001 etamass=0\n"
                      "UNIFORM \"Steel 1.0\" material=\"Steel\" thickness=0.001 settings=(0,1,0)\n"
                      "UNIFORM \"Steel 2.0\" material=\"Steel\" thickness=0.002 settings=(0,1,0)\n"
                      "SHELL \"Door-L\" kind=1 area=1 perimeter=4 xsection=\"Steel 1.0\" waves=7 center=(0,1,0) normal=(0,1,0)\n"
                      "SHELL \"Door-R\" kind=1 area=1 perimeter=4 xsection=\"Steel 1.0\" waves=7 center=(0,-1,0) normal=(0,-1,0)\n"
                      "SHELL \"Floor\" kind=1 area=2 perimeter=6 xsection=\"Steel 2.0\" waves=7 center=(0,0,0) normal=(0,0,-1)\n"
                      "CAVITY \"Cabin\" volume=2 surface=10 fluid=\"Air\" center=(0,0,1)\n"
                      "CAVITY \"Outside\" volume=100 surface=130 fluid=\"Air\" center=(0,0,-5)\n"
                      "CAVITY \"Trunk\" volume=0.5 surface=4 fluid=\"Air\" center=(-2,0,1)\n"
                      "FACE 1 shell=\"Door-L\" pos=\"Outside\" neg=\"Cabin\"\n"
                      "FACE 2 shell=\"Door-R\" pos=\"Outside\" neg=\"Cabin\"\n"
                      "FACE 3 shell=\"Floor\" pos=\"Outside\" neg=\"Cabin\"\n"
                      "FACE 4 shell=\"\" pos=\"Trunk\" neg=\"Cabin\" area=0.3\n";
    if (junctions) {
        // Each door is joined to the floor but the doors are not joined to each other; one test
        // relies on the zero coupling that remains between them.
        text += "LINEJUNCTION \"J1\" length=1 subsystems=(\"Door-L\",\"Floor\")\n"
                "LINEJUNCTION \"J2\" length=1 subsystems=(\"Door-R\",\"Floor\")\n";
        // J1b repeats J1 under another name. It is nested in the junction branch, so asking for
        // the twin without junctions has no effect.
        if (twinJunction)
            text += "LINEJUNCTION \"J1b\" length=1 subsystems=(\"Door-L\",\"Floor\")\n";
    }
    return text + "END\n";
}

class AseaModelUpdateTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test tries to write a model
    // into a folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Puts a new project in the place of the previous one, so a data pointer from an earlier call
    // must not be used after a second call. Tests that compare two models copy the numbers out
    // first.
    CASEAModelData* Import(bool junctions = true, bool twinJunction = false)
    {
        // The counter gives a second import in the same test its own file.
        const QString path = m_dir.filePath(QStringLiteral("update%1.ntf").arg(m_count++));
        EXPECT_TRUE(WriteFile(path, UpdateModelNtf(junctions, twinJunction)));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        CASEAModelData* data = m_project->ImportASEAData(path, nullptr, false, 0, 0, 1);
        // ASSERT cannot be used in a function that returns a value, so a failed import is reported
        // here and returned as null; the callers stop on it themselves.
        EXPECT_NE(data, nullptr);
        if (data)
            data->CreateCavityFaceFuncs();
        return data;
    }

    // The names carry their subsystem ending: -F for a plate, a bare - for a cavity.
    static double Clf(CASEAModelData* data, const char* from, const char* to, int band)
    {
        return data->ExtractClf(QString::fromLatin1(from), QString::fromLatin1(to), band);
    }

    // Members are destroyed in reverse order, so the project goes before the folder its model was
    // read from and before the context that points to it.
    ProgressContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    int m_count = 0;
};

// A line-junction calculator that gives every pair the same CLF.
class FixedJunctionCalc : public ILineJctClfCalc {
public:
    // The junction lists plates by their plain names while the matrix knows them with -F, so the
    // columns are looked up under the extended name. The matrix must therefore already exist when
    // the calculator is made.
    FixedJunctionCalc(CASEAModelData& data, const CModelLineJunction& junction, double clf)
    {
        const CZoMatFunc* M = data.GetEtaMatrix();
        for (int i = 0; i < junction.GetSubsystemTable().GetCount(); ++i)
            m_columns.push_back(M->GetColIndex(junction.GetSubsystemTable().GetAt(i) + "-F"));
        // One entry per band, as GetClf returns a pointer that is read across the bands.
        m_values.assign(size_t(data.GetFreqCount()), clf);
    }
    bool CalcAll() override { return true; }
    int GetPanelCount() const override { return int(m_columns.size()); }
    // The answer is the column in the loss factor matrix, not the position of the panel within the
    // junction.
    int GetPanelIndex(int panel) const override { return m_columns[size_t(panel)]; }
    // Both panel arguments are ignored. The pointer refers to a member vector that is not changed
    // after construction, so it is valid for as long as the calculator lives.
    const double* GetClf(int, int) const override { return m_values.data(); }

private:
    std::vector<int> m_columns;
    std::vector<double> m_values;
};

class FixedCalculators : public IRevoCalculators {
public:
    // The object installs itself for the whole program and its destructor sets the pointer to null
    // rather than to what was there before. Keep one at a time, and keep it alive across each
    // Recalculate that is meant to use it.
    FixedCalculators() { SetRevoCalculators(this); }
    ~FixedCalculators() override { SetRevoCalculators(nullptr); }
    CMElement* CalcCavityData(CHSEAProject&, CSEAModelData&, const QString&, int, CZoUnfixVecFunc*, bool) override
    {
        return nullptr;
    }
    CMElement* CalcCavityTL(CHSEAProject&, CSEAModelData&, const QString&, int, int) override { return nullptr; }
    std::unique_ptr<ILineJctClfCalc> CreateLineJctClfCalc(CASEAModelData& data, const CModelLineJunction& junction,
                                                          int) override
    {
        // clf is copied into the calculator here, so changing it later affects only calculators
        // made afterwards.
        return std::make_unique<FixedJunctionCalc>(data, junction, clf);
    }
    // The junction test repeats this value in its expectations.
    double clf = 1e-3;
};

} // namespace

// Expects k = w / c and n = V w^2 / (2 pi^2 c^3). At 125 Hz w is about 785.4, which gives k of
// about 2.29 and, for the cabin's volume of 2, n of about 1.55e-3.
TEST_F(AseaModelUpdateTest, CavityWaveDataFollowTheAcousticFormulas)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    // Only the wave data step is run, which shows that it does not depend on a full recalculation
    // before it.
    data->UpdateWaveData();
    const double pi = 3.14159265358979;
    for (const auto& [cavity, V] : {std::pair{"Cabin-", 2.0}, std::pair{"Trunk-", 0.5}}) {
        for (int b = 0; b < data->GetFreqCount(); ++b) {
            const double w = 6.28318530717959 * data->GetFreq(b);
            EXPECT_NEAR(data->ExtractWaveNumber(cavity, b), w / 343.0, 1e-12 * w) << cavity << b;
            const double n = V * w * w / (2.0 * pi * pi * 343.0 * 343.0 * 343.0);
            EXPECT_NEAR(data->ExtractModalDensity(cavity, b), n, 1e-12 * n) << cavity << b;
        }
    }
    // Shells take theirs from the trim sets: positive and rising in wave number.
    EXPECT_GT(data->ExtractModalDensity("Floor-F", 0), 0.0);
    // Band 5 is read, so the model's frequency range must give at least six bands.
    EXPECT_LT(data->ExtractWaveNumber("Floor-F", 0), data->ExtractWaveNumber("Floor-F", 5));
}

TEST_F(AseaModelUpdateTest, RecalculateFillsAConsistentMatrixAndStampsTheVersion)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    // Flags a face of the floor as changed before the run, so the update starts with a trim set
    // that has work pending.
    data->GetTrimDatabase()->GetTrimSet("Floor")->SetModifiedFlag(0, 1);
    ASSERT_TRUE(data->Recalculate(false));
    const CZoMatFunc* M = data->GetEtaMatrix();
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        for (const char* s : {"Door-L-F", "Floor-F", "Cabin-", "Trunk-", "Outside-"}) {
            EXPECT_GT(data->ExtractIntrinsicDlf(s, b), 0.0) << s << b;
            // The total adds the coupling losses to the intrinsic one. The comparison is strict
            // because each of these subsystems is coupled to at least one other.
            EXPECT_GT(data->ExtractTotalDlf(s, b), data->ExtractIntrinsicDlf(s, b)) << s << b;
        }
        EXPECT_GT(Clf(data, "Door-L-F", "Floor-F", b), 0.0);
        EXPECT_GT(Clf(data, "Cabin-", "Outside-", b), 0.0);
        EXPECT_GT(Clf(data, "Floor-F", "Cabin-", b), 0.0);
        // Looks at the whole matrix and not only at the named pairs, since a NaN in one entry
        // would spread through a later solve.
        for (double v : M->GetValues())
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_TRUE(data->IsModified());
    EXPECT_EQ(m_project->GetCalculationVersion(), "1.2.3 build(4)");
    // Progress over junctions and trim sets, stepped once for each.
    ASSERT_FALSE(m_context.progress.ranges.empty());
    // Two junctions, J1 and J2, and three trim sets, Door-L, Door-R and Floor, make 5. The opening
    // has no shell and adds no step.
    EXPECT_EQ(m_context.progress.ranges.front(), std::make_pair(0, 2 + 3));
    EXPECT_EQ(m_context.progress.steps, 2 + 3);
    EXPECT_EQ(m_context.progress.begins, m_context.progress.ends);
    EXPECT_EQ(data->GetUpdateStepCount(), 5);
}

// With no junction in the model the step count falls from 2 + 3 to 0 + 3.
TEST_F(AseaModelUpdateTest, WithoutJunctionsTheRangeIsTheTrimSetsAndNoJunctionClfChanges)
{
    CASEAModelData* data = Import(false);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    ASSERT_FALSE(m_context.progress.ranges.empty());
    EXPECT_EQ(m_context.progress.ranges.front(), std::make_pair(0, 3));
    EXPECT_EQ(data->GetUpdateStepCount(), 3);
    const CZoMatFunc* M = data->GetEtaMatrix();
    const int a = M->GetColIndex("Door-L-F");
    const int f = M->GetColIndex("Floor-F");
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        // Compared exactly and in both directions: the entries must never have been written, not
        // merely come out small.
        EXPECT_EQ(M->DataValue(b, f, a), 0.0);
        EXPECT_EQ(M->DataValue(b, a, f), 0.0);
    }
}

// An opening of area S gives S c / (4 V w), V being the volume of the source cavity; the 85.75 is
// 343 / 4. At 125 Hz that is 0.3 * 85.75 / 2 / 785.4, about 0.0164. A UD- entry has no area and
// gets a tiny placeholder instead.
TEST_F(AseaModelUpdateTest, OpeningAndUserDefinedFacesGiveTheirFixedClfs)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    // Band 2 is switched off so that the calculation yields 0 there, which makes visible what
    // happens to an entry that is not to be written.
    data->SetBandFlag(2, 0);
    const int bands = data->GetFreqCount();
    CZoSubsystemTable table;
    table.Add("Face 4");
    table.Add("UD-Hatch");
    table.Add("Face 99"); // no such face: skipped, left as it was
    CZoCavity2Func f("test", "Cabin", "Trunk", table, bands);
    // The -1 marks untouched entries: no CLF is negative, so wherever it survives nothing was
    // stored.
    f.SetAllValues(-1.0);
    ASSERT_TRUE(data->CalcMassLawClfs("Cabin", "Trunk", data->GetModelData(), &f));
    for (int b = 0; b < bands; ++b) {
        const double expected = 0.3 * 85.75 / 2.0 / (6.28318530717959 * data->GetFreq(b));
        if (b == 2)
            EXPECT_EQ(f.DataValue(b, 0), -1.0) << "an unflagged band is 0, which is not written";
        else
            EXPECT_NEAR(f.DataValue(b, 0), expected, 1e-15 * expected) << b;
        // The placeholder does not depend on the band flag; it is expected in the switched-off
        // band 2 as well.
        EXPECT_EQ(f.DataValue(b, 1), 1e-15);
        EXPECT_EQ(f.DataValue(b, 2), -1.0);
    }

    // A pair joined by nothing but a user-defined entry must still get its placeholder.
    CZoSubsystemTable udOnly;
    udOnly.Add("UD-Steering column");
    CZoCavity2Func ud("ud", "Cabin", "Trunk", udOnly, bands);
    ASSERT_TRUE(data->CalcMassLawClfs("Cabin", "Trunk", data->GetModelData(), &ud));
    for (int b = 0; b < bands; ++b)
        EXPECT_EQ(ud.DataValue(b, 0), 1e-15);
    // Seen from the smaller trunk (0.5 m^3 beside the cabin's 2) the placeholder is larger by the
    // volume ratio, so n_cabin eta_ct = n_trunk eta_tc: a cavity's modal density is V w^2 / (2 pi^2 c^3).
    CZoCavity2Func back("back", "Trunk", "Cabin", udOnly, bands);
    // With volumes 2 and 0.5 the reverse value is 1e-15 * 2 / 0.5 = 4e-15.
    ASSERT_TRUE(data->CalcMassLawClfs("Trunk", "Cabin", data->GetModelData(), &back));
    for (int b = 0; b < bands; ++b)
        EXPECT_NEAR(2.0 * ud.DataValue(b, 0), 0.5 * back.DataValue(b, 0), 1e-12 * 2.0 * ud.DataValue(b, 0));

    // Through the update, the opening couples the cabin and the trunk in the matrix.
    data->SetBandFlag(2, 1);
    ASSERT_TRUE(data->Recalculate(false));
    for (int b = 0; b < bands; ++b) {
        const double expected = 0.3 * 85.75 / 2.0 / (6.28318530717959 * data->GetFreq(b));
        // From the cabin the matrix must repeat the opening formula. From the trunk it is larger
        // by 2.0 / 0.5 = 4, so at 125 Hz about 0.0164 one way and 0.0655 the other.
        EXPECT_NEAR(Clf(data, "Cabin-", "Trunk-", b), expected, 1e-9 * expected);
        EXPECT_NEAR(Clf(data, "Trunk-", "Cabin-", b), expected * 2.0 / 0.5, 1e-9 * expected);
    }
}

// The full recalculation comes first so that the matrix holds real values; after that one band is
// marked and switched off, and only the pair of floor and cabin is updated again.
TEST_F(AseaModelUpdateTest, PlateCavityClfsAreReciprocalAndAZeroBandLeavesTheMatrix)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    CZoMatFunc* M = data->GetEtaMatrix();
    const int p = M->GetColIndex("Floor-F");
    const int c = M->GetColIndex("Cabin-");
    const int quiet = 3;
    // Mark the band's entries; an unflagged band computes 0 and must keep them.
    M->DataValue(quiet, c, p) = -7.0;
    // Two different marks, so that an exchange of the two directions would be noticed too.
    M->DataValue(quiet, p, c) = -9.0;
    // The diagonal is kept for comparison because a coupling written for the pair could also
    // change the plate's own entry.
    const double diagP = M->DataValue(quiet, p, p);
    data->SetBandFlag(quiet, 0);
    data->UpdatePlateCavityClf(p, c);
    EXPECT_EQ(M->DataValue(quiet, c, p), -7.0);
    EXPECT_EQ(M->DataValue(quiet, p, c), -9.0);
    EXPECT_EQ(M->DataValue(quiet, p, p), diagP);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        // The marks left in this band are not CLFs and do not obey reciprocity.
        if (b == quiet)
            continue;
        const double pc = Clf(data, "Floor-F", "Cabin-", b);
        const double cp = Clf(data, "Cabin-", "Floor-F", b);
        ASSERT_GT(pc, 0.0);
        // Reciprocity: the modal density times the CLF is the same in both directions, so the
        // reverse CLF follows from the forward one through the ratio of the two modal densities.
        EXPECT_NEAR(cp, pc * data->ExtractModalDensity("Floor-F", b) / data->ExtractModalDensity("Cabin-", b),
                    1e-9 * cp);
    }
}

TEST_F(AseaModelUpdateTest, LineJunctionsOnTheSamePlatePairAddUp)
{
    // Must stand before the first Recalculate, which takes its junction calculator from here, and
    // it stays installed until the test ends.
    FixedCalculators calculators;
    CASEAModelData* single = Import(true, false);
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->Recalculate(false));
    // Plain copies of the first model's numbers, because the second import replaces the project
    // they came from.
    std::vector<double> one;
    std::vector<double> idlf;
    for (int b = 0; b < single->GetFreqCount(); ++b) {
        one.push_back(Clf(single, "Door-L-F", "Floor-F", b));
        idlf.push_back(single->ExtractIntrinsicDlf("Door-L-F", b));
        EXPECT_NEAR(one.back(), 1e-3, 1e-15);
        // The reverse direction is reciprocal.
        EXPECT_NEAR(Clf(single, "Floor-F", "Door-L-F", b),
                    1e-3 * single->ExtractModalDensity("Door-L-F", b) / single->ExtractModalDensity("Floor-F", b),
                    1e-12);
        // Plates the junctions do not join keep no coupling.
        EXPECT_EQ(Clf(single, "Door-L-F", "Door-R-F", b), 0.0);
    }
    CASEAModelData* twin = Import(true, true);
    ASSERT_NE(twin, nullptr);
    ASSERT_TRUE(twin->Recalculate(false));
    for (int b = 0; b < twin->GetFreqCount(); ++b) {
        // J1 and J1b contribute 1e-3 each, so the pair holds 2e-3. A junction that overwrote the
        // other one would leave 1e-3.
        EXPECT_NEAR(Clf(twin, "Door-L-F", "Floor-F", b), 2.0 * one[size_t(b)], 1e-15);
        // The right door has only J2, so the doubling must stay with the pair that has two
        // junctions.
        EXPECT_NEAR(Clf(twin, "Door-R-F", "Floor-F", b), 1e-3, 1e-15);
        // The junction CLFs leave the plate's intrinsic DLF as it was.
        EXPECT_NEAR(twin->ExtractIntrinsicDlf("Door-L-F", b), idlf[size_t(b)], 1e-12);
    }
}

// Two kinds of function belong to a cavity: the ones the update computes, which the flag discards,
// and the face functions made at import, which it must spare.
TEST_F(AseaModelUpdateTest, RecalculateWithTheFlagDropsCavityFunctionsButKeepsFaceFunctions)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->FindCavityFaceFunc("Cabin"), nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    ASSERT_NE(data->FindCavityFunc("Cabin"), nullptr);
    // The cabin's intrinsic DLF is remembered so that the functions built again later can be shown
    // to give the same result.
    std::vector<double> cabinDlf;
    for (int b = 0; b < data->GetFreqCount(); ++b)
        cabinDlf.push_back(data->ExtractIntrinsicDlf("Cabin-", b));

    ASSERT_TRUE(data->Recalculate(true));
    EXPECT_EQ(data->FindCavityFunc("Cabin"), nullptr);
    EXPECT_EQ(data->FindCavityFunc("Trunk"), nullptr);
    EXPECT_NE(data->FindCavityFaceFunc("Cabin"), nullptr);
    EXPECT_NE(data->FindCavityFaceFunc("Trunk"), nullptr);

    // Updating the DLFs is enough to bring the discarded functions back.
    data->UpdateDlfs();
    const CZoVecFunc* rebuilt = data->FindCavityFunc("Cabin");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GetSubsystemCount(), 4); // three shells and the opening
    for (int b = 0; b < data->GetFreqCount(); ++b)
        EXPECT_NEAR(data->ExtractIntrinsicDlf("Cabin-", b), cabinDlf[size_t(b)], 1e-12 * cabinDlf[size_t(b)]);
}

TEST_F(AseaModelUpdateTest, QuietModeShowsNothingAndSkipsLimitAndStamp)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    // A trim whose applied area is not a number makes the applied-area limit refuse the database.
    CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet("Door-L");
    ASSERT_NE(set, nullptr);
    auto* trim = new CZoTrim;
    // NaN makes the limit refuse the database while the trim stays in place for the quiet run
    // below, which has to get past the same data.
    trim->SetAppliedArea(std::numeric_limits<double>::quiet_NaN());
    set->GetTrimMap(0)->AddTrim(trim);

    EXPECT_FALSE(data->Recalculate(false));
    // The refused run must still close the progress it opened. No version is stamped, as the
    // calculation did not finish.
    EXPECT_EQ(m_context.progress.begins, m_context.progress.ends);
    EXPECT_TRUE(m_project->GetCalculationVersion().isEmpty());

    // Assigning a new object clears the counters and lists, so the later checks see only the quiet
    // run.
    m_context.progress = ProgressUI();
    data->m_bQuiet = 1;
    // In quiet mode the count no longer follows junctions and trim sets; without it this model has
    // 5 steps.
    EXPECT_EQ(data->GetUpdateStepCount(), 1);
    EXPECT_TRUE(data->Recalculate(true));
    EXPECT_EQ(m_context.progress.Calls(), 0);
    // Success alone does not stamp the project: the quiet run returned true and the version is
    // still empty.
    EXPECT_TRUE(m_project->GetCalculationVersion().isEmpty());
    // Quiet concerns the display, the limit and the stamp; the CLFs are computed all the same.
    EXPECT_GT(Clf(data, "Cabin-", "Outside-", 0), 0.0);
}

TEST_F(AseaModelUpdateTest, LeakClfsOfAPairAreBuiltFromTheLeakModel)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet("Door-L");
    auto* slit = new CZoSlitLeak;
    // SetParams reports whether it accepted the numbers, and a refused leak would make the
    // expectations below meaningless.
    ASSERT_TRUE(slit->SetParams(0.01, 5e-4, 2.0, 0.0));
    slit->SetName("Seal");
    // The leak has to be in the trim set before Recalculate for its CLF to reach the matrix. The
    // test keeps using the pointer afterwards and does not delete it.
    set->AddLeak(slit);
    ASSERT_TRUE(data->Recalculate(false));
    const CZoCavity2Func* leak = data->FindLeakClfData("Cabin", "Outside");
    ASSERT_NE(leak, nullptr);
    ASSERT_EQ(leak->GetSubsystemCount(), 1);
    // A leak column is named after its plate with the leak's own name in angle brackets, so
    // several leaks on one plate can be told apart.
    EXPECT_EQ(leak->GetSubsystem(0), "Door-L<Seal>");
    const CZoCavity2Func* massLaw = data->FindMassLawClfData("Cabin", "Outside");
    ASSERT_NE(massLaw, nullptr);
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        // The last two arguments are the sound speed and the volume of the source cavity, here the
        // cabin with 2.0.
        const double expected = slit->CalcLeakClf(b, 6.28318530717959 * data->GetFreq(b), 343.0, 2.0);
        EXPECT_GT(expected, 0.0);
        EXPECT_DOUBLE_EQ(leak->DataValue(b, 0), expected);
        // The matrix holds the pair's mass law plus its leaks.
        EXPECT_NEAR(Clf(data, "Cabin-", "Outside-", b), massLaw->GetTotal(b) + expected,
                    1e-9 * (massLaw->GetTotal(b) + expected));
    }
}

// First finds the functions for a plate, then copies values across the symmetry plane, and last
// checks a transfer that has to stop.
TEST_F(AseaModelUpdateTest, TransferFindsBothCavitiesOfAPlateAndMirrorsFaces)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    ASSERT_TRUE(data->UpdateConnectionInfo());
    CZoCavityFunc* funcs[2] = {nullptr, nullptr};
    // One plate and one of its cavities are enough to find both: the named cavity comes first and
    // the one on the plate's other side second.
    ASSERT_TRUE(data->FindTransferFuncs("Door-L", "Cabin", funcs));
    EXPECT_EQ(funcs[0], data->FindCavityFaceFunc("Cabin"));
    EXPECT_EQ(funcs[1], data->FindCavityFaceFunc("Outside"));

    // Sets the face functions to zero, so that a value found in another column later can only come
    // from the copy.
    data->ResetCavityFaceFuncs();
    for (CZoCavityFunc* f : funcs)
        for (int b = 0; b < data->GetFreqCount(); ++b)
            f->DataValue(b, f->GetIndex("Door-L")) = 1e-4 * (b + 1);
    // The doors are equal and lie at y = 1 and y = -1, so they are partners. The floor at y = 0
    // must not receive the values.
    data->CopyToSymmetricFaces("Door-L", funcs);
    for (const CZoCavityFunc* f : funcs)
        for (int b = 0; b < data->GetFreqCount(); ++b) {
            // The values rise with the band, 1e-4, 2e-4, 3e-4 and so on, so a copy into the wrong
            // band would show.
            EXPECT_EQ(f->DataValue(b, f->GetIndex("Door-R")), 1e-4 * (b + 1));
            EXPECT_EQ(f->DataValue(b, f->GetIndex("Floor")), 0.0);
        }

    // A plate without a cavity that has face functions stops the transfer, and the progress
    // it opened is closed.
    CHSEAModelData* hybrid = new CHSEAModelData(data, m_project.get());
    m_context.progress = ProgressUI();
    // The pair that cannot be served comes first and the usable one second. No step is counted, so
    // the transfer ends at the failure instead of going on to the next pair.
    EXPECT_FALSE(data->TransferToHSEAData(hybrid, {"Nothing-F", "Door-L-F"}, {"Nowhere-", "Cabin-"}, false, 0));
    EXPECT_EQ(m_context.progress.steps, 0);
    EXPECT_EQ(m_context.progress.begins, 1);
    EXPECT_EQ(m_context.progress.ends, 1);
}

// The one-watt CLF of a pair: the receiver's total DLF times the receiver-to-source energy ratio
// of a solve with 1 W at the source, checked against a solve made inside the project.
static double ExpectedOneWattClf(CHSEAProject& project, CSEAModelData& data, const QString& source,
                                  const QString& receiver, int band)
{
    // The result belongs to the project from construction on, which is why it is removed through
    // the project at the end and not deleted directly.
    auto* solved = new CHSEAResultData(&data, QStringLiteral("check"), &project, nullptr);
    EXPECT_TRUE(solved->SetUnitInputPower(source));
    EXPECT_EQ(solved->Update(&data, 0, 0, -1), 1);
    // The solve gives energy per mode; multiplied by the modal density it becomes the energy the
    // ratio needs.
    const double es = solved->GetModalEnergyValue(source, band) * data.ExtractModalDensity(source, band);
    const double er = solved->GetModalEnergyValue(receiver, band) * data.ExtractModalDensity(receiver, band);
    // The solve is removed once both energies are read, so the child counts taken by the tests
    // stay right.
    project.DeleteChild(solved, true);
    // With a receiver DLF of 0.02 and a tenth of the source's energy in the receiver, the CLF is
    // 0.002. A source without energy gives 0 instead of a division by zero, and the callers then
    // fail on their check for a positive value.
    return es > 0.0 ? data.ExtractTotalDlf(receiver, band) * er / es : 0.0;
}

TEST_F(AseaModelUpdateTest, TransferWritesOneWattClfsIntoBothCavitiesAndTheMirroredFace)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    ASSERT_TRUE(data->UpdateConnectionInfo());
    data->ResetCavityFaceFuncs();
    auto* hybrid = new CHSEAModelData(data, m_project.get());
    // Counted after the hybrid data set is made, so that it does not appear as a leftover of the
    // transfer.
    const int children = m_project->GetChildCount();
    m_context.progress = ProgressUI();
    ASSERT_TRUE(data->TransferToHSEAData(hybrid, {"Door-L-F"}, {"Cabin-"}, true, 0));
    EXPECT_EQ(m_context.progress.steps, 1);
    EXPECT_EQ(m_context.progress.begins, m_context.progress.ends);
    // The temporary solves leave nothing behind in the project.
    EXPECT_EQ(m_project->GetChildCount(), children);

    // Only Cabin was named in the transfer, yet the outside on the other face of the door must be
    // filled as well.
    for (const char* cavity : {"Cabin", "Outside"}) {
        const CZoCavityFunc* f = data->FindCavityFaceFunc(cavity);
        ASSERT_NE(f, nullptr) << cavity;
        const int left = f->GetIndex("Door-L");
        const int right = f->GetIndex("Door-R");
        ASSERT_GE(left, 0);
        ASSERT_GE(right, 0);
        for (int b = 0; b < data->GetFreqCount(); ++b) {
            // The reference is solved with the hybrid data set, the one given to the transfer, and
            // not with the analytical one.
            const double expected
                = ExpectedOneWattClf(*m_project, *hybrid, "Door-L-F", QString::fromLatin1(cavity) + "-", b);
            // A positive expectation also keeps the relative tolerance on the next check above
            // zero.
            EXPECT_GT(expected, 0.0) << cavity << b;
            EXPECT_NEAR(f->DataValue(b, left), expected, 1e-9 * expected) << cavity << b;
            // Symmetric copy: the right door takes the left door's values; the floor keeps none.
            EXPECT_EQ(f->DataValue(b, right), f->DataValue(b, left)) << cavity << b;
            EXPECT_EQ(f->DataValue(b, f->GetIndex("Floor")), 0.0) << cavity << b;
        }
    }
}

// One function serves both directions: its columns carry the name of the source, so Floor-F holds
// floor to cabin and Cabin- holds cabin to floor.
TEST_F(AseaModelUpdateTest, OneWattClfFunctionHoldsBothDirectionsOfASolvedModel)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    const int children = m_project->GetChildCount();
    CZoClfFunc* f = data->MakeOneWattClfFunc("Floor-F", "Cabin-");
    ASSERT_NE(f, nullptr);
    // The function hangs under the data set and not under the project, so the project's child
    // count stays as it was, with the temporary solves gone too.
    EXPECT_EQ(f->GetParent(), data);
    EXPECT_EQ(m_project->GetChildCount(), children);
    const int forward = f->GetIndex("Floor-F");
    const int backward = f->GetIndex("Cabin-");
    ASSERT_GE(forward, 0);
    ASSERT_GE(backward, 0);
    ASSERT_EQ(f->GetDataCount(), data->GetFreqCount());
    for (int b = 0; b < data->GetFreqCount(); ++b) {
        const double there = ExpectedOneWattClf(*m_project, *data, "Floor-F", "Cabin-", b);
        const double back = ExpectedOneWattClf(*m_project, *data, "Cabin-", "Floor-F", b);
        EXPECT_GT(there, 0.0) << b;
        EXPECT_GT(back, 0.0) << b;
        EXPECT_NEAR(f->DataValue(b, forward), there, 1e-9 * there) << b;
        EXPECT_NEAR(f->DataValue(b, backward), back, 1e-9 * back) << b;
    }
    // Asked again (either order), the same function is refilled rather than a second one made.
    EXPECT_EQ(data->MakeOneWattClfFunc("Cabin-", "Floor-F"), f);
    // A pair of a subsystem with itself has no coupling and gives no function.
    EXPECT_EQ(data->MakeOneWattClfFunc("Cabin-", "Cabin-"), nullptr);
}

// The leak is added after the full recalculation, so the leak functions learn of it while the
// matrix does not.
TEST_F(AseaModelUpdateTest, LeakUpdateBuildsBothDirectionsWithoutTouchingTheMatrix)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    auto* hole = new CZoCircLeak;
    ASSERT_TRUE(hole->SetParams(0.002, 0.008, 0.0));
    hole->SetName("Hole");
    data->GetTrimDatabase()->GetTrimSet("Floor")->AddLeak(hole);
    // Taken by value; a reference would follow the matrix and the comparison could never fail.
    const std::vector<double> before = data->GetEtaMatrix()->GetValues();
    m_context.progress = ProgressUI();
    data->UpdateLeakClfs(0);
    EXPECT_EQ(data->GetEtaMatrix()->GetValues(), before);
    EXPECT_TRUE(m_context.progress.status.contains("Updating Leak CLFs..."));
    ASSERT_EQ(m_context.progress.ranges.size(), 1u);
    // This update counts its progress over the subsystems, unlike Recalculate, which counts
    // junctions and trim sets.
    EXPECT_EQ(m_context.progress.ranges[0].second, data->GetSubsystemCount());
    // Each direction is expected with the volume of its own source cavity, 2 from the cabin and
    // 100 from the outside.
    for (const auto& [a, b, V] : {std::tuple{"Cabin", "Outside", 2.0}, std::tuple{"Outside", "Cabin", 100.0}}) {
        const CZoCavity2Func* f = data->FindLeakClfData(a, b);
        ASSERT_NE(f, nullptr) << a;
        ASSERT_EQ(f->GetIndex("Floor<Hole>"), 0);
        EXPECT_DOUBLE_EQ(f->DataValue(2, 0), hole->CalcLeakClf(2, 6.28318530717959 * data->GetFreq(2), 343.0, V));
    }
}

TEST_F(AseaModelUpdateTest, TrimPropertiesRecomputeOnlyTheAcousticPart)
{
    CASEAModelData* data = Import();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Recalculate(false));
    // A heavy layer on the floor's cabin side.
    CZoTrimMapSet* set = data->GetTrimDatabase()->GetTrimSet("Floor");
    // The trim must go on the side that looks at the cabin. A negative index would mean that no
    // face of the floor does.
    const int face = set->GetFace("Cabin");
    ASSERT_GE(face, 0);
    auto* trim = new CZoTrim;
    trim->SetAppliedArea(1.0);
    auto* gap = new CZoTrimLayer(CZoTrimLayer::gap);
    gap->m_dThickness = 0.02;
    trim->AddLayer(gap);
    auto* heavy = new CZoTrimLayer(CZoTrimLayer::septum);
    heavy->m_dThickness = 0.003;
    // With the 3 mm thickness this gives 0.003 * 1800 = 5.4 kg per square metre, beside 0.002 *
    // 7850 = 15.7 for the bare steel floor, enough for a clear drop in transmission.
    heavy->m_dDensity = 1800.0;
    heavy->m_dE = 5e7;
    heavy->m_dPoisson = 0.45;
    heavy->m_dEta = 0.3;
    trim->AddLayer(heavy);
    set->GetTrimMap(face)->AddTrim(trim);
    // The layers were put in directly on the trim objects, so the changed face is flagged by hand
    // for the calculation that follows.
    set->SetModifiedFlag(face, 1);

    const CZoMatFunc* M = data->GetEtaMatrix();
    const int door = M->GetColIndex("Door-L-F");
    const int floor = M->GetColIndex("Floor-F");
    const int last = data->GetFreqCount() - 1;
    // Read before the recomputation and compared exactly afterwards: the structural coupling of
    // door and floor must not be touched.
    const double junction = M->DataValue(last, floor, door);
    const double transmission = Clf(data, "Outside-", "Cabin-", last);
    m_context.progress = ProgressUI();
    ASSERT_TRUE(data->CalcTrimProperties());
    // No progress appears here even though quiet mode is off.
    EXPECT_EQ(m_context.progress.Calls(), 0);
    EXPECT_EQ(M->DataValue(last, floor, door), junction);
    EXPECT_LT(Clf(data, "Outside-", "Cabin-", last), transmission);
}

// --- the sample vehicle -------------------------------------------------------------------------

namespace {

class SampleCarUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The test works on a copy in the temporary folder, so the sample files themselves stay as
        // they are.
        ASSERT_TRUE(CopySampleCar(QDir(m_dir.path())));
        m_project = std::make_unique<CHSEAProject>(QStringLiteral("Base Model"));
        m_context.projects = {m_project.get()};
        m_data = m_project->ImportASEAData(m_dir.filePath("car.ntf"), nullptr, false, 1, 0, 0);
        ASSERT_NE(m_data, nullptr);
        m_data->CreateCavityFaceFuncs();
    }

    TestContext m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<CHSEAProject> m_project;
    CASEAModelData* m_data = nullptr;

    // The footwell SPL per band with 1 W into the underbody cavity.
    std::vector<double> FootwellSpl()
    {
        // The input set and the result are both made under the project and taken out again at the
        // end, so that the method can run twice in one test.
        auto* inputs = new CHSEAGeneralData("Underbody input", m_project.get(), ElementType::InputPowerData,
                                            m_data->GetFreqDomainType(), m_data->GetStartFreq(), m_data->GetEndFreq());
        CZoPowerFunc* f = inputs->CreateInputPowerFunc("Underbody-", CHSEAGeneralData::kInputPower);
        EXPECT_NE(f, nullptr);
        std::vector<double> spl;
        // An empty list reports the failure to the caller, whose comparison of sizes then stops
        // the test.
        if (!f)
            return spl;
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataValue(b) = 1.0;
        // A fresh solve: the one-watt cache of the data set predates the trim change.
        m_data->ClearWorkFolder();
        auto* result = new CHSEAResultData(m_data, "Result", m_project.get(), nullptr);
        EXPECT_TRUE(result->SetInputPower(inputs, 0));
        EXPECT_EQ(result->Update(m_data, 1, 0, 0), 1);
        for (int b = 0; b < m_data->GetFreqCount(); ++b)
            spl.push_back(result->GetSPLValue("Footwell front-C-L-", b));
        // The result goes first because it was set up from the inputs. The levels have been copied
        // into spl by then.
        m_project->DeleteChild(result);
        m_project->DeleteChild(inputs);
        return spl;
    }
};

} // namespace

TEST_F(SampleCarUpdateTest, AHeavierFloorTrimLowersTheTransmissionThroughTheFloor)
{
    // The starting point is computed with the same update as the changed state, so the comparison
    // sees the trim alone and not a difference between the imported and the recalculated values.
    ASSERT_TRUE(m_data->Recalculate(false));
    const std::vector<double> splBefore = FootwellSpl();
    const int bands = m_data->GetFreqCount();
    std::vector<double> clfBefore, dlfBefore;
    for (int b = 0; b < bands; ++b) {
        clfBefore.push_back(m_data->ExtractClf("Underbody-", "Footwell front-C-L-", b));
        dlfBefore.push_back(m_data->ExtractIntrinsicDlf("Footwell front-C-L-", b));
        ASSERT_GT(clfBefore.back(), 0.0) << b;
    }
    // This pointer is read again after the second Recalculate, so the test relies on the update
    // refilling the function rather than replacing it.
    const CZoCavity2Func* massLaw = m_data->FindMassLawClfData("Underbody", "Footwell front-C-L");
    ASSERT_NE(massLaw, nullptr);
    const int floor = massLaw->GetIndex("Floor front-L");
    ASSERT_GE(floor, 0);
    std::vector<double> plateBefore;
    for (int b = 0; b < bands; ++b)
        plateBefore.push_back(massLaw->DataValue(b, floor));

    // The carpet of the front floor gets a heavier heavy layer (2 mm to 5 mm).
    CZoTrimMapSet* set = m_data->GetTrimDatabase()->GetTrimSet("Floor front-L");
    ASSERT_NE(set, nullptr);
    CZoTrim* carpet = nullptr;
    // Takes the first trim found on either face, without remembering which face held it.
    for (int face = 0; face < 2 && !carpet; ++face)
        if (CZoTrimMap* map = set->GetTrimMap(face); map && map->GetTrimCount() > 0)
            carpet = map->GetTrim(0);
    ASSERT_NE(carpet, nullptr);
    // These checks tie the test to the layers of the sample: layer 1 has to be the 2 mm one before
    // it is changed.
    ASSERT_EQ(carpet->GetLayerCount(), 3);
    CZoTrimLayer* heavy = carpet->GetLayer(1);
    ASSERT_NEAR(heavy->m_dThickness, 0.002, 1e-12);
    // At the same density, 5 mm instead of 2 mm makes this layer 2.5 times as heavy.
    heavy->m_dThickness = 0.005;
    // Both faces are flagged since the search above did not keep the carpet's side.
    set->SetModifiedFlag(0, 1);
    set->SetModifiedFlag(1, 1);

    ASSERT_TRUE(m_data->Recalculate(false));
    int lowerMidHigh = 0, midHigh = 0;
    for (int b = 0; b < bands; ++b) {
        const double after = massLaw->DataValue(b, floor);
        // Below 500 Hz nothing is required of the transmission, as a layered trim need not improve
        // it there.
        if (m_data->GetFreq(b) >= 500.0) {
            ++midHigh;
            if (after < plateBefore[size_t(b)])
                ++lowerMidHigh;
            EXPECT_LT(m_data->ExtractClf("Underbody-", "Footwell front-C-L-", b), clfBefore[size_t(b)]);
        }
    }
    EXPECT_EQ(lowerMidHigh, midHigh);
    // The footwell's absorption changes with the trim, so its DLF does too.
    int dlfChanged = 0;
    for (int b = 0; b < bands; ++b)
        if (std::abs(m_data->ExtractIntrinsicDlf("Footwell front-C-L-", b) - dlfBefore[size_t(b)])
            > 1e-9 * dlfBefore[size_t(b)])
            ++dlfChanged;
    // One changed band is enough, and the direction is left open: a thicker heavy layer need not
    // raise the absorption.
    EXPECT_GT(dlfChanged, 0);
    // And the footwell gets quieter where the mass law governs.
    const std::vector<double> splAfter = FootwellSpl();
    // Guards the indexing below, because a failed solve may return an empty list.
    ASSERT_EQ(splAfter.size(), splBefore.size());
    for (int b = 0; b < bands; ++b)
        if (m_data->GetFreq(b) >= 500.0)
            EXPECT_LT(splAfter[size_t(b)], splBefore[size_t(b)]) << m_data->GetFreq(b) << " Hz";
}

namespace {

/// Writes a model project in the stored form of schema 8 or 9 (no locks, no history), with the
/// children it is given.
class CSchemaProject : public CHSEAProject {
public:
    explicit CSchemaProject(int schema) : CHSEAProject(QStringLiteral("Base Model")), m_schema(schema) {}
    // Reports the plain project class, so the archive names CHSEAProject and loading creates an
    // ordinary project that reads the text with its own code.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CHSEAProject); }
    void Serialize(CArchive& ar) override
    {
        // Goes straight to CMElement and passes over CHSEAProject::Serialize, which would write
        // today's form. The fields after it follow the stored order and must keep it, as the
        // reader takes them one after another.
        CMElement::Serialize(ar);
        ar.WriteSchema(uint16_t(m_schema));
        ar << int32_t(CZoData::GetCreationCount());
        ar.WriteCount(0);
        ar << QStringLiteral("1.0.0 build(1)");
    }

private:
    int m_schema;
};

} // namespace

TEST_F(AseaModelUpdateTest, AFileBeforeSchema9GetsItsLeakClfsMadeAgainWhenRead)
{
    QTemporaryDir dir;
    // Schema 8 must get its leak CLFs computed again, while schema 9 must come back with the ones
    // it was saved with, though both files hold the same stale table.
    for (int schema : {8, 9}) {
        SCOPED_TRACE(schema);
        CASEAModelData* data = Import();
        ASSERT_NE(data, nullptr);
        auto* slit = new CZoSlitLeak;
        ASSERT_TRUE(slit->SetParams(0.01, 5e-4, 2.0, 0.0));
        slit->SetName("Seal");
        data->GetTrimDatabase()->GetTrimSet("Door-L")->AddLeak(slit);
        ASSERT_TRUE(data->Recalculate(false));
        // The leak changes after its CLFs were computed: the file holds CLFs of another leak.
        const double w = 6.28318530717959 * data->GetFreq(3);
        const double stored = slit->CalcLeakClf(3, w, 343.0, 2.0);
        ASSERT_TRUE(slit->SetParams(0.01, 2e-3, 2.0, 0.0));
        const double current = slit->CalcLeakClf(3, w, 343.0, 2.0);
        // The two values must lie more than a tenth apart, otherwise the final check could not
        // tell a recomputed table from a stored one.
        ASSERT_GT(std::fabs(current - stored), 0.1 * stored);
        // Confirms that changing the leak did not update the table by itself, so the file really
        // is written with outdated CLFs.
        ASSERT_DOUBLE_EQ(data->FindLeakClfData("Cabin", "Outside")->DataValue(3, 0), stored);

        CSchemaProject old(schema);
        // The false detaches the data set without deleting it, so it can move on to the project
        // that writes the old schema.
        m_project->DeleteChild(data, false);
        old.AddChild(data);
        const QString path = dir.filePath(QStringLiteral("old%1.revo").arg(schema));
        // An empty text means that the file was saved.
        ASSERT_TRUE(SaveArchiveFile(path, QStringLiteral("Revo.LeakSchemaTest"), old).isEmpty());
        QString error;
        std::unique_ptr<CHSEAProject> loaded(DynamicDowncast<CHSEAProject>(static_cast<CMElement*>(LoadArchiveFile(
            path, QStringLiteral("Revo.LeakSchemaTest"), CClassAllowList{RUNTIME_CLASS(CHSEAProject)}, &error))));
        ASSERT_NE(loaded, nullptr) << error.toStdString();
        m_context.projects = {loaded.get()};
        const CZoCavity2Func* leak = loaded->GetASEAData()->FindLeakClfData("Cabin", "Outside");
        ASSERT_NE(leak, nullptr);
        ASSERT_EQ(leak->GetSubsystem(0), "Door-L<Seal>");
        EXPECT_DOUBLE_EQ(leak->DataValue(3, 0), schema < 9 ? current : stored);
        // The loaded project is destroyed at the end of this pass, so the context must let go of
        // the pointer first.
        m_context.projects.clear();
    }
}
