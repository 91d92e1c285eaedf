/*
 * Exercises CHarloModelData in memory: its groups, bands, cavity pairs, curves, keyed values and
 * the worker it owns. Tests that need cavities and SYSTEMs start from ModelFixture and choose a
 * target cavity, sometimes also a source, because levels, curves and SYSTEM lookups depend on that
 * current pair. Kind 1 selects the structural group and kind 2 the acoustic one. Fakes replace the
 * calculation thread and the server connection, so stopping a worker and asking for server memory
 * can be tested without either.
 */
#include "ElementTestFixtures.h"

#include "core/CCasePcData.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloCalcThread.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Cabin (0), Trunk (1), Engine (2); bands 100..1000 Hz in third octaves; one input power.
class ModelFixture : public ::testing::Test {
protected:
    // The third argument makes the model build its link and both SYSTEM groups. SetUp needs the
    // link, and AddAcSystem needs the acoustic group.
    CHarloModelData model{QStringLiteral("M"), nullptr, true};
    void SetUp() override
    {
        AddCavities(model, {"Cabin", "Trunk", "Engine"});
        model.CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
        CZoStringList files;
        // Curve names take the base name of this file, so input power 0 shows up as [Road].
        files.Add(QStringLiteral("/p/Road.txt"));
        model.GetLink()->SetInputPowerFiles(files);
    }
    // The panel goes into parts-group list 2 under the SYSTEM's own name, and the SYSTEM is tied
    // to it by what AddPanel returns.
    CHarloSystem* AddAcSystem(const QString& name, int enabled, std::initializer_list<int> panelCavities)
    {
        auto* s = static_cast<CHarloSystem*>(model.GetSystemGroup(2)->AddSystem(name, 2));
        s->SetEnabled(enabled);
        s->AddPanel(AddPanel(model, 2, name, panelCavities));
        return s;
    }
};

// Stays running until Wait is called, so a test can tell whether the model both asks the worker to
// stop and waits for it.
class FakeThread : public IHarloCalcThread {
public:
    explicit FakeThread(bool* cancelled) : m_cancelled(cancelled) {}
    bool IsRunning() const override { return running; }
    void RequestCancel() override { *m_cancelled = true; }
    void Wait() override { running = false; }
    bool running = true;

private:
    // Points at a flag of the test, because the model owns this object and may have destroyed it
    // by the time the flag is checked.
    bool* m_cancelled;
};

class FakeConnection : public IHarloServerConnection {
public:
    bool IsConnected() const override { return connected; }
    int64_t GetProcessID() const override { return pid; }
    bool connected = true;
    // The test's own process, so a memory query finds a live process with a size above zero.
    int64_t pid = ::getpid();
};

} // namespace

TEST(ModelData, BuiltModelHasLinkGroupsAndLevel30)
{
    CHarloModelData model(QStringLiteral("M"), nullptr, true);
    // The positions matter below: the link comes first, then the acoustic group, then the
    // structural one.
    ASSERT_EQ(model.GetChildCount(), 3);
    EXPECT_EQ(model.GetChild(0)->GetID(), 89);
    EXPECT_EQ(model.GetChild(1)->GetID(), 92);
    EXPECT_EQ(model.GetChild(1)->GetName(), QStringLiteral("SYSTEM Group (AC)"));
    EXPECT_EQ(model.GetChild(2)->GetID(), 123);
    EXPECT_EQ(model.GetChild(2)->GetName(), QStringLiteral("SYSTEM Group (ST)"));
    EXPECT_EQ(GetProgressLevel(&model), 30);
    EXPECT_EQ(model.GetID(), 106);
    EXPECT_EQ(model.GetCalcLevelLimit(), 6);
    EXPECT_EQ(model.GetTargetCavity(), -1);
    EXPECT_TRUE(model.GetTargetCavityName().isNull());

    // Without the build argument no child is made, and the progress level is 0 instead of 30.
    CHarloModelData bare;
    EXPECT_EQ(bare.GetChildCount(), 0);
    EXPECT_EQ(GetProgressLevel(&bare), 0);
}

