// The project window's logic without windows: delete rules and selection reduction, command
// mappings, the comparison of all results on the union of their bands, the element watch, and
// the project version comparison.
#include "shell/CComparisonBuilder.h"
#include "shell/CProjectVersion.h"
#include "shell/CProjectWindowRules.h"
#include "shell/CRevoElementWatch.h"
#include "shell/CShowResultBuilder.h"

#include "model/CDBFunc.h"
#include "model/CHSEAProject.h"

#include "element/CMElement.h"
#include "element/CZoData.h"
#include "element/CZoFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// One row of the delete rule. The type -2 stands for a null element and differs from -1, which is
// a real element with that type.
struct DeleteCase {
    int force;
    int tab;
    int type; // -2: no selection
    bool allowed;
};

class DeleteRuleTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteRuleTest, FollowsTypeTabAndForceFlag)
{
    const DeleteCase c = GetParam();
    CMElement e(QStringLiteral("e"), nullptr, c.type);
    // The element is built even for -2, but then null is passed, so the rule must cope with a
    // missing selection.
    EXPECT_EQ(CProjectWindowRules::CanDelete(c.force, c.tab, c.type == -2 ? nullptr : &e), c.allowed);
}

// Force 1 allows even a missing selection, so a caller may get true without an element. Force 2 is
// not treated like 1: the energy function stays refused. Hybrid data is the type whose answer
// changes between tab 0 and tab 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteRuleTest,
    ::testing::Values(DeleteCase{0, 0, ElementType::HybridData, false}, // base model's hybrid data
                      DeleteCase{0, 1, ElementType::HybridData, true},
                      DeleteCase{1, 0, ElementType::HybridData, true}, // forced by the setting
                      DeleteCase{0, 0, ElementType::ResultData, true}, DeleteCase{0, 0, ElementType::UserClfData, true},
                      DeleteCase{0, 0, ElementType::UserTdlfData, true},
                      DeleteCase{0, 0, ElementType::InputPowerData, true}, DeleteCase{0, 2, -1, true},
                      DeleteCase{0, 1, ElementType::EnergyFunc, false}, DeleteCase{0, 1, ElementType::ModelProject, false},
                      DeleteCase{0, 1, -2, false}, DeleteCase{1, 0, -2, true}, DeleteCase{2, 1, ElementType::EnergyFunc, false}));

TEST(ProjectWindowRulesTest, SelectionIsReducedToTopMostElementsInOrder)
{
    CMElement root(QStringLiteral("root"));
    auto* a = new CMElement(QStringLiteral("a"), &root);
    auto* a1 = new CMElement(QStringLiteral("a1"), a);
    auto* a11 = new CMElement(QStringLiteral("a11"), a1);
    auto* b = new CMElement(QStringLiteral("b"), &root);
    auto* b1 = new CMElement(QStringLiteral("b1"), b);

    // The list holds children before their parents and b1 twice, so the reduction may rely neither
    // on order nor on unique entries.
    CMElementList list;
    for (CMElement* e : {a11, b1, a, a1, b1})
        list.Add(e);
    // Works in place and keeps the order of what remains: a11, b1, a, a1, b1 becomes b1, a. An
    // ancestor at any depth counts, so a11 would go because of a even if a1 were not selected.
    CProjectWindowRules::ReduceToTopMost(list);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], b1); // b is not selected: b1 stays
    EXPECT_EQ(list[1], a);  // a1 and a11 go with a; b1 only once
}

TEST(ProjectWindowRulesTest, ChooserKindsOfCommands)
{
    // A kind of 0 means that the command offers no such choice. A command can have both, as 2534
    // does with kind 9 for each.
    struct Case {
        int id;
        int single;
        int pair;
        bool wave;
        bool option;
    };
    const Case cases[] = {
        {2402, 9, 0, false, true}, {2410, 8, 0, false, true},  {9200, 5, 0, false, true}, {9300, 8, 0, false, true},
        {10100, 8, 0, false, true}, {2534, 9, 9, true, true},  {2401, 0, 9, true, true},  {2404, 0, 8, false, true},
        {9100, 0, 9, true, false},  {2556, 0, 9, true, true},  {1234, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CProjectWindowRules::SingleChoiceKind(c.id), c.single);
        // The flags start as the opposite of the expected values, so an output that is never
        // written fails the check.
        bool wave = !c.wave;
        bool option = !c.option;
        EXPECT_EQ(CProjectWindowRules::PairChoiceKind(c.id, &wave, &option), c.pair);
        // Without a pair choice the flags are not compared; the wave and option entries of those
        // rows have no effect on the test.
        if (c.pair) {
            EXPECT_EQ(wave, c.wave);
            EXPECT_EQ(option, c.option);
        }
    }
}

