// The power flow tree on a small synthetic model: contributors by rank until the threshold,
// input-power leaves, no repeated subsystem on a path, one table per subsystem, the path text,
// the title and the node cap.
#include "views/CPowerFlowTree.h"

#include "model/CHSEAPowerContribution.h"

#include <gtest/gtest.h>

#include <map>

namespace {

/// Powers into each subsystem: from subsystem name (or "" for the input power) in W.
using Inflows = std::map<QString, std::map<QString, double>>;

class SyntheticModel {
public:
    explicit SyntheticModel(Inflows inflows) : m_in(std::move(inflows))
    {
        for (const auto& [name, from] : m_in)
            m_table.Add(name);
    }
    CHSEAPowerContribution* Make(const QString& name)
    {
        ++calls[name];
        auto it = m_in.find(name);
        if (it == m_in.end())
            return nullptr;
        auto* t = new CHSEAPowerContribution(name, m_table, 1);
        for (const auto& [from, watts] : it->second) {
            const int j = from.isEmpty() ? m_table.GetCount() : m_table.GetIndex(from);
            *t->GetDataPointer(0, j, CHSEAPowerContribution::kPower) = watts;
        }
        t->Recalculate();
        return t;
    }
    void Build(CPowerFlowTree& tree, const QString& target, double threshold)
    {
        calls.clear();
        tree.Build(target, threshold, [this](const QString& n) { return Make(n); },
                   [this](const QString& n) { return m_in.count(n) && m_in.at(n).count(QString()); });
    }
    std::map<QString, int> calls;

private:
    Inflows m_in;
    CZoSubsystemTable m_table;
};

/// The tree as indented lines "label power rate" for comparison.
QStringList Lines(const CPowerFlowTree& tree)
{
    QStringList out;
    const auto& nodes = tree.GetNodes();
    std::function<void(int, int)> walk = [&](int n, int depth) {
        const auto& node = nodes[size_t(n)];
        out << QString(depth * 2, QLatin1Char(' ')) + node.label
                   + (node.rateText.isEmpty() ? QString() : QLatin1Char(' ') + node.rateText);
        for (int c : node.children)
            walk(c, depth + 1);
    };
    if (!nodes.empty())
        walk(0, 0);
    return out;
}

// Cabin- gets 6 W from the Floor, 3 W from the Dash and 1 W from the Roof; the Floor is driven
// (input 8 W) and gets 0.5 W back from the Cabin-; the Dash gets 2 W from the Floor and 1 W
// input; the Roof only from the Cabin-.
Inflows Car()
{
    return {
        {"Cabin-", {{"Floor", 6.0}, {"Dash", 3.0}, {"Roof", 1.0}}},
        {"Floor", {{"", 8.0}, {"Cabin-", 0.5}}},
        {"Dash", {{"Floor", 2.0}, {"", 1.0}}},
        {"Roof", {{"Cabin-", 0.2}}},
    };
}

} // namespace

TEST(PowerFlowTreeTest, ContributorsAreListedUntilTheirRatesPassTheThreshold)
{
    SyntheticModel model(Car());
    CPowerFlowTree tree;
    model.Build(tree, "Cabin-", 80.0);
    // Cabin-: Floor 60 %, Dash 30 % (sum 90 > 80 stops); the Floor's input 94.1 % passes 80 at
    // once; the Cabin- under the Floor is on its own path already and is not listed.
    EXPECT_EQ(Lines(tree), (QStringList{"Cabin-", "  Floor 60.0", "    (Input Power)", "  Dash 30.0", "    Floor 66.7",
                                        "      (Input Power)", "    (Input Power)"}));
    const auto& nodes = tree.GetNodes();
    EXPECT_TRUE(nodes[0].cavity);
    EXPECT_EQ(nodes[1].rankCode, 1);
    EXPECT_TRUE(nodes[1].source);
    EXPECT_EQ(nodes[1].powerText, "6.00"); // watts in fixed notation
    EXPECT_TRUE(nodes[2].input);
    EXPECT_EQ(nodes[2].rankCode, 0) << "deeper nodes carry no rank";
    EXPECT_EQ(nodes[2].powerText, "8.00");
    EXPECT_TRUE(nodes[2].rateText.isEmpty()) << "an input power shows its power only";
    EXPECT_EQ(nodes[3].rankCode, 2);
    // Each subsystem's table is made once, wherever it occurs.
    EXPECT_EQ(model.calls["Floor"], 1);
    EXPECT_EQ(tree.GetTableCount(), 3);
}

