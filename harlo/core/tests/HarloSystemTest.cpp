/*
 * Checks acoustic and structural SYSTEMs and the group that holds them: creation and lookup by
 * name, calculated levels, the functions kept below a SYSTEM, and storage. The tests share one
 * model whose selected cavity pair steers nearly everything: SetPair writes it to the model, and
 * the SYSTEMs then name their functions and pick their level cell by it. A test therefore selects
 * its pair before it sets a level or asks for a function. The last two tests cover the stored
 * form, first as a round trip and then from hand-written old layouts.
 */
#include "ElementTestFixtures.h"

#include "core/CEtlFunc.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloIds.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

namespace {

// A model with cavities Cabin (0), Trunk (1), Engine (2) and one acoustic SYSTEM "Roof".
class SystemFixture : public ::testing::Test {
protected:
    // Declared before the pointers below, which lead into its tree and are never deleted by the
    // tests.
    CHarloModelData model{QStringLiteral("M"), nullptr, true};
    CHarloSystemGroup* group = nullptr;
    CHarloSystem* roof = nullptr;
    COctaveManager bands{COctaveManager::kThirdOctave, 100.0, 1000.0};

    void SetUp() override
    {
        // The cavities come before the SYSTEM, because the first test expects Roof's level matrix
        // to have size 3 as soon as it is added.
        AddCavities(model, {"Cabin", "Trunk", "Engine"});
        group = model.GetSystemGroup(kHarloKindAcoustic);
        roof = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("Roof"), 2));
    }
    // The pair goes through the model, not straight to a SYSTEM, so the tests also cover its way
    // down to the SYSTEMs. Source -1 means no single source, and target -1 means no selection,
    // with which the getters find nothing.
    void SetPair(int target, int source)
    {
        model.SetTargetCavity(target);
        model.SetSourceCavity(source);
    }
};

} // namespace

// AddSystem looks for the name among all children first. Its second argument, 2 for acoustic and 1
// for structural, only matters when nothing of that name exists.
TEST_F(SystemFixture, AddSystemReusesAnyChildOfThatName)
{
    EXPECT_EQ(roof->GetID(), HarloType::AcousticSystem);
    EXPECT_EQ(roof->GetLevelMatrix().GetSize(), 3); // grown to the cavity count
    // Asking for kind 1 hands back the acoustic Roof unchanged; an existing SYSTEM is not
    // converted.
    EXPECT_EQ(group->AddSystem(QStringLiteral("Roof"), 1), roof);
    EXPECT_EQ(roof->GetID(), HarloType::AcousticSystem);
    // An element attaches itself to the parent given to its constructor. This one has the id of no
    // SYSTEM, yet it takes the name, so AddSystem returns it and the SYSTEM count stays 1. A
    // caller that casts the result must know that the name is not used by another sort of child.
    auto* other = new CMElement(QStringLiteral("Note"), group, 7);
    EXPECT_EQ(group->AddSystem(QStringLiteral("Note"), 1), other);
    EXPECT_EQ(group->GetSystemCount(), 1);
    auto* st = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("Floor"), 1));
    EXPECT_EQ(st->GetID(), HarloType::StructuralSystem);
    EXPECT_EQ(group->GetSystemCount(), 2);
    // The children are now Roof 0, Note 1 and Floor 2. FindSystemIndex counts all of them, while
    // GetSystem counts SYSTEMs only and so has nothing at 2. An index from the one must not be
    // passed to the other.
    EXPECT_EQ(group->FindSystemIndex(QStringLiteral("Floor")), 2); // among all children
    EXPECT_EQ(group->FindSystem(QStringLiteral("Note")), nullptr);
    EXPECT_EQ(group->GetSystem(2), nullptr);

    // A panel added twice is kept once, and the order of adding stays: 4, 4, 2 gives {4, 2}, not a
    // sorted list.
    roof->AddPanel(4);
    roof->AddPanel(4);
    roof->AddPanel(2);
    EXPECT_EQ(roof->GetPanels(), (CZoArray<int>{4, 2}));
}

