// The name-mapping tables: matching by edit distance with its steal and tie rules, building and
// mapping the lists of a project of three models, and the row operations.
#include "automation/CNameMapping.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoStringList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Builds a list with one row per argument, in order. An empty string makes an empty row, which
// counts here because the tests compare lists row by row across models.
CZoStringList List(std::initializer_list<const char*> names)
{
    CZoStringList l;
    for (const char* n : names)
        l.Add(QString::fromUtf8(n));
    return l;
}

// Copies the rows out, so a result taken earlier does not change when the list does. A null list
// gives no rows, and so compares equal to an empty one.
QStringList Items(const CZoStringList* l)
{
    QStringList out;
    if (l)
        for (const QString& s : l->Items())
            out.append(s);
    return out;
}

TEST(NameMatchingTest, RowsAreMatchedByTheStealAndTieRules)
{
    // Row i of list is to end up holding the name that fits row i of source. In the distance 3
    // case, abcdef is 3 edits from abcxyz, but abcxqq is only 2 from it, so the second row gets
    // abcxyz and the first is left with qqqqqq.
    const struct {
        const char* label;
        CZoStringList source;
        CZoStringList list;
        QStringList expected;
    } cases[] = {
        {"ties go to the first source row; the second takes the next row it beats",
         List({"abcd", "abce", "", ""}), List({"", "", "abcx", "zzzz"}), {"abcx", "zzzz", "", ""}},
        {"a row taken at distance 0 is never taken again, whatever the case",
         List({"Roof", "roof"}), List({"", "ROOF"}), {"ROOF", ""}},
        {"a row taken at distance 3 goes to a later row at distance 2; its old name moves back",
         List({"abcdef", "abcxqq", ""}), List({"", "qqqqqq", "abcxyz"}), {"qqqqqq", "abcxyz", ""}},
        {"empty source rows take nothing",
         List({"", "door"}), List({"door", ""}), {"", "door"}},
        {"only the source's rows are searched",
         List({"cabin"}), List({"", "cabin"}), {"", "cabin"}},
        {"an empty list stays empty", List({"a", "b"}), List({"", ""}), {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Matching rearranges its second argument in place, and the cases are const, so each run
        // needs a copy.
        CZoStringList list = c.list;
        CNameMapping::MatchNameRows(c.source, list);
        EXPECT_EQ(Items(&list), c.expected);
    }
}

// Takes every ordered pair of words, equal ones included, and holds both faster routines to the
// result of GetEditDistance. The fast ones take UTF-8 bytes, so words with multi-byte characters
// agree only if the full distance counts in the same unit.
TEST(NameMatchingTest, FastDistancesAgreeWithTheFullDistance)
{
    const char* words[] = {"", "a", "kitten", "sitting", "Front Door LH", "front door rh", "Dash Panel",
                           "\xe5\x89\x8d\xe5\x81\xb4", "\xe5\xbe\x8c\xe5\x81\xb4", "abcdefghij",
                           "Front Door Inner Panel Left Hand Side with Trim and Seal 1234567", // 64 bytes
                           "front door inner panel left hand side with trim and seal 12345678"};
    for (const char* a : words) {
        for (const char* b : words) {
            const QByteArray x(a), y(b);
            const int full = GetEditDistance(QString::fromUtf8(a), QString::fromUtf8(b));
            // Above the limit the exact distance is not reported, only limit + 1. For kitten and
            // sitting, 3 edits apart, limit 1 gives 2, while limits 2 and 3 both give 3, so a
            // caller must compare the result with its limit before reading it as a distance.
            for (int limit : {0, 1, 2, 3, 5, 8, 100}) {
                const int bounded = CNameMapping::BoundedEditDistance(x, y, limit);
                EXPECT_EQ(bounded, full <= limit ? full : limit + 1) << a << " / " << b << " limit " << limit;
            }
            // Set may refuse a word only if it is longer than 64 bytes; the last word has 65. The
            // limit concerns the pattern alone: the other word may be longer, and the 65-byte word
            // is also tried there.
            CNameMapping::Pattern pattern;
            if (pattern.Set(x))
                EXPECT_EQ(CNameMapping::BitEditDistance(pattern, y), full) << a << " / " << b;
            else
                EXPECT_GT(x.size(), 64);
        }
    }
}

// Model 0 "Target" without data, model 1 "Default" and model 2 "B" with names of their own.
class NameMappingProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHarloModelData* def = m_project.GetModel(1);
        auto* b = new CHarloModelData(QStringLiteral("B"), nullptr, true);
        m_project.AddModel(b);
        ASSERT_EQ(m_project.GetModelCount(), 3);

        // The default model and model 0 have the same titles in opposite order, so mapping has to
        // move rows. Model B's only title is one edit away from Engine.
        SetInputs(*def, {"/x/Engine.txt", "/x/Road.txt"});
        SetInputs(*m_project.GetModel(0), {"/t/Road.txt", "/t/Engine.txt"});
        SetInputs(*b, {"/z/engin.txt"});

        // Added in the opposite order to the list stored below, so a list rebuilt from the SYSTEMs
        // could be told from one that was kept.
        AddSystems(*def, 2, {"Floor", "Dash"});
        AddSystems(*def, 1, {"Roof"});
        AddSystems(*b, 2, {"OldName"});
        // Mapped before: the default list is kept, model B's SYSTEM follows it.
        *m_project.GetNameList(CNameMapping::kAcousticSystems, 1) = List({"Dash", "Floor"});
        m_project.GetNameList(CNameMapping::kAcousticSystems, 2)->Add(QStringLiteral("OldName"));

        // Record lists 0 and 2 both supply kParts, while list 1 supplies kLeaks.
        AddRecord(*def, 0, "Carpet");
        AddRecord(*def, 2, "Damper");
        AddRecord(*def, 0, "Carpet"); // each name once
        AddRecord(*b, 0, "carpet");
        AddRecord(*b, 1, "Grommet"); // a leak, but the default model has none

        AddCavity(*def, "Cabin", 0);
        AddCavity(*def, "Trunk", 0);
        // Its input value of 1 keeps this cavity out of the target cavities, which take those with
        // 0.
        AddCavity(*def, "EngineBay", 1);
        def->GetLink()->SetMainTargetCavity(QStringLiteral("Trunk"));
        AddCavity(*b, "Cabin2", 0);
        AddCavity(*b, "Boot", 0);
        b->GetLink()->SetMainTargetCavity(QStringLiteral("Boot"));
    }

    static void SetInputs(CHarloModelData& model, std::initializer_list<const char*> files)
    {
        CZoStringList list;
        for (const char* f : files)
            list.Add(QString::fromUtf8(f));
        model.GetLink()->SetInputPowerFiles(list);
    }
    // The kind picks the group and is also passed on to the new SYSTEM. The groups must exist
    // before they are fetched, hence the call to EnsureSystemGroups first.
    static void AddSystems(CHarloModelData& model, int kind, std::initializer_list<const char*> names)
    {
        model.EnsureSystemGroups();
        for (const char* n : names)
            model.GetSystemGroup(kind)->AddSystem(QString::fromUtf8(n), kind);
    }
    // The mapping reads strText2 as the name; strText1 is the same for all records and so cannot
    // tell them apart.
    static void AddRecord(CHarloModelData& model, int list, const char* name)
    {
        auto* r = new TAG_ETLPARTS;
        r->strText1 = QStringLiteral("part");
        r->strText2 = QString::fromUtf8(name);
        model.GetEtlPartsList(list).Add(r);
    }
    static void AddCavity(CHarloModelData& model, const char* name, int input)
    {
        auto* s = new TAG_SUBSYSTEM;
        s->strName = QString::fromUtf8(name);
        s->nInput = input;
        model.GetSubsystemList(2).Add(s);
    }
    QStringList Names(int kind, int model) const { return Items(m_project.GetNameList(kind, model)); }

    CHarloProject m_project{true};
};

