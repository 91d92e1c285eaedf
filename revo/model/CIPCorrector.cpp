/*
 * Shrinks negative input powers until the modal energies they drive negative recover or the
 * allowance is spent. AttachModelData has to succeed first; Run and CorrectAll then pass each set
 * to Prepare, which lists the correctable functions and solves once, and to CorrectBands. For
 * every band CorrectBand alternates SolveResult with ScaleNegativeSources. The steps communicate
 * through members: the band flags choose what is solved, the result supplies the energies, and the
 * factors record how far each power has been reduced.
 */
#include "model/CIPCorrector.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CRevoCalcSettings.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"

#include <exception>

namespace {

/// Model kinds above this are no shells; only their powers are corrected.
constexpr int kLastShellKind = 4;

// Climbs the parent chain, starting with the element itself, and returns the nearest enclosing
// project. A null element gives null.
CHSEAProject* ProjectOf(const CMElement* e)
{
    for (; e; e = e->GetParent())
        if (auto* p = DynamicDowncast<CHSEAProject>(const_cast<CMElement*>(e)))
            return p;
    return nullptr;
}

} // namespace

CIPCorrector::CIPCorrector() : m_factor(ReadFactor()), m_iterationCount(ReadIterationCount())
{
    // Repeated products, not pow(): a power reduced count times then carries exactly this
    // factor and is allowed one more reduction.
    m_limit = 1.0;
    // With a count of 0 the limit stays 1, which still permits one reduction.
    for (int i = 0; i < m_iterationCount; ++i)
        m_limit *= m_factor;
}

CIPCorrector::~CIPCorrector() = default;

double CIPCorrector::ReadFactor()
{
    return CRevoCalcSettings::IpcFactor();
}

int CIPCorrector::ReadIterationCount()
{
    return CRevoCalcSettings::IpcCount();
}

// The data pointer is reset before the lookup, so after a failure Run and CorrectAll refuse to
// work instead of using data from an earlier attachment.
bool CIPCorrector::AttachModelData(CHSEAProject* project, int kind, int clear)
{
    m_project = project;
    m_data = nullptr;
    if (project)
        m_data = kind == 1 ? project->GetASEADataBase(true) : project->GetHSEADataBase();
    if (!m_data) {
        RevoContext().Message(kind == 1 ? RevoStr::MsgNoAnalyticalDataSet : RevoStr::MsgNoHybridData, {},
                              IRevoUserInteraction::kOk);
        return false;
    }
    if (clear)
        m_data->ClearWorkFolder();
    return true;
}

// The attached project takes precedence over the first model project. The type is checked after
// the search, so an element of another type with this name hides an input-power set of the first
// project.
CHSEAGeneralData* CIPCorrector::FindSet(const QString& setName) const
{
    CHSEAGeneralData* set = m_project ? m_project->FindGeneralData(setName) : nullptr;
    if (!set)
        if (CHSEAProject* first = RevoContext().GetModelProject(0))
            set = first->FindGeneralData(setName);
    if (set && set->GetID() != ElementType::InputPowerData)
        set = nullptr;
    return set;
}

int CIPCorrector::GetBandCount(const QString& setName) const
{
    const CHSEAGeneralData* set = FindSet(setName);
    return set ? set->GetFreqCount() : 0;
}

bool CIPCorrector::CorrectSet(CHSEAGeneralData* set)
{
    CRevoWaitCursor wait(RevoContext().UserInteraction());
    // The order matters: CorrectBands works on the lists and flags that Prepare builds, and is
    // skipped when the opening solve fails.
    return Prepare(set) && CorrectBands(0);
}

bool CIPCorrector::Run(const QString& setName)
{
    if (!m_data)
        return false;
    CHSEAGeneralData* set = FindSet(setName);
    return set && CorrectSet(set);
}