TEST_F(SystemFixture, GroupHandsTargetAndListsToNewSystems)
{
    // The pair is selected before Door exists, so Door can only have it from the group that
    // creates it.
    SetPair(1, 2);
    auto* s = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("Door"), 2));
    EXPECT_EQ(s->GetTargetCavity(), 1);
    EXPECT_EQ(s->GetSourceCavity(), 2);
    // Comparing addresses shows that the SYSTEM refers to the model's own list and not to a copy
    // of it.
    EXPECT_EQ(s->GetSubsystemList(2), &model.GetSubsystemList(2));
    EXPECT_EQ(s->GetTargetCavityName(), QStringLiteral("Trunk"));
    // The structural group gets the target but never the source.
    auto* st = static_cast<CHarloSystem*>(model.GetSystemGroup(1)->AddSystem(QStringLiteral("Pillar"), 1));
    EXPECT_EQ(st->GetTargetCavity(), 1);
    EXPECT_EQ(st->GetSourceCavity(), -1);
}

TEST_F(SystemFixture, EtlNamesAndTypesWithAndWithoutSource)
{
    // One row holds the expected names and ids for a pair. Without a source the three parts ETLs
    // have names of their own, and ids 35 and 39 for variants 1 and 2. With a source all three
    // share one name and the id is 1. The middle targets' name leaves the source out in both rows.
    struct Case {
        int source;
        const char* systemEtl;
        const char* flanking;
        const char* parts0;
        const char* parts1;
        int type1;
        const char* parts2;
        int type2;
        const char* middle;
    } cases[] = {
        {-1, "SYSTEM ETL - Cabin", "SYSTEM ETL (F) - Cabin", "Parts ETL - Cabin", "Parts ETL(Base) - Cabin", 35,
         "Parts ETL(AC) - Cabin", 39, "Middle Target ETLs - Cabin"},
        {1, "SYSTEM ETL - Cabin/Trunk", "SYSTEM ETL (F) - Cabin/Trunk", "Parts ETL - Cabin/Trunk",
         "Parts ETL - Cabin/Trunk", 1, "Parts ETL - Cabin/Trunk", 1, "Middle Target ETLs - Cabin"},
    };
    for (const Case& c : cases) {
        // Drops the functions of the previous row, so that the getter below starts from a SYSTEM
        // that has none.
        roof->RemoveAll();
        SetPair(0, c.source);
        EXPECT_EQ(roof->GetSystemEtl(false), nullptr); // getters never create
        CZoFunc* etl = roof->GetOrAddSystemEtl(false, &bands);
        EXPECT_EQ(etl->GetName(), QString::fromLatin1(c.systemEtl));
        EXPECT_EQ(etl->GetID(), 1);
        EXPECT_TRUE(etl->IsKindOf(RUNTIME_CLASS(CEtlFunc)));
        // The bands given at creation fix both the number of values and the frequency stored
        // beside each one.
        EXPECT_EQ(etl->GetDataCount(), bands.GetFreqCount());
        EXPECT_DOUBLE_EQ(etl->DataIndex(1), bands.GetFreq(1));
        EXPECT_EQ(roof->GetOrAddSystemEtl(false, &bands), etl);
        EXPECT_EQ(roof->GetSystemEtl(false), etl);
        EXPECT_EQ(roof->GetOrAddSystemEtl(true, &bands)->GetName(), QString::fromLatin1(c.flanking));
        EXPECT_EQ(roof->GetOrAddPartsEtl(&bands, 0)->GetName(), QString::fromLatin1(c.parts0));
        CZoFunc* base = roof->GetOrAddPartsEtl(&bands, 1);
        EXPECT_EQ(base->GetName(), QString::fromLatin1(c.parts1));
        EXPECT_EQ(base->GetID(), c.type1);
        CZoFunc* ac = roof->GetOrAddPartsEtl(&bands, 2);
        EXPECT_EQ(ac->GetName(), QString::fromLatin1(c.parts2));
        EXPECT_EQ(ac->GetID(), c.type2);
        EXPECT_EQ(roof->GetOrAddMiddleTargetEtls(&bands)->GetName(), QString::fromLatin1(c.middle));
        EXPECT_EQ(roof->GetOrAddMirelData()->GetName(), QStringLiteral("Mirel Data - Cabin"));
        // This tree has id 0 and the SYSTEM ETL id 1.
        EXPECT_EQ(roof->GetOrAddMirelData()->GetID(), 0);
    }
    // Changing the pair changes what the getters find; without a target they find nothing.
    SetPair(0, -1);
    // The last row left only functions named for Cabin/Trunk, so with the source gone the name
    // "SYSTEM ETL - Cabin" is not found.
    EXPECT_EQ(roof->GetSystemEtl(false), nullptr);
    SetPair(-1, -1);
    EXPECT_EQ(roof->GetPartsEtl(0), nullptr);
    EXPECT_EQ(roof->GetMirelData(), nullptr);
    EXPECT_EQ(roof->GetMiddleTargetEtls(), nullptr);
    // The creating forms still hand back a function, as the old-file conversion needs.
    EXPECT_NE(roof->GetOrAddSystemEtl(false, &bands), nullptr);
}