TEST_F(NameMappingProjectTest, UpdateBuildsMapsAndPurges)
{
    CNameMapping mapping(m_project);
    mapping.UpdateNameMapping();

    // Input powers: equal titles map to their own rows; the appended rows are purged.
    EXPECT_EQ(Names(CNameMapping::kInputPowers, 1), (QStringList{"Engine", "Road"}));
    EXPECT_EQ(Names(CNameMapping::kInputPowers, 0), (QStringList{"Engine", "Road"}));
    // The second row stays although it is empty here, because the other models have Road in it.
    EXPECT_EQ(Names(CNameMapping::kInputPowers, 2), (QStringList{"engin", ""}));

    // SYSTEM lists and names follow the default model row by row.
    EXPECT_EQ(Names(CNameMapping::kAcousticSystems, 1), (QStringList{"Dash", "Floor"}));
    // Model 0 has no SYSTEMs of its own, yet its list gets the default names.
    EXPECT_EQ(Names(CNameMapping::kAcousticSystems, 0), (QStringList{"Dash", "Floor"}));
    EXPECT_EQ(Names(CNameMapping::kAcousticSystems, 2), (QStringList{"Dash", "Floor"}));
    // Row 0 paired OldName with Dash, so the SYSTEM itself was renamed and not just its list
    // entry.
    EXPECT_TRUE(m_project.GetSystemGroup(2, 2)->FindSystem(QStringLiteral("Dash")));
    EXPECT_FALSE(m_project.GetSystemGroup(2, 2)->FindSystem(QStringLiteral("OldName")));
    EXPECT_EQ(Names(CNameMapping::kStructuralSystems, 1), (QStringList{"Roof"}));
    EXPECT_EQ(Names(CNameMapping::kStructuralSystems, 2), (QStringList{"Roof"}));

    EXPECT_EQ(Names(CNameMapping::kParts, 1), (QStringList{"Carpet", "Damper"}));
    // Parts are matched but not renamed: the model keeps its own spelling, and a default name
    // without a partner gets an empty row.
    EXPECT_EQ(Names(CNameMapping::kParts, 2), (QStringList{"carpet", ""}));

    // No default leaks: no model's leak list is touched.
    EXPECT_TRUE(Names(CNameMapping::kLeaks, 1).isEmpty());
    EXPECT_TRUE(Names(CNameMapping::kLeaks, 2).isEmpty());

    // The linked target cavity stands in row 0 of every list.
    EXPECT_EQ(Names(CNameMapping::kTargetCavities, 1), (QStringList{"Trunk", "Cabin"}));
    EXPECT_EQ(Names(CNameMapping::kTargetCavities, 2), (QStringList{"Boot", "Cabin2"}));
    // Without cavities, model 0 still gets as many rows as the default list, all empty, so row
    // numbers mean the same in every model.
    EXPECT_EQ(Names(CNameMapping::kTargetCavities, 0), (QStringList{"", ""}));

    // Lists that hold names are left as they are.
    QList<QStringList> before;
    for (int kind = 0; kind < CNameMapping::kKindCount; ++kind)
        for (int m = 0; m < 3; ++m)
            before.append(Names(kind, m));
    // A second run must change nothing, in any kind or model.
    mapping.UpdateNameMapping();
    QList<QStringList> after;
    for (int kind = 0; kind < CNameMapping::kKindCount; ++kind)
        for (int m = 0; m < 3; ++m)
            after.append(Names(kind, m));
    EXPECT_EQ(after, before);
}