TEST(PowerFlowTreeTest, ThresholdsAboveNinetyActAsNinetyAndZeroStopsAtTheFirst)
{
    SyntheticModel model(Car());
    CPowerFlowTree at100, at90, at0;
    model.Build(at100, "Cabin-", 100.0);
    model.Build(at90, "Cabin-", 90.0);
    EXPECT_EQ(Lines(at100), Lines(at90));
    // At 90 the Cabin- lists Floor, Dash and then the Roof (60 + 30 is not above 90); the Roof's
    // only contributor is the Cabin- itself, which shows as a leaf.
    EXPECT_EQ(Lines(at90).mid(Lines(at90).size() - 2), (QStringList{"  Roof 10.0", "    Cabin- 100.0"}));
    model.Build(at0, "Cabin-", 0.0);
    EXPECT_EQ(Lines(at0), (QStringList{"Cabin-", "  Floor 60.0", "    (Input Power)"}));
}

TEST(PowerFlowTreeTest, PathTextListsEveryPathToAnInputPower)
{
    SyntheticModel model(Car());
    CPowerFlowTree tree;
    model.Build(tree, "Cabin-", 80.0);
    EXPECT_EQ(tree.PathText("250"),
              "Freq.[Hz]\t250\n"
              "Target\tCabin-\n"
              "Path ID\tSubsystem\tPower[W]\tRate[%]\n"
              "1\tFloor\t6.00\t60.0\t\t(Input Power)\t8.00\t\t\n"
              "2\tDash\t3.00\t30.0\t\tFloor\t2.00\t66.7\t\t(Input Power)\t8.00\t\t\n"
              "3\tDash\t3.00\t30.0\t\t(Input Power)\t1.00\t\t\n");
    // A tree without an input power copies the headers only; an unknown target has no tree.
    SyntheticModel loop({{"A", {{"B", 1.0}}}, {"B", {{"A", 1.0}}}});
    CPowerFlowTree closed;
    loop.Build(closed, "A", 80.0);
    EXPECT_EQ(closed.PathText("1000"), "Freq.[Hz]\t1000\nTarget\tA\nPath ID\tSubsystem\tPower[W]\tRate[%]\n");
    CPowerFlowTree unknown;
    loop.Build(unknown, "Z", 80.0);
    EXPECT_EQ(unknown.GetNodes().size(), 1u) << "the root alone, its branch empty";
}

TEST(PowerFlowTreeTest, TitleIsCutAtEightyCharacters)
{
    EXPECT_EQ(CPowerFlowTree::Title("Cabin-", "250", "Result", "Base"), "Cabin- [250Hz] - Result - Base");
    const QString long_ = CPowerFlowTree::Title(QString(70, 'x'), "250", "Result", "Base");
    EXPECT_EQ(long_.size(), 81);
    EXPECT_TRUE(long_.endsWith("~"));
}

TEST(PowerFlowTreeTest, NodeCapStopsAnExponentialTree)
{
    // Every subsystem feeds every other equally: the simple paths grow factorially.
    Inflows all;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            if (i != j)
                all[QStringLiteral("S%1").arg(i)][QStringLiteral("S%1").arg(j)] = 1.0;
    SyntheticModel model(all);
    CPowerFlowTree tree;
    model.Build(tree, "S0", 90.0);
    EXPECT_TRUE(tree.IsTruncated());
    EXPECT_LE(int(tree.GetNodes().size()), CPowerFlowTree::kMaxNodes);
    EXPECT_LE(tree.GetTableCount(), 12) << "one table per subsystem however often it occurs";
}