// The reported level combines the stored cell with the results that are really there. Components
// below the flanking, SYSTEM and parts ETL lift it to at least 1, 2 and 3, even from -1, and a
// higher cell is kept. Only 5 is lowered, to 4, when the Mirel tree is missing or empty.
TEST_F(SystemFixture, CalculatedLevelRules)
{
    struct Case {
        const char* what;
        // The level stored in the matrix for the selected pair, before the functions are looked
        // at.
        int cell;
        bool flankingWithChild;
        bool etlWithChild;
        bool partsWithChild;
        int mirel; ///< 0 none, 1 an emptied tree (results cleared), 2 with results
        int expected;
    } cases[] = {
        {"plain cell", 0, false, false, false, 0, 0},
        {"flanking lifts to 1", 0, true, false, false, 0, 1},
        {"SYSTEM ETL lifts to 2", 0, false, true, false, 0, 2},
        {"SYSTEM ETL over flanking", -1, true, true, false, 0, 2},
        {"parts ETL gives 3", 2, false, true, true, 0, 3},
        {"cell 3 with parts stays 3", 3, false, false, true, 0, 3},
        {"cell 4 kept", 4, false, true, true, 0, 4},
        {"cell 5 without Mirel data", 5, false, false, false, 0, 4},
        {"cell 5 with a cleared Mirel tree", 5, false, false, false, 1, 4},
        {"cell 5 with Mirel data", 5, false, false, false, 2, 5},
        {"empty functions do not count", 0, false, false, false, 0, 0},
    };
    // The pair has to be selected first, because SetCalculatedLevel writes to the cell of the
    // current pair.
    SetPair(0, -1);
    for (const Case& c : cases) {
        roof->RemoveAll();
        roof->SetCalculatedLevel(c.cell);
        // Gives a function one component or leaves it empty. All three functions are created in
        // each row, so what differs between the rows is whether they have children, not whether
        // they exist.
        auto withChild = [](CZoFunc* f, bool child) {
            if (child)
                new CZoFunc(QStringLiteral("1) Absorption (Target)"), 0, f, 2);
        };
        withChild(roof->GetOrAddSystemEtl(true, &bands), c.flankingWithChild);
        withChild(roof->GetOrAddSystemEtl(false, &bands), c.etlWithChild);
        withChild(roof->GetOrAddPartsEtl(&bands, 0), c.partsWithChild);
        // Value 1 leaves a tree without children, which counts the same as no tree; value 2 puts
        // one element in it.
        if (c.mirel > 0) {
            CMirelData* mirel = roof->GetOrAddMirelData();
            if (c.mirel > 1)
                new CMElement(QStringLiteral("x"), mirel, 1);
        }
        EXPECT_EQ(roof->GetCalculatedLevel(), c.expected) << c.what;
    }
    // Without a target there is no cell to read, and the level is -1 although Roof still has
    // functions.
    SetPair(-1, -1);
    EXPECT_EQ(roof->GetCalculatedLevel(), -1);
}