// Stops at the first failure, but sets handled before it keep their corrected powers. Finding no
// set at all counts as success.
bool CIPCorrector::CorrectAll()
{
    if (!m_data)
        return false;
    auto collect = [](const CHSEAProject* project, std::vector<CHSEAGeneralData*>& out) {
        CMElementList all;
        if (project)
            project->Find(ElementType::InputPowerData, all, true);
        for (CMElement* e : all) {
            auto* set = dynamic_cast<CHSEAGeneralData*>(e);
            if (set && !dynamic_cast<C1WInputPowerData*>(set))
                out.push_back(set);
        }
    };
    std::vector<CHSEAGeneralData*> sets;
    collect(m_project, sets);
    // The first model project is consulted only when the attached one has no set of its own; its
    // sets are then solved with the attached project's data.
    if (sets.empty())
        collect(RevoContext().GetModelProject(0), sets);
    for (CHSEAGeneralData* set : sets)
        if (!CorrectSet(set))
            return false;
    return true;
}

// Fills three parallel lists, where entry j stands for one power function, its column in the
// subsystem table and the reduction applied so far. The functions still belong to the set, so the
// lists are valid only while the set keeps its children.
bool CIPCorrector::Prepare(CHSEAGeneralData* set)
{
    m_set = set;
    m_functions.clear();
    m_indices.clear();
    m_factors.clear();
    if (!set || !m_data)
        return false;
    const CHSEAProject* model = m_project ? m_project : ProjectOf(m_data);
    for (CMElement* child : set->GetChildren()) {
        auto* f = DynamicDowncast<CZoPowerFunc>(child);
        if (!f || f->GetID() != ElementType::InputPowerFunc)
            continue;
        QString plain = f->GetSubsystem();
        CGfxUtil::RemoveWaveSign(plain);
        // The kind is looked up by the plain name, whereas the table index below needs the
        // wave-marked one. A function whose kind cannot be determined for want of a project is
        // left out.
        if (!model || model->GetWaveType(plain) <= kLastShellKind)
            continue;
        m_functions.push_back(f);
        m_indices.push_back(m_data->GetSubsystemTable().GetIndex(f->GetSubsystem()));
        m_factors.push_back(1.0);
    }
    // All bands are switched on for the opening solve, which uses the powers as they stand. This
    // has to come before SolveResult, which copies the flags into the result.
    m_bandFlags.assign(size_t(set->GetFreqCount()), 1);
    return SolveResult(1) != nullptr;
}

// Finds or creates the result that belongs to the set, hands it the powers, flags and net-power
// setting, and updates it. Returns null when a prerequisite is missing or the update fails.
CHSEAResultData* CIPCorrector::SolveResult(int showProgress)
{
    if (!m_set || !m_data || !m_project)
        return nullptr;
    // The name derived from the set is the only link to an earlier result, so repeated solves
    // reuse one element instead of adding new ones.
    const QString name = RevoContext().FormatString(RevoStr::HybridResultName, {m_set->GetName()});
    m_result = nullptr;
    CMElementList results;
    m_project->Find(ElementType::ResultData, results, true);
    for (CMElement* e : results)
        if (e->GetName() == name)
            if ((m_result = dynamic_cast<CHSEAResultData*>(e)))
                break;
    const int index = RevoContext().IndexOfModelProject(m_project);
    if (!m_result) {
        // The set's bands, so that band i of the result is band i of the set.
        m_result = new CHSEAResultData(m_data, name, m_project, &m_set->GetOctaveManager());
        RevoContext().NotifyElementAdded(index, m_result);
    }
    m_result->SetInputPower(m_set, 0);
    for (size_t i = 0; i < m_bandFlags.size() && int(i) < m_result->GetFreqCount(); ++i)
        m_result->SetBandFlag(int(i), m_bandFlags[i]);
    m_result->SetGcNetPowerUpdateFlag(m_netPowerFlag);
    if (m_result->Update(m_data, showProgress, 0, 0))
        return m_result;

    // A failed result is removed even if it existed before this run. Listeners are notified while
    // the element is still alive, its parent deletes it if it has one, and the pointer is cleared
    // so that GetResult does not dangle.
    RevoContext().Message(RevoStr::MsgSolveFailed, {}, IRevoUserInteraction::kOk);
    RevoContext().NotifyElementRemoving(index, m_result);
    if (CMElement* parent = m_result->GetParent())
        parent->DeleteChild(m_result);
    else
        delete m_result;
    m_result = nullptr;
    return nullptr;
}