TEST(ModelData, NearestBandTiesGoDownUnlikeTheSharedLookup)
{
    CHarloModelData model;
    // No bands exist yet, so there is no index to return.
    EXPECT_EQ(model.GetNearestFreqIndex(150.0), -1);
    model.CreateOctaveManager(COctaveManager::kThirdOctave, 125.0, 200.0); // 125, 160, 200
    struct Case {
        double f;
        int band;
    } cases[] = {{150.0, 1}, {140.0, 0}, {142.5, 0}, {10.0, 0}, {5000.0, 2}, {180.0, 1}};
    // 142.5 lies 17.5 from both 125 and 160, and 180 lies 20 from both 160 and 200; both ties take
    // the lower band. 10 and 5000 lie outside the bands and get the first and the last one.
    for (const Case& c : cases)
        EXPECT_EQ(model.GetNearestFreqIndex(c.f), c.band) << c.f;
    // The same half-way frequency snaps upwards in the shared band lookup.
    EXPECT_EQ(FindNearestBand(142.5, model.GetOctaveManager()), 1);
}

TEST(ModelData, FreqRangeIsOrderedAndIgnoresNegatives)
{
    CHarloModelData model;
    EXPECT_EQ(model.GetFreqRangeStart(2), 0);
    EXPECT_EQ(model.GetFreqRangeEnd(2), 999);
    // Kind 2 keeps its bounds under keys 292 and 293. The reversed pair 20, 5 is swapped before it
    // is stored.
    model.SetFreqRange(2, 20, 5);
    EXPECT_EQ(model.GetZoStdDataList().GetInt(292), 5);
    EXPECT_EQ(model.GetZoStdDataList().GetInt(293), 20);
    // A negative start drops the value altogether: key 294 is not created, so the default stays in
    // force.
    model.SetFreqRange(1, -1, 5);
    EXPECT_EQ(model.GetZoStdDataList().Find(294), -1);
    model.SetFreqRange(1, 3, 4);
    EXPECT_EQ(model.GetFreqRangeStart(1), 3);
    EXPECT_EQ(model.GetFreqRangeEnd(1), 4);
    EXPECT_EQ(model.GetFreqRangeStart(2), 5);
}

TEST_F(ModelFixture, PairLevelGrowsTheMatrix)
{
    // No target is chosen, so there is no current pair to read.
    EXPECT_EQ(model.GetPairLevel(), -1);
    auto* s = new TAG_SUBSYSTEM;
    s->strName = QStringLiteral("Rear");
    model.GetSubsystemList(2).Add(s);
    model.SetTargetCavity(1);
    // Afterwards the matrix has a row and a column for each of the four cavities, with -1 in the
    // unused cells. No source is set, so the level goes to the target's diagonal cell [1][1].
    model.SetPairLevel(3);
    const LevelMatrix& m = model.GetLevelMatrix();
    ASSERT_EQ(m.GetSize(), 4);
    for (int r = 0; r < 4; ++r) {
        ASSERT_EQ(m[r].GetSize(), 4);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], r == 1 && c == 1 ? 3 : -1);
    }
    EXPECT_EQ(model.GetPairLevel(), 3);
    // With a source the pair is row target, column source, so the next level goes to [1][2] and
    // the diagonal cell keeps its 3.
    model.SetSourceCavity(2);
    EXPECT_EQ(model.GetPairLevel(), -1);
    model.SetPairLevel(5);
    EXPECT_EQ(model.GetLevelMatrix()[1][2], 5);
    EXPECT_EQ(model.GetLevelMatrix()[1][1], 3);
}

