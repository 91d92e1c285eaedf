/*
 * Works on one model project, picked by index, and the analytical data, model and trim database
 * reached from it. It moves trim sets to and from files, swaps global CLF groups for those of the
 * project it was copied from, and recalculates either the whole analytical model or just one panel
 * with its two cavities. The panel update fills m_elements and m_indices first; UpdateAnalytical
 * and then UpdateHybrid work from those positions. Project 0 serves as the base from which the
 * hybrid data of the others is derived.
 */
#include "model/CModelProjectRefs.h"

#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CGClfGroup.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/ILineJctClfCalc.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "archive/CAtomicFile.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "trim/CZoTrimAFRLimit.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"
#include "trim/CZoTrimMapSet.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void ShowError(const QString& text)
{
    RevoContext().UserInteraction().ShowMessage(text, IRevoUserInteraction::kIconError);
}

} // namespace

// Each pointer depends on the one before, so a missing project leaves all of them null. Nothing is
// reported here; the methods test what they need.
CModelProjectRefs::CModelProjectRefs(int index) : m_index(index)
{
    m_project = RevoContext().GetModelProject(index);
    m_asea = m_project ? m_project->GetASEAData(true) : nullptr;
    m_model = m_asea ? m_asea->GetModelData(true) : nullptr;
    m_trim = m_asea ? m_asea->GetTrimDatabase() : nullptr;
}

CModelProjectRefs::~CModelProjectRefs() = default;

