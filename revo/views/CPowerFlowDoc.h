// The power flow window's document: which result, target subsystem, band and threshold it
// shows, its title, and the tree built from them. Not saved; the result is held by a guard, so
// the document reads no result once it is destroyed by any path.
#pragma once

#include "views/CPowerFlowTree.h"

#include "element/CMElementGuard.h"

#include <QString>

#include <functional>

class CHSEAResultData;

class CPowerFlowDoc {
public:
    /// Ignored when the result is null, the target empty or the band negative; otherwise
    /// stores the four values, sets the title and rebuilds the tree. True when taken.
    bool SetFlowData(CHSEAResultData* result, const QString& target, int band, double threshold);
    /// The result is being deleted: the document shows nothing more.
    void ForgetResult();
    /// Called once the result is destroyed, by whatever path, after the document has forgotten
    /// it; it must not touch the result.
    void SetResultGone(std::function<void()> gone);

    /// The result shown; null once it is destroyed.
    CHSEAResultData* GetResult() const;
    const QString& GetTarget() const { return m_target; }
    int GetBand() const { return m_band; }
    double GetThreshold() const { return m_threshold; }
    const QString& GetTitle() const { return m_title; }
    /// The band's frequency as the band table writes it ("250").
    QString GetFreqText() const;
    const CPowerFlowTree& GetTree() const { return m_tree; }
    /// The paths to the input powers as the window copies them.
    QString PathText() const { return m_tree.PathText(GetFreqText()); }

private:
    CMElementPtr<CHSEAResultData> m_result;
    std::function<void()> m_gone;
    QString m_target;
    int m_band = -1;
    double m_threshold = 80.0;
    QString m_title;
    CPowerFlowTree m_tree;
};
