/*
 * Checks CHarloProject through its public calls, from a fresh project's contents to saving,
 * loading and handing older data to a loader. All tests but the last start from
 * CHarloProject(true), whose models "Target" and "Default" sit at indices 0 and 1, so the next one
 * added lands at index 2. Several settings are read both through a getter and straight from the
 * keyed list, which pins the numeric keys too. Order counts in the frequency tests: a model gets
 * an octave manager, RefreshFreqBands hands its bands to the project, and only then do limits and
 * ranges resolve to bands.
 */
#include "ElementTestFixtures.h"

#include "core/CHarloSystemGroup.h"
#include "core/HarloIds.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

TEST(Project, NewProjectShape)
{
    CHarloProject project(true);
    EXPECT_EQ(project.GetName(), QStringLiteral("Harlo Project"));
    EXPECT_EQ(project.GetID(), 0);
    EXPECT_EQ(GetProgressLevel(&project), 10);
    ASSERT_NE(project.GetModelGroup(), nullptr);
    EXPECT_EQ(project.GetModelGroup()->GetName(), QStringLiteral("Model Data Group"));
    EXPECT_EQ(project.GetModelGroup()->GetID(), 105);
    ASSERT_EQ(project.GetModelCount(), 2);
    struct Expect {
        const char* name;
        int order;
        int id;
    } expected[] = {{"Target", 1, 1}, {"Default", 2, 2}};
    for (int i = 0; i < 2; ++i) {
        const CHarloModelData* m = project.GetModel(i);
        EXPECT_EQ(m->GetName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(m->GetDisplayOrder(), expected[i].order);
        EXPECT_EQ(m->GetModelId(), expected[i].id);
        EXPECT_EQ(GetProgressLevel(m), 40);
    }
    // The index just past the end and a negative one both give null, so callers can probe without
    // checking the count first.
    EXPECT_EQ(project.GetModel(2), nullptr);
    EXPECT_EQ(project.GetModel(-1), nullptr);
    EXPECT_EQ(project.GetCurrentSource(), -1);

    // With false the constructor builds neither models nor the group and leaves the progress level
    // at 0, which suits a project about to be filled by Serialize.
    CHarloProject empty(false);
    EXPECT_EQ(empty.GetModelCount(), 0);
    EXPECT_EQ(empty.GetModelGroup(), nullptr);
    EXPECT_EQ(GetProgressLevel(&empty), 0);
}

TEST(Project, ModelIdsGrowFromTheHighestAndTheFirstTwoStay)
{
    CHarloProject project(true);
    // Raising the id to 7 leaves a gap after 1. The next id is the highest plus one, 8, not the
    // model count plus one, 3, and the gap is not filled.
    project.GetModel(1)->SetModelId(7);
    // An empty name adds a new model and derives its name from the new id. A name that exists
    // returns the model already there, as the call with "Target" shows below.
    CHarloModelData* added = project.GetOrAddModel(QString());
    EXPECT_EQ(added->GetModelId(), 8);
    EXPECT_EQ(added->GetName(), QStringLiteral("Model ID#8"));
    EXPECT_EQ(added->GetDisplayOrder(), 0);
    EXPECT_EQ(project.FindModelById(8), 2);
    EXPECT_EQ(project.FindModelById(3), -1);
    EXPECT_EQ(project.GetOrAddModel(QStringLiteral("Target")), project.GetModel(0));
    EXPECT_EQ(project.FindModel(QString()), -1);
    EXPECT_EQ(project.FindModel(QStringLiteral("target")), -1);

    // The model starts without a parent or a useful id. AddModel returns its index 3, gives it id
    // 9 (one above 8) and makes the project's model group its parent.
    auto* extra = new CHarloModelData(QStringLiteral("X"), nullptr, false);
    EXPECT_EQ(project.AddModel(extra), 3);
    EXPECT_EQ(extra->GetModelId(), 9);
    EXPECT_EQ(extra->GetParent(), project.GetModelGroup());

    // Indices 0 and 1 cannot be deleted, so all four models remain. Deleting index 2 removes
    // "Model ID#8" and moves extra from 3 down to 2; index 5 is out of range and ignored.
    project.DeleteModel(0);
    project.DeleteModel(1);
    EXPECT_EQ(project.GetModelCount(), 4);
    project.DeleteModel(2);
    EXPECT_EQ(project.GetModelCount(), 3);
    EXPECT_EQ(project.GetModel(2), extra);
    project.DeleteModel(5);
    EXPECT_EQ(project.GetModelCount(), 3);
}

TEST(Project, SwapModelsKeepsIdsAndOrdersWithThePositions)
{
    CHarloProject project(true);
    project.GetOrAddModel(QStringLiteral("C"))->SetDisplayOrder(5);
    CHarloModelData* d = project.GetOrAddModel(QStringLiteral("D"));
    d->SetDisplayOrder(7);
    CHarloModelData* def = project.GetModel(1);
    // D comes in with id 4 and order 7, Default with id 2 and order 2. The objects change places
    // while id and order stay with the position, so D ends with 2 and 2 and Default with 4 and 7.
    project.SwapModels(3, 1);
    EXPECT_EQ(project.GetModel(1), d);
    EXPECT_EQ(d->GetModelId(), 2);
    EXPECT_EQ(d->GetDisplayOrder(), 2);
    EXPECT_EQ(project.GetModel(3), def);
    EXPECT_EQ(def->GetModelId(), 4);
    EXPECT_EQ(def->GetDisplayOrder(), 7);
    EXPECT_EQ(project.GetModelCount(), 4);

    // An index swapped with itself, a negative one and one equal to the count of 4 all leave the
    // models where they are.
    project.SwapModels(2, 2);
    project.SwapModels(-1, 2);
    project.SwapModels(1, 4);
    EXPECT_EQ(project.GetModel(1), d);
    EXPECT_EQ(project.GetModel(2)->GetName(), QStringLiteral("C"));
}

TEST(Project, KeyedSettingDefaults)
{
    CHarloProject project(true);
    // Pairs each getter and setter with the key it must use and the value read while that key is
    // absent. The keys are part of the stored data, so changing one would lose the setting in
    // existing projects.
    struct IntCase {
        const char* what;
        int (CHarloProject::*get)() const;
        void (CHarloProject::*set)(int);
        int key;
        int def;
    } ints[] = {
        {"sort mode", &CHarloProject::GetSortMode, &CHarloProject::SetSortMode, 259, 0},
        {"compare model", &CHarloProject::GetCompareModel, &CHarloProject::SetCompareModel, 260, 0},
        {"manual scale", &CHarloProject::GetManualScale, &CHarloProject::SetManualScale, 264, 0},
        {"left/right", &CHarloProject::GetLeftRightAveraging, &CHarloProject::SetLeftRightAveraging, 268, 0},
        {"target", &CHarloProject::GetTargetModel, &CHarloProject::SetTargetModel, 274, -1},
        {"horizontal axis", &CHarloProject::GetHorizontalAxis, &CHarloProject::SetHorizontalAxis, 275, 0},
        {"error bars", &CHarloProject::GetShowErrorBars, &CHarloProject::SetShowErrorBars, 276, 1},
        {"fix colours", &CHarloProject::GetFixColorRange, &CHarloProject::SetFixColorRange, 280, 0},
        {"colour min", &CHarloProject::GetColorRangeMin, &CHarloProject::SetColorRangeMin, 281, 0},
        {"colour max", &CHarloProject::GetColorRangeMax, &CHarloProject::SetColorRangeMax, 282, 0},
        {"Corvel project", &CHarloProject::GetMakeCorvelProject, &CHarloProject::SetMakeCorvelProject, 283, 0},
        {"all cavities", &CHarloProject::GetCalcAllCavities, &CHarloProject::SetCalcAllCavities, 284, 1},
        {"model sort", &CHarloProject::GetModelSortMode, &CHarloProject::SetModelSortMode, 296, 3},
    };
    for (const IntCase& c : ints) {
        // The default has to be read before the setter runs, because afterwards the key exists.
        EXPECT_EQ((project.*c.get)(), c.def) << c.what;
        (project.*c.set)(c.def + 17);
        // Adding 17 makes the written value differ from the default, for example -1 becomes 16.
        // The fallback -99 matches no expected value, so a setter writing to another key is
        // noticed.
        EXPECT_EQ(project.GetZoStdDataList().GetInt(c.key, -99), c.def + 17) << c.what;
        EXPECT_EQ((project.*c.get)(), c.def + 17) << c.what;
    }
    EXPECT_EQ(project.GetErrorLimit(), 0.0);
    EXPECT_EQ(project.GetThicknessStep(), 5.0);
    // Both start at -1, which is neither default, so an output left unwritten would fail.
    double lo = -1, hi = -1;
    project.GetScaleRange(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 100.0);
    project.SetScaleRange(-5, 30);
    EXPECT_EQ(project.GetZoStdDataList().GetDouble(265), -5.0);
    EXPECT_EQ(project.GetZoStdDataList().GetDouble(266), 30.0);
}

TEST(Project, ReferenceModelIsClampedAndCheckedOnWrite)
{
    CHarloProject project(true);
    // The third model makes 0 to 2 the valid indices, so the stored 5 reads as 2 and the stored -3
    // as 0.
    project.GetOrAddModel(QStringLiteral("C"));
    struct Case {
        int stored;
        int read;
    } cases[] = {{5, 2}, {-3, 0}, {1, 1}};
    for (const Case& c : cases) {
        // Written straight to the list, since the setter would refuse 5 and -3 and the clamping on
        // read would go untested.
        project.GetZoStdDataList().SetInt(267, c.stored);
        EXPECT_EQ(project.GetReferenceModel(), c.read) << c.stored;
    }
    project.SetReferenceModel(2);
    EXPECT_EQ(project.GetZoStdDataList().GetInt(267), 2);
    // Out-of-range writes are dropped, not clamped: the stored value stays at 2.
    project.SetReferenceModel(3);
    project.SetReferenceModel(-1);
    EXPECT_EQ(project.GetZoStdDataList().GetInt(267), 2);
}

TEST(Project, ProgressLevelRaiseAndSet)
{
    CHarloProject project(true);
    SetProgressLevel(&project, 70);
    // Raising succeeds only for a strictly higher level, so 40 and 70 are both refused at 70.
    // Setting may also lower it.
    EXPECT_FALSE(RaiseProgressLevel(&project, 40));
    EXPECT_EQ(GetProgressLevel(&project), 70);
    EXPECT_FALSE(RaiseProgressLevel(&project, 70));
    SetProgressLevel(&project, 40);
    EXPECT_EQ(GetProgressLevel(&project), 40);
    EXPECT_TRUE(RaiseProgressLevel(&project, 80));
    EXPECT_EQ(GetProgressLevel(&project), 80);
}

TEST(Project, NameMapping)
{
    CHarloProject project(true);
    project.GetOrAddModel(QStringLiteral("C"));
    // Names correspond by position within one list number: "Roof" in model 1 pairs with "Roof C"
    // in model 2, and "Floor" with an empty entry.
    project.GetNameList(0, 1)->Add(QStringLiteral("Roof"));
    project.GetNameList(0, 1)->Add(QStringLiteral("Floor"));
    project.GetNameList(0, 2)->Add(QStringLiteral("Roof C"));
    project.GetNameList(0, 2)->Add(QString());
    project.GetNameList(4, 2)->Add(QStringLiteral("Cab"));

    QString out = QStringLiteral("untouched");
    // Two failures must be told apart: an unknown name leaves the output alone, while a known name
    // with an empty counterpart clears it. Both return false.
    EXPECT_FALSE(project.MapName(out, 2, 0, QStringLiteral("Door")));
    EXPECT_EQ(out, QStringLiteral("untouched"));
    EXPECT_FALSE(project.MapName(out, 2, 0, QStringLiteral("Floor")));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(project.MapName(out, 2, 0, QStringLiteral("Roof")));
    EXPECT_EQ(out, QStringLiteral("Roof C"));
    EXPECT_TRUE(project.MapName(out, 1, 0, QStringLiteral("Roof")));
    EXPECT_EQ(out, QStringLiteral("Roof"));
    EXPECT_EQ(project.GetNameList(6, 1), nullptr);
    EXPECT_EQ(project.GetNameList(0, 9), nullptr);

    // Clearing list 0 leaves list 4 with its entry; -1 is not tied to one list and empties list 4
    // as well.
    project.ClearNameLists(0);
    EXPECT_EQ(project.GetNameList(0, 2)->GetCount(), 0);
    EXPECT_EQ(project.GetNameList(4, 2)->GetCount(), 1);
    project.ClearNameLists(-1);
    EXPECT_EQ(project.GetNameList(4, 2)->GetCount(), 0);
}

TEST(Project, SystemGroupsByKind)
{
    CHarloProject project(true);
    // Kind 1 leads to the group with id 123, while 2 and 0 both lead to 92. A model index that
    // does not exist gives null.
    EXPECT_EQ(project.GetSystemGroup(1, 1)->GetID(), 123);
    EXPECT_EQ(project.GetSystemGroup(2, 1)->GetID(), 92);
    EXPECT_EQ(project.GetSystemGroup(0, 1)->GetID(), 92);
    EXPECT_EQ(project.GetSystemGroup(2, 5), nullptr);
}

TEST(Project, FrequencyLimitsSnapToBandCentres)
{
    CHarloProject project(true);
    // Without bands there is nothing to snap to: the pointer is null and the limit reads 0.
    EXPECT_EQ(project.GetFreqBands(), nullptr);
    EXPECT_EQ(project.GetFreqLower(2), 0.0);
    project.GetModel(1)->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 2000.0);
    project.RefreshFreqBands();
    ASSERT_NE(project.GetFreqBands(), nullptr);
    EXPECT_EQ(project.GetFreqLower(2), 100.0);
    EXPECT_EQ(project.GetFreqUpper(1), 2000.0);

    struct Case {
        int kind;
        double f1, f2;
        double lower, upper;
        int lowerIndex, upperIndex;
    } cases[] = {
        {2, 1000, 200, 200, 1000, 3, 10},
        {2, 190, 1100, 200, 1000, 3, 10},
        {1, 112.5, 112.5, 125, 125, 1, 1}, // half-way snaps upwards
        {1, 20, 5000, 100, 2000, 0, 13},  // outside the table: the end bands
    };
    for (const Case& c : cases) {
        project.SetFreqLimits(c.kind, c.f1, c.f2);
        EXPECT_EQ(project.GetFreqLower(c.kind), c.lower) << c.f1;
        EXPECT_EQ(project.GetFreqUpper(c.kind), c.upper) << c.f2;
        EXPECT_EQ(project.GetFreqLowerIndex(c.kind), c.lowerIndex);
        EXPECT_EQ(project.GetFreqUpperIndex(c.kind), c.upperIndex);
    }
    // The project's limits are reals, the model's range keys integers: both coexist.
    project.SetFreqRange(2, 2, 6);
    // The 200 is still the lower limit set by the second row of the table. The range 2 to 6 holds
    // band indices and went to model 1 under the same key number.
    EXPECT_EQ(project.GetZoStdDataList().GetDouble(292), 200.0);
    EXPECT_EQ(project.GetModel(1)->GetZoStdDataList().GetInt(292), 2);
    EXPECT_EQ(project.GetFreqRangeStart(2), 2);
    EXPECT_EQ(project.GetFreqRangeEnd(2), 6);
}