TEST(ShowResultBuilderTest, CommandsMapToTheirBuilders)
{
    using K = CShowResultBuilder::EKind;
    // The variant separates commands that share a kind, such as 2406 and 2408, which both lead to
    // CavityAC.
    struct Case {
        int id;
        K kind;
        int mode;
        int variant;
    };
    // The 24xx and 25xx ids do not run in parallel, so one range cannot be derived from the other:
    // 2406 is CavityAC but 2506 is ResultClf, and 2407 is CavityIL but 2507 is CavityACLeftover.
    // An id without a builder, such as 2413, gives None.
    const Case cases[] = {
        {2401, K::Clf, 0, 0},          {2501, K::Clf, 0, 0},          {2402, K::IntrinsicDlf, 0, 0},
        {2503, K::TotalDlf, 0, 0},     {2404, K::MassLawClf, 0, 0},   {2505, K::LeakClf, 0, 0},
        {2406, K::CavityAC, 0, 0},     {2408, K::CavityAC, 0, 1},     {2407, K::CavityIL, 0, 0},
        {2508, K::CavityIL, 0, 0},     {2409, K::CavityIL, 0, 1},     {2510, K::CavityIL, 0, 1},
        {2410, K::CavityTL, 0, 0},     {2412, K::CavityTL, 0, 2},     {2421, K::CavityTL, 1, 1},
        {2506, K::ResultClf, 0, 0},    {2507, K::CavityACLeftover, 0, 0}, {2509, K::CavityACLeftover, 0, 1},
        {2534, K::UserData, 0, 0},     {2556, K::CompareClf, 0, 0},   {2557, K::CompareIDlf, 0, 0},
        {2558, K::CompareTDlf, 0, 0},  {9000, K::Energy, 0, 0},       {9100, K::EnergyRatio, 0, 0},
        {9200, K::ShowData, 0, 0},     {9300, K::ShowData, 0, 0},     {9400, K::DominantPath, 0, 0},
        {9500, K::Viewer, 0, 0},       {10100, K::Viewer, 0, 0},      {2413, K::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CShowResultBuilder::Action a = CShowResultBuilder::ActionOf(c.id);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.mode, c.mode);
        EXPECT_EQ(a.variant, c.variant);
    }
}

TEST(ShowResultBuilderTest, WrongKindOfElementGivesNoFunction)
{
    CShowResultBuilder builder;
    CMElement plain(QStringLiteral("plain"));
    // A plain element has none of the types these builders need. Build must find that out and
    // return null instead of treating the element as a result.
    for (int id : {2401, 2402, 2404, 2406, 2410, 2534, 9000, 9100, 9400})
        EXPECT_EQ(builder.Build(CShowResultBuilder::ActionOf(id), &plain, nullptr, 0, QStringLiteral("A"),
                                QStringLiteral("B")),
                  nullptr)
            << id;
    EXPECT_EQ(builder.Build(CShowResultBuilder::ActionOf(2401), nullptr, nullptr, 0, {}, {}), nullptr);
}

// --- comparison ---------------------------------------------------------------------------------------

TEST(ComparisonBuilderTest, UnionAxisIsSortedWithoutRepeats)
{
    // The values 250 and 1000 occur in two lists but appear once, the empty list adds nothing, and
    // 125 comes first although it stands in the second list.
    EXPECT_EQ(CComparisonBuilder::UnionAxis({{250, 500, 1000}, {125, 250, 2000}, {}, {1000, 4000}}),
              (std::vector<double>{125, 250, 500, 1000, 2000, 4000}));
    EXPECT_TRUE(CComparisonBuilder::UnionAxis({}).empty());
}

