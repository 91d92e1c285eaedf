// The rules of the level and target-cavity dialogs of "Calculate ETLs", and the work a run
// counts from the level dialog's choice.

#include "etl/CDlgSelTargetCavity.h"
#include "etl/CDlgSetLevelToCalc.h"
#include "etl/CEtlCalc.h"
#include "etl/CEtlWorkEstimate.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/HarloIds.h"
#include "core/tests/HarloDocTestFixtures.h"

#include <gtest/gtest.h>

namespace {

/// A model whose one enabled acoustic and one enabled structural SYSTEM are calculated to `level`
/// (-1: not at all) for the target cavity 0.
void MakeModel(CHarloModelData& model, int level)
{
    model.CreateOctaveManager(COctaveManager::kThirdOctave, 100.0, 1000.0);
    for (const char* c : {"Cabin", "Trunk", "Engine"})
        model.GetSubsystemList(2).Add(MakeSubsystem(QString::fromLatin1(c), QLatin1String(c) == QLatin1String("Engine"), 0, 1.0, 1.0));
    auto* record = new TAG_PARTSGROUP;
    record->cavities1 = {0, 1};
    model.GetPartsGroupList(2).Add(record);
    model.EnsureSystemGroups();
    for (int kind : {1, 2}) {
        auto* s = static_cast<CHarloSystem*>(model.GetSystemGroup(kind)->AddSystem(QStringLiteral("S"), kind));
        s->SetEnabled(1);
        s->AddPanel(0);
    }
    model.SetTargetCavity(0);
    for (int kind : {1, 2}) {
        CHarloSystem* s = model.GetSystemGroup(kind)->GetSystem(0);
        s->SetCalculatedLevel(level);
        if (level >= 5)
            new CMElement(QStringLiteral("T"), s->GetOrAddMirelData(), 1); // the analysis' results
    }
}

std::unique_ptr<CHarloProject> MakeProject(std::initializer_list<int> levels)
{
    auto project = std::make_unique<CHarloProject>(true);
    int m = 0;
    for (int level : levels) {
        CHarloModelData* model = m < 2 ? project->GetModel(m) : project->GetModel(project->AddModel(new CHarloModelData(QStringLiteral("M%1").arg(m), nullptr, true)));
        MakeModel(*model, level);
        ++m;
    }
    project->SetTargetModel(0);
    project->SetCurrentSource(-1);
    return project;
}

} // namespace

TEST(LevelDialogTest, RowsShowHowFarEachModelIsCalculated)
{
    auto project = MakeProject({-1, -1, 3, 5});
    project->GetModel(2)->SetMiddleTargetLevel(2);
    CDlgSetLevelToCalc dlg(project.get(), {1, 2, 3}, 2);
    dlg.Init();
    ASSERT_EQ(dlg.Rows().size(), 3u);
    EXPECT_EQ(dlg.GetColumnCount(), 12);
    const auto& fresh = dlg.Rows()[0];
    EXPECT_EQ(fresh.name, QStringLiteral("Default"));
    EXPECT_TRUE(fresh.tick[3]);
    for (int c : {4, 6, 8, 10})
        EXPECT_EQ(fresh.status[c], QStringLiteral("Not Calculated")) << c;
    const auto& l3 = dlg.Rows()[1];
    EXPECT_FALSE(l3.tick[3]);
    EXPECT_EQ(l3.status[4], QStringLiteral("Calculated"));
    EXPECT_EQ(l3.status[6], QStringLiteral("Calculated"));
    EXPECT_EQ(l3.status[8], QStringLiteral("Not Calculated"));
    EXPECT_TRUE(l3.tick[11] && l3.tick[12]);
    EXPECT_EQ(dlg.Rows()[2].status[10], QStringLiteral("Calculated"));
    EXPECT_EQ(dlg.m_targets, (CZoArray<int>{0}));
    EXPECT_EQ(dlg.m_sources, (CZoArray<int>{-1}));

    CDlgSetLevelToCalc st(project.get(), {1}, 1);
    st.Init();
    EXPECT_EQ(st.GetColumnCount(), 8);
    EXPECT_FALSE(st.SetTick(0, 9, true));
    EXPECT_FALSE(st.SetTick(0, 4, true)) << "a status cell";
}