TEST_F(ModelFixture, SystemsOnTargetNeedThePanelToTouchTargetAndSource)
{
    CHarloSystem* roof = AddAcSystem(QStringLiteral("Roof"), 1, {0});
    CHarloSystem* wall = AddAcSystem(QStringLiteral("Wall"), 1, {0, 1});
    model.SetTargetCavity(0);
    EXPECT_TRUE(model.IsSystemOnTarget(roof));
    EXPECT_TRUE(model.IsSystemOnTarget(wall));
    // A panel must now touch both cavity 0 and cavity 1. Roof touches only 0 and drops out, while
    // Wall touches both.
    model.SetSourceCavity(1);
    EXPECT_FALSE(model.IsSystemOnTarget(roof));
    EXPECT_TRUE(model.IsSystemOnTarget(wall));
    EXPECT_FALSE(model.IsSystemOnTarget(nullptr));
    // Kind 1 gives true although the structural group has no SYSTEM yet. Kind 2 looks the SYSTEM
    // up by index, so the unknown index 7 gives false.
    EXPECT_TRUE(model.IsSystemIndexOnTarget(0, 1));
    EXPECT_FALSE(model.IsSystemIndexOnTarget(0, 2));
    EXPECT_TRUE(model.IsSystemIndexOnTarget(1, 2));
    EXPECT_FALSE(model.IsSystemIndexOnTarget(7, 2));

    // A structural SYSTEM counts as on the target even without a panel.
    auto* st = static_cast<CHarloSystem*>(model.GetSystemGroup(1)->AddSystem(QStringLiteral("Pillar"), 1));
    EXPECT_TRUE(model.IsSystemOnTarget(st));

    EXPECT_FALSE(model.IsPartsGroupOnCavity(0, 0, 3, 2)); // unknown mode
    EXPECT_FALSE(model.IsPartsGroupOnCavity(9, 0, 2, 2));
    EXPECT_FALSE(model.IsPartsGroupOnCavity(0, 0, 2, 5));
    // Mode 1 searches the plates. Roof's only cavity is 0, so the match for 4 comes from the plate
    // added here.
    model.GetPartsGroupList(2)[0]->plates.Add(4);
    EXPECT_TRUE(model.IsPartsGroupOnCavity(0, 4, 1, 2));
}

TEST_F(ModelFixture, MinSystemLevelTable)
{
    model.SetTargetCavity(0);
    model.SetPairLevel(2);
    struct Case {
        const char* what;
        int roofEnabled;
        int roofCell;
        int wallEnabled;
        int wallCell;
        int wallCavity;
        int expected;
    } cases[] = {
        {"no enabled SYSTEM: the pair level", 0, 4, 0, 4, 0, 2},
        {"enabled but none on the target", 0, 4, 1, 4, 2, -1},
        {"lowest of those on the target", 1, 4, 1, 3, 0, 3},
        {"off-target SYSTEMs do not count", 1, 4, 1, 1, 2, 4},
        {"lowest 0 falls back to the pair level", 1, 0, 1, 5, 0, 2},
    };
    // In the third row the result is min(4, 3) = 3. In the fourth, Wall's level 1 belongs to
    // cavity 2 and is ignored, which leaves 4. In the last, min(0, 5) = 0 is replaced by the pair
    // level 2.
    for (const Case& c : cases) {
        // SYSTEMs and panels are removed together, so every row starts with Roof as the first
        // entry of both lists.
        model.GetSystemGroup(2)->RemoveAll();
        model.GetPartsGroupList(2).RemoveAll();
        CHarloSystem* roof = AddAcSystem(QStringLiteral("Roof"), c.roofEnabled, {0});
        CHarloSystem* wall = AddAcSystem(QStringLiteral("Wall"), c.wallEnabled, {c.wallCavity});
        // The level goes into the SYSTEM's cell for the current pair, so the target has to be
        // chosen beforehand.
        roof->SetCalculatedLevel(c.roofCell);
        wall->SetCalculatedLevel(c.wallCell);
        EXPECT_EQ(model.GetMinSystemLevel(2), c.expected) << c.what;
    }
}