// Needs a successful Prepare. Mode 0 sets up the progress range itself, -1 reports nothing, and
// other values only step a range that the caller has set.
bool CIPCorrector::CorrectBands(int progressMode)
{
    if (!m_set)
        return false;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    const int bands = m_set->GetFreqCount();
    if (progressMode == 0)
        ui.SetProgressRange(0, bands);
    CRevoProgressScope progressScope(ui, progressMode == 0);
    for (int i = 0; i < bands; ++i) {
        if (progressMode != -1) {
            ui.SetStatusText(
                QString::asprintf("IPC:%s at %gHz", m_set->GetName().toUtf8().constData(), m_set->GetFreq(i)));
            ui.StepProgress();
        }
        m_currentBand = i;
        // Just the current band is switched on, so the repeated solves are asked for one band and
        // not for the whole spectrum.
        for (size_t b = 0; b < m_bandFlags.size(); ++b)
            m_bandFlags[b] = int(b) == i ? 1 : 0;
        // The allowance applies per band: reductions spent on one band must not limit the next.
        std::fill(m_factors.begin(), m_factors.end(), 1.0);
        if (!CorrectBand()) {
            progressScope.End();
            return false;
        }
    }
    progressScope.End();
    return true;
}

// Solves first and scales afterwards, so when nothing is left to scale the result already reflects
// the final powers. Exceptions from a solve are reported as failure.
bool CIPCorrector::CorrectBand()
{
    // Each function is reduced at most count + 1 times per band; the cap only guards against a
    // change that never ends.
    const long long maxRepeats = (static_cast<long long>(m_iterationCount) + 2) * (long long)(m_functions.size() + 1);
    try {
        for (long long repeat = 0; repeat <= maxRepeats; ++repeat) {
            if (!SolveResult(0))
                return false;
            if (!ScaleNegativeSources())
                return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reduces all qualifying functions in one pass and returns whether another solve is needed.
// Missing energy data, or a band outside it, counts as nothing to do.
bool CIPCorrector::ScaleNegativeSources()
{
    const CZoVecFunc* energy = m_result ? m_result->GetModalEnergyData(0) : nullptr;
    if (!energy || m_currentBand < 0 || m_currentBand >= energy->GetDataCount())
        return false;
    bool changed = false;
    for (size_t j = 0; j < m_functions.size(); ++j) {
        const int k = m_indices[j];
        if (k < 0 || k >= energy->GetSubsystemCount())
            continue;
        // Written as a negated comparison so that a NaN energy is passed over like a non-negative
        // one.
        if (!(energy->DataValue(m_currentBand, k) < 0.0))
            continue;
        CZoPowerFunc* f = m_functions[j];
        // A negative energy alone is not enough: zero or positive powers of the subsystem are left
        // alone.
        if (m_currentBand >= f->GetDataCount() || !(f->DataValue(m_currentBand) < 0.0))
            continue;
        // With a factor of 0.75 and a count of 2 the limit is 0.5625. The tracked factor runs 1,
        // 0.75, 0.5625, 0.421875 and stops there, after three reductions.
        if (m_factors[j] < m_limit)
            continue;
        m_factors[j] *= m_factor;
        // Changes the set's own data, which the next SolveResult picks up: a power of -8 becomes
        // -6, then -4.5. The sign stays negative, and only the magnitude shrinks.
        f->DataValue(m_currentBand) *= m_factor;
        changed = true;
    }
    return changed;
}