TEST(LevelDialogTest, AvailabilityFollowsTheModelKindSourceAndSingleSource)
{
    struct Case {
        int modelSource;     ///< source type of model 2
        int defaultSource;   ///< source type of model 1
        int projectSource;   ///< the project's source cavity
        int elementType;
        std::vector<int> unavailable;
    };
    const Case cases[] = {
        {0, 0, -1, HarloType::Model, {}},
        {1, 0, -1, HarloType::Model, {7, 8, 9, 10, 12}},
        {0, 0, -1, HarloType::ReplacedModelAc, {7, 8, 9, 10, 12}},
        {0, 0, 1, HarloType::Model, {7, 8, 9, 10, 11, 12}},
        {0, 2, -1, HarloType::Model, {5, 6, 7, 8, 9, 10, 11, 12}},
        {0, 1, -1, HarloType::Model, {7, 8, 9, 10, 12}},
    };
    for (const Case& c : cases) {
        auto project = MakeProject({-1, -1, -1});
        CHarloModelData* model = project->GetModel(2);
        model->SetSourceType(c.modelSource);
        model->SetID(c.elementType);
        project->GetModel(1)->SetSourceType(c.defaultSource);
        project->SetCurrentSource(c.projectSource);
        CDlgSetLevelToCalc dlg(project.get(), {2}, 2);
        dlg.Init();
        for (int col = 3; col <= 12; ++col) {
            const bool expected = std::find(c.unavailable.begin(), c.unavailable.end(), col) == c.unavailable.end();
            EXPECT_EQ(dlg.Rows()[0].available[col], expected) << "column " << col << " case " << (&c - cases);
        }
    }
    // The structural table loses only its L4 columns to a Fennic default model.
    auto project = MakeProject({-1, -1});
    project->GetModel(1)->SetSourceType(2);
    CDlgSetLevelToCalc st(project.get(), {1}, 1);
    st.Init();
    EXPECT_TRUE(st.Rows()[0].available[5]);
    EXPECT_FALSE(st.Rows()[0].available[7]);
}