// A model project with results of different octave band sets, and energy spectra of each.
struct ComparisonFixture {
    // The model must stay the first member, because the elements below take it as parent while
    // they are initialised. R1 covers 125 to 1000 Hz and R2 250 to 2000 Hz, so they share three
    // bands and their union has five.
    std::unique_ptr<CHSEAProject> model = std::make_unique<CHSEAProject>(QStringLiteral("Model #1"));
    CZoData* r1 = new CZoData(QStringLiteral("R1"), model.get(), ElementType::ResultData, COctaveManager::kOctave, 125, 1000);
    CZoData* r2 = new CZoData(QStringLiteral("R2"), model.get(), ElementType::ResultData, COctaveManager::kOctave, 250, 2000);
    CMElement* other = new CMElement(QStringLiteral("not a result"), model.get(), ElementType::HybridData);

    // A spectrum over the result's bands with value base + band index (width values per band).
    static CZoFuncElement* Spectrum(CZoData* result, double base, int width)
    {
        CZoSubsystemTable table;
        for (int c = 0; c < width; ++c)
            table.Add(QStringLiteral("c%1").arg(c));
        // The result becomes the parent of the spectrum, so the caller does not delete it.
        auto* f = new CZoUnfixVecFunc(QStringLiteral("f"), table, result->GetFreqCount(), result);
        // Sets the frequency of each row as well as its values, since the comparison lines up the
        // rows of different results by frequency. Example: base 50, band 0, column 3 gives 50 + 0
        // + 30 = 80.
        for (int b = 0; b < result->GetFreqCount(); ++b) {
            f->DataIndex(b) = result->GetFreq(b);
            for (int c = 0; c < width; ++c)
                f->DataValue(b, c) = base + b + 10 * c;
        }
        return f;
    }
};

TEST(ComparisonBuilderTest, EnergyComparisonHasUnionRowsAndNoDataGaps)
{
    ComparisonFixture fx;
    ASSERT_EQ(fx.r1->GetFreqCount(), 4);
    ASSERT_EQ(fx.r2->GetFreqCount(), 4);
    CComparisonBuilder builder;
    builder.Start();
    int asked = 0;
    // The builder asks the callback for the function of each result. The hybrid element in the
    // fixture must not be asked, or the cast to CZoData would be wrong.
    CMultiDBFunc* f = builder.Build(fx.model.get(), 9000, QStringLiteral("C1-"), QString(), -1, [&](CMElement* r) {
        ++asked;
        return ComparisonFixture::Spectrum(static_cast<CZoData*>(r), r == fx.r1 ? 100 : 200, 1);
    });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(asked, 2); // only type 51 elements are compared
    EXPECT_EQ(f->GetName(), QStringLiteral("Energy: [C1-]"));
    EXPECT_EQ(f->GetID(), ElementType::EnergyFunc);
    EXPECT_EQ(f->GetParent(), fx.model.get());
    ASSERT_EQ(f->GetDataCount(), 5);
    ASSERT_EQ(f->GetSubsystemCount(), 2);
    EXPECT_EQ(f->GetSubsystem(0), QStringLiteral("R1"));
    EXPECT_EQ(f->GetSubsystem(1), QStringLiteral("R2"));
    // The value -307 marks a band that the result does not have. R1 has no 2000 Hz and R2 no 125
    // Hz, so R2's first value, 200, stands in row 1 beside R1's second, 101.
    const double expected[5][2] = {{100, -307}, {101, 200}, {102, 201}, {103, 202}, {-307, 203}};
    EXPECT_EQ(f->DataIndex(0), fx.r1->GetFreq(0));
    EXPECT_EQ(f->DataIndex(1), fx.r2->GetFreq(0));
    EXPECT_EQ(f->DataIndex(4), fx.r2->GetFreq(3));
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(f->DataValue(r, c), expected[r][c]) << r << "," << c;
    }
    EXPECT_EQ(builder.GetComparedResults(), 2);
    EXPECT_EQ(builder.GetColumnCount(), 2);
}

