// The dynamic result menus: blocks, the 99-result cap with "All Results", the analytical results
// left out of the input-contribution menus, and commands resolved against the same list.
#include "RevoDocTestSupport.h"

#include "shell/CRevoResultMenu.h"
#include "shell/RevoCommandIds.h"

#include "model/CHSEAModelData.h"
#include "model/CHSEAResultData.h"

#include <gtest/gtest.h>

using namespace revo_doc_test;
using Kind = CRevoResultMenu::Target::EKind;

namespace {

/// A model project with analytical and hybrid data; results alternate between the two, the
/// analytical ones first, so the filtered menus show a different order.
struct ResultFixture {
    explicit ResultFixture(int results)
    {
        project = MakeModelProject(QStringLiteral("Model"));
        analytical = project->GetASEAData();
        hybrid = new CHSEAModelData(analytical, project.get());
        for (int i = 0; i < results; ++i) {
            CSEAModelData* base = i % 2 == 0 ? static_cast<CSEAModelData*>(analytical) : hybrid;
            project->AddChild(new CHSEAResultData(base, QStringLiteral("R%1").arg(i), nullptr, nullptr));
        }
    }
    std::unique_ptr<CHSEAProject> project;
    CASEAModelData* analytical = nullptr;
    CHSEAModelData* hybrid = nullptr;
};

TEST(RevoResultMenuTest, BlockOfFirstItem)
{
    EXPECT_EQ(CRevoResultMenu::BlockOf(9000), 9000);
    EXPECT_EQ(CRevoResultMenu::BlockOf(9199), 9100);
    EXPECT_EQ(CRevoResultMenu::BlockOf(10100), 10100);
    EXPECT_EQ(CRevoResultMenu::BlockOf(10199), 10100);
    EXPECT_EQ(CRevoResultMenu::BlockOf(8999), -1);
    EXPECT_EQ(CRevoResultMenu::BlockOf(10200), -1);
    EXPECT_EQ(CRevoResultMenu::BlockOf(2526), -1);
}

TEST(RevoResultMenuTest, NoResultsGiveOneGreyedItem)
{
    ResultFixture f(0);
    for (const CHSEAProject* p : {static_cast<const CHSEAProject*>(f.project.get()), static_cast<const CHSEAProject*>(nullptr)}) {
        const auto items = CRevoResultMenu::BuildMenu(9300, p);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, 9300);
        EXPECT_EQ(items[0].text, QStringLiteral("no result"));
        EXPECT_FALSE(items[0].enabled);
    }
    EXPECT_EQ(CRevoResultMenu::Resolve(9300, f.project.get()).kind, Kind::None);
}

TEST(RevoResultMenuTest, MoreThan99ResultsAreCappedAndAllResultsFollows)
{
    ResultFixture f(120);
    const auto items = CRevoResultMenu::BuildMenu(9000, f.project.get());
    ASSERT_EQ(items.size(), 2u + 99u);
    EXPECT_EQ(items[0].text, QStringLiteral("All Results"));
    EXPECT_EQ(items[0].id, 9000 + 99);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].id, 9000);
    EXPECT_EQ(items[2].text, QStringLiteral("R0"));
    EXPECT_EQ(items.back().id, 9098);
    EXPECT_EQ(items.back().text, QStringLiteral("R98"));

    // "All Results" starts the comparison on the first result; a single-subsystem block asks 5071.
    const auto all = CRevoResultMenu::Resolve(9099, f.project.get());
    EXPECT_EQ(all.kind, Kind::AllResults);
    EXPECT_EQ(all.message, RevoCmd::MsgSelectSubsystem);
    EXPECT_EQ(all.result->GetName(), QStringLiteral("R0"));
    // The energy-ratio block asks for a pair.
    const auto ratio = CRevoResultMenu::Resolve(9105, f.project.get());
    EXPECT_EQ(ratio.kind, Kind::Result);
    EXPECT_EQ(ratio.block, 9100);
    EXPECT_EQ(ratio.message, RevoCmd::MsgSelectSubsystemPair);
    EXPECT_EQ(ratio.result->GetName(), QStringLiteral("R5"));
}

TEST(RevoResultMenuTest, BlocksWithoutAllResultsListOnlyResults)
{
    ResultFixture f(3);
    const auto items = CRevoResultMenu::BuildMenu(9800, f.project.get());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 9800);
    EXPECT_EQ(CRevoResultMenu::Resolve(9803, f.project.get()).kind, Kind::None); // no "All Results" here
    EXPECT_EQ(CRevoResultMenu::Resolve(9802, f.project.get()).result->GetName(), QStringLiteral("R2"));
}

TEST(RevoResultMenuTest, InputContributionMenusLeaveOutAnalyticalResults)
{
    ResultFixture f(5); // R0, R2, R4 analytical; R1, R3 hybrid
    for (int block : {9700, 9900}) {
        const auto items = CRevoResultMenu::BuildMenu(block, f.project.get());
        ASSERT_EQ(items.size(), 2u) << block;
        EXPECT_EQ(items[0].text, QStringLiteral("R1"));
        EXPECT_EQ(items[1].text, QStringLiteral("R3"));
        // Entry 1 is the second listed result, though R2 stands before it in the model.
        const auto t = CRevoResultMenu::Resolve(block + 1, f.project.get());
        ASSERT_EQ(t.kind, Kind::Result);
        EXPECT_EQ(t.result->GetName(), QStringLiteral("R3"));
        EXPECT_EQ(CRevoResultMenu::Resolve(block + 2, f.project.get()).kind, Kind::None);
    }
    EXPECT_EQ(CRevoResultMenu::BuildMenu(9600, f.project.get()).size(), 5u);
}

} // namespace