TEST_F(ModelFixture, SystemsLevelAndGroupResults)
{
    COctaveManager* bands = model.GetOctaveManager();
    model.SetTargetCavity(0);
    CHarloSystem* on = AddAcSystem(QStringLiteral("On"), 1, {0});
    CHarloSystem* off = AddAcSystem(QStringLiteral("Off"), 0, {0});
    on->SetCalculatedLevel(3);
    off->SetCalculatedLevel(3);
    on->SetMark(1);
    // With false, the disabled SYSTEM is left alone. For the enabled one the level reaches cells
    // outside the current pair too, as [2][2] shows, and its mark is cleared.
    model.SetSystemsLevel(2, false, 1);
    EXPECT_EQ(on->GetLevelMatrix()[2][2], 1);
    EXPECT_EQ(off->GetLevelMatrix()[0][0], 3);
    EXPECT_EQ(on->GetMark(), 0);
    model.SetSystemsLevel(2, true, 0);
    EXPECT_EQ(off->GetLevelMatrix()[0][0], 0);

    CZoFunc* parts = on->GetOrAddPartsEtl(bands, 0);
    // A curve attaches itself to the parent it is given, so the pointer need not be kept here.
    new CZoFunc(QStringLiteral("2) Insulation"), 0, parts, 4);
    on->GetOrAddMiddleTargetEtls(bands);
    CZoFunc* etl = on->GetOrAddSystemEtl(false, bands);
    new CZoFunc(QStringLiteral("2) Insulation"), 0, etl, 4);
    on->SetCalculatedLevel(4);
    // The Parts ETL object survives and loses only its children, so pointers to it stay valid. The
    // middle-target curves are removed and the level goes back to 0.
    model.ClearGroupResults(model.GetSystemGroup(2));
    EXPECT_EQ(on->GetPartsEtl(0), parts);
    EXPECT_EQ(parts->GetChildCount(), 0);
    EXPECT_EQ(on->GetMiddleTargetEtls(), nullptr);
    EXPECT_EQ(etl->GetChildCount(), 1); // the SYSTEM ETL keeps its components
    EXPECT_EQ(on->GetLevelMatrix()[0][0], 0);
}

TEST_F(ModelFixture, ResetAllPairsSkipsInputCavities)
{
    // Cavity 2 is marked as input before both diagonal cells get level 4, so the reset can be seen
    // to clear one cell and leave the other.
    model.GetSubsystemList(2)[2]->nInput = 1;
    model.SetTargetCavity(0);
    model.SetPairLevel(4);
    model.SetTargetCavity(2);
    model.SetPairLevel(4);
    model.ResetAllPairs();
    const LevelMatrix& m = model.GetLevelMatrix();
    EXPECT_EQ(m[0][0], -1);
    EXPECT_EQ(m[2][2], 4); // an input cavity is never a pair
}

TEST_F(ModelFixture, FlankingEtlNeedsAnEnabledSystem)
{
    CHarloSystem* roof = AddAcSystem(QStringLiteral("Roof"), 0, {0});
    model.SetTargetCavity(0);
    model.SetSourceCavity(1);
    // The curve exists while Roof is still disabled, so the first check fails because of the flag
    // alone, and enabling Roof is enough to change the answer.
    roof->GetOrAddSystemEtl(true, model.GetOctaveManager());
    EXPECT_FALSE(model.HasFlankingSystemEtl(0, 1, 2)); // not enabled
    roof->SetEnabled(1);
    EXPECT_TRUE(model.HasFlankingSystemEtl(0, 1, 2));
    // A source is required, and kind 1 has no SYSTEM that could hold such a curve.
    EXPECT_FALSE(model.HasFlankingSystemEtl(0, -1, 2));
    EXPECT_FALSE(model.HasFlankingSystemEtl(0, 1, 1));
}