TEST_F(NameMappingProjectTest, SortPutsCommonNamesInOrderAndEmptyRowsLast)
{
    *m_project.GetNameList(0, 1) = List({"b", "", "a", "c"});
    *m_project.GetNameList(0, 0) = List({"B", "x", "A", ""});
    *m_project.GetNameList(0, 2) = List({"q", "r"}); // lacks rows 2 and 3
    *m_project.GetNameList(3, 1) = List({"z"});
    *m_project.GetNameList(3, 0) = List({"Z", "extra"});
    // Rows move as a whole, ordered by the default model's name: a takes A along and b takes B.
    // The row with x goes last because its default name is empty.
    CNameMapping(m_project).SortNameMappingRows();
    EXPECT_EQ(Names(0, 1), (QStringList{"a", "b", "c", ""}));
    EXPECT_EQ(Names(0, 0), (QStringList{"A", "B", "", "x"}));
    // This list is shorter than the default one, so it is not reordered at all.
    EXPECT_EQ(Names(0, 2), (QStringList{"q", "r"}));
    // Rows beyond the end of the default list stay where they are.
    EXPECT_EQ(Names(3, 0), (QStringList{"Z", "extra"}));
}

TEST_F(NameMappingProjectTest, PurgeDeletesRowsEmptyInEveryModel)
{
    *m_project.GetNameList(0, 1) = List({"a", "", ""});
    *m_project.GetNameList(0, 0) = List({"", "", "x"});
    *m_project.GetNameList(0, 2) = List({"", ""});
    // Only row 1 is empty in all three models. Row 2 survives through the x of model 0 and moves
    // up to row 1; model 2 has no such row, which leaves it with a single one.
    CNameMapping(m_project).PurgeNameMappingRows();
    EXPECT_EQ(Names(0, 1), (QStringList{"a", ""}));
    EXPECT_EQ(Names(0, 0), (QStringList{"", "x"}));
    EXPECT_EQ(Names(0, 2), (QStringList{""}));
}

