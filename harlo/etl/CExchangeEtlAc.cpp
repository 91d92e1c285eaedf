/*
 * Carries the acoustic level differences between two models over to the loss and coupling factors
 * of the new one. ReplaceSystem finds the SYSTEM in both models; absorption then scales diagonal
 * entries, and insulation scales the couplings through the panels and, with flanking, those
 * leaving the SYSTEM. The scaling steps also put the source levels into the new SYSTEM, which is
 * recorded at the end. The sets m_scaledEtas and m_scaledClfs are shared by all SYSTEMs of the
 * object, so an entry reached twice is scaled once. The two Calc methods choose cavity pairs for
 * the engine and restore the model's own pair afterwards.
 */
#include "etl/CExchangeEtlAc.h"

#include "etl/EtlFuncTypes.h"
#include "etl/IExchangeEtlModel.h"

#include "automation/CProjectManager.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"

#include <cmath>
#include <set>
#include <utility>

namespace {

/// 1 for a cavity, 0 for another subsystem, -1 for none.
int CavityKind(const TagSubsystemList& list, int index)
{
    // A negative index stands for an absent neighbour and gives -1, as does an empty list place.
    const TAG_SUBSYSTEM* s = index >= 0 ? list.GetAt(index) : nullptr;
    if (!s)
        return -1;
    return IsCavityName(s->strName) ? 1 : 0;
}

int MatrixIndex(const TagSubsystemList& list, int index)
{
    // Translates a list position into the matrix index that GetEta and SetEta expect; the two
    // numberings must not be mixed.
    const TAG_SUBSYSTEM* s = index >= 0 ? list.GetAt(index) : nullptr;
    return s ? s->nTableIndex : -1;
}

} // namespace

CExchangeEtlAc::CExchangeEtlAc(bool withoutFlanking)
    : CExchangeEtl(kHarloKindAcoustic, 0, withoutFlanking)
{
    // The order of these calls fixes the positions in m_options, which ReplaceSystem reads through
    // kInsulation and kAbsorptionSource, so they must agree.
    AddOption(HarloKey::ReplaceOption2); // Insulation
    AddOption(HarloKey::ReplaceOption1); // Absorption (Source)
}

QList<int> CExchangeEtlAc::Level2Types() const { return {EtlType::AbsorptionSource, EtlType::Insulation}; }

bool CExchangeEtlAc::ReplaceSystem(const QString& name, IExchangeEtlModel& data)
{
    SetProgressSubMessage(Progress(), name, true);
    if (Cancelled(&data))
        return false;
    // Both lookups come before any scaling, so a SYSTEM missing from either model leaves the
    // matrix untouched by this call.
    const CHarloSystem* source = FindSystem(name, m_fromModel);
    CHarloSystem* target = FindSystem(name, m_newModel);
    if (!source || !target)
        return false;
    if (m_options[kAbsorptionSource] && !ScaleSourceDamping(source, target, data))
        return false;
    if (m_options[kInsulation]) {
        // Computed once and passed to both steps: the call overwrites the target levels with the
        // source levels, so a second call would find a difference of 0.
        const std::vector<double> delta = InsulationDifference(source, target);
        if (!ScalePanelCouplings(target, delta, data))
            return false;
        // Runs after the panel step because both claim entries from the same set; a coupling
        // already scaled there is skipped here.
        if (!m_withoutFlanking && !ScaleOutgoingCouplings(target, delta, data))
            return false;
    }
    // Comes last, so that the recorded levels are the replaced ones.
    CopyToReplacingGroup(target);
    return true;
}

bool CExchangeEtlAc::ScaleSourceDamping(const CHarloSystem* source, CHarloSystem* target, IExchangeEtlModel& data)
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const TagPartsGroupList& parts = model->GetPartsGroupList(2);
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    // The input cavities of the SYSTEM's panels, each once however many panels (or SYSTEMs of
    // the run) list it: scaled again, it would move by a multiple of the difference.
    std::vector<int> rows;
    for (int p : target->GetPanels()) {
        const TAG_PARTSGROUP* part = parts.GetAt(p);
        if (!part)
            continue;
        for (const CZoArray<int>* list : {&part->cavities1, &part->cavities2}) {
            for (int c : *list) {
                // Only cavities flagged as input count. Claiming the pair (index, index) reserves
                // the diagonal entry, which holds the cavity's own damping.
                const TAG_SUBSYSTEM* entry = c >= 0 ? cavities.GetAt(c) : nullptr;
                if (entry && entry->nInput && entry->nTableIndex >= 0 && Claim(entry->nTableIndex, entry->nTableIndex))
                    rows.push_back(entry->nTableIndex);
            }
        }
    }
    // May be null, but MatchBand then returns false, so the write in the loop is reached only when
    // the function exists.
    CZoFunc* func = GetLevel2Func(target, EtlType::AbsorptionSource);
    for (int k = 0; k < model->GetFreqCount(); ++k) {
        double a = 0.0, b = 0.0;
        if (!MatchBand(source, target, EtlType::AbsorptionSource, k, a, b))
            continue;
        if (Cancelled(&data))
            return false;
        // A source level of 13 dB against 10 dB here gives 10^0.3, about 2, so the damping
        // doubles.
        const double f = std::pow(10.0, (a - b) / 10.0);
        for (int r : rows)
            data.SetEta(k, r, r, data.GetEta(k, r, r) * f);
        // Written even when there are no rows left to scale, because another SYSTEM may already
        // have claimed the shared cavities.
        func->DataValue(k) = a;
        StepProgress();
    }
    return true;
}