TEST_F(ModelFixture, SplFunctionsNeedATargetAndMatchingBands)
{
    EXPECT_EQ(model.GetSplFunc(0), nullptr);
    model.SetTargetCavity(0);
    CZoFunc* spl = model.GetOrAddSplFunc(0);
    ASSERT_NE(spl, nullptr);
    EXPECT_EQ(spl->GetName(), QStringLiteral("SPL[Road]-Cabin"));
    EXPECT_EQ(spl->GetID(), 96);
    // 100 to 1000 Hz in third octaves makes 11 bands, with one value for each.
    EXPECT_EQ(spl->GetDataCount(), 11);
    EXPECT_DOUBLE_EQ(spl->DataIndex(0), 100.0);
    EXPECT_EQ(model.GetSplFunc(0), spl);
    // Only one input power file is set, so 0 is the only valid index.
    EXPECT_EQ(model.GetOrAddSplFunc(1), nullptr);
    EXPECT_EQ(model.GetOrAddSplFunc(-1), nullptr);

    model.SetTargetCavity(-1);
    EXPECT_EQ(model.GetSplFunc(0), nullptr); // even though it exists

    model.SetTargetCavity(0);
    // The number of values must equal the number of bands: 5 is refused and 11 accepted. The
    // values are copied into the existing curve, whose address stays the same, so the argument can
    // live on the stack.
    CZoFunc wrong(QStringLiteral("x"), 5);
    EXPECT_EQ(model.SetSplFunc(0, &wrong), nullptr);
    CZoFunc right(QStringLiteral("x"), 11);
    right.DataValue(3) = 61.5;
    EXPECT_EQ(model.SetSplFunc(0, &right), spl);
    EXPECT_DOUBLE_EQ(spl->DataValue(3), 61.5);
}

TEST_F(ModelFixture, CaseDataByKind)
{
    model.SetTargetCavity(0);
    CZoSubsystemTable table;
    table.Add(QStringLiteral("Dash-F"));
    table.Add(QStringLiteral("Cabin-"));
    // Three values do not fit the model's 11 bands, so no case is created.
    CZoVecFunc wrong(QStringLiteral("v"), table, 3);
    EXPECT_EQ(model.AddCaseData(0, 0, &wrong), nullptr);
    CZoVecFunc values(QStringLiteral("v"), table, 11);
    // Kinds 0 and 1 share a class and are told apart by name and type id. The ids do not follow
    // the kinds: 0 gives 126 and 1 gives 125.
    struct Case {
        int kind;
        const char* name;
        int type;
        const CRuntimeClass* cls;
    } cases[] = {
        {0, "Output PC[Road]-Cabin", 126, RUNTIME_CLASS(CCasePcData)},
        {1, "Input PC[Road]-Cabin", 125, RUNTIME_CLASS(CCasePcData)},
        {2, "Output TP[Road]-Cabin", 127, RUNTIME_CLASS(CCaseTpData)},
        {3, "Output AP[Road]-Cabin", 128, RUNTIME_CLASS(CCaseApData)},
    };
    for (const Case& c : cases) {
        // Each kind must still be missing here, so data added for an earlier kind must not be
        // found in its place.
        EXPECT_EQ(model.GetCaseData(0, c.kind), nullptr);
        CMElement* data = model.AddCaseData(0, c.kind, &values);
        ASSERT_NE(data, nullptr) << c.kind;
        EXPECT_EQ(data->GetName(), QString::fromLatin1(c.name));
        EXPECT_EQ(data->GetID(), c.type);
        EXPECT_TRUE(data->IsKindOf(c.cls));
        EXPECT_EQ(model.GetCaseData(0, c.kind), data);
        EXPECT_EQ(model.AddCaseData(0, c.kind, &values), data); // the existing case gets the values
    }
    EXPECT_EQ(model.AddCaseData(0, 4, &values), nullptr);
    EXPECT_EQ(model.GetCaseData(0, 4), nullptr);
    EXPECT_EQ(model.AddCaseData(1, 0, &values), nullptr);
    model.SetTargetCavity(-1);
    EXPECT_EQ(model.GetCaseData(0, 0), nullptr);
}