TEST_F(SystemFixture, LevelsArePerPairAndResetKeepsFunctionsButNotComponents)
{
    // Pair (0, 1) uses cell [0][1]. Pair (0, -1) has no source column of its own and uses the
    // diagonal, [0][0]. Cells not written stay at -1.
    SetPair(0, 1);
    roof->SetCalculatedLevel(3);
    SetPair(0, -1);
    roof->SetCalculatedLevel(1);
    EXPECT_EQ(roof->GetLevelMatrix()[0][1], 3);
    EXPECT_EQ(roof->GetLevelMatrix()[0][0], 1);
    EXPECT_EQ(roof->GetLevelMatrix()[2][2], -1);

    CZoFunc* etl = roof->GetOrAddSystemEtl(false, &bands);
    new CZoFunc(QStringLiteral("2) Insulation"), 0, etl, 4);
    CMirelData* mirel = roof->GetOrAddMirelData();
    new CMElement(QStringLiteral("x"), mirel, 1);
    // The cell says 1, but the component below the SYSTEM ETL lifts the level to 2. The filled
    // Mirel tree adds nothing, as it only matters for a cell of 5.
    EXPECT_EQ(roof->GetCalculatedLevel(), 2);
    // The parts ETL and the middle targets' group hold no level until a calculation writes them.
    CZoFunc* parts = roof->GetOrAddPartsEtl(&bands, 0);
    CZoFunc* middle = roof->GetOrAddMiddleTargetEtls(&bands);
    for (CZoFunc* f : {parts, middle}) {
        // Without this check a function with no bands would pass the loop below untested.
        ASSERT_GT(f->GetDataCount(), 0);
        for (int b = 0; b < f->GetDataCount(); ++b)
            EXPECT_EQ(f->DataValue(b), -307.0) << f->GetName().toStdString() << " band " << b;
    }

    roof->ResetLevels(2);
    EXPECT_EQ(etl->GetChildCount(), 1); // only -1 deletes components
    // A figure unlike the initial one, so that the reset to -1 below can be seen to overwrite it.
    for (CZoFunc* f : {etl, parts, middle})
        f->DataValue(0) = 42.0;
    // The component makes the level 3, which proves that the parts ETL counts before the reset
    // takes it away.
    new CZoFunc(QStringLiteral("2) Insulation"), 0, parts, 4);
    EXPECT_EQ(roof->GetCalculatedLevel(), 3);
    roof->ResetLevels(-1);
    // The reset has to keep the function objects themselves. These checks end the test if it did
    // not, because the loop below goes on using the old pointers.
    ASSERT_EQ(roof->GetSystemEtl(false), etl);
    ASSERT_EQ(roof->GetPartsEtl(0), parts);
    for (CZoFunc* f : {etl, parts, middle}) {
        EXPECT_EQ(f->GetChildCount(), 0);
        EXPECT_EQ(f->DataValue(0), -307.0) << f->GetName().toStdString() << ": a cleared function keeps no figure, and no 0 dB";
    }
    // Without the second argument the analysis' tree is emptied too, but the tree element itself
    // stays.
    EXPECT_EQ(mirel->GetChildCount(), 0);
    // A recalculation's clearing keeps the analysis' results for the analysis to replace.
    new CZoFunc(QStringLiteral("2) Insulation"), 0, etl, 4);
    new CMElement(QStringLiteral("x"), mirel, 1);
    roof->ResetLevels(-1, true);
    EXPECT_EQ(etl->GetChildCount(), 0);
    EXPECT_EQ(mirel->GetChildCount(), 1);
    for (const CZoArray<int>& row : roof->GetLevelMatrix()) {
        for (int cell : row)
            EXPECT_EQ(cell, -1);
    }
    EXPECT_EQ(roof->GetCalculatedLevel(), -1);

    // Matrices grow with the cavity list and keep their cells.
    roof->SetCalculatedLevel(4);
    group->GrowLevelMatrices(5);
    EXPECT_EQ(roof->GetLevelMatrix().GetSize(), 5);
    EXPECT_EQ(roof->GetLevelMatrix()[0][0], 4);
    EXPECT_EQ(roof->GetLevelMatrix()[4][4], -1);
    group->GrowLevelMatrices(2);
    EXPECT_EQ(roof->GetLevelMatrix().GetSize(), 5); // never shrunk
}

