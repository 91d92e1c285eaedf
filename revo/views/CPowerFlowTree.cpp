/*
 * Builds the tree depth first into one vector whose nodes refer to each other by index, a parent
 * before its children. Build sets up the root and the two callbacks; Expand adds a node's ranked
 * contributors and calls itself for those that are not input powers, taking tables from TableOf.
 * The tables stay cached until the next build clears them, whereas the callbacks are dropped when
 * a build ends. PathText walks the finished nodes without changing them.
 */
#include "views/CPowerFlowTree.h"

#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAResultData.h"

#include "gfx/CGfxUtil.h"
#include "gfx/CNumberText.h"

#include <algorithm>

namespace {

bool IsCavityName(const QString& name)
{
    return CGfxUtil::GetWaveType(name) == CGfxUtil::kWaveCavity;
}

} // namespace

CPowerFlowTree::CPowerFlowTree() = default;
CPowerFlowTree::~CPowerFlowTree() = default;

void CPowerFlowTree::Build(CHSEAResultData* result, const QString& target, int band, double threshold)
{
    if (!result || band < 0) {
        Build(QString(), threshold, {}, {});
        return;
    }
    Build(
        target, threshold, [result, band](const QString& name) { return result->MakePowerContOneFreq(name, band); },
        [result](const QString& name) { return result->IsSource(name); });
}

void CPowerFlowTree::Build(const QString& target, double threshold, const TableMaker& makeTable,
                           const SourceTest& isSource)
{
    m_nodes.clear();
    m_cache.clear();
    m_truncated = false;
    if (target.isEmpty() || !makeTable)
        return;
    m_make = makeTable;
    m_isSource = isSource;
    Node root;
    root.label = target;
    root.cavity = IsCavityName(target);
    root.source = m_isSource && m_isSource(target);
    m_nodes.push_back(root);
    Expand(0, target, std::min(threshold, kMaxThreshold), true);
    // The callbacks may hold a raw result pointer, as those of the other overload do, so they are
    // not kept beyond the build.
    m_make = {};
    m_isSource = {};
}

const CHSEAPowerContribution* CPowerFlowTree::TableOf(const QString& name)
{
    if (auto it = m_cache.find(name); it != m_cache.end())
        return it->second.get();
    // A null answer is not cached, so the maker is asked again if the name recurs.
    CHSEAPowerContribution* made = m_make(name);
    if (!made)
        return nullptr;
    made->SetName(name);
    return m_cache.emplace(name, std::unique_ptr<CHSEAPowerContribution>(made)).first->second.get();
}

// The name may refer to a label inside m_nodes, which push_back can move, so it is read only
// before the first child is added. The table pointer stays valid through the recursion because map
// insertions do not move the cached tables.
void CPowerFlowTree::Expand(int node, const QString& name, double threshold, bool topLevel)
{
    // A subsystem that is already an ancestor stays as a leaf, which ends cycles such as A, B, A.
    for (int a = m_nodes[size_t(node)].parent; a >= 0; a = m_nodes[size_t(a)].parent)
        if (m_nodes[size_t(a)].label == name)
            return;
    const CHSEAPowerContribution* table = TableOf(name);
    if (!table)
        return;
    // The ranked index one past the subsystem columns is the input power.
    const int inputColumn = table->GetColumnCount();
    double sum = 0.0;
    const int ranked = table->GetInflowCount(0);
    for (int i = 0; i < ranked; ++i) {
        if (int(m_nodes.size()) >= kMaxNodes) {
            m_truncated = true;
            return;
        }
        const int s = table->GetRankedIndex(0, i);
        if (s < 0)
            break;
        Node child;
        child.label = table->GetSubsystemLabel(s);
        child.power = table->GetValue(0, s, CHSEAPowerContribution::kPower);
        child.rate = table->GetValue(0, s, CHSEAPowerContribution::kRate);
        child.input = s == inputColumn;
        child.cavity = !child.input && IsCavityName(child.label);
        child.source = !child.input && m_isSource && m_isSource(child.label);
        if (child.input) {
            child.powerText = CNumberText::Significant(child.power, 3);
        } else if (child.power != 0.0) {
            child.powerText = CNumberText::Significant(child.power, 3);
            child.rateText = QString::asprintf("%.1f", child.rate);
        }
        child.rankCode = topLevel ? std::min(i + 1, 5) : 0;
        child.parent = node;
        const int index = int(m_nodes.size());
        m_nodes.push_back(child);
        m_nodes[size_t(node)].children.push_back(index);
        if (!m_nodes[size_t(index)].input)
            Expand(index, m_nodes[size_t(index)].label, threshold, false);
        // The entry that passes the threshold is still included: with rates 50, 25, 10 and 5 and a
        // threshold of 80 the sums run 50, 75, 85, so three children are made.
        sum += m_nodes[size_t(index)].rate;
        if (sum > threshold)
            break;
    }
}

QString CPowerFlowTree::PathText(const QString& freqText) const
{
    QString out = QStringLiteral("Freq.[Hz]\t%1\n").arg(freqText);
    out += QStringLiteral("Target\t%1\n").arg(m_nodes.empty() ? QString() : m_nodes.front().label);
    out += QStringLiteral("Path ID\tSubsystem\tPower[W]\tRate[%]\n");
    if (m_nodes.empty())
        return out;
    int path = 0;
    // Children are pushed in reverse, so the largest is popped first and path numbers follow the
    // ranking. A branch that ends without an input power, for instance at a repeated subsystem,
    // prints no line.
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        const Node& node = m_nodes[size_t(n)];
        if (node.input) {
            std::vector<int> chain;
            for (int a = n; a > 0; a = m_nodes[size_t(a)].parent)
                chain.push_back(a);
            out += QString::number(++path);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const Node& step = m_nodes[size_t(*it)];
                // The three-argument arg fills all places in one pass, so a label that happens to
                // contain %2 is not filled in again.
                out += QStringLiteral("\t%1\t%2\t%3\t").arg(step.label, step.powerText, step.rateText);
            }
            out += QLatin1Char('\n');
        }
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

QString CPowerFlowTree::Title(const QString& target, const QString& freqText, const QString& result,
                              const QString& model)
{
    QString title = QStringLiteral("%1 [%2Hz] - %3 - %4").arg(target, freqText, result, model);
    if (title.size() > 80)
        title = title.left(80) + QLatin1Char('~');
    return title;
}