TEST(LevelDialogTest, OkWritesTheHighestTickedLevelAndClearsWhatIsRecalculated)
{
    auto project = MakeProject({-1, -1, 4, 5, 2});
    CHarloModelData* l4 = project->GetModel(2);
    CHarloModelData* l5 = project->GetModel(3);
    CHarloModelData* l2 = project->GetModel(4);
    l2->SetPairLevel(3);
    CDlgSetLevelToCalc dlg(project.get(), {1, 2, 3, 4}, 2);
    dlg.Init();
    ASSERT_TRUE(dlg.SetTick(1, 5, true));  // L4 model to L3: cleared, calculated again from L2
    ASSERT_TRUE(dlg.SetTick(2, 9, true));  // L5 model to L5: results kept as level 4
    ASSERT_TRUE(dlg.SetTick(3, 3, true));  // L2 model to L0/L1/L2: also the pair's target SPLs
    ASSERT_TRUE(dlg.SetTick(0, 7, true));
    ASSERT_TRUE(dlg.SetTick(0, 11, true));
    // What OK is about to write, told beforehand (the long-run warning counts the work from it).
    const std::vector<CEtlModelPlan> plans = dlg.Plans();
    dlg.Ok();
    ASSERT_EQ(plans.size(), 4u);
    const struct {
        int model;
        bool redo;
    } planned[] = {{1, false}, {2, true}, {3, false}, {4, true}};
    for (size_t i = 0; i < plans.size(); ++i) {
        const CHarloModelData* model = project->GetModel(planned[i].model);
        EXPECT_EQ(plans[i].model, planned[i].model);
        EXPECT_EQ(plans[i].level, model->GetCalcLevelLimit()) << planned[i].model;
        EXPECT_EQ(plans[i].middleTargetLevel, model->GetMiddleTargetLevel()) << planned[i].model;
        EXPECT_EQ(plans[i].redo, planned[i].redo) << planned[i].model;
    }
    EXPECT_EQ(project->GetModel(1)->GetCalcLevelLimit(), 4) << "the highest ticked level wins";
    EXPECT_EQ(project->GetModel(1)->GetMiddleTargetLevel(), 1);
    EXPECT_EQ(l4->GetCalcLevelLimit(), 3);
    EXPECT_EQ(l4->GetSystemGroup(2)->GetSystem(0)->GetCalculatedLevel(), -1);
    EXPECT_EQ(l4->GetSystemGroup(1)->GetSystem(0)->GetCalculatedLevel(), 4) << "the other kind stays";
    EXPECT_EQ(l5->GetCalcLevelLimit(), 5);
    EXPECT_EQ(l5->GetSystemGroup(2)->GetSystem(0)->GetCalculatedLevel(), 4);
    EXPECT_EQ(l2->GetCalcLevelLimit(), 2);
    EXPECT_EQ(l2->GetPairLevel(), -1);
    EXPECT_EQ(l2->GetMiddleTargetLevel(), 0);

    // "&Check All" ticks every check cell from column 4 on, never "L0/L1/L2".
    auto fresh = MakeProject({-1, -1, 3});
    CDlgSetLevelToCalc all(fresh.get(), {2}, 2);
    all.Init();
    all.CheckAll(true);
    for (int c : {5, 7, 9, 11, 12})
        EXPECT_TRUE(all.Rows()[0].tick[c]) << c;
    EXPECT_FALSE(all.Rows()[0].tick[3]);
    // The structural dialog never writes a middle-target level.
    fresh->GetModel(2)->SetMiddleTargetLevel(2);
    CDlgSetLevelToCalc st(fresh.get(), {2}, 1);
    st.Init();
    st.Ok();
    EXPECT_EQ(fresh->GetModel(2)->GetMiddleTargetLevel(), 2);
    EXPECT_EQ(fresh->GetModel(2)->GetCalcLevelLimit(), 3);
}