// Names without a trim set are skipped silently. The archive is built in memory first, so a
// failure while storing leaves an existing file at the path untouched.
bool CModelProjectRefs::ExportSubsystemTrimData(const QString& path, const CZoSubsystemTable& names)
{
    if (!m_trim) {
        ShowError(QStringLiteral("%1: the model project has no trim database").arg(path));
        return false;
    }
    // The count must be that of the objects that follow, or the file cannot be read back.
    std::vector<const CZoTrimMapSet*> sets;
    for (int i = 0; i < names.GetCount(); ++i)
        if (const CZoTrimMapSet* set = m_trim->GetTrimSet(names.GetAt(i)))
            sets.push_back(set);
    QByteArray buffer;
    try {
        CArchive ar(CArchive::store, &buffer);
        ar.WriteHeader(QString::fromLatin1(kTrimDataArchiveKind));
        ar << int32_t(sets.size());
        for (const CZoTrimMapSet* set : sets)
            ar.WriteObject(set);
    } catch (const CArchiveException& e) {
        ShowError(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
        return false;
    }
    // Written by the system's calls, so that a full disk is told as such.
    if (const QString why = CAtomicFile::Write(path, buffer); !why.isEmpty()) {
        ShowError(why);
        return false;
    }
    return true;
}

// Replaces trim sets that already exist under the same name; sets in the file with no counterpart
// are discarded and the result is still true. The database is touched only after the whole file
// has been read, so a damaged file changes nothing.
bool CModelProjectRefs::ImportSubsystemTrimData(const QString& path)
{
    if (!m_trim) {
        ShowError(QStringLiteral("%1: the model project has no trim database").arg(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    QByteArray buffer = file.readAll();
    std::vector<std::unique_ptr<CZoTrimMapSet>> sets;
    try {
        CArchive ar(CArchive::load, &buffer);
        ar.SetFilePath(path);
        ar.ReadHeader(QString::fromLatin1(kTrimDataArchiveKind));
        int32_t count = 0;
        ar >> count;
        // Bounds the loop by assuming at least one byte per object: a count of 1000 with 10 bytes
        // left is refused.
        if (count < 0 || uint64_t(count) > ar.Remaining())
            ar.Fail(QStringLiteral("a count of %1 trim map sets does not fit the file").arg(count));
        const CClassAllowList allowed{RUNTIME_CLASS(CZoTrimMapSet)};
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<CZoTrimMapSet> set(ar.ReadObjectAs<CZoTrimMapSet>(allowed));
            if (set)
                sets.push_back(std::move(set));
        }
    } catch (const CArchiveException& e) {
        ShowError(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
        return false;
    } catch (const std::bad_alloc&) {
        ShowError(QStringLiteral("%1: not enough memory to read the file").arg(path));
        return false;
    }
    for (auto& set : sets) {
        CZoTrimMapSet* old = m_trim->GetTrimSet(set->GetName());
        if (!old)
            continue; // dropped with the vector
        // Listeners are told while the old set still exists; after DeleteChild the pointer they
        // are given would be dangling.
        RevoContext().NotifyElementRemoving(m_index, old);
        m_trim->DeleteChild(old);
        // Ownership passes from the vector to the database here.
        m_trim->AddTrimSet(set.release());
    }
    return true;
}

// Finds the project this one was copied from. The history nested inside the project's own history
// carries a copy index, and the open project whose current copy index equals it is the source.
// Returns null without a nested history, with a negative index, or when no other open project
// matches. The search ends at the first index that yields no project.
CHSEAProject* CModelProjectRefs::FindCopySource(CHSEAProject* project)
{
    const CProjectHistory* history = project ? project->GetProjectHistory() : nullptr;
    const CProjectHistory* older =
        history ? DynamicDowncast<CProjectHistory>(history->FindOneChild(RUNTIME_CLASS(CProjectHistory))) : nullptr;
    const int64_t copy = older ? older->GetCopyIndex() : -1;
    if (copy < 0)
        return nullptr;
    const IRevoProjectContext& context = RevoContext();
    for (int i = 0; CHSEAProject* candidate = context.GetModelProject(i); ++i)
        if (candidate != project && candidate->GetCopyIndex() == copy)
            return candidate;
    return nullptr;
}

// Kind 1 handles groups of wave type 1 and kind 2 those of wave type 6; any other kind does
// nothing, and neither does project 0. Groups missing from this project are not added. The source
// is never this project, so editing its own tree does not disturb the loop over the source's
// children.
void CModelProjectRefs::ReplaceHSEASrcGClfs(int kind)
{
    const int waveType = kind == 1 ? 1 : kind == 2 ? 6 : -1;
    if (waveType < 0 || m_index == 0 || !m_project)
        return;
    CHSEAProject* source = FindCopySource(m_project);
    CHSEAModelData* ownHybrid = m_project->GetHSEAData();
    CHSEAModelData* srcHybrid = source ? source->GetHSEAData() : nullptr;
    CGClfData* own = ownHybrid ? ownHybrid->FindGlobalClfData() : nullptr;
    const CGClfData* src = srcHybrid ? srcHybrid->FindGlobalClfData() : nullptr;
    if (!own || !src)
        return;
    for (CMElement* child : src->GetChildren()) {
        auto* group = DynamicDowncast<CGClfGroup>(child);
        if (!group || m_project->GetWaveType(group->GetName()) != waveType)
            continue;
        CGClfGroup* counterpart = own->FindSrcGroup(group->GetName(), false);
        if (!counterpart)
            continue;
        // The duplicate is made first: should it fail, the group in place stays.
        CMElement* duplicate = group->Duplicate(nullptr);
        CMElement* parent = counterpart->GetParent();
        // The position is taken before the deletion so that the duplicate lands in the same place
        // among its siblings.
        const int position = parent->IndexOfChild(counterpart);
        parent->DeleteChild(counterpart);
        parent->InsertChild(position, duplicate);
    }
}

// --- one panel and its cavities -----------------------------------------------------------------------

namespace {

constexpr double kC = 343.0;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717959;

QString PlainName(const QString& marked)
{
    QString plain = marked;
    CGfxUtil::RemoveWaveSign(plain);
    return plain;
}

} // namespace

// Position 0 is the panel and positions 1 and 2 its cavities; the update steps rely on that order.
// A false result does not mean that nothing changed: when only the hybrid step fails, the
// analytical changes stay. Project 0 has no hybrid step of its own, so a call for it succeeds only
// with skipHybrid set.
bool CModelProjectRefs::Update3ElementsClfs(const QString& panel, bool skipHybrid)
{
    m_elements.Clear();
    m_indices.clear();
    const CZoVecFunc* n = m_asea ? m_asea->GetModalDensity() : nullptr;
    QString cavity1, cavity2;
    if (!m_model || !m_trim || !n || !m_model->FindConnectedCavities(panel, cavity1, cavity2))
        return false;
    m_elements.Add(panel + QStringLiteral("-F"));
    m_elements.Add(cavity1 + QStringLiteral("-"));
    m_elements.Add(cavity2 + QStringLiteral("-"));
    // All three must be there: an update with a missing position would write elsewhere.
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        const int index = n->GetIndex(m_elements.GetAt(i));
        if (index < 0)
            return false;
        m_indices.push_back(index);
    }
    if (!UpdateAnalytical())
        return false;
    return skipHybrid || UpdateHybrid();
}

// Recomputes the trim functions of the panel, then wave data, damping and couplings of the three
// elements, in the same order as RecalcASEAData does for the whole model. Needs m_elements and
// m_indices filled by Update3ElementsClfs.
bool CModelProjectRefs::UpdateAnalytical()
{
    const QString panel = PlainName(m_elements.GetAt(0));
    CZoTrimMapSet* set = m_trim->GetTrimSet(panel);
    if (!set)
        return false;
    m_trim->ResetExtDb(*m_model);
    CZoTrimAFRLimit limit;
    limit.AdjustAll(m_trim);

    set->SetModifiedFlag(0, 1);
    set->SetModifiedFlag(1, 1);
    CZoTrimEng engine(m_model, set);
    // The database's calculation settings must reach the engine before UpdateFuncs runs. That call
    // must also precede the wave data step below, which reads the bending wave properties back
    // from the trim sets.
    engine.SetAutoUnpeak(m_trim->DoAutoUnpeak());
    engine.SetMaxFieldAngle(m_trim->GetMaxFieldAngle());
    engine.SetFieldAngleResolution(m_trim->GetFieldAngleRes());
    engine.SetTrimCalcMethod(m_trim->GetTrimCalcMethod());
    engine.DoILUnpeak(m_trim->DoILUnpeak());
    engine.DoTDist(m_trim->DoTDist());
    if (!engine.UpdateFuncs())
        return false;
    // Transmission loss is optional: without a calculator or its template the update goes on.
    if (std::unique_ptr<ITLCalc> tl = MakeTLCalc(m_asea); tl && tl->InitTemplate())
        tl->CalcTrimSetTL(set, 1);

    CZoVecFunc* n = m_asea->GetModalDensity();
    CZoVecFunc* k = m_asea->GetWaveNumber();
    const int bands = m_asea->GetFreqCount();
    // A negative band count would turn into an enormous size_t, hence the lower limit of 0.
    std::vector<double> kv(size_t(std::max(bands, 0)));
    std::vector<double> nv(kv.size());
    std::vector<int> kinds;
    for (int i = 0; i < m_elements.GetCount(); ++i)
        kinds.push_back(CGfxUtil::GetWaveType(m_elements.GetAt(i), 1));

    // Wave data.
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        const QString plain = PlainName(m_elements.GetAt(i));
        bool have = false;
        // Wave types 0 to 2 take their wave number and density from the trim set of the same plain
        // name; type 3 is computed from the cavity's volume.
        if (kinds[size_t(i)] >= 0 && kinds[size_t(i)] <= 2) {
            const CZoTrimMapSet* own = m_trim->GetTrimSet(plain);
            have = own && own->GetBendingWaveProps(kv.data(), nv.data(), bands);
        } else if (kinds[size_t(i)] == 3) {
            if (const auto* cavity = dynamic_cast<const CModelCavity*>(m_project->GetSubsystem(plain))) {
                const double V = cavity->GetVolume();
                for (int b = 0; b < bands; ++b) {
                    const double w = kTwoPi * m_asea->GetFreq(b);
                    kv[size_t(b)] = w / kC;
                    // Modal density per unit of angular frequency, V w^2 / (2 pi^2 c^3). For V = 1
                    // at 1000 Hz, w is about 6283, the wave number about 18.3 and the density 2e6
                    // / 343^3, about 0.0496.
                    nv[size_t(b)] = V * w * w * 0.5 / (kPi * kPi) / (kC * kC * kC);
                }
                have = true;
            }
        }
        // An element without fresh values keeps its stored wave number and density; kv and nv may
        // still hold those of the previous element.
        if (!have)
            continue;
        const int index = m_indices[size_t(i)];
        if (k && k->GetIndex(m_elements.GetAt(i)) >= 0)
            for (int b = 0; b < bands && b < k->GetDataCount(); ++b)
                k->DataValue(b, k->GetIndex(m_elements.GetAt(i))) = kv[size_t(b)];
        // The density is stored as the analytical wave-data step stores it: the matrix keeps its
        // entries, so couplings this update does not recompute stay reciprocal
        // (n_i x CLF_ij = n_j x CLF_ji). Rescaling the column would keep their CLFs instead and
        // break that.
        if (n)
            for (int b = 0; b < bands && b < n->GetDataCount(); ++b)
                n->DataValue(b, index) = std::isfinite(nv[size_t(b)]) ? nv[size_t(b)] : 0.0;
    }

    // Damping.
    std::vector<double> dlf;
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        const int index = m_indices[size_t(i)];
        if (kinds[size_t(i)] >= 0 && kinds[size_t(i)] <= 2) {
            // If the plate damping cannot be calculated, the matrix keeps its previous entries.
            if (m_asea->CalcPlateDlf(index, dlf))
                m_asea->SetEtaMatrixDlfs(m_elements.GetAt(i), dlf.data(), int(dlf.size()));
        } else if (kinds[size_t(i)] == 3) {
            m_asea->UpdateCavityDlf(index);
        }
    }

    // Couplings of (panel, cavity 1), (panel, cavity 2), (cavity 1, cavity 2).
    const std::pair<int, int> pairs[] = {{0, 1}, {0, 2}, {1, 2}};
    // The numbers are positions in m_elements, not matrix indices; m_indices translates them. Two
    // cavities are updated once in each direction, while panel and cavity take a single call, made
    // only for wave type 2.
    for (const auto& [a, b] : pairs) {
        const int ka = kinds[size_t(a)];
        const int kb = kinds[size_t(b)];
        const int ia = m_indices[size_t(a)];
        const int ib = m_indices[size_t(b)];
        if (ka == 3 && kb == 3) {
            m_asea->UpdateCavityPairClf(ia, ib);
            m_asea->UpdateCavityPairClf(ib, ia);
        } else if (ka == 2 && kb == 3) {
            m_asea->UpdatePlateCavityClf(ia, ib);
        }
    }

    // Reached only when the trim functions were updated; the early returns above leave the flag
    // and the caches as they are.
    m_trim->ResetModifiedFlag(0);
    m_asea->SetModified(true);
    DropAnalyticalCaches();
    return true;
}

// Rebuilds this project's hybrid data from project 0, then adjusts the three elements using the
// analytical data of both projects. It must follow UpdateAnalytical, whose results it reads
// through m_asea.
bool CModelProjectRefs::UpdateHybrid()
{
    if (m_index == 0)
        return false;
    CHSEAProject* base = RevoContext().GetModelProject(0);
    CASEAModelData* baseA = base ? base->GetASEAData() : nullptr;
    CHSEAModelData* baseH = base ? base->GetHSEAData() : nullptr;
    if (!baseA || !baseH)
        return false;
    // The parameters are looked up first and calculated only when the base has none yet.
    CZoMatFunc* parameters = baseH->FindSelfAdjustingParameters();
    if (!parameters)
        parameters = baseH->CalcSelfAdjustingParameters();
    if (!parameters)
        return false;

    CHSEAModelData* hybrid = m_project->GetHSEAData();
    // Starting from the base comes before any adjustment, since a later copy would overwrite the
    // adjusted values. Existing hybrid data is refilled in place, so pointers to the object stay
    // valid.
    if (hybrid) {
        hybrid->CopyFrom(baseH);
    } else {
        hybrid = new CHSEAModelData(baseH, m_project, -1, -1, 0, 0);
        hybrid->SetName(QStringLiteral("Hybrid SEA Model #%1").arg(m_index));
        hybrid->CreateConnectionInfo(m_project->GetSubsystemTable());
    }
    for (int b = 0; b < m_asea->GetFreqCount(); ++b)
        hybrid->SetBandFlag(b, m_asea->GetBandFlag(b));

    // Covers the ordered pairs of the three elements, 3 x 2 = 6 calls, because the coupling from i
    // to j is separate from that from j to i.
    for (size_t i = 0; i < m_indices.size(); ++i)
        for (size_t j = 0; j < m_indices.size(); ++j)
            if (i != j)
                hybrid->UpdateClfByParameter(m_indices[i], m_indices[j], baseA, baseH, m_asea);
    // One work function, shaped like the parameters, is lent to each plate damping update.
    CZoVecFunc scratch(QStringLiteral("T"), parameters->GetColTable(), parameters->GetDataCount());
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        const int kind = CGfxUtil::GetWaveType(m_elements.GetAt(i), 1);
        if (kind == 3)
            hybrid->UpdateCavityDlf(m_indices[size_t(i)], baseA, m_asea, parameters);
        else if (kind == 2)
            hybrid->UpdatePlateDlf(m_indices[size_t(i)], baseH, m_asea, parameters, &scratch);
    }
    hybrid->ClearWorkFolder();
    return true;
}