bool CExchangeEtlAc::Claim(int row, int column)
{
    // The insertion succeeds only for a pair not seen before, so true means that the caller may
    // scale this entry.
    return m_scaledEtas.insert({row, column}).second;
}

std::vector<double> CExchangeEtlAc::InsulationDifference(const CHarloSystem* source, CHarloSystem* target)
{
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    // Bands without a usable match keep 0, which the scaling steps take as no change.
    std::vector<double> delta(size_t(model->GetFreqCount()), 0.0);
    CZoFunc* func = GetLevel2Func(target, EtlType::Insulation);
    for (int k = 0; k < model->GetFreqCount(); ++k) {
        double a = 0.0, b = 0.0;
        if (!MatchBand(source, target, EtlType::Insulation, k, a, b))
            continue;
        // The difference has to be taken before the next line replaces the old level.
        delta[size_t(k)] = a - b;
        func->DataValue(k) = a;
    }
    return delta;
}

bool CExchangeEtlAc::ScalePanelCouplings(const CHarloSystem* target, const std::vector<double>& delta,
                                         IExchangeEtlModel& data)
{
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const TagPartsGroupList& parts = model->GetPartsGroupList(2);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    // The couplings through the SYSTEM's flagged plates, each taken once in the run: the pair of
    // cavities across a face and a plate's couplings to a cavity on one side take the whole
    // change, a plate between two cavities (or two other subsystems) half of it on each side.
    struct Coupling {
        int row, col;
        bool half;
    };
    std::vector<Coupling> couplings;
    // The arguments read from, to, while the matrix is addressed as row = to and column = from;
    // hence the swapped order in Claim and in the stored entry.
    const auto add = [&](int from, int to, bool half) {
        // Couplings out of the main target cavity never move.
        if (from != m_targetIndex && from >= 0 && to >= 0 && Claim(to, from))
            couplings.push_back({to, from, half});
    };
    for (int p : target->GetPanels()) {
        const TAG_PARTSGROUP* part = parts.GetAt(p);
        if (!part)
            continue;
        for (int q : part->plates) {
            const TAG_SUBSYSTEM* plate = q >= 0 ? plates.GetAt(q) : nullptr;
            if (!plate || !plate->nReserved)
                continue;
            const TAG_CAVITYFACE* face = FindCavityFace(q, model->GetCavityFaceList());
            if (!face)
                continue;
            const int c1 = face->nCavity1, c2 = face->nCavity2;
            const int m1 = MatrixIndex(cavities, c1), m2 = MatrixIndex(cavities, c2);
            const int mq = plate->nTableIndex;
            // The direct path between the two cavities is scaled in both directions with the whole
            // change.
            if (m1 >= 0 && m2 >= 0) {
                add(m1, m2, false);
                add(m2, m1, false);
            }
            const int k1 = CavityKind(cavities, c1), k2 = CavityKind(cavities, c2);
            // Sound passing through the plate uses two couplings in a row, so each takes half the
            // decibels and their product carries the whole change.
            if (k1 == k2 && k1 != -1) {
                add(mq, m1, true);
                add(m1, mq, true);
                add(mq, m2, true);
                add(m2, mq, true);
            } else if (k1 == 1) {
                // Only one side is a cavity, so its couplings with the plate carry the whole
                // change and the other side stays as it is.
                add(mq, m1, false);
                add(m1, mq, false);
            } else if (k2 == 1) {
                add(mq, m2, false);
                add(m2, mq, false);
            }
        }
    }
    for (int k = 0; k < int(delta.size()); ++k) {
        // More insulation means less coupling, hence the sign. For a difference of 6 dB, d is
        // about 0.251 and h about 0.501, and h * h gives d again.
        const double x = -delta[size_t(k)];
        if (x != 0.0) {
            if (Cancelled(&data))
                return false;
            const double d = std::pow(10.0, x / 10.0);
            const double h = std::pow(10.0, x / 20.0);
            for (const Coupling& c : couplings)
                data.SetEta(k, c.row, c.col, data.GetEta(k, c.row, c.col) * (c.half ? h : d));
        }
        StepProgress();
    }
    return true;
}