TEST(Project, SyncFreqRangeMapsByNearestCentre)
{
    CHarloProject project(true);
    project.GetModel(1)->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 2000.0);
    project.GetModel(0)->CreateOctaveManager(COctaveManager::kOctave, 125.0, 2000.0); // 125 .. 2000
    // This model gets no octave manager, so its range must keep reading the defaults 0 and 999.
    CHarloModelData* noBands = project.GetOrAddModel(QStringLiteral("N"));
    project.RefreshFreqBands();

    project.SetFreqRange(2, 3, 9); // 200 Hz .. 800 Hz
    EXPECT_EQ(project.GetModel(0)->GetFreqRangeStart(2), 1); // 250 is nearer to 200 than 125
    EXPECT_EQ(project.GetModel(0)->GetFreqRangeEnd(2), 3);   // 1000 is nearer to 800 than 500
    EXPECT_EQ(noBands->GetFreqRangeStart(2), 0);              // no bands: nothing set
    EXPECT_EQ(noBands->GetFreqRangeEnd(2), 999);

    // The default end 999 lies beyond the bands and stands for the last one.
    project.SyncFreqRange(1);
    // Kind 1 was given no range here. Its start, band 0 at 100 Hz, goes to 125 Hz at index 0, and
    // its end, 2000 Hz, to index 4.
    EXPECT_EQ(project.GetModel(0)->GetFreqRangeStart(1), 0);
    EXPECT_EQ(project.GetModel(0)->GetFreqRangeEnd(1), 4);
}

