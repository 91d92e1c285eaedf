/*
 * Takes over structural ETL values from one model into another by scaling the loss and coupling
 * factors behind them. ReplaceSystems handles radiation first, per plate face, because one face
 * can belong to several SYSTEMs, and then hands over to the base class. ReplaceSystem covers the
 * other three options for one SYSTEM and sets m_pStItem, whose panel lists the scaling steps read.
 * Band factors come from the level difference in dB between source and new model, and the done
 * lists keep a shared plate from being scaled twice. The engine runs at the end work on the new
 * model and put its target cavity back afterwards.
 */
#include "etl/CExchangeEtlSt.h"

#include "etl/CEtlCalcSystemSt.h"
#include "etl/EtlFuncTypes.h"
#include "etl/IExchangeEtlModel.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"

#include <cmath>

CExchangeEtlSt::CExchangeEtlSt()
    : CExchangeEtl(kHarloKindStructural, 5, true)
{
    // The order of these calls must match kRadiation to kDissipationSource in the header, since
    // m_options is read by those positions.
    AddOption(HarloKey::ReplaceRadiation);
    AddOption(HarloKey::ReplaceDissipationPanel);
    AddOption(HarloKey::ReplaceTransmissionDecay);
    AddOption(HarloKey::ReplaceDissipationSource);
}

CExchangeEtlSt::~CExchangeEtlSt() = default;

QList<int> CExchangeEtlSt::Level2Types() const
{
    return {EtlType::DissipationPanel, EtlType::DissipationSource, EtlType::TransmissionDecay, EtlType::Radiation};
}

// Returns false as soon as the user cancels or a radiation step fails, in which case the base
// class pass is not reached. SYSTEMs that are missing in either model are skipped without an
// error.
bool CExchangeEtlSt::ReplaceSystems(const CZoArray<int>& systems, IExchangeEtlModel& data)
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const CHarloSystemGroup* common = m_pProject->GetSystemGroup(m_kind, 1);
    // The selected SYSTEMs found in both models, with the panels their items list.
    struct Selected {
        SystemPair pair;
        CZoArray<int> panels;
    };
    std::vector<Selected> selected;
    for (int index : systems) {
        const CHarloSystem* system = common ? common->GetSystem(index) : nullptr;
        if (!system)
            continue;
        // Only the success of the two mappings matters here; the mapped text is overwritten and
        // not used, as FindSystem takes the common name.
        QString mapped;
        if (!m_pProject->MapName(mapped, m_newModel, m_nameKind, system->GetName())
            || !m_pProject->MapName(mapped, m_fromModel, m_nameKind, system->GetName()))
            continue;
        CHarloSystem* target = FindSystem(system->GetName(), m_newModel);
        const CHarloSystem* source = FindSystem(system->GetName(), m_fromModel);
        if (!target || !source)
            continue;
        // The item is built on the new model's SYSTEM, so the panel indices are comparable with
        // the face indices of that same model below.
        CEtlCalcSystemSt item(model, target);
        selected.push_back({{target, source}, item.m_nonInputPanels});
    }
    const TagCavityFaceList& faces = model->GetCavityFaceList();
    for (int i = 0; i < faces.GetSize(); ++i) {
        if (Cancelled(&data))
            return false;
        const TAG_CAVITYFACE* face = faces.GetAt(i);
        if (!face->nFlag)
            continue;
        // Collects each selected SYSTEM whose non-input panels include this plate. All of them go
        // into one call, so the plate's CLF is scaled once by an averaged factor and not once per
        // SYSTEM.
        std::vector<SystemPair> pairs;
        for (const Selected& s : selected) {
            if (s.panels.Find(face->nFaceIndex) >= 0)
                pairs.push_back(s.pair);
        }
        if (!pairs.empty() && m_options[kRadiation] && !ReplaceRadiation(*face, pairs, data))
            return false;
    }
    return CExchangeEtl::ReplaceSystems(systems, data);
}