TEST(LevelDialogTest, AModelClearedByALowerBoxIsCalculatedAnewUpToLevelFive)
{
    // Each set of the boxes with "To L5" on a model calculated to level 5: a lower box clears
    // the SYSTEM's ETLs, which are then calculated from the start (not taken as level 4 with
    // their components gone); "To L5" alone keeps the results as level 4 for the analysis.
    // Either way the TL/IL/absorption results stay until an analysis replaces them.
    struct Case {
        std::vector<int> boxes;
        int level;          ///< the SYSTEM's level after OK
        bool components;    ///< its ETL keeps its components
    } cases[] = {
        {{CDlgSetLevelToCalc::kL5}, 4, true},
        {{CDlgSetLevelToCalc::kL2, CDlgSetLevelToCalc::kL5}, -1, false},
        {{CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL5}, -1, false},
        {{CDlgSetLevelToCalc::kL4, CDlgSetLevelToCalc::kL5}, -1, false},
        {{CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL4, CDlgSetLevelToCalc::kL5}, -1, false},
        {{CDlgSetLevelToCalc::kL2, CDlgSetLevelToCalc::kL3, CDlgSetLevelToCalc::kL4, CDlgSetLevelToCalc::kL5}, -1,
         false},
    };
    for (const Case& c : cases) {
        auto project = MakeProject({-1, 5});
        CHarloModelData* model = project->GetModel(1);
        CHarloSystem* system = model->GetSystemGroup(2)->GetSystem(0);
        CZoFunc* etl = system->GetOrAddSystemEtl(false, model->GetOctaveManager());
        etl->DataValue(0) = 44.6;
        new CZoFunc(QStringLiteral("2) Insulation"), 4, etl, model->GetFreqCount());
        CZoFunc* flanking = system->GetOrAddSystemEtl(true, model->GetOctaveManager());
        for (int b = 0; b < flanking->GetDataCount(); ++b)
            flanking->DataValue(b) = 40.0;
        system->GetOrAddPartsEtl(model->GetOctaveManager(), 0)->DataValue(0) = 38.6;
        ASSERT_EQ(system->GetCalculatedLevel(), 5);
        CDlgSetLevelToCalc dlg(project.get(), {1}, 2);
        dlg.Init();
        for (int box : c.boxes)
            ASSERT_TRUE(dlg.SetTick(0, box, true));
        const std::vector<CEtlModelPlan> plans = dlg.Plans();
        dlg.Ok();
        SCOPED_TRACE(c.boxes.size());
        EXPECT_EQ(model->GetCalcLevelLimit(), 5);
        EXPECT_EQ(system->GetCalculatedLevel(), c.level);
        EXPECT_EQ(etl->GetChildCount() > 0, c.components);
        EXPECT_EQ(etl->DataValue(0), c.components ? 44.6 : -307.0) << "a cleared ETL keeps no figure";
        EXPECT_EQ(system->GetMirelData()->GetChildCount(), 1)
            << "the TL/IL/absorption results stay until an analysis replaces them";
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].redo, !c.components) << "the work counted is the work done";
        // The engine calculates what is not complete: the cleared SYSTEM whole; results kept as
        // level 4 go to the analysis only.
        EXPECT_EQ(CEtlCalc::IsResultComplete(model, system, 5, false), c.components);
    }
}

