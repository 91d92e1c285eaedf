// What the subsystem choosers decide without windows: candidates by kind, names without wave
// marks, the mark a chosen name gets, the combo's wrapping prefix search and the pair chooser's
// second list.
#include "../../model/tests/ModelCoreTestSupport.h"

#include "shell/CSubsystemChoice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the decisions of CSubsystemChoice on plain lists and a small test project. Names and
// Table convert between CZoSubsystemTable and string lists, so expected results can be written as
// literals and compared in order. Tests that need subsystems use the fixture's project, while the
// prefix search and the remembered name need none. The remembered name is static state, so its
// test puts back an empty name at the end.
QStringList Names(const CZoSubsystemTable& t)
{
    QStringList out;
    for (const QString& n : t.Names())
        out << n;
    return out;
}

CZoSubsystemTable Table(const QStringList& names)
{
    CZoSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    return t;
}

// Gives each test a new project, so the connections one test changes do not reach another.
class SubsystemChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { project.reset(MakeTestProject()); }
    // Declared before project so that it is destroyed after it, as members are destroyed in
    // reverse order.
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project;
};

TEST_F(SubsystemChoiceTest, CandidatesByKind)
{
    using C = CSubsystemChoice;
    EXPECT_EQ(Names(C::CandidatesOfKind(project.get(), C::kKindShells)), QStringList({"A", "B"}));
    EXPECT_EQ(Names(C::CandidatesOfKind(project.get(), C::kKindType6)), QStringList({"C", "D"}));
    EXPECT_EQ(Names(C::CandidatesOfKind(project.get(), C::kKindAll)), QStringList({"A", "B", "C", "D"}));
    // A kind that matches none of the constants gives an empty table, as does a null project.
    EXPECT_EQ(C::CandidatesOfKind(project.get(), 7).GetCount(), 0);
    EXPECT_EQ(C::CandidatesOfKind(nullptr, C::kKindAll).GetCount(), 0);
}

TEST_F(SubsystemChoiceTest, WaveMarksRemovedEachNameOnce)
{
    // The three P1 names shrink to one P1 at the place of the first. "C1-" loses its bare dash,
    // and Roof, which has no mark, stays as it is.
    const CZoSubsystemTable plain = CSubsystemChoice::WithoutWaveMarks(Table({"P1-F", "P1-E", "C1-", "P1-S", "Roof"}));
    EXPECT_EQ(Names(plain), QStringList({"P1", "C1", "Roof"}));
}

TEST_F(SubsystemChoiceTest, MarkOfTheRadioPosition)
{
    using C = CSubsystemChoice;
    // The mark depends on the subsystem as well as the radio: at kWaveModel, A from the shells
    // gets "-F" but C from type 6 only "-". X, not among the project's candidates, stays unmarked.
    const struct {
        const char* name;
        int radio;
        const char* marked;
    } cases[] = {
        {"A", C::kWaveExtensional, "A-E"}, {"A", C::kWaveShear, "A-S"}, {"A", C::kWaveModel, "A-F"},
        {"C", C::kWaveModel, "C-"},        {"X", C::kWaveModel, "X"},   {"A", C::kWaveNone, "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::MarkName(project.get(), QString::fromLatin1(c.name), c.radio), QString::fromLatin1(c.marked))
            << c.name << " " << c.radio;
    EXPECT_EQ(C::MarkName(nullptr, QStringLiteral("A"), C::kWaveModel), QStringLiteral("A"));
}

TEST(SubsystemChoicePrefixTest, SearchStartsAfterItemZeroAndWraps)
{
    // The first two items differ in case and share a prefix, so the result shows both the starting
    // point and that case is ignored.
    const QStringList items = {"Roof front", "roof rear", "Floor"};
    EXPECT_EQ(CSubsystemChoice::FindPrefix(items, QStringLiteral("Roof")), 1); // item 1 wins over item 0
    EXPECT_EQ(CSubsystemChoice::FindPrefix(items, QStringLiteral("ROOF F")), 0); // wraps round to item 0
    EXPECT_EQ(CSubsystemChoice::FindPrefix(items, QStringLiteral("fl")), 2);
    EXPECT_EQ(CSubsystemChoice::FindPrefix(items, QStringLiteral("Dash")), -1);
    // An empty prefix finds nothing, although any text begins with it.
    EXPECT_EQ(CSubsystemChoice::FindPrefix(items, QString()), -1);
    EXPECT_EQ(CSubsystemChoice::FindPrefix({}, QStringLiteral("Roof")), -1);
    // With a single item the search must wrap at once to reach it.
    EXPECT_EQ(CSubsystemChoice::FindPrefix({"Roof"}, QStringLiteral("roof")), 0);
}

TEST_F(SubsystemChoiceTest, SecondListFollowsTheConnections)
{
    CASEAModelData* data = project->GetASEAData();
    ASSERT_TRUE(data);
    // Only A-C and A-A are connected now.
    data->ClearConnections();
    const CZoSubsystemTable& conn = data->GetConnectionTable();
    // The indices below come from the connection table, so A must be in it before they are used.
    ASSERT_GE(conn.GetIndex(QStringLiteral("A")), 0);
    data->SetConnection(conn.GetIndex(QStringLiteral("A")), conn.GetIndex(QStringLiteral("C")), 0, 1);
    data->SetConnection(conn.GetIndex(QStringLiteral("A")), conn.GetIndex(QStringLiteral("A")), 0, 1);
    const CZoSubsystemTable all = Table({"A", "B", "C", "D"});
    using C = CSubsystemChoice;
    // The first flag picks connected or unconnected partners, the second whether the first name
    // itself may appear. A is connected to itself and C, giving A and C, or C alone when A is
    // barred. Unconnected leaves B and D, and C is listed too.
    EXPECT_EQ(C::SecondCandidates(project.get(), nullptr, all, "A", true, true), QStringList({"A", "C"}));
    EXPECT_EQ(C::SecondCandidates(project.get(), nullptr, all, "A", true, false), QStringList({"C"}));
    EXPECT_EQ(C::SecondCandidates(project.get(), nullptr, all, "A", false, true), QStringList({"B", "C", "D"}));
    EXPECT_TRUE(C::SecondCandidates(nullptr, nullptr, all, "A", true, true).isEmpty());
}

TEST(SubsystemChoiceRememberedTest, LastsForTheRun)
{
    CSubsystemChoice::SetRememberedName(QStringLiteral("Roof"));
    EXPECT_EQ(CSubsystemChoice::RememberedName(), QStringLiteral("Roof"));
    // The name outlives the test, so it is emptied for those that run later in the same process.
    CSubsystemChoice::SetRememberedName(QString());
}

} // namespace