// Does nothing, and says nothing, without analytical data or a model. Trim masses go to the shells
// first, then follow wave data, damping and couplings.
void CModelProjectRefs::RecalcASEAData()
{
    if (!m_asea || !m_model)
        return;
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusUpdateAnalytical, {m_asea->GetName()}));
    const CModelJunctionSet* junctions = m_model->GetJunctionSet();
    // The progress range is the number of junctions, or 0 without a junction set.
    ui.SetProgressRange(0, junctions ? junctions->GetJunctionCount() : 0);
    CRevoProgressScope progressScope(ui);
    m_asea->CopyTrimMassToShells(m_model);
    m_asea->UpdateWaveData();
    m_asea->UpdateDlfs();
    m_asea->UpdateClfs(1);
    m_asea->SetModified(true);
    DropAnalyticalCaches();
    progressScope.End();
}

// Removes calculated cavity functions after the analytical data has changed, except those directly
// inside the cavity face folder. Without that folder all that were found go. Callers must make
// sure m_asea is not null.
void CModelProjectRefs::DropAnalyticalCaches()
{
    m_asea->ClearWorkFolder();
    const CMElement* faceFolder =
        m_asea->FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncFolder), -1, true);
    CMElementList found;
    // Collected into a list first, because deleting children during the search would change the
    // tree being walked.
    m_asea->Find(RUNTIME_CLASS(CZoCavityFunc), found, true);
    for (CMElement* f : found) {
        if (faceFolder && f->GetParent() == faceFolder)
            continue;
        RevoContext().NotifyElementRemoving(m_index, f);
        f->GetParent()->DeleteChild(f, true);
    }
}