// Scales the CLF from the face's plate to its receiving cavity and takes the change back out of
// the partner subsystem's CLF, weighted by the energy ratio. Returns false only on cancel; a face
// without a plate or a receiving cavity counts as done.
bool CExchangeEtlSt::ReplaceRadiation(const TAG_CAVITYFACE& face, const std::vector<SystemPair>& pairs,
                                      IExchangeEtlModel& data)
{
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const int bands = model->GetFreqCount();
    // One factor per band, where 0 marks a band to leave alone. A real factor is a power of ten
    // and so cannot be mistaken for the mark.
    std::vector<double> g(size_t(bands), 0.0);
    for (int k = 0; k < bands; ++k) {
        double sa = 0.0, sb = 0.0;
        int n = 0;
        for (const SystemPair& pair : pairs) {
            double a = 0.0, b = 0.0;
            // Zero values count here: the averages decide.
            if (!MatchBand(pair.source, pair.target, EtlType::Radiation, k, a, b, false))
                continue;
            sa += a;
            sb += b;
            ++n;
        }
        // The new average minus the source average gives the factor: with 43 dB in the new model
        // and 40 dB in the source, 10^0.3 is about 2 and the CLF doubles. A zero average on either
        // side leaves the band unscaled.
        if (n > 0 && sa / n != 0.0 && sb / n != 0.0)
            g[size_t(k)] = std::pow(10.0, (sb / n - sa / n) / 10.0);
    }
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    const TagSubsystemList& cavities = model->GetSubsystemList(2);
    const TAG_SUBSYSTEM* plate = plates.GetAt(face.nFaceIndex);
    const TAG_SUBSYSTEM* side1 = face.nCavity1 >= 0 ? cavities.GetAt(face.nCavity1) : nullptr;
    const TAG_SUBSYSTEM* side2 = face.nCavity2 >= 0 ? cavities.GetAt(face.nCavity2) : nullptr;
    if (!plate)
        return true;
    const TAG_SUBSYSTEM* receiver = nullptr;
    const TAG_SUBSYSTEM* partner = nullptr;
    // Side 2 is tested first, so it is the receiver when both sides carry a cavity name.
    if (side2 && IsCavityName(side2->strName)) {
        receiver = side2;
        partner = side1;
    } else if (side1 && IsCavityName(side1->strName)) {
        // Which subsystem would be the partner here is not settled: none is taken.
        receiver = side1;
    } else {
        return true;
    }
    for (int k = 0; k < bands; ++k) {
        if (g[size_t(k)] == 0.0)
            continue;
        if (Cancelled(&data))
            return false;
        // The old value has to be read before it is overwritten, because the partner's correction
        // needs the difference. With v = 0.001, a factor of 2, w = 0.01 and e = 3, the plate gets
        // 0.002 and the partner 0.01 - 3 * 0.001 = 0.007.
        const double v = data.GetClf(plate->strName, receiver->strName, k);
        const double raised = v * g[size_t(k)];
        data.SetClfKeepTDlf(plate->strName, receiver->strName, k, raised);
        if (partner) {
            const double w = data.GetClf(partner->strName, receiver->strName, k);
            const double e = data.GetExpEr(partner->strName, plate->strName, k);
            // The partner's share can fall below zero when the plate's CLF grows: a coupling
            // is never negative, so it stops at the cut value.
            data.SetClfKeepTDlf(partner->strName, receiver->strName, k, std::max(w - e * (raised - v), kMinClf));
        }
    }
    return true;
}

// Does the per-SYSTEM part for one common name: panel damping, source damping and transmission
// decay, each under its own option. Radiation is left out because ReplaceSystems deals with it per
// face. An unknown name in either model gives false, as does a cancel.
bool CExchangeEtlSt::ReplaceSystem(const QString& name, IExchangeEtlModel& data)
{
    SetProgressSubMessage(Progress(), name, true);
    if (Cancelled(&data))
        return false;
    const CHarloSystem* source = FindSystem(name, m_fromModel);
    CHarloSystem* target = FindSystem(name, m_newModel);
    if (!source || !target)
        return false;
    // Must come before the steps below: they take their plates from this item, and
    // ScaleTransmissionDecay reads it as a member instead of getting it as an argument.
    m_pStItem = std::make_unique<CEtlCalcSystemSt>(m_pProject->GetModel(m_newModel), target);
    if (m_options[kDissipationPanel]) {
        CZoArray<int> plates;
        for (int p : m_pStItem->m_nonInputPanels) {
            // A plate listed by two SYSTEMs is scaled with the first one's factor only; a second
            // pass would multiply the two factors. Input plates have their own list, so a plate
            // can still be handled once in each role.
            if (m_donePanels.Find(p) < 0) {
                m_donePanels.Add(p);
                plates.Add(p);
            }
        }
        if (!ScaleDamping(source, target, EtlType::DissipationPanel, plates, data))
            return false;
    }
    if (m_options[kDissipationSource]) {
        CZoArray<int> plates;
        for (int p : m_pStItem->m_inputPanels) {
            if (m_doneSources.Find(p) < 0) {
                m_doneSources.Add(p);
                plates.Add(p);
            }
        }
        if (!ScaleDamping(source, target, EtlType::DissipationSource, plates, data))
            return false;
    }
    if (m_options[kTransmissionDecay] && !ScaleTransmissionDecay(source, target, data))
        return false;
    // Copied last, after the scaling steps have written the source's values into the level-2
    // functions of the target.
    CopyToReplacingGroup(target);
    return true;
}