bool CExchangeEtlAc::ScaleOutgoingCouplings(const CHarloSystem* target, const std::vector<double>& delta,
                                            IExchangeEtlModel& data)
{
    SetProgressStatus(Progress(), kOutgoing, true);
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    CZoArray<int> a, b;
    CProjectManager::GetSystemSubsystemIndices(model, target, a, b, false);
    // Holds matrix indexes of the SYSTEM's own plates and cavities, so that couplings inside the
    // SYSTEM can be left out below.
    std::set<int> own;
    for (int q : a)
        own.insert(MatrixIndex(plates, q));
    for (int c : b)
        own.insert(MatrixIndex(cavities, c));
    QStringList names;
    std::vector<int> others;
    for (int c : b) {
        const TAG_SUBSYSTEM* s = cavities.GetAt(c);
        // The second list can also hold subsystems that are not named as cavities; these are the
        // ones whose outgoing couplings are scaled. The name with a trailing dash is what the
        // global CLFs are searched for.
        if (s && !IsCavityName(s->strName)) {
            others.push_back(s->nTableIndex);
            names << QStringLiteral("%1-").arg(s->strName);
        }
    }
    const int rows = data.GetEtaRowCount();
    std::vector<std::pair<int, int>> couplings; // (row, column), each once in the run
    for (int s : others) {
        for (int r = 0; s >= 0 && r < rows; ++r) {
            // Leaves out the diagonal, the SYSTEM's own members and entries claimed earlier in the
            // run.
            if (r != s && !own.count(r) && Claim(r, s))
                couplings.emplace_back(r, s);
        }
    }
    for (int k = 0; k < int(delta.size()) && !couplings.empty(); ++k) {
        if (delta[size_t(k)] == 0.0)
            continue;
        if (Cancelled(&data))
            return false;
        // A difference of 10 dB gives a factor of 0.1.
        const double f = std::pow(10.0, -delta[size_t(k)] / 10.0);
        for (const auto& [r, s] : couplings)
            data.SetEta(k, r, s, data.GetEta(k, r, s) * f);
    }
    if (names.isEmpty())
        return true;
    for (int clf : data.GetGlobalClfs()) {
        if (Cancelled(&data))
            return false;
        int j = -1;
        // The first name with a position in this CLF decides; the remaining names are not tried.
        for (const QString& name : names) {
            j = data.GetClfPosition(clf, name);
            if (j >= 0)
                break;
        }
        if (j < 0 || !m_scaledClfs.insert({clf, j}).second)
            continue;
        // The CLF may have fewer or more bands than the model, so only the shared range is
        // visited.
        const int bands = std::min(int(delta.size()), data.GetClfBandCount(clf));
        for (int k = 0; k < bands; ++k) {
            const double v = data.GetClfValue(clf, k, j);
            // Values at or below kMinClf stand for cut couplings and stay untouched.
            if (v > kMinClf && delta[size_t(k)] != 0.0)
                data.SetClfValue(clf, k, j, v * std::pow(10.0, -delta[size_t(k)] / 10.0));
        }
    }
    return true;
}

bool CExchangeEtlAc::CalcAllEtls()
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const int savedTarget = model->GetTargetCavity();
    const int savedSource = model->GetSourceCavity();
    const int count = model->GetSubsystemList(2).GetSize();
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (!model->HasFlankingSystemEtl(i, j, m_kind))
                continue;
            model->SetTargetCavity(i);
            // On the diagonal the source is set to -1, so the engine gets the target cavity
            // without a separate source.
            model->SetSourceCavity(i == j ? -1 : j);
            // RunEngine stands first so that it is called even after an earlier pair has failed;
            // one failure turns the result false but does not stop the remaining pairs.
            ok = RunEngine() && ok;
        }
    }
    // The pair was changed only to steer the engine, so the model gets its own selection back.
    model->SetTargetCavity(savedTarget);
    model->SetSourceCavity(savedSource);
    return ok;
}

bool CExchangeEtlAc::CalcTargetEtls()
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const int savedTarget = model->GetTargetCavity();
    const int savedSource = model->GetSourceCavity();
    const CRevoProject* link = model->GetLink();
    // The link stores the target cavity by name; it is looked up in the cavity list, and without a
    // link the result is -1.
    const int target = link ? model->FindSubsystem(link->GetMainTargetCavity(), 2) : -1;
    // A link that names no target cavity keeps the model's own.
    if (target >= 0)
        model->SetTargetCavity(target);
    model->SetSourceCavity(-1);
    const bool ok = RunEngine();
    model->SetTargetCavity(savedTarget);
    model->SetSourceCavity(savedSource);
    return ok;
}