TEST(ComparisonBuilderTest, FourColumnLevelsKeepEarlierColumnsAndSkipMissingResults)
{
    ComparisonFixture fx;
    CComparisonBuilder builder;
    builder.Start();
    CMultiDBFunc* f = builder.Build(fx.model.get(), 9300, QStringLiteral("C1"), QString(), 1, [&](CMElement* r) {
        // Returning null leaves a result out: it adds no columns and is not counted as compared.
        return r == fx.r1 ? ComparisonFixture::Spectrum(fx.r1, 50, 4) : nullptr; // R2 skipped
    });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetName(), QStringLiteral("SPL: [C1]"));
    EXPECT_EQ(f->GetID(), ElementType::CavitySpl);
    ASSERT_EQ(f->GetSubsystemCount(), 4);
    // The first two names carry the name of the result, the two difference columns do not, so
    // names repeat as soon as a second result is added.
    EXPECT_EQ(f->GetSubsystem(0), QStringLiteral("This Result :R1"));
    EXPECT_EQ(f->GetSubsystem(1), QStringLiteral("base Result :R1"));
    EXPECT_EQ(f->GetSubsystem(2), QStringLiteral("Diff."));
    EXPECT_EQ(f->GetSubsystem(3), QStringLiteral("Ext. Diff."));
    EXPECT_EQ(f->DataValue(0, 3), 80);   // 50 + 0 + 30
    // R2 gave no function, yet its 2000 Hz row is there: the axis is made from the bands of both
    // results, not only from those that delivered data.
    EXPECT_EQ(f->DataValue(4, 0), -307); // 2000 Hz: R1 has no band there
    EXPECT_EQ(builder.GetComparedResults(), 1);

    // A second result adds four columns with the same names; the first four keep their values.
    builder.AddColumns(ComparisonFixture::Spectrum(fx.r2, 70, 4), fx.r2, fx.model.get(), 9300, QStringLiteral("C1"),
                       QString(), 2, CComparisonBuilder::UnionAxis({{125, 250, 500, 1000, 2000}}));
    // The function grows in place, so the pointer returned by Build stays valid and now shows
    // eight columns.
    ASSERT_EQ(f->GetSubsystemCount(), 8);
    EXPECT_EQ(f->GetSubsystem(6), QStringLiteral("Diff."));
    EXPECT_EQ(f->DataValue(0, 0), 50);
    EXPECT_EQ(f->DataValue(1, 3), 81);
    EXPECT_EQ(f->DataValue(0, 4), -307);
    // R2 starts at 250 Hz, which is row 1, so its first value is 70 and row 0 has none. Its last
    // band is row 4, where the fourth column holds 70 + 3 + 30 = 103.
    EXPECT_EQ(f->DataValue(1, 4), 70);
    EXPECT_EQ(f->DataValue(4, 7), 103);
    EXPECT_EQ(builder.GetColumnCount(), 8);
    // Ending the comparison makes the builder let go of the function, so GetFunction gives null
    // from here on.
    builder.End();
    EXPECT_FALSE(builder.IsRunning());
    EXPECT_EQ(builder.GetFunction(), nullptr);
}

TEST(ComparisonBuilderTest, NamesAndTypesOfComparisonKinds)
{
    // Each subsystem gets its own brackets; an empty second name leaves out the second pair, as
    // the next check shows.
    EXPECT_EQ(CComparisonBuilder::ComparisonName(9100, QStringLiteral("A"), QStringLiteral("B")),
              QStringLiteral("Energy Ratio: [A] [B]"));
    EXPECT_EQ(CComparisonBuilder::ComparisonName(9200, QStringLiteral("P1-F"), {}), QStringLiteral("Vibration Level: [P1-F]"));
    EXPECT_EQ(CComparisonBuilder::ComparisonType(9100), ElementType::EnergyRatio);
    EXPECT_EQ(CComparisonBuilder::ComparisonType(9200), ElementType::VelocityLevels);
    // Four columns depend on the command and on the second argument together: 9200 has them for 2
    // but not for 0, while 9000 does not have them for 1.
    EXPECT_FALSE(CComparisonBuilder::HasFourColumns(9200, 0));
    EXPECT_TRUE(CComparisonBuilder::HasFourColumns(9200, 2));
    EXPECT_FALSE(CComparisonBuilder::HasFourColumns(9000, 1));
}

// --- element watch ------------------------------------------------------------------------------------