// Multiplies the diagonal loss factor of each given plate by a band factor and then stores the
// source's level in the target's function. An empty plate list still updates the function, which
// matters when all the plates were done by an earlier SYSTEM.
bool CExchangeEtlSt::ScaleDamping(const CHarloSystem* source, CHarloSystem* target, int type,
                                  const CZoArray<int>& plates, IExchangeEtlModel& data)
{
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const TagSubsystemList& list = model->GetSubsystemList(1);
    CZoFunc* func = GetLevel2Func(target, type);
    for (int k = 0; k < model->GetFreqCount(); ++k) {
        double a = 0.0, b = 0.0;
        if (!MatchBand(source, target, type, k, a, b))
            continue;
        // Source minus new: 13 dB against 10 dB gives 10^0.3, so the damping about doubles. The
        // sign is the reverse of the one for radiation and transmission decay.
        const double f = std::pow(10.0, (a - b) / 10.0);
        for (int p : plates) {
            if (Cancelled(&data))
                return false;
            const TAG_SUBSYSTEM* s = list.GetAt(p);
            // Plates with a negative table index have no row in the loss-factor matrix and are
            // passed over.
            if (!s || s->nTableIndex < 0)
                continue;
            const int m = s->nTableIndex;
            data.SetEta(k, m, m, data.GetEta(k, m, m) * f);
        }
        func->DataValue(k) = a;
        StepProgress();
    }
    return true;
}

// Works in two passes: first the band factors and the target's function values, then the CLFs that
// lead from an input plate to a non-input panel. A cancel in the second pass therefore leaves the
// function values already replaced.
bool CExchangeEtlSt::ScaleTransmissionDecay(const CHarloSystem* source, CHarloSystem* target, IExchangeEtlModel& data)
{
    const CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const TagSubsystemList& list = model->GetSubsystemList(1);
    CZoFunc* func = GetLevel2Func(target, EtlType::TransmissionDecay);
    std::vector<double> t(size_t(model->GetFreqCount()), 0.0);
    for (int k = 0; k < model->GetFreqCount(); ++k) {
        double a = 0.0, b = 0.0;
        if (!MatchBand(source, target, EtlType::TransmissionDecay, k, a, b))
            continue;
        // New minus source, so a new value of 13 dB against 10 dB doubles the CLF. Bands without a
        // match keep 0 and are skipped further down.
        t[size_t(k)] = std::pow(10.0, (b - a) / 10.0);
        func->DataValue(k) = a;
    }
    auto plateName = [&](int p) {
        const TAG_SUBSYSTEM* s = list.GetAt(p);
        return s ? s->strName : QString();
    };
    for (int input : m_pStItem->m_inputPanels) {
        for (int clf : data.GetSrcGroupClfs(plateName(input))) {
            if (Cancelled(&data))
                return false;
            // Looks for the first input plate named in this CLF and keeps its position only if a
            // non-input panel is named there too. A CLF between two input plates therefore stays
            // at -1.
            int position = -1;
            for (int i : m_pStItem->m_inputPanels) {
                const int found = data.GetClfPosition(clf, plateName(i) + QStringLiteral("-F"));
                if (found < 0)
                    continue;
                for (int p : m_pStItem->m_nonInputPanels) {
                    if (data.GetClfPosition(clf, plateName(p) + QStringLiteral("-F")) >= 0) {
                        position = found;
                        break;
                    }
                }
                break;
            }
            // Only CLFs that name the input plate at position 0 are scaled; -1 and later positions
            // are left as they are.
            if (position != 0)
                continue;
            // The CLF may hold fewer or more bands than the model, so the shorter count limits the
            // loop.
            const int bands = std::min(int(t.size()), data.GetClfBandCount(clf));
            for (int k = 0; k < bands; ++k) {
                if (t[size_t(k)] == 0.0)
                    continue;
                const double v = data.GetClfValue(clf, k, 0);
                // Values at or below the cut value stay untouched, so a cut coupling is not scaled
                // up.
                if (v > kMinClf)
                    data.SetClfValue(clf, k, 0, v * t[size_t(k)]);
            }
        }
    }
    return true;
}

// Runs the engine once for each cavity that HasFlankingSystemEtl accepts, with that cavity as the
// model's target. The result is true when no run failed, which includes the case of no run at all.
bool CExchangeEtlSt::CalcAllEtls()
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const int savedTarget = model->GetTargetCavity();
    const int count = model->GetSubsystemList(2).GetSize();
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        if (!model->HasFlankingSystemEtl(i, -1, m_kind))
            continue;
        model->SetTargetCavity(i);
        // RunEngine stands on the left so that the remaining cavities are still calculated after
        // one has failed.
        ok = RunEngine() && ok;
    }
    model->SetTargetCavity(savedTarget);
    return ok;
}

bool CExchangeEtlSt::CalcTargetEtls()
{
    CHarloModelData* model = m_pProject->GetModel(m_newModel);
    const int savedTarget = model->GetTargetCavity();
    const CRevoProject* link = model->GetLink();
    // Without a link, or when its main target cavity is not found, the engine runs with the target
    // the model already has.
    const int target = link ? model->FindSubsystem(link->GetMainTargetCavity(), 2) : -1;
    if (target >= 0)
        model->SetTargetCavity(target);
    const bool ok = RunEngine();
    model->SetTargetCavity(savedTarget);
    return ok;
}
