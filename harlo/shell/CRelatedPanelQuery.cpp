/*
 * Builds a callable that fetches the hybrid SEA data anew for each question and flags the
 * candidates coupled to at least one input. The callable owns the session through a shared
 * pointer, so the manager lives from Make until the last copy is destroyed.
 */
#include "shell/CRelatedPanelQuery.h"

#include "automation/CRevoManager.h"
#include "automation/CRevoSEAData.h"
#include "core/IHarloUserInteraction.h"

#include <memory>

namespace {

/// The model program of the dialog: started on the first question, ended with the query.
struct Session {
    explicit Session(CRevoProject* link, int kind) : manager(link, kind) { manager.SetVisible(false); }
    ~Session()
    {
        // An exception leaving a destructor would terminate the program, so a failed quit is
        // dropped.
        try {
            manager.QuitRevo();
        } catch (const std::exception&) {
        }
    }
    CRevoManager manager;
};

bool Connected(const CRevoHSEAData& hsea, const QString& a, const QString& b)
{
    // Coupling is looked up in one direction only, from input to candidate; an array that cannot
    // be read counts as not connected.
    QList<double> values;
    if (!hsea.GetClfArray(a + QStringLiteral("-F"), b + QStringLiteral("-F"), &values))
        return false;
    for (double v : values) {
        if (v > 0.0)
            return true;
    }
    return false;
}

} // namespace

CDlgMakeUserParts::RelatedQuery CRelatedPanelQuery::Make(CRevoProject* link, int kind)
{
    auto session = std::make_shared<Session>(link, kind);
    return [session](const QStringList& inputs, const QStringList& candidates, std::vector<bool>& related) {
        // Sized before anything can fail, so the caller finds one flag per candidate even when the
        // answer is false.
        related.assign(size_t(candidates.size()), false);
        try {
            CRevoHSEAData hsea;
            if (!session->manager.GetHSEAData(&hsea, -1))
                return false;
            for (int c = 0; c < candidates.size(); ++c) {
                for (const QString& input : inputs) {
                    if (Connected(hsea, input, candidates[c])) {
                        related[size_t(c)] = true;
                        break;
                    }
                }
            }
            return true;
        } catch (const CHarloUserException&) {
            return false; // the manager has said why
        } catch (const std::exception& e) {
            HarloUser().ShowMessage(QString::fromLocal8Bit(e.what()));
            return false;
        }
    };
}
