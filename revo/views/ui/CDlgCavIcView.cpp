/*
 * Builds the cavity input-contribution window on CDlgCavViewBase: both public constructors end in
 * the private one, which passes on an owned or a borrowed viewer with the view labels.
 */
#include "views/ui/CDlgCavIcView.h"

#include "views/ui/CContributionViewers.h"

#include "views/CCavIcView.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

namespace {

// Gives 1 only when active options exist and their filter is 1; missing options or another value
// give 0.
[[maybe_unused]] int DefaultWeighting()
{
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    return options && options->m_weightingFilter == 1 ? 1 : 0;
}

QStringList ViewLabels()
{
    return {QStringLiteral("Input contribution"), QStringLiteral("Contribution (%)"), QStringLiteral("SPL")};
}

} // namespace

CDlgCavIcView::CDlgCavIcView(CHSEAResultData* result, const QString& cavity, QWidget* parent)
    : CDlgCavIcView(nullptr,
                    std::make_unique<CCavIcView>(result, cavity, CContributionViewers::Announce(result), DefaultWeighting()),
                    parent)
{
}

CDlgCavIcView::CDlgCavIcView(CCavIcView& view, QWidget* parent) : CDlgCavIcView(&view, nullptr, parent) {}

CDlgCavIcView::CDlgCavIcView(CCavIcView* view, std::unique_ptr<CCavIcView> owned, QWidget* parent)
    : CDlgCavViewBase(view, std::move(owned), 70, ViewLabels(), parent)
{
}