TEST(Project, RoundTripRestoresGroupAndBands)
{
    CHarloProject project(true);
    project.GetModel(1)->CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
    project.GetModel(1)->SetComment(QStringLiteral("base"));
    project.GetOrAddModel(QStringLiteral("C"))->SetDisplayOrder(3);
    project.SetTargetModel(1);
    project.SetThicknessStep(2.5);
    project.SetCurrentSource(4);
    project.GetAverageFreqRanges().Add(AVEIFREQ{1, 3});
    SetProgressLevel(&project, 70);

    auto copy = RoundTrip(project);
    ASSERT_EQ(copy->GetModelCount(), 3);
    // The group pointer has to be found again after loading; it must be the copy's own child with
    // id 105.
    EXPECT_EQ(copy->GetModelGroup(), copy->FindOneChild(105));
    EXPECT_EQ(copy->GetModel(1)->GetComment(), QStringLiteral("base"));
    EXPECT_EQ(copy->GetModel(2)->GetDisplayOrder(), 3);
    EXPECT_EQ(copy->GetModel(2)->GetModelId(), 3);
    ASSERT_NE(copy->GetFreqBands(), nullptr);
    // The bands belong to the loaded model 1, so the project must point at that model's manager
    // without a call to RefreshFreqBands here. From 100 to 1000 Hz there are 11 third-octave
    // bands.
    EXPECT_EQ(copy->GetFreqBands(), copy->GetModel(1)->GetOctaveManager());
    EXPECT_EQ(copy->GetFreqBands()->GetFreqCount(), 11);
    EXPECT_EQ(copy->GetTargetModel(), 1);
    EXPECT_EQ(copy->GetThicknessStep(), 2.5);
    EXPECT_EQ(GetProgressLevel(copy.get()), 70);
    // Session state is not stored.
    EXPECT_EQ(copy->GetCurrentSource(), -1);
    EXPECT_TRUE(copy->GetAverageFreqRanges().IsEmpty());
}