TEST_F(NameMappingProjectTest, SystemNamesAreAddedAndRemovedInEveryModel)
{
    AddSystems(*m_project.GetModel(1), 2, {"Wall"});
    AddSystems(*m_project.GetModel(2), 2, {"Wall"});
    CNameMapping mapping(m_project);
    // The repeated call must not add a second row: below, each model's list has to be exactly one
    // Roof.
    mapping.AddMappingName(QStringLiteral("Roof"), 1);
    mapping.AddMappingName(QStringLiteral("Roof"), 1);
    mapping.AddMappingName(QStringLiteral("Wall"), 2);
    mapping.AddMappingName(QStringLiteral("Floor"), 0); // the default list holds it already
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(Names(CNameMapping::kStructuralSystems, m), QStringList{"Roof"}) << m;
        EXPECT_EQ(Names(CNameMapping::kAcousticSystems, m).count(QStringLiteral("Wall")), 1) << m;
        EXPECT_EQ(Names(CNameMapping::kAcousticSystems, m).contains(QStringLiteral("Floor")), m == 1) << m;
    }

    m_project.GetNameList(CNameMapping::kAcousticSystems, 2)->Add(QStringLiteral("OnlyInB"));
    // A name is looked up in the default list first; if it is not there, the other models' lists
    // are left alone.
    mapping.RemoveMappingName(QStringLiteral("OnlyInB"), true, 2); // the default lacks it
    EXPECT_TRUE(Names(CNameMapping::kAcousticSystems, 2).contains(QStringLiteral("OnlyInB")));

    // With false only the list entries go, and the SYSTEM stays in its group.
    mapping.RemoveMappingName(QStringLiteral("Roof"), false, 1);
    EXPECT_TRUE(Names(CNameMapping::kStructuralSystems, 1).isEmpty());
    EXPECT_TRUE(m_project.GetSystemGroup(1, 1)->FindSystem(QStringLiteral("Roof")));
    // With true the SYSTEMs of that name are deleted as well. Kind 0 reaches the acoustic lists
    // here, although Wall was added with kind 2.
    mapping.RemoveMappingName(QStringLiteral("Wall"), true, 0);
    for (int m = 0; m < 3; ++m) {
        EXPECT_FALSE(Names(CNameMapping::kAcousticSystems, m).contains(QStringLiteral("Wall"))) << m;
        // Model 0 was never given system groups by the fixture, so the group may be null.
        if (CHarloSystemGroup* group = m_project.GetSystemGroup(2, m)) {
            EXPECT_FALSE(group->FindSystem(QStringLiteral("Wall"))) << m;
        }
    }
    // Other SYSTEMs in the same group are not touched.
    EXPECT_TRUE(m_project.GetSystemGroup(2, 1)->FindSystem(QStringLiteral("Floor")));
}

} // namespace