// NewGroupName gives the lowest free number: Group1 while no name is in use, then Group2 between
// Group1 and Group3.
TEST_F(SystemFixture, GroupingNames)
{
    auto* a = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("A"), 2));
    auto* b = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("B"), 2));
    EXPECT_EQ(group->NewGroupName(), QStringLiteral("Group1"));
    roof->SetGroupName(QStringLiteral("Group1"));
    a->SetGroupName(QStringLiteral("Group3"));
    b->SetGroupName(QStringLiteral("Group1"));
    EXPECT_EQ(group->NewGroupName(), QStringLiteral("Group2"));

    CZoStringList names;
    // Three SYSTEMs carry two different names, so a name used twice is listed once.
    EXPECT_EQ(group->GetGroupNames(names), 2);
    EXPECT_EQ(names[0], QStringLiteral("Group1"));
    EXPECT_EQ(names[1], QStringLiteral("Group3"));
    CZoArray<int> members;
    // The members are positions in the group: Roof 0, A 1 and B 2, of which 0 and 2 carry the
    // name.
    EXPECT_EQ(group->GetSystemsOfGroup(QStringLiteral("Group1"), members), 2);
    EXPECT_EQ(members, (CZoArray<int>{0, 2}));

    // A null name removes key 297 only.
    a->GetZoStdDataList().SetInt(5, 1);
    a->SetGroupName(QString());
    EXPECT_TRUE(a->GetGroupName().isNull());
    EXPECT_EQ(a->GetZoStdDataList().GetCount(), 1);
    EXPECT_EQ(a->GetZoStdDataList().GetInt(5), 1);
}

TEST_F(SystemFixture, SortByNameMovesOtherChildrenBehind)
{
    CHarloSystemGroup g(HarloType::AcousticSystemGroup, nullptr);
    g.AddSystem(QStringLiteral("B"), 2);
    new CMElement(QStringLiteral("x"), &g, 5);
    g.AddSystem(QStringLiteral("A"), 2);
    // By name alone "0" would come before "A". It ends up behind "B" because SYSTEMs go first, and
    // the other children are sorted among themselves after them.
    new CMElement(QStringLiteral("0"), &g, 5);
    g.SortByName();
    QStringList order;
    for (CMElement* e : g.GetChildren())
        order << e->GetName();
    EXPECT_EQ(order, (QStringList{"A", "B", "0", "x"}));
}

// A SYSTEM is enabled when its value is above 0: the 2 counts, while 0 and -1 do not.
TEST_F(SystemFixture, EnabledSystemsAndMarks)
{
    auto* a = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("A"), 2));
    auto* b = static_cast<CHarloSystem*>(group->AddSystem(QStringLiteral("B"), 2));
    a->SetEnabled(2);
    b->SetEnabled(-1);
    roof->SetEnabled(0);
    EXPECT_EQ(group->GetEnabledSystemCount(), 1);
    EXPECT_EQ(group->GetEnabledSystem(0), a);
    // The argument counts enabled SYSTEMs and the result is a position among all SYSTEMs: the
    // first enabled one is A, at 1 behind Roof. Past the end the result is -1.
    EXPECT_EQ(group->GetEnabledSystemIndex(0), 1);
    EXPECT_EQ(group->GetEnabledSystemIndex(1), -1);
    EXPECT_EQ(group->GetEnabledSystem(-1), nullptr);
    a->SetMark(1);
    group->ClearMarks();
    EXPECT_EQ(a->GetMark(), 0);
}

