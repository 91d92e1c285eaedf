#include "views/ui/CDlgCavPcPartView.h"

#include "views/CCavPcPartView.h"

#include "model/CHSEAOptions.h"
#include "model/IRevoProjectContext.h"

namespace {

[[maybe_unused]] int DefaultWeighting()
{
    const CHSEAOptions* options = RevoContext().GetActiveOptions();
    return options && options->m_weightingFilter == 1 ? 1 : 0;
}

QStringList ViewLabels()
{
    return {QStringLiteral("Transmitted power by part (%)"), QStringLiteral("Absorbed power by part (%)")};
}

} // namespace

CDlgCavPcPartView::CDlgCavPcPartView(CHSEAResultData* result, const QString& cavity, QWidget* parent)
    : CDlgCavPcPartView(nullptr, std::make_unique<CCavPcPartView>(result, cavity), parent)
{
}

CDlgCavPcPartView::CDlgCavPcPartView(CCavPcPartView& view, QWidget* parent) : CDlgCavPcPartView(&view, nullptr, parent) {}

CDlgCavPcPartView::CDlgCavPcPartView(CCavPcPartView* view, std::unique_ptr<CCavPcPartView> owned, QWidget* parent)
    : CDlgCavViewBase(view, std::move(owned), 75, ViewLabels(), parent)
{
}
