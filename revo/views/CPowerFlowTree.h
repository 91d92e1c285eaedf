// Where a target subsystem's power comes from at one band, as a tree: the target at the root,
// under each node the subsystems that deliver the most power into it (largest first, until their
// rates together pass the threshold), down to the input powers. A path never passes the same
// subsystem twice. Each subsystem's one-band contribution table is made once per build and
// reused wherever the subsystem occurs. The tree is the power flow window's content and its
// path text; the window only draws it.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CHSEAPowerContribution;
class CHSEAResultData;

class CPowerFlowTree {
public:
    /// A node count past which a build stops (trees grow exponentially with depth on large
    /// models at high thresholds).
    static constexpr int kMaxNodes = 20000;
    /// Thresholds above this list too many contributors to read: they act as this.
    static constexpr double kMaxThreshold = 90.0;

    struct Node {
        QString label;      ///< subsystem name, or the input-power label
        QString powerText;  ///< power into the parent (W), empty for the root and zero powers
        QString rateText;   ///< share of the parent's power (%), empty likewise
        double power = 0.0;
        double rate = 0.0;
        bool input = false;  ///< an "(Input Power)" leaf
        bool source = false; ///< the subsystem receives input power in the result
        bool cavity = false;
        int rankCode = 0;    ///< 1 to 5 for the root's children by rank (5 for later ones), else 0
        int parent = -1;
        std::vector<int> children;
    };

    CPowerFlowTree();
    ~CPowerFlowTree();
    CPowerFlowTree(const CPowerFlowTree&) = delete;
    CPowerFlowTree& operator=(const CPowerFlowTree&) = delete;

    /// The one-band table of a subsystem (caller-owned), null when the result does not know it.
    using TableMaker = std::function<CHSEAPowerContribution*(const QString& subsystem)>;
    using SourceTest = std::function<bool(const QString& subsystem)>;

    /// Builds the tree of `target`; node 0 is the root. An empty target gives no nodes.
    void Build(const QString& target, double threshold, const TableMaker& makeTable, const SourceTest& isSource);
    /// The same on a result at a band.
    void Build(CHSEAResultData* result, const QString& target, int band, double threshold);

    const std::vector<Node>& GetNodes() const { return m_nodes; }
    /// True when the node cap stopped the build.
    bool IsTruncated() const { return m_truncated; }
    /// Tables made by the last build (one per subsystem reached).
    int GetTableCount() const { return int(m_cache.size()); }

    /// The paths from the target to each input power as tab-separated text.
    QString PathText(const QString& freqText) const;
    /// "target [freqHz] - result - model", cut to 80 characters and "~".
    static QString Title(const QString& target, const QString& freqText, const QString& result,
                         const QString& model);

private:
    void Expand(int node, const QString& name, double threshold, bool topLevel);
    const CHSEAPowerContribution* TableOf(const QString& name);

    std::vector<Node> m_nodes;
    std::map<QString, std::unique_ptr<CHSEAPowerContribution>> m_cache;
    TableMaker m_make;
    SourceTest m_isSource;
    bool m_truncated = false;
};