TEST(Project, OldFormatNeedsItsLoader)
{
    QByteArray buffer;
    {
        // The inner block ends the storing archive before the buffer is read. It writes a schema
        // byte of 2 followed by one integer as the old payload.
        CArchive out(CArchive::store, &buffer);
        out << uint8_t(2) << int32_t(0);
    }
    // The loader is shared by all projects, so the previous one is kept and put back at the end;
    // otherwise later tests would run with this one.
    const CHarloProject::OldFormatLoader previous = CHarloProject::GetOldFormatLoader();
    CHarloProject::SetOldFormatLoader(nullptr);
    CHarloProject project(false);
    CArchive in(CArchive::load, &buffer);
    EXPECT_THROW(project.Serialize(in), CArchiveException);

    // The loader takes over after the schema byte and must consume the payload itself. It creates
    // the group with id 105, which GetModelGroup then finds, and stores the schema as progress
    // level to show that 2 was passed on.
    CHarloProject::SetOldFormatLoader([](CArchive& ar, CHarloProject& p, int schema) {
        int32_t v = 0;
        ar >> v;
        new CMElement(QStringLiteral("Model Data Group"), &p, 105);
        SetProgressLevel(&p, schema);
    });
    CHarloProject converted(false);
    // A second archive starts again at the beginning of the buffer, as the failed attempt has
    // already read from the first.
    CArchive in2(CArchive::load, &buffer);
    converted.Serialize(in2);
    EXPECT_NE(converted.GetModelGroup(), nullptr);
    EXPECT_EQ(GetProgressLevel(&converted), 2);
    CHarloProject::SetOldFormatLoader(previous);
}
