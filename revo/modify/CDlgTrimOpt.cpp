/*
 * Collects the load cases, targets and bands of a trim optimisation and drives its run. The
 * constructor fills the lists from the base model, Prepare turns the current selection into a
 * pending optimiser, and Run consumes that optimiser on a worker. Prepare has to come before each
 * Run. An optimiser moves from pending to shown only when its shells are already done or its run
 * succeeds, and its band flags move with it.
 */
#include "modify/CDlgTrimOpt.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoProjectContext.h"

#include "element/CZoData.h"
#include "element/ElementTypes.h"
#include "gfx/COctaveManager.h"

#include <cmath>

namespace {

// The tolerance is relative to b but never below 1e-6: at 1000 it is 0.001, at 0.5 it stays 1e-6.
bool SameFrequency(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

} // namespace

CDlgTrimOpt::CDlgTrimOpt(ITrimOptDocument& document, const QString& cavity)
    : m_document(document), m_threadDocument(std::make_unique<CTrimOptOwnerThreadDocument>(document))
{
    // Added before any early return, so index 0 belongs to the opening cavity even without a base
    // model; RemoveTarget and GetAdditionalTargets depend on that.
    m_targets.Add(cavity);
    m_base = RevoContext().GetModelProject(0);
    CASEAModelData* data = m_base ? m_base->GetASEAData(true) : nullptr;
    // A base model without analytical data is treated as none: the pointer is cleared, the lists
    // stay empty and Prepare refuses.
    if (!data) {
        m_base = nullptr;
        return;
    }
    m_baseBands = &data->GetOctaveManager();
    for (int i = 0; i < m_baseBands->GetFreqCount(); ++i)
        m_bands.push_back(Band{m_baseBands->GetFreqAsString(i), false});
    // The load cases that cover exactly the base model's bands.
    CMElementList found;
    m_base->Find(ElementType::InputPowerData, found, true);
    for (CMElement* e : found) {
        const auto* set = DynamicDowncast<CZoData>(e);
        // The domain as the data sets store it (the band table numbers its kinds its own way).
        if (!set || m_baseBands->GetFreqCount() == 0 || set->GetFreqDomainType() != data->GetFreqDomainType()
            || !SameFrequency(set->GetStartFreq(), m_baseBands->GetStartFreq())
            || !SameFrequency(set->GetEndFreq(), m_baseBands->GetEndFreq()))
            continue;
        m_loadCases.push_back(LoadCase{e, e->GetName(), false});
    }
}

CDlgTrimOpt::~CDlgTrimOpt() = default;

QStringList CDlgTrimOpt::GetAdditionalTargets() const
{
    QStringList out;
    for (int i = 1; i < m_targets.GetCount(); ++i)
        out << m_targets.GetAt(i);
    return out;
}

void CDlgTrimOpt::AddTarget(const QString& cavity)
{
    // Empty names and names already in the table are ignored, so a repeated add changes nothing.
    if (!cavity.isEmpty() && m_targets.GetIndex(cavity) < 0)
        m_targets.Add(cavity);
}

bool CDlgTrimOpt::RemoveTarget(const QString& cavity)
{
    const int index = m_targets.GetIndex(cavity);
    // One test covers both refusals: a negative index is an unknown name, 0 is the first target.
    if (index <= 0)
        return false;
    CZoSubsystemTable kept;
    for (int i = 0; i < m_targets.GetCount(); ++i)
        if (i != index)
            kept.Add(m_targets.GetAt(i));
    m_targets = kept;
    return true;
}

CDlgTrimOpt::EStart CDlgTrimOpt::Prepare()
{
    m_lastError.clear();
    // The second test also refuses while an optimisation started elsewhere is working. No error
    // text is set here, so GetLastError is empty after this refusal.
    if (m_running || CTrimOpt::IsRunning())
        return EStart::Refused;
    if (!m_base) {
        m_lastError = QStringLiteral("there is no base model with analytical data");
        return EStart::Refused;
    }
    m_pending = std::make_shared<CTrimOpt>(m_threadDocument.get());
    // Only load cases still in the model: one deleted since the list was made is left out.
    CMElementList live;
    m_base->Find(ElementType::InputPowerData, live, true);
    CMElementList inputs;
    for (const LoadCase& c : m_loadCases)
        if (c.checked && live.IndexOf(c.element) >= 0)
            inputs.Add(c.element);
    m_pending->SetModelList(inputs);
    m_pending->SetTargetCavities(m_targets);
    // The flags are written through the reference into the optimiser itself, one per base band.
    // This has to be finished before AreAllShellsDone is asked below.
    std::vector<int>& flags = m_pending->GetBandFlags();
    flags.assign(m_bands.size(), 0);
    for (size_t b = 0; b < m_bands.size(); ++b)
        flags[b] = m_bands[b].checked ? 1 : 0;
    // A copy is kept because the selection may change again before Run ends; the shown bands must
    // be those the optimiser was given.
    m_pendingBands = flags;
    if (m_pending->AreAllShellsDone()) {
        m_shown = std::move(m_pending);
        m_shownBands = m_pendingBands;
        return EStart::ShowResults;
    }
    return EStart::Run;
}

CTrimOptWorker::EStatus CDlgTrimOpt::Run(const std::function<void(const CTrimOpt::Progress&)>& progress)
{
    if (!m_pending || m_running) {
        m_lastError = QStringLiteral("nothing to run");
        return CTrimOptWorker::EStatus::Failed;
    }
    m_running = true;
    // Cleared at the start of each run, so a cancel left over from an earlier run cannot stop this
    // one. A request made before this point is lost.
    m_cancel = false;
    // Moving the pointer out empties m_pending, so a second Run without a new Prepare fails, while
    // the local share keeps the optimiser alive for the worker.
    const std::shared_ptr<CTrimOpt> opt = std::move(m_pending);
    CTrimOptWorker worker(*opt);
    const CTrimOptWorker::EStatus status = worker.Run(&m_cancel, progress);
    m_running = false;
    if (status == CTrimOptWorker::EStatus::Done) {
        m_shown = opt;
        m_shownBands = m_pendingBands;
        m_document.SetModifiedFlag();
    } else {
        // m_shown and m_shownBands are left alone here, so the results of the last success stay
        // available.
        m_lastError = opt->GetLastError();
    }
    return status;
}