TEST(RevoElementWatchTest, ListenersMayLeaveWhileBeingTold)
{
    CRevoElementWatch& watch = CRevoElementWatch::Instance();
    // The watch is shared by the whole program, so the test compares with the count it found
    // instead of expecting zero.
    const int before = watch.GetListenerCount();
    CMElement root(QStringLiteral("root"));
    auto* child = new CMElement(QStringLiteral("child"), &root);
    std::vector<CMElement*> seen;
    // Declared before the first listener, which captures it by reference: the real number is only
    // known after the second Subscribe.
    int second = 0;
    // The second listener is removed while the first is being told. The watch must survive a
    // change of its list during the round and must not call a listener that has just left.
    int first = watch.Subscribe([&](CMElement* dying) {
        seen.push_back(dying);
        watch.Unsubscribe(second); // a window closing another one
    });
    second = watch.Subscribe([&](CMElement*) { ADD_FAILURE() << "unsubscribed listener was told"; });
    watch.ElementDeleting(child);
    // The first listener is still subscribed here, so if null were passed on, seen would hold two
    // entries.
    watch.ElementDeleting(nullptr);
    // Must happen before the test ends: the shared watch would otherwise keep a function that
    // refers to local variables of this test.
    watch.Unsubscribe(first);
    EXPECT_EQ(seen, std::vector<CMElement*>{child});
    EXPECT_EQ(watch.GetListenerCount(), before);

    // The element comes first, the root of the subtree second. An element belongs to its own
    // subtree, a parent not to that of its child, and a null root contains nothing.
    EXPECT_TRUE(CRevoElementWatch::IsInSubtree(child, &root));
    EXPECT_TRUE(CRevoElementWatch::IsInSubtree(&root, &root));
    EXPECT_FALSE(CRevoElementWatch::IsInSubtree(&root, child));
    EXPECT_FALSE(CRevoElementWatch::IsInSubtree(child, nullptr));
}

// --- project version ------------------------------------------------------------------------------------

TEST(ProjectVersionTest, OlderOnlyByMajorOrMinor)
{
    const CProjectVersion program = CProjectVersion::Parse(QStringLiteral("4.2.0 build(8000)"));
    struct Case {
        const char* project;
        bool older;
    };
    // The third number and the build do not count: 4.1.9 is older than 4.2.0 despite its higher
    // build, and 4.2.0 build(1) is not older than build 8000. A higher major number decides before
    // the minor one, so 5.0 is not older. An empty text counts as older.
    const Case cases[] = {{"4.1.9 build(9000)", true}, {"4.2.5 build(100)", false}, {"5.0.0 build(1)", false},
                          {"3.9.9 build(99999)", true}, {"4.2.0 build(1)", false}, {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsProjectVersionOlder(CProjectVersion::Parse(QString::fromLatin1(c.project)), program), c.older)
            << c.project;
}

TEST(ProjectVersionTest, ParsesPiecesAndShowsThem)
{
    // The display text is made from the parsed numbers, not from the input, so missing pieces
    // appear as 0 and the word "build" is dropped.
    struct Case {
        const char* text;
        int major, minor, third, build;
        const char* shown;
    };
    // Pieces are read as whole numbers, so "10" is ten and not one. A number too large for an int
    // is held at 2147483647 instead of wrapping round to a negative value, which would make the
    // project look older.
    const Case cases[] = {
        {"4.2.0 build(8000)", 4, 2, 0, 8000, "4.2.0 (8000)"},
        {"4.10.3", 4, 10, 3, 0, "4.10.3 (0)"},               // no build part
        {"4.2 build(12)", 4, 2, 0, 12, "4.2.0 (12)"},         // fewer than three numbers
        {"x.2.y build(z)", 0, 2, 0, 0, "0.2.0 (0)"},          // pieces not starting with a digit
        {"7a.3b.1 build(55x)", 7, 3, 1, 55, "7.3.1 (55)"},    // the leading digits count
        {"99999999999.1.1 build(1)", 2147483647, 1, 1, 1, "2147483647.1.1 (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CProjectVersion v = CProjectVersion::Parse(QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.third, c.third);
        EXPECT_EQ(v.build, c.build);
        EXPECT_EQ(v.ToDisplayText(), QString::fromLatin1(c.shown));
    }
}

} // namespace