TEST_F(SystemFixture, PartsGroupsReferenceAreasAndMirelPaths)
{
    // The getter finds nothing until GetOrAddPartsGroup has made the group, and a second call
    // returns the same one.
    EXPECT_EQ(roof->GetPartsGroup(), nullptr);
    CTakPartsGroup* parts = roof->GetOrAddPartsGroup();
    EXPECT_EQ(roof->GetOrAddPartsGroup(), parts);
    EXPECT_EQ(parts->GetName(), QStringLiteral("Parts"));
    EXPECT_EQ(parts->GetID(), 122);
    EXPECT_EQ(parts->GetParent(), nullptr);
    EXPECT_EQ(roof->GetChildCount(), 0); // owned aside, not a child

    roof->GetPartRefAreas().Add(new TAG_PARTREFAREA{QStringLiteral("Hood"), QString(), {1}});
    EXPECT_NE(roof->FindPartRefArea(QStringLiteral("Hood")), nullptr);
    // Names are compared with their case, so "hood" does not find "Hood".
    EXPECT_EQ(roof->FindPartRefArea(QStringLiteral("hood")), nullptr);
    roof->GetEtlPartsList(3).Add(new TAG_ETLPARTS);
    roof->GetIntList().Add(1);
    // One call empties the reference areas, the ETL part lists and the int list together.
    roof->ClearPartLists();
    EXPECT_EQ(roof->FindPartRefArea(QStringLiteral("Hood")), nullptr);
    EXPECT_EQ(roof->GetEtlPartsList(3).GetSize(), 0);
    EXPECT_TRUE(roof->GetIntList().IsEmpty());

    // The Mirel tree is named after the target cavity, so a target is needed before it is created.
    SetPair(0, -1);
    CMirelData* mirel = roof->GetOrAddMirelData();
    // The lookup goes down by id: 1, then 3, then the wanted type, here 16, and last a function
    // for the part. The names of the levels between play no part; those of the second branch are
    // even empty.
    auto* l1 = new CMElement(QStringLiteral("r"), mirel, 1);
    auto* l3 = new CMElement(QStringLiteral("s"), l1, 3);
    auto* lt = new CMElement(QStringLiteral("t"), l3, 16);
    // The bracketed prefix is not part of the part's name, so "Dash" finds "[P01]Dash".
    auto* leaf = new CZoFunc(QStringLiteral("[P01]Dash"), 0, lt, 9);
    EXPECT_EQ(roof->GetMirelPartFunc(QStringLiteral("Dash"), 16), leaf);
    EXPECT_EQ(roof->GetMirelPartFunc(QStringLiteral("Dash"), 18), nullptr);
    // A case has its own branch, found by name, with the same levels of ids below it. Both
    // branches hold a Dash of type 16, so returning caseLeaf shows that the case decides.
    auto* caseRoot = new CMElement(QStringLiteral("Case A"), mirel, 7);
    auto* c1 = new CMElement(QString(), caseRoot, 1);
    auto* c3 = new CMElement(QString(), c1, 3);
    auto* ct = new CMElement(QString(), c3, 16);
    auto* caseLeaf = new CZoFunc(QStringLiteral("[x]Dash"), 0, ct, 9);
    EXPECT_EQ(roof->GetMirelCasePartFunc(QStringLiteral("Case A"), QStringLiteral("Dash"), 16), caseLeaf);
    EXPECT_EQ(roof->GetMirelCasePartFunc(QStringLiteral("Case B"), QStringLiteral("Dash"), 16), nullptr);
}

TEST_F(SystemFixture, FunctionLookups)
{
    CZoFunc* f = GetOrAddEtlFunc(QStringLiteral("F"), 35, roof, &bands);
    // The name alone decides: asking for type 1 returns the existing function, which keeps its
    // type 35.
    EXPECT_EQ(GetOrAddEtlFunc(QStringLiteral("F"), 1, roof, &bands), f);
    EXPECT_EQ(FindFuncByName(QStringLiteral("F"), roof), f);
    EXPECT_EQ(FindFuncOfType(35, roof), f);
    // The search includes the element it starts from, not just its children.
    EXPECT_EQ(FindFuncOfType(35, f), f);
    new CMElement(QStringLiteral("G"), roof, 36);
    EXPECT_EQ(FindFuncOfType(36, roof), nullptr); // not a band function
    EXPECT_EQ(FindFuncByName(QStringLiteral("G"), roof), nullptr);
    EXPECT_EQ(FindFuncOfType(35, nullptr), nullptr);
    // Without bands a function is still created, but with no values.
    EXPECT_EQ(GetOrAddEtlFunc(QStringLiteral("H"), 1, roof, nullptr)->GetDataCount(), 0);
}