TEST_F(ModelFixture, ReplacingGroupIsMadeOnceWithTheModelsState)
{
    model.SetTargetCavity(1);
    model.SetSourceCavity(2);
    EXPECT_EQ(model.GetReplacingSystemGroup(), nullptr);
    // The new group takes over the current target and source, and asking again returns the same
    // object.
    CHarloSystemGroup* g = model.GetOrAddReplacingSystemGroup();
    EXPECT_EQ(model.GetOrAddReplacingSystemGroup(), g);
    EXPECT_EQ(g->GetName(), QStringLiteral("Replacing ETL SYSTEM Group"));
    EXPECT_EQ(g->GetID(), 112);
    EXPECT_EQ(g->GetTargetCavity(), 1);
    EXPECT_EQ(g->GetSourceCavity(), 2);
    // The group refers to the model's list by address, not to a copy, so later changes to the
    // cavities reach it.
    EXPECT_EQ(g->GetSubsystemList(2), &model.GetSubsystemList(2));
    // A change of the pair is passed on to the replacing group as well as to the structural one.
    model.SetSourceCavity(-1);
    EXPECT_EQ(g->GetSourceCavity(), -1);
    EXPECT_EQ(model.GetSystemGroup(1)->GetSourceCavity(), -1);
    model.SetTargetCavity(0);
    EXPECT_EQ(g->GetTargetCavity(), 0);
    EXPECT_EQ(model.GetSystemGroup(1)->GetTargetCavity(), 0);
}

TEST_F(ModelFixture, FacesPartsGroupsAndEntries)
{
    auto& faces = model.GetCavityFaceList();
    // The fields are face number, first cavity, second cavity and flag, with -1 for no second
    // cavity.
    faces.Add(new TAG_CAVITYFACE{4, 0, 1, 0});
    faces.Add(new TAG_CAVITYFACE{5, 1, 0, 0});
    faces.Add(new TAG_CAVITYFACE{6, 2, -1, 0});
    // The argument is the face number, not the position in the list.
    EXPECT_EQ(model.GetCavityFace(5), faces[1]);
    EXPECT_EQ(model.GetCavityFace(9), nullptr);
    // The order of the cavities does not matter: 1, 0 finds the face stored as 0, 1. Faces 4 and 5
    // both match, and the first is returned.
    EXPECT_EQ(model.FindCavityFace(1, 0), faces[0]);
    EXPECT_EQ(model.FindCavityFace(0, 2), nullptr);
    CZoArray<int> out{99};
    model.GetCavityFaces(0, 1, out);
    EXPECT_EQ(out, (CZoArray<int>{99, 4, 5})); // appends
    model.GetFacesOfCavity(2, out);
    EXPECT_EQ(out, CZoArray<int>{6}); // clears first

    auto* g = new TAG_PARTSGROUP;
    g->strNumber = QStringLiteral("P7");
    g->strName = QStringLiteral("Dash");
    model.GetPartsGroupList(1).Add(g);
    EXPECT_EQ(model.FindPartsGroupByName(QStringLiteral("Dash"), 1), 0);
    EXPECT_EQ(model.FindPartsGroupByName(QStringLiteral("Dash"), 2), -1);
    EXPECT_EQ(model.FindPartsGroupByNumber(QStringLiteral("P7"), 1), 0);
    EXPECT_EQ(model.FindSubsystem(QStringLiteral("Trunk"), 2), 1);
    EXPECT_EQ(model.FindSubsystem(QStringLiteral("trunk"), 2), -1);
    // Returns the number of cavities in the list, here 3, after setting their input flag.
    EXPECT_EQ(model.SetInputFlags(2, 1), 3);
    EXPECT_EQ(model.GetSubsystemList(2)[1]->nInput, 1);

    model.AddPartEntry(QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3"),
                       QStringLiteral("t4"));
    EXPECT_EQ(model.GetPartEntryList(0)->GetAt(0), QStringLiteral("t0"));
    EXPECT_EQ(model.GetPartEntryList(1)->GetAt(0), QStringLiteral("t1"));
    EXPECT_EQ(model.GetPartEntryList(2)->GetAt(0), QStringLiteral("t2"));
    EXPECT_EQ(model.GetPartEntryList(3)->GetAt(0), QStringLiteral("t4(t3)"));
    // A layer without both material texts shows what it has, never "()".
    const struct {
        const char *t2, *t3, *t4, *display;
    } shown[] = {{"PU foam", "", "", "PU foam"}, {"PU foam", "15 mm", "", "15 mm"}, {"PU foam", "", "Foam", "Foam"}};
    for (const auto& c : shown) {
        model.AddPartEntry(QStringLiteral("101"), QStringLiteral("Carpet"), QLatin1String(c.t2), QLatin1String(c.t3),
                           QLatin1String(c.t4));
        const CZoStringList* display = model.GetPartEntryList(3);
        EXPECT_EQ(display->GetAt(display->GetCount() - 1), QLatin1String(c.display));
    }
    EXPECT_EQ(model.GetPartEntryList(6), nullptr);
    EXPECT_EQ(model.GetOutputLevelFlag(0), 0);
    model.GetOutputLevelFlags().Add(1);
    EXPECT_EQ(model.GetOutputLevelFlag(0), 1);
    // An index outside the flags reads as 0, so callers cannot tell it from a flag that is not
    // set.
    EXPECT_EQ(model.GetOutputLevelFlag(-1), 0);
}