TEST(LevelDialogTest, TheWorkCountedIsTheItemsWhoseResultsAreMissing)
{
    struct Case {
        const char* what;
        int calculated; ///< level of the SYSTEM's results (-1 none)
        bool results;   ///< its ETL functions hold values
        CEtlModelPlan plan;
        bool recalculate;
        bool enabled;
        int pairs;
        int items;
    } cases[] = {
        {"nothing calculated", -1, false, {1, 4, 0, false}, false, true, 1, 1},
        {"level 4 there", 4, true, {1, 4, 0, false}, false, true, 1, 0},
        {"level 4 there, cleared by the dialog", 4, true, {1, 4, 0, true}, false, true, 1, 1},
        {"level 4 there, calculated anew", 4, true, {1, 4, 0, false}, true, true, 1, 1},
        {"level 2 there, level 3 asked", 2, true, {1, 3, 0, false}, false, true, 1, 1},
        {"level 2 there without values", 2, false, {1, 2, 0, false}, false, true, 1, 1},
        {"with its middle target", -1, false, {1, 2, 1, false}, false, true, 1, 2},
        {"middle target of a calculated SYSTEM", 4, true, {1, 4, 1, false}, false, true, 1, 1},
        {"disabled", -1, false, {1, 4, 0, false}, false, false, 1, 0},
        {"three pairs", -1, false, {1, 4, 0, false}, false, true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = MakeProject({-1, -1});
        CHarloModelData* model = project->GetModel(1);
        CHarloSystem* system = model->GetSystemGroup(2)->GetSystem(0);
        system->SetCalculatedLevel(c.calculated);
        system->SetEnabled(c.enabled ? 1 : 0);
        if (c.results) {
            const COctaveManager* bands = model->GetOctaveManager();
            for (CZoFunc* f : {system->GetOrAddSystemEtl(true, bands), system->GetOrAddSystemEtl(false, bands),
                               system->GetOrAddPartsEtl(bands, 0)})
                for (int b = 0; b < f->GetDataCount(); ++b)
                    f->DataValue(b) = 40.0;
        }
        CZoArray<int> targets;
        for (int p = 0; p < c.pairs; ++p)
            targets.Add(0);
        const CEtlWorkEstimate work = CEtlWorkEstimate::Count(*project, 2, targets, {c.plan}, c.recalculate, 1);
        EXPECT_EQ(work.items, c.items);
        EXPECT_EQ(work.bands, model->GetOctaveManager()->GetFreqCount());
    }
}

// The warning's threshold, on one worker: a level-4 item with its target SPLs is about a
// quarter of a minute over 21 bands, so an hour is some 240 pairs of one item there.
TEST(LevelDialogTest, ALongRunIsAnHourOfCountedWork)
{
    auto project = MakeProject({-1, -1});
    const double bands = project->GetModel(1)->GetOctaveManager()->GetFreqCount();
    ASSERT_GT(bands, 0.0);
    const double pairsPerHour = 3600.0 / (15.0 * bands / 21.0);
    const CEtlModelPlan plan{1, 4, 0, false};
    const auto pairs = [](double n) {
        CZoArray<int> targets;
        for (int p = 0; p < int(n); ++p)
            targets.Add(0);
        return targets;
    };
    EXPECT_FALSE(CEtlWorkEstimate::Count(*project, 2, pairs(1), {plan}, false, 1).IsLong());
    EXPECT_FALSE(CEtlWorkEstimate::Count(*project, 2, pairs(pairsPerHour * 0.9), {plan}, false, 1).IsLong());
    EXPECT_TRUE(CEtlWorkEstimate::Count(*project, 2, pairs(pairsPerHour * 1.1), {plan}, false, 1).IsLong());
    // Four workers share the items: the same pairs are no longer an hour.
    EXPECT_FALSE(CEtlWorkEstimate::Count(*project, 2, pairs(pairsPerHour * 1.1), {plan}, false, 4).IsLong());
    // A pair whose target cavity no SYSTEM joins adds nothing.
    CZoArray<int> engine;
    engine.Add(2); // the SYSTEM joins Cabin and Trunk
    EXPECT_EQ(CEtlWorkEstimate::Count(*project, 2, engine, {plan}, false, 1).items, 0);
}

TEST(TargetCavityDialogTest, PairsAreAddedOnceAndDeletedByPosition)
{
    auto project = MakeProject({-1, -1});
    CZoArray<int> targets{0}, sources{-1};
    CDlgSelTargetCavity dlg(project->GetModel(1), &targets, &sources);
    ASSERT_EQ(dlg.Choices().size(), 2u) << "input cavities are not offered";
    EXPECT_EQ(dlg.Choices()[1].first, QStringLiteral("Trunk"));

    EXPECT_FALSE(dlg.Add(-1, false, -1)) << "no target selected";
    EXPECT_FALSE(dlg.Add(1, true, -1)) << "no source selected";
    EXPECT_FALSE(dlg.Add(0, true, 0)) << "source = target is the current pair";
    EXPECT_TRUE(dlg.Add(1, false, 0));
    EXPECT_TRUE(dlg.Add(1, true, 0));
    EXPECT_TRUE(dlg.Add(0, true, 1));
    EXPECT_EQ(targets, (CZoArray<int>{0, 1, 1, 0}));
    EXPECT_EQ(sources, (CZoArray<int>{-1, -1, 0, 1}));
    const auto rows = dlg.Rows();
    EXPECT_EQ(rows[0].target, QStringLiteral("Cabin"));
    EXPECT_EQ(rows[0].source, QString());
    EXPECT_EQ(rows[1].source, QStringLiteral("Trunk"));
    EXPECT_EQ(rows[1].pair, 3);

    dlg.Delete({3, 1, 3});
    EXPECT_EQ(targets, (CZoArray<int>{0, 1}));
    EXPECT_EQ(sources, (CZoArray<int>{-1, 0}));
    dlg.Delete({0, 1});
    EXPECT_TRUE(targets.IsEmpty() && sources.IsEmpty());
}