// Each stored field gets a value of its own before the SYSTEM is written and read back, so a field
// that is lost or read into another one shows up.
TEST_F(SystemFixture, SystemRoundTripKeepsEveryStoredField)
{
    // The pair decides which matrix cell is set and also the name of the ETL, which is looked up
    // below as Cabin/Trunk.
    SetPair(0, 1);
    roof->SetEnabled(3);
    roof->AddPanel(2);
    roof->SetCalculatedLevel(4);
    auto* etl = new TAG_ETLPARTS{QStringLiteral("a"), QStringLiteral("b"), {}};
    etl->arrays[2].Add(8);
    // Only list 2 is filled; that list 0 comes back empty shows that the lists are not mixed up.
    roof->GetEtlPartsList(2).Add(etl);
    roof->GetIntList().Add(11);
    roof->GetPartRefAreas().Add(new TAG_PARTREFAREA{QStringLiteral("Hood"), QStringLiteral("t"), {1, 2}});
    roof->GetOrAddPartsGroup();
    roof->GetCavityFaceList().Add(new TAG_CAVITYFACE{1, 0, 2, 1});
    roof->SetGroupName(QStringLiteral("Group1"));
    CZoFunc* f = roof->GetOrAddSystemEtl(false, &bands);
    f->DataValue(2) = 42.5;

    auto copy = RoundTrip(*roof);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Roof"));
    EXPECT_EQ(copy->GetEnabled(), 3);
    EXPECT_EQ(copy->GetPanels(), CZoArray<int>{2});
    EXPECT_EQ(copy->GetLevelMatrix(), roof->GetLevelMatrix());
    ASSERT_EQ(copy->GetEtlPartsList(2).GetSize(), 1);
    EXPECT_EQ(copy->GetEtlPartsList(2)[0]->arrays[2], CZoArray<int>{8});
    EXPECT_EQ(copy->GetEtlPartsList(0).GetSize(), 0);
    EXPECT_EQ(copy->GetIntList(), CZoArray<int>{11});
    ASSERT_NE(copy->FindPartRefArea(QStringLiteral("Hood")), nullptr);
    EXPECT_EQ(copy->FindPartRefArea(QStringLiteral("Hood"))->subsystems, (CZoArray<int>{1, 2}));
    ASSERT_NE(copy->GetPartsGroup(), nullptr);
    EXPECT_EQ(copy->GetCavityFaceList().GetSize(), 1);
    EXPECT_EQ(copy->GetGroupName(), QStringLiteral("Group1"));
    // Found by its full name, since the SYSTEM's own getter would depend on a selected pair.
    auto* copiedEtl = DynamicDowncast<CEtlFunc>(copy->FindOneChild(QStringLiteral("SYSTEM ETL - Cabin/Trunk")));
    ASSERT_NE(copiedEtl, nullptr);
    EXPECT_DOUBLE_EQ(copiedEtl->DataValue(2), 42.5);
}

TEST_F(SystemFixture, OldSystemSchemasReadTheirLevels)
{
    // Schema 7: n and the diagonal only.
    QByteArray buffer;
    {
        // The bytes are written by hand in the order the reader takes them, so the types matter as
        // much as the values. The block ends the writing archive before the buffer is read.
        CArchive out(CArchive::store, &buffer);
        out << uint8_t(7) << int32_t(1);           // schema, enabled
        out << int32_t(2) << int32_t(3) << int32_t(5); // n = 2, diagonal 3, 5
        out << int32_t(1) << int32_t(6);          // panels {6}
        for (int i = 0; i < 4; ++i)
            out << int32_t(0);                    // four ETL part lists
        out << int32_t(0);                        // int list
        out << int32_t(0);                        // reference areas (from schema 5)
        // The element's own data, with the name, follows the SYSTEM's fields.
        CMElement(QStringLiteral("Old"), nullptr, HarloType::AcousticSystem).Serialize(out);
    }
    CHarloSystem s7;
    CArchive in(CArchive::load, &buffer);
    s7.Serialize(in);
    EXPECT_EQ(s7.GetName(), QStringLiteral("Old"));
    EXPECT_EQ(s7.GetEnabled(), 1);
    // This schema stored no pairs with a source, so the cells off the diagonal are filled with -1.
    EXPECT_EQ(s7.GetLevelMatrix(), (LevelMatrix{{3, -1}, {-1, 5}}));
    EXPECT_EQ(s7.GetPanels(), CZoArray<int>{6});
    // Nothing may be left over: a field skipped or read with the wrong size would leave bytes
    // here.
    EXPECT_EQ(in.Remaining(), 0u);

    // Schema 2: the oldest layout, with its ignored ints and dropped array.
    QByteArray old;
    {
        // This layout has no level matrix, ETL part lists or reference areas; after the panels and
        // the dropped array the element's data follows at once.
        CArchive out(CArchive::store, &old);
        out << uint8_t(2) << int32_t(1) << int32_t(77) << int32_t(88);
        out << int32_t(2) << int32_t(4) << int32_t(5); // panels
        out << int32_t(1) << int32_t(9);               // dropped
        CMElement(QStringLiteral("Older"), nullptr, HarloType::AcousticSystem).Serialize(out);
    }
    CHarloSystem s2;
    CArchive in2(CArchive::load, &old);
    s2.Serialize(in2);
    EXPECT_EQ(s2.GetPanels(), (CZoArray<int>{4, 5}));
    EXPECT_EQ(in2.Remaining(), 0u);
}