TEST(ModelData, KeyedDefaults)
{
    // A value missing from the keyed list has a default that depends on its meaning: model ids
    // read as -1, levels and types as 0, and texts as null.
    CHarloModelData model;
    EXPECT_EQ(model.GetMiddleTargetLevel(), 0);
    EXPECT_EQ(model.GetEtlSourceModelId(), -1);
    EXPECT_EQ(model.GetReplacedBaseModelId(), -1);
    EXPECT_EQ(model.GetSourceType(), 0);
    EXPECT_TRUE(model.GetCorvelProjectFile().isNull());
    EXPECT_TRUE(model.GetCorvelHseaModel().isNull());
    EXPECT_EQ(model.GetCorvelExteriorEnv(), 0);
    EXPECT_TRUE(model.GetQuillProjectFile().isNull());
    model.SetCorvelProjectFile(QStringLiteral("a.cvp"));
    model.SetSourceType(1);
    // The literal keys tie each setter to its place in the keyed list.
    EXPECT_EQ(model.GetZoStdDataList().GetString(30), QStringLiteral("a.cvp"));
    EXPECT_EQ(model.GetZoStdDataList().GetInt(271), 1);
}

TEST(ModelData, CalculationItemIsAskedToStopNeverKilled)
{
    CHarloModelData model;
    // A model without a worker counts as done.
    EXPECT_TRUE(model.IsCalcThreadDone());
    bool cancelled = false;
    auto thread = std::make_unique<FakeThread>(&cancelled);
    FakeThread* raw = thread.get();
    // The model takes ownership here. The raw pointer is kept only for comparison and is not used
    // once TerminateCalcThread has run.
    model.AttachCalcThread(std::move(thread));
    EXPECT_FALSE(model.IsCalcThreadDone());
    EXPECT_EQ(model.GetCalcThread(), raw);
    model.TerminateCalcThread();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(model.IsCalcThreadDone());
    EXPECT_EQ(model.GetCalcThread(), nullptr);

    FakeConnection connection;
    // Calculation state 3, a live connection and a nonzero process id are all needed. Each is
    // missing in turn below, and the answer is then 0.
    model.SetServerConnection(&connection);
    EXPECT_EQ(model.GetServerMemory(), 0); // state is not 3
    model.SetCalcState(3);
    const int64_t memory = model.GetServerMemory();
    EXPECT_GT(memory, 0);
    // For example, a process of 5000 kB reads as 2 * 5000 * 1024 = 10240000 bytes, which is a
    // multiple of 2048.
    EXPECT_EQ(memory % 2048, 0); // twice a size in kB
    connection.connected = false;
    EXPECT_EQ(model.GetServerMemory(), 0);
    connection.connected = true;
    connection.pid = 0;
    EXPECT_EQ(model.GetServerMemory(), 0);
}

TEST(ModelData, DestroyingAModelStopsItsWorker)
{
    bool cancelled = false;
    {
        // The inner block ends the model's life while the flag outside it can still be read.
        CHarloModelData model;
        model.AttachCalcThread(std::make_unique<FakeThread>(&cancelled));
    }
    EXPECT_TRUE(cancelled);
}
