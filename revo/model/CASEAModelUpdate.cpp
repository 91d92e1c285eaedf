// The recalculation of the analytical data from trims and geometry: trim functions, wave data,
// intrinsic DLFs, cavity-pair, plate-cavity and line-junction CLFs, and the transfer of cavity
// face values into the hybrid data.
#include "model/CASEAModelData.h"

#include "model/CClfMagData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelLookups.h"
#include "model/ILineJctClfCalc.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "element/CWorkerPool.h"
#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimAFRLimit.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

constexpr double kC = 343.0;
constexpr double kQuarterC = 85.75;
constexpr double kPi = 3.14159265358979;
constexpr double kUdClf = 1e-15;

QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

int WaveType(const QString& name)
{
    return CGfxUtil::GetWaveType(name, 1);
}

bool IsShellField(int wave)
{
    return wave >= CGfxUtil::kWaveExtensional && wave <= CGfxUtil::kWaveFlexural;
}

// A face without a shell, named "Face %d"; the face number in `number`.
bool IsOpeningFace(const QString& name, int* number = nullptr)
{
    static const QRegularExpression re(QStringLiteral("^Face (\\d+)$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch())
        return false;
    if (number)
        *number = m.captured(1).toInt();
    return true;
}

bool IsUserDefined(const QString& name)
{
    return name.startsWith(QStringLiteral("UD-"));
}

const CModelCavity* ModelCavity(const CModelData* model, const QString& name)
{
    return model ? dynamic_cast<const CModelCavity*>(model->GetSubsystem(name)) : nullptr;
}

IRevoUserInteraction& UI()
{
    return RevoContext().UserInteraction();
}

// An engine on a set with the database's settings of a full update.
void ConfigureEngine(CZoTrimEng& engine, const CZoTrimDatabase& trims, bool withUnpeak)
{
    if (withUnpeak)
        engine.SetAutoUnpeak(trims.DoAutoUnpeak());
    engine.SetMaxFieldAngle(trims.GetMaxFieldAngle());
    engine.SetFieldAngleResolution(trims.GetFieldAngleRes());
    engine.SetTrimCalcMethod(trims.GetTrimCalcMethod());
    if (withUnpeak) {
        engine.DoILUnpeak(trims.DoILUnpeak());
        engine.DoTDist(trims.DoTDist());
    }
}

// A plate-cavity pair of the loss-factor matrix whose radiation CLF is calculated ahead of the
// pairs' update.
struct RadiationJob {
    int pair = 0;                 ///< position in the coupled pairs
    int plate = -1, cavity = -1;  ///< columns of the loss-factor matrix
    QString P, C;                 ///< the plate's and the cavity's plain names
    CZoTrimMapSet* set = nullptr; ///< the plate's trim set
    std::vector<double> values;   ///< plate to cavity, per band
    bool ok = false;              ///< whether the pair gets a CLF
};

// The radiation CLF of plate P into cavity C per band, magnified as the pair's magnification
// says; false when the pair gets none. It only reads the data set, its model and the trim set,
// so pairs may be calculated on several threads at once.
bool CalcRadiationClf(const CASEAModelData& data, const CModelData* model, CZoTrimMapSet* set, const QString& P,
                      const QString& C, std::vector<double>& values)
{
    // A plate that does not face the cavity radiates nothing into it; asking the engine would
    // only make it complain once for every such pair.
    if (!set || set->GetFace(C) < 0)
        return false;
    const int bands = data.GetFreqCount();
    const int mag = data.GetClfMagData().FindPair(P, C);
    CZoTrimEng engine(model, set);
    for (int b = 0; b < bands; ++b)
        engine.SetCalcFreq(b, data.GetBandFlag(b) != 0);
    values.assign(size_t(bands), 0.0);
    if (!engine.CalcRClf(C, values.data(), bands, data.m_bQuiet != 0))
        return false;
    if (mag >= 0)
        for (int b = 0; b < bands; ++b)
            values[size_t(b)] *= data.GetClfMagData().GetValueAt(mag, b);
    return true;
}

// Stores a radiation CLF plate to cavity and, by the ratio of the modal densities, cavity to plate.
void StoreRadiationClf(CASEAModelData& data, const CZoVecFunc& n, const QString& markedP, const QString& markedC,
                       std::vector<double> values)
{
    const int bands = int(values.size());
    data.SetEtaMatrixClfs(markedP, markedC, values.data(), bands);
    const int np = n.GetIndex(markedP);
    const int nc = n.GetIndex(markedC);
    for (int b = 0; b < bands; ++b) {
        const double ratio = np >= 0 && nc >= 0 && b < n.GetDataCount() && n.DataValue(b, nc) > 0.0
            ? n.DataValue(b, np) / n.DataValue(b, nc)
            : 0.0;
        values[size_t(b)] *= ratio;
    }
    data.SetEtaMatrixClfs(markedC, markedP, values.data(), bands);
}

} // namespace

// --- the whole recalculation ------------------------------------------------------------------------

bool CASEAModelData::Recalculate(bool deleteCavityFuncs)
{
    CSEAModelLookupScope lookups(*this);
    CModelData* model = GetModelData(true);
    if (!model)
        return false;
    // The update reads the model's subsystems by name throughout and changes none of them.
    CModelSubsystemSet::CIndexScope index(model->GetSubsystemSet());
    const CModelData* projectModel = ProjectModel();
    CModelSubsystemSet::CIndexScope projectIndex(projectModel ? projectModel->GetSubsystemSet() : nullptr);
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims) {
        trims = GetOrCreateTrimDatabase(model);
        if (!trims)
            return false;
        UpdateTrimSetsFromShells();
    }
    const bool quiet = m_bQuiet != 0;
    IRevoUserInteraction& ui = UI();
    if (!quiet) {
        trims->ResetExtDb(*model);
        ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusUpdateAnalytical, {GetName()}));
        const CModelJunctionSet* junctions = model->GetJunctionSet();
        ui.SetProgressRange(0, (junctions ? junctions->GetJunctionCount() : 0) + trims->GetTrimSetCount());
    }
    CRevoProgressScope progressScope(ui, !quiet);
    if (!quiet) {
        CZoTrimAFRLimit afr;
        if (!afr.AdjustAll(trims)) {
            progressScope.End();
            return false;
        }
    }
    if (!UpdateTrimSets(1)) {
        progressScope.End();
        return false;
    }
    UpdateWaveData();
    UpdateDlfs();
    UpdateClfs(1);
    trims->ResetModifiedFlag(0);
    SetModified(true);

    if (deleteCavityFuncs) {
        ClearWorkFolder();
        // The face functions of folder 7754 are cavity functions too, but only a project's
        // creation makes them and the hybrid build needs them: they stay.
        const CMElement* faceFolder = FindOne(RevoContext().FormatString(RevoStr::CavityFaceFuncFolder), -1, true);
        CMElementList found;
        Find(RUNTIME_CLASS(CZoCavityFunc), found, true);
        if (found.GetSize() > 0 && Lookups())
            Lookups()->ForgetChildren();
        for (CMElement* f : found)
            if (!faceFolder || f->GetParent() != faceFolder)
                f->GetParent()->DeleteChild(f, true);
    }
    if (!quiet) {
        if (auto* project = DynamicDowncast<CHSEAProject>(GetParent()))
            project->SetCalculationVersion(RevoContext().GetFileVersion());
    }
    progressScope.End();
    return true;
}

int CASEAModelData::GetUpdateStepCount()
{
    if (m_bQuiet)
        return 1;
    CModelData* model = GetModelData(false);
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims)
        trims = GetOrCreateTrimDatabase(model);
    if (!trims)
        return 0;
    const CModelJunctionSet* junctions = model ? model->GetJunctionSet() : nullptr;
    return (junctions ? junctions->GetJunctionCount() : 0) + trims->GetTrimSetCount();
}

bool CASEAModelData::UpdateTrimSets(int mode)
{
    CModelData* model = GetModelData(true);
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!model || !trims)
        return false;
    const bool quiet = m_bQuiet != 0;
    IRevoUserInteraction& ui = UI();
    std::unique_ptr<ITLCalc> tl = MakeTLCalc(this);
    if (!quiet && tl && !tl->InitTemplate())
        tl.reset(); // no template: the sets get no TLs this time
    const bool ownProgress = !quiet && mode == 0;
    if (ownProgress)
        ui.SetProgressRange(0, trims->GetTrimSetCount());
    CRevoProgressScope progressScope(ui, ownProgress);
    // The sets' trim functions first; then their TLs, each from the set alone, on several threads
    // with a calculator and template each.
    std::vector<CZoTrimMapSet*> updated;
    for (int i = 0; i < trims->GetTrimSetCount(); ++i) {
        CZoTrimMapSet* set = trims->GetTrimSet(i);
        CZoTrimEng engine(model, set);
        ConfigureEngine(engine, *trims, true);
        engine.m_bQuiet = quiet;
        if (engine.UpdateFuncs() && !quiet)
            updated.push_back(set);
        ui.PumpMessages(); // a large model's sets take seconds together
    }
    int stepped = 0;
    if (tl && !updated.empty()) {
        // Sets whose TLs the process already knows (a copy of a model repeats every set its
        // trim edit left alone) are taken from there; the others are computed below.
        std::vector<ITLCalc::TrimSetTLs> tls(updated.size());
        std::vector<size_t> unknown;
        for (size_t i = 0; i < updated.size(); ++i) {
            if (!tl->FindTrimSetTL(updated[i], 1, tls[i]))
                unknown.push_back(i);
            if (i % 16 == 15)
                ui.PumpMessages();
        }
        std::vector<std::unique_ptr<ITLCalc>> calcs;
        calcs.push_back(std::move(tl));
        const int workers = CWorkerPool::WorkerCount(int(unknown.size()) / 4);
        {
            // The templates of the other threads live only for this update: they leave the
            // numbering of data sets (which names later ones) as one template leaves it.
            CZoData::CCreationScope numbering;
            while (int(calcs.size()) < workers) {
                std::unique_ptr<ITLCalc> more = MakeTLCalc(this);
                if (!more || !more->InitTemplate())
                    break;
                calcs.push_back(std::move(more));
            }
        }
        // Computed on the threads, which only read the sets; kept with the sets afterwards, in
        // their order. The calling thread (worker 0) shows the progress of all.
        std::atomic<int> done{int(updated.size() - unknown.size())};
        CWorkerPool::Run(int(unknown.size()), int(calcs.size()), [&](int item, int worker) {
            const size_t at = unknown[size_t(item)];
            calcs[size_t(worker)]->ComputeTrimSetTL(updated[at], 1, tls[at]);
            ++done;
            for (const int now = done.load(); worker == 0 && mode != -1 && stepped < now; ++stepped)
                ui.StepProgress();
        });
        for (size_t i = 0; i < updated.size(); ++i)
            calcs.front()->StoreTrimSetTL(updated[i], tls[i]);
    }
    for (; mode != -1 && stepped < int(updated.size()); ++stepped)
        ui.StepProgress();
    progressScope.End();
    return true;
}

void CASEAModelData::UpdateWaveData()
{
    CSEAModelLookupScope lookups(*this);
    CZoVecFunc* k = GetWaveNumber();
    CZoVecFunc* n = GetModalDensity();
    CModelData* model = GetModelData(false);
    const CZoTrimDatabase* trims = GetTrimDatabase();
    if (!k || !n)
        return;
    const int bands = std::min(k->GetDataCount(), n->GetDataCount());
    std::vector<double> kv(size_t(std::max(bands, 0)));
    std::vector<double> nv(size_t(std::max(bands, 0)));
    for (int i = 0; i < k->GetSubsystemCount(); ++i) {
        const QString name = k->GetSubsystem(i);
        const int wave = WaveType(name);
        const int ni = n->GetIndex(name);
        bool have = false;
        if (IsShellField(wave)) {
            const CZoTrimMapSet* set = trims ? FindTrimSet(*trims, Plain(name)) : nullptr;
            have = set && set->GetBendingWaveProps(kv.data(), nv.data(), bands);
        } else if (wave == CGfxUtil::kWaveCavity) {
            if (const CModelCavity* cavity = ModelCavity(model, Plain(name))) {
                const double V = cavity->GetVolume();
                for (int b = 0; b < bands; ++b) {
                    const double f = k->DataIndex(b) > 0.0 ? k->DataIndex(b) : GetFreq(b);
                    const double w = kTwoPi * f;
                    kv[size_t(b)] = w / kC;
                    nv[size_t(b)] = V * w * w * 0.5 / (kPi * kPi) / (kC * kC * kC);
                }
                have = true;
            }
        }
        if (have) {
            for (int b = 0; b < bands; ++b)
                k->DataValue(b, i) = kv[size_t(b)];
            if (ni >= 0)
                for (int b = 0; b < bands; ++b)
                    n->DataValue(b, ni) = std::isfinite(nv[size_t(b)]) ? nv[size_t(b)] : 0.0;
        }
        UI().PumpMessages();
    }
}

// --- DLFs -----------------------------------------------------------------------------------------

void CASEAModelData::UpdateDlfs()
{
    CSEAModelLookupScope lookups(*this);
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M)
        return;
    std::vector<double> values;
    for (int i = 0; i < M->GetColSubsystemCount(); ++i) {
        const QString name = M->GetColSubsystem(i);
        const int wave = WaveType(name);
        if (IsShellField(wave)) {
            if (CalcPlateDlf(i, values))
                SetEtaMatrixDlfs(name, values.data(), int(values.size()));
        } else if (wave == CGfxUtil::kWaveCavity) {
            UpdateCavityDlf(i);
        }
        UI().PumpMessages();
    }
}

bool CASEAModelData::CalcPlateDlf(int subsystem, std::vector<double>& out)
{
    const CZoMatFunc* M = GetEtaMatrix();
    out.assign(size_t(GetFreqCount()), 0.01);
    const CZoTrimDatabase* trims = GetTrimDatabase();
    if (!M || subsystem < 0 || subsystem >= M->GetColSubsystemCount() || !trims)
        return false;
    const CZoTrimMapSet* set = FindTrimSet(*trims, Plain(M->GetColSubsystem(subsystem)));
    if (!set)
        return false;
    const CZoTrimMap* map = set->GetTrimMap(0);
    for (int b = 0; b < GetFreqCount(); ++b) {
        double m0 = 0.0, eta0 = 0.0;
        set->GetBasePlateProps(b, m0, eta0);
        double numerator = m0 * eta0;
        double denominator = m0;
        for (int t = 0; map && t < map->GetTrimCount(); ++t) {
            const CZoTrim* trim = map->GetTrim(t);
            double mt = 0.0, Bt = 0.0, etat = 0.0;
            if (!trim || !trim->GetBasePlateProps(b, mt, Bt, etat))
                continue;
            const double a = trim->GetAppliedArea();
            numerator += a * (mt * etat - m0 * eta0);
            denominator += a * (mt - m0);
        }
        // A plate without mass keeps the default rather than an infinite loss factor.
        if (denominator > 0.0 && std::isfinite(numerator / denominator))
            out[size_t(b)] = numerator / denominator;
    }
    return true;
}

void CASEAModelData::UpdateCavityDlf(int column)
{
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M || column < 0 || column >= M->GetColSubsystemCount())
        return;
    const QString marked = M->GetColSubsystem(column);
    const QString cavity = Plain(marked);
    const CZoCavityFunc* f = UpdateCavityFunc(cavity);
    if (!f)
        return;
    const int bands = GetFreqCount();
    std::vector<double> initial;
    GetInitialCavityIDlf(initial, cavity);
    std::vector<double> total(size_t(bands), 0.0);
    for (int b = 0; b < bands && b < f->GetDataCount(); ++b) {
        if (!GetBandFlag(b))
            continue;
        double sum = 0.0;
        for (int j = 0; j < f->GetSubsystemCount(); ++j)
            sum += f->DataValue(b, j);
        total[size_t(b)] = sum + initial[size_t(b)];
    }
    SetEtaMatrixDlfs(marked, total.data(), bands);
}

CZoCavityFunc* CASEAModelData::UpdateCavityFunc(const QString& cavity)
{
    CModelData* model = GetModelData(true);
    if (!model)
        return nullptr;
    const QString plain = Plain(cavity);
    auto* f = DynamicDowncast<CZoCavityFunc>(FindCavityFunc(plain));
    if (!f) {
        std::unique_ptr<CZoSubsystemTable> faces = GetCavityFaceTable(model, plain);
        if (!faces)
            return nullptr;
        f = new CZoCavityFunc(RevoContext().FormatString(RevoStr::IntrinsicDlfName, {plain}), plain, *faces,
                              GetFreqCount(), GetDataFolder(RevoStr::CavityFuncFolder), ElementType::IntrinsicDlf);
        for (int b = 0; b < f->GetDataCount(); ++b)
            f->DataIndex(b) = GetFreq(b);
    }
    return CalcCavityFaceDlfs(plain, model, f) > 0 ? f : nullptr;
}

int CASEAModelData::CalcCavityFaceDlfs(const QString& cavity, CModelData* model, CZoCavityFunc* func)
{
    const CZoTrimDatabase* trims = GetTrimDatabase();
    if (!func || !model)
        return 0;
    const int bands = std::min(func->GetDataCount(), GetFreqCount());
    std::vector<double> values(size_t(std::max(bands, 0)));
    int filled = 0;
    for (int j = 0; j < func->GetSubsystemCount(); ++j) {
        const QString face = func->GetSubsystem(j);
        std::fill(values.begin(), values.end(), 0.0);
        if (!IsOpeningFace(face) && !IsUserDefined(face)) {
            CZoTrimMapSet* set = trims ? FindTrimSet(*trims, face) : nullptr;
            if (!set)
                continue; // a shell without trims leaves its face as it was
            CZoTrimEng engine(model, set);
            engine.m_bQuiet = m_bQuiet != 0;
            if (!engine.CalcIDlf(cavity, values.data(), bands))
                continue;
        }
        for (int b = 0; b < bands; ++b)
            func->DataValue(b, j) = std::isfinite(values[size_t(b)]) ? values[size_t(b)] : 0.0;
        ++filled;
    }
    return filled;
}

// --- CLFs -----------------------------------------------------------------------------------------

void CASEAModelData::UpdateClfs(int mode)
{
    if (!m_bQuiet && mode != -1)
        UI().SetStatusText(QStringLiteral("Updating CLFs..."));
    m_keptClfs.clear();
    UpdateAcousticClfs();
    UpdateJunctionClfs(mode);
    if (m_keptClfs.isEmpty() || m_bQuiet)
        return;
    // A factor or trim that makes a coupling vanish must not look applied when it was not.
    constexpr int kListed = 12;
    QStringList lines = m_keptClfs.mid(0, kListed);
    if (m_keptClfs.size() > kListed)
        lines << QStringLiteral("... and %1 more").arg(m_keptClfs.size() - kListed);
    UI().ShowMessage(RevoContext().FormatString(RevoStr::MsgClfsKept, {GetName(), lines.join(QLatin1Char('\n'))}),
                     IRevoUserInteraction::kOk | IRevoUserInteraction::kIconWarning);
}

CZoTrimMapSet* CASEAModelData::FindTrimSet(const CZoTrimDatabase& trims, const QString& name) const
{
    return Lookups() ? Lookups()->TrimSet(trims, name) : trims.GetTrimSet(name);
}

std::vector<std::pair<int, int>> CASEAModelData::CoupledPairs(const std::vector<QString>& names, int pairFolderId,
                                                              bool withPlates)
{
    std::vector<std::pair<int, int>> pairs;
    auto add = [&pairs](int a, int b) {
        if (a != b)
            pairs.emplace_back(std::min(a, b), std::max(a, b));
    };
    const CModelData* model = ProjectModel();
    // Cavity fields by plain name, and by the name of the model's cavity they stand for.
    QHash<QString, std::vector<int>> byPlain;
    QHash<QString, std::vector<int>> byCavity;
    std::vector<int> plates;
    for (int i = 0; i < int(names.size()); ++i) {
        const int wave = WaveType(names[size_t(i)]);
        if (wave == CGfxUtil::kWaveCavity) {
            const QString plain = Plain(names[size_t(i)]);
            byPlain[plain].push_back(i);
            if (const CModelCavity* cavity = model ? model->GetCavity(plain) : nullptr)
                byCavity[cavity->GetName()].push_back(i);
        } else if (wave == CGfxUtil::kWaveFlexural) {
            plates.push_back(i);
        }
    }
    auto addAll = [&](const std::vector<int>& first, const std::vector<int>& second) {
        for (int a : first)
            for (int b : second)
                add(a, b);
    };
    const std::vector<int> none;
    auto cols = [&none](const QHash<QString, std::vector<int>>& index, const QString& name) -> const std::vector<int>& {
        const auto it = index.constFind(name);
        return it == index.constEnd() ? none : *it;
    };
    if (const CModelSubsystemSet* set = model ? model->GetSubsystemSet() : nullptr)
        for (const CModelFace* f : set->GetFacesList())
            addAll(cols(byCavity, f->GetCavityPositive()), cols(byCavity, f->GetCavityNegative()));
    if (const CModelJunctionSet* junctions = model ? model->GetJunctionSet() : nullptr) {
        for (int i = 0; i < junctions->GetJunctionCount(); ++i) {
            const auto* j = dynamic_cast<const CModelUserDefinedJunction*>(junctions->GetJunction(i));
            if (!j)
                continue;
            std::vector<int> members;
            const CZoSubsystemTable& table = j->GetSubsystemTable();
            for (int m = 0; m < table.GetCount(); ++m) {
                const std::vector<int>& c = cols(byCavity, table.GetAt(m));
                members.insert(members.end(), c.begin(), c.end());
            }
            addAll(members, members);
        }
    }
    // A pair's function found from an earlier update is refilled (or dropped) even when the
    // model no longer puts anything between the two.
    if (const CMElement* folder = FindOne(RevoContext().FormatString(pairFolderId), -1, true))
        for (const CMElement* child : folder->GetChildren())
            if (const auto* f = DynamicDowncast<CZoCavity2Func>(child))
                addAll(cols(byPlain, f->Cavity1()), cols(byPlain, f->Cavity2()));
    if (withPlates) {
        if (const CZoTrimDatabase* trims = GetTrimDatabase()) {
            for (int p : plates) {
                const CZoTrimMapSet* set = FindTrimSet(*trims, Plain(names[size_t(p)]));
                for (int face = 0; set && face < 2; ++face)
                    if (const QString cavity = set->GetCavity(face); !cavity.isEmpty())
                        for (int c : cols(byPlain, cavity))
                            add(p, c);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

void CASEAModelData::UpdateAcousticClfs()
{
    m_keptClfs.clear(); // a recalculation of its own (the trim optimiser's loop) too
    CSEAModelLookupScope lookups(*this);
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M)
        return;
    const int count = std::min(M->GetColSubsystemCount(), M->GetRowSubsystemCount());
    std::vector<QString> names(size_t(std::max(count, 0)));
    bool cavityPair = false;
    int cavities = 0;
    for (int i = 0; i < count; ++i) {
        names[size_t(i)] = M->GetColSubsystem(i);
        // A pair is met with the first field's column name and the second's row name.
        if (WaveType(M->GetRowSubsystem(i)) == CGfxUtil::kWaveCavity && cavities > 0)
            cavityPair = true;
        if (WaveType(names[size_t(i)]) == CGfxUtil::kWaveCavity)
            ++cavities;
    }
    // Only the model's topology couples: a cavity pair needs a face or junction between them, a
    // plate and a cavity need the plate's trim set to face the cavity. The pair functions' folder
    // is there afterwards as soon as there is a cavity pair at all.
    if (cavityPair && ProjectModel())
        GetDataFolder(RevoStr::MassLawClfFolder);
    const std::vector<std::pair<int, int>> pairs = CoupledPairs(names, RevoStr::MassLawClfFolder, true);
    // The plate-cavity pairs' radiation CLFs depend on the trims and the model alone, which the
    // pairs' update does not change: they are calculated first, on several threads, and stored
    // below in the pairs' order, as each pair's own update would.
    std::vector<RadiationJob> jobs;
    const CModelData* model = GetModelData(false);
    const CZoTrimDatabase* trims = GetTrimDatabase();
    const CZoVecFunc* n = GetModalDensity();
    for (size_t k = 0; k < pairs.size() && model && trims && n; ++k) {
        const auto [i, j] = pairs[k];
        if (j >= count)
            continue;
        const int wi = WaveType(M->GetColSubsystem(i));
        const int wj = WaveType(M->GetRowSubsystem(j));
        RadiationJob job;
        if (wi == CGfxUtil::kWaveFlexural && wj == CGfxUtil::kWaveCavity)
            std::tie(job.plate, job.cavity) = std::make_pair(i, j);
        else if (wi == CGfxUtil::kWaveCavity && wj == CGfxUtil::kWaveFlexural)
            std::tie(job.plate, job.cavity) = std::make_pair(j, i);
        else
            continue;
        job.pair = int(k);
        job.P = Plain(M->GetColSubsystem(job.plate));
        job.C = Plain(M->GetColSubsystem(job.cavity));
        job.set = FindTrimSet(*trims, job.P);
        jobs.push_back(std::move(job));
    }
    CWorkerPool::Run(int(jobs.size()), [&](int x) {
        RadiationJob& job = jobs[size_t(x)];
        job.ok = CalcRadiationClf(*this, model, job.set, job.P, job.C, job.values);
    });
    auto job = jobs.begin();
    for (size_t k = 0; k < pairs.size(); ++k) {
        const auto [i, j] = pairs[k];
        if (j >= count)
            continue;
        const int wi = WaveType(M->GetColSubsystem(i));
        const int wj = WaveType(M->GetRowSubsystem(j));
        if (wi == CGfxUtil::kWaveCavity && wj == CGfxUtil::kWaveCavity) {
            UpdateCavityPairClf(i, j);
            UpdateCavityPairClf(j, i);
        } else if (job != jobs.end() && job->pair == int(k)) {
            if (job->ok)
                StoreRadiationClf(*this, *n, M->GetColSubsystem(job->plate), M->GetColSubsystem(job->cavity),
                                  std::move(job->values));
            ++job;
        }
        UI().PumpMessages();
    }
}

void CASEAModelData::UpdateCavityPairClf(int a, int b)
{
    const CZoMatFunc* M = GetEtaMatrix();
    if (!M || a < 0 || b < 0 || a >= M->GetColSubsystemCount() || b >= M->GetColSubsystemCount())
        return;
    const QString markedA = M->GetColSubsystem(a);
    const QString markedB = M->GetColSubsystem(b);
    const QString A = Plain(markedA);
    const QString B = Plain(markedB);
    const CZoCavity2Func* massLaw = GetMassLawClfData(A, B);
    if (!massLaw)
        return;
    const int bands = GetFreqCount();
    std::vector<double> total(size_t(bands), 0.0);
    for (int band = 0; band < bands && band < massLaw->GetDataCount(); ++band)
        if (GetBandFlag(band))
            total[size_t(band)] = massLaw->GetTotal(band);
    if (const CZoCavity2Func* leak = GetLeakClfData(A, B))
        for (int band = 0; band < bands && band < leak->GetDataCount(); ++band)
            if (GetBandFlag(band))
                total[size_t(band)] += leak->GetTotal(band);
    if (auto* extra = DynamicDowncast<CZoData>(FirstProjectAdditionalClfs())) {
        if (const CZoClfFunc* clf = extra->GetClf(markedA, markedB)) {
            const int side = clf->GetIndex(markedA);
            for (int band = 0; side >= 0 && band < bands && band < clf->GetDataCount(); ++band)
                if (GetBandFlag(band))
                    total[size_t(band)] += clf->DataValue(band, side);
        }
    }
    SetEtaMatrixClfs(markedA, markedB, total.data(), bands);
}

void CASEAModelData::UpdatePlateCavityClf(int plate, int cavity)
{
    m_keptClfs.clear();
    const CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    CModelData* model = GetModelData(false);
    const CZoTrimDatabase* trims = GetTrimDatabase();
    if (!M || !n || !model || !trims || plate < 0 || cavity < 0 || plate >= M->GetColSubsystemCount()
        || cavity >= M->GetColSubsystemCount())
        return;
    const QString markedP = M->GetColSubsystem(plate);
    const QString markedC = M->GetColSubsystem(cavity);
    const QString P = Plain(markedP);
    const QString C = Plain(markedC);
    std::vector<double> values;
    if (CalcRadiationClf(*this, model, FindTrimSet(*trims, P), P, C, values))
        StoreRadiationClf(*this, *n, markedP, markedC, std::move(values));
}

int CASEAModelData::CalcMassLawClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                                    CZoCavity2Func* func)
{
    if (!func)
        return 0;
    const int bands = std::min(func->GetDataCount(), GetFreqCount());
    // A user-defined path only marks the pair as coupled. Its placeholder scales with the
    // volume like a mass-law CLF, so that n1 eta12 = n2 eta21 holds for it too (a cavity's
    // modal density is proportional to its volume); from the larger cavity it is kUdClf.
    const CModelCavity* cavity = ModelCavity(model, Plain(cavity1));
    const CModelCavity* other = ModelCavity(model, Plain(cavity2));
    const double V1 = cavity ? cavity->GetVolume() : 0.0, V2 = other ? other->GetVolume() : 0.0;
    const double udClf = V1 > 0.0 && V2 > V1 ? kUdClf * V2 / V1 : kUdClf;
    if (func->GetSubsystemCount() == 1 && IsUserDefined(func->GetSubsystem(0))) {
        func->SetAllValues(udClf);
        return 1;
    }
    const CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims || !cavity || !(cavity->GetVolume() > 0.0))
        return 0;
    const double factor = kQuarterC / cavity->GetVolume();
    const int mag = GetClfMagData().FindPair(Plain(cavity1), Plain(cavity2));
    const CModelSubsystemSet* subsystems = model->GetSubsystemSet();
    std::vector<double> values(size_t(std::max(bands, 0)));
    int counted = 0;
    for (int j = 0; j < func->GetSubsystemCount(); ++j) {
        const QString name = func->GetSubsystem(j);
        int number = 0;
        if (IsOpeningFace(name, &number)) {
            const CModelFace* face = subsystems ? subsystems->GetFaceByNumber(number) : nullptr;
            if (!face)
                continue;
            for (int b = 0; b < bands; ++b)
                values[size_t(b)] = GetBandFlag(b) && GetFreq(b) > 0.0
                    ? face->GetArea() * factor / (kTwoPi * GetFreq(b))
                    : 0.0;
        } else if (IsUserDefined(name)) {
            std::fill(values.begin(), values.end(), udClf);
        } else {
            CZoTrimMapSet* set = FindTrimSet(*trims, name);
            if (!set)
                continue;
            CZoTrimEng engine(model, set);
            for (int b = 0; b < bands; ++b)
                engine.SetCalcFreq(b, GetBandFlag(b) != 0);
            if (!engine.CalcML(Plain(cavity1), Plain(cavity2), values.data(), bands, m_bQuiet != 0))
                continue;
        }
        for (int b = 0; b < bands; ++b) {
            const double v = values[size_t(b)] * (mag >= 0 ? GetClfMagData().GetValueAt(mag, b) : 1.0);
            if (values[size_t(b)] > 0.0 && std::isfinite(v))
                func->DataValue(b, j) = v;
        }
        ++counted;
    }
    return counted > 0 ? 1 : 0;
}

int CASEAModelData::CalcLeakClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                                 CZoCavity2Func* func)
{
    auto* project = DynamicDowncast<CHSEAProject>(GetParent());
    const CModelCavity* cavity = ModelCavity(model, Plain(cavity1));
    if (!func || !project || !cavity)
        return 0;
    const double V = cavity->GetVolume();
    const int bands = std::min(func->GetDataCount(), GetFreqCount());
    for (int j = 0; j < func->GetSubsystemCount(); ++j) {
        const QString name = func->GetSubsystem(j);
        const CZoLeak* leak = project->FindLeak(name);
        if (!leak)
            continue;
        const CZoVecFunc* il = leak->GetIL();
        if (il && il->GetSubsystemCount() >= 2) {
            // Measured leak data: the first project's leak CLF scaled by the IL difference.
            CSEAModelData* base = FirstProjectAnalyticalData();
            const CZoCavity2Func* ref = base ? base->FindLeakClfData(Plain(cavity1), Plain(cavity2)) : nullptr;
            const int column = ref ? ref->GetIndex(name) : -1;
            if (column < 0)
                continue;
            for (int b = 0; b < bands && b < il->GetDataCount() && b < ref->GetDataCount(); ++b) {
                if (!GetBandFlag(b))
                    continue;
                const double v = ref->DataValue(b, column) * std::pow(10.0, -0.1 * il->DataValue(b, 1))
                    / std::pow(10.0, -0.1 * il->DataValue(b, 0));
                func->DataValue(b, j) = std::isfinite(v) ? v : 0.0;
            }
        } else {
            for (int b = 0; b < bands; ++b)
                func->DataValue(b, j) = GetBandFlag(b) ? leak->CalcLeakClf(b, kTwoPi * GetFreq(b), kC, V) : 0.0;
        }
    }
    return 1;
}

void CASEAModelData::UpdateJunctionClfs(int mode)
{
    CSEAModelLookupScope lookups(*this);
    CModelData* model = GetModelData(false);
    const CModelJunctionSet* junctions = model ? model->GetJunctionSet() : nullptr;
    CZoMatFunc* M = GetEtaMatrix();
    const CZoVecFunc* n = GetModalDensity();
    if (!junctions || !M || !n)
        return;
    const bool quiet = m_bQuiet != 0;
    IRevoUserInteraction& ui = UI();
    const bool ownProgress = !quiet && mode == 0;
    if (ownProgress)
        ui.SetProgressRange(0, junctions->GetJunctionCount());
    CRevoProgressScope progressScope(ui, ownProgress);
    const int size = M->GetColSubsystemCount();
    const int bands = std::min({GetFreqCount(), M->GetDataCount(), n->GetDataCount()});
    if (size != M->GetRowSubsystemCount()) {
        progressScope.End();
        return;
    }
    // The junctions' couplings by (column, row), all bands of one after each other: only pairs
    // that share a junction are held.
    std::map<std::pair<int, int>, std::vector<double>> scratch;
    auto at = [&](int band, int row, int col) -> double& {
        std::vector<double>& values = scratch[{col, row}];
        if (values.empty())
            values.assign(size_t(bands), 0.0);
        return values[size_t(band)];
    };
    // Each junction's calculation reads the data set and its model only: they run on several
    // threads, and their couplings are gathered below in the junctions' order.
    const int junctionCount = junctions->GetJunctionCount();
    std::vector<std::unique_ptr<ILineJctClfCalc>> calcs(size_t(std::max(junctionCount, 0)));
    for (int i = 0; i < junctionCount; ++i)
        if (const auto* line = dynamic_cast<const CModelLineJunction*>(junctions->GetJunction(i)))
            calcs[size_t(i)] = MakeLineJctClfCalc(this, line, 0);
    std::vector<char> calculated(calcs.size(), 0);
    // Looked up here, so that the calculations only read what the lookups remember (the trim
    // sets' index too: a search of every set per plate would grow with the square of the
    // model); without a trim database no junction can be calculated.
    if (const CZoTrimDatabase* trims = GetTrimDatabase()) {
        FindTrimSet(*trims, QString());
        // One junction per thread at a time, the program's events handled between them (never
        // while the threads read): all of them at once kept the main thread from its events for
        // seconds.
        const int batch = CWorkerPool::WorkerCount(junctionCount);
        for (int first = 0; first < junctionCount; first += batch) {
            CWorkerPool::Run(
                std::min(batch, junctionCount - first),
                [&](int k) {
                    const size_t i = size_t(first + k);
                    calculated[i] = calcs[i] && calcs[i]->CalcAll() ? 1 : 0;
                },
                1);
            ui.PumpMessages();
        }
    }
    for (int i = 0; i < junctionCount; ++i) {
        if (!quiet && mode != -1)
            ui.StepProgress();
        if (!calculated[size_t(i)])
            continue;
        const ILineJctClfCalc* calc = calcs[size_t(i)].get();
        const int panels = calc->GetPanelCount();
        for (int j = 0; j < panels; ++j) {
            for (int k = j + 1; k < panels; ++k) {
                const int sj = calc->GetPanelIndex(j);
                const int sk = calc->GetPanelIndex(k);
                const double* eta = calc->GetClf(j, k);
                const int nj = sj >= 0 && sj < size ? n->GetIndex(M->GetColSubsystem(sj)) : -1;
                if (!eta || nj < 0 || sk < 0 || sk >= size || sj == sk)
                    continue;
                for (int b = 0; b < bands; ++b) {
                    const double d = n->DataValue(b, nj) * eta[b];
                    if (!std::isfinite(d))
                        continue;
                    at(b, sj, sk) -= d;
                    at(b, sk, sj) -= d;
                }
                ui.PumpMessages();
            }
        }
    }
    progressScope.End();
    // Column by column, rows in order, as the diagonal's sums have always been made.
    for (const auto& [at, values] : scratch) {
        const auto [j, k] = at;
        if (k == j)
            continue;
        const int nj = n->GetIndex(M->GetColSubsystem(j));
        int kept = 0;
        for (int b = 0; b < bands; ++b) {
            double x = values[size_t(b)];
            if (!(x < 0.0)) { // a computed CLF that is not positive
                if (!GetBandFlag(b) || nj < 0)
                    continue;
                if (!m_bAllowNegativeSEAParams) {
                    const double density = n->DataValue(b, nj);
                    if (density > 0.0 && -M->DataValue(b, k, j) / density >= kPresentClf)
                        ++kept;
                    continue;
                }
                x = -n->DataValue(b, nj) * CZoData::kMinClf;
            }
            M->DataValue(b, j, j) += M->DataValue(b, k, j) - x;
            M->DataValue(b, k, j) = x;
        }
        NoteKeptClf(M->GetColSubsystem(j), M->GetRowSubsystem(k), kept);
    }
}

void CASEAModelData::UpdateLeakClfs(int mode)
{
    IRevoUserInteraction& ui = UI();
    if (mode != -1)
        ui.SetStatusText(QStringLiteral("Updating Leak CLFs..."));
    CSEAModelLookupScope lookups(*this);
    const int count = GetSubsystemCount();
    if (mode == 0)
        ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui, mode == 0);
    std::vector<QString> names(size_t(std::max(count, 0)));
    int cavities = 0;
    for (int i = 0; i < count; ++i) {
        names[size_t(i)] = GetSubsystem(i);
        cavities += WaveType(names[size_t(i)]) == CGfxUtil::kWaveCavity ? 1 : 0;
    }
    // Leaks sit in the plates between two cavities: only pairs with a face or junction between
    // them, or with a function from before, can have any. The folder is there afterwards as
    // soon as there is a cavity pair at all.
    if (cavities > 1 && ProjectModel())
        GetDataFolder(RevoStr::LeakClfFolder);
    const std::vector<std::pair<int, int>> pairs = CoupledPairs(names, RevoStr::LeakClfFolder, false);
    auto next = pairs.begin();
    for (int i = 0; i < count; ++i) {
        if (mode != -1)
            ui.StepProgress();
        for (; next != pairs.end() && next->first == i; ++next) {
            const auto [a, b] = *next;
            if (WaveType(names[size_t(a)]) != CGfxUtil::kWaveCavity || WaveType(names[size_t(b)]) != CGfxUtil::kWaveCavity)
                continue;
            GetLeakClfData(names[size_t(a)], names[size_t(b)]);
            GetLeakClfData(names[size_t(b)], names[size_t(a)]);
            ui.PumpMessages();
        }
    }
    progressScope.End();
}

bool CASEAModelData::CalcTrimProperties()
{
    CSEAModelLookupScope lookups(*this);
    CModelData* model = GetModelData(true);
    if (!model)
        return false;
    CZoTrimDatabase* trims = GetTrimDatabase();
    if (!trims) {
        trims = GetOrCreateTrimDatabase(model);
        if (!trims)
            return false;
        UpdateTrimSetsFromShells();
    }
    trims->ResetExtDb(*model);
    for (int i = 0; i < trims->GetTrimSetCount(); ++i) {
        CZoTrimEng engine(model, trims->GetTrimSet(i));
        ConfigureEngine(engine, *trims, false);
        engine.m_bQuiet = m_bQuiet != 0;
        engine.UpdateFuncs();
    }
    if (const CZoMatFunc* M = GetEtaMatrix())
        for (int i = 0; i < M->GetColSubsystemCount(); ++i)
            if (WaveType(M->GetColSubsystem(i)) == CGfxUtil::kWaveCavity)
                UpdateCavityDlf(i);
    UpdateAcousticClfs();
    trims->ResetModifiedFlag(0);
    SetModified(true);
    return true;
}

void CASEAModelData::UpdateShellsFromTrimSets(CZoTrimDatabase* database)
{
    CopyTrimPropertiesToModel(database ? database : GetTrimDatabase());
}

// --- transfer into the hybrid data -----------------------------------------------------------------

bool CASEAModelData::TransferToHSEAData(CHSEAModelData* hybrid, const QStringList& first, const QStringList& second,
                                        bool symmetricCopy, int mode)
{
    if (!hybrid)
        return false;
    IRevoUserInteraction& ui = UI();
    const int count = int(std::min(first.size(), second.size()));
    if (mode == 0)
        ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui, mode == 0);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const QString& A = first[i];
        const QString& B = second[i];
        const QString a = Plain(A);
        const QString b = Plain(B);
        if (mode != -1)
            ui.SetStatusText(RevoContext().FormatString(RevoStr::StatusPair, {A, B}));
        CZoCavityFunc* funcs[2] = {nullptr, nullptr};
        ok = FindTransferFuncs(a, b, funcs) && hybrid->CalcCavityFaceByOneWatt(A, funcs);
        if (!ok)
            break;
        if (symmetricCopy)
            CopyToSymmetricFaces(a, funcs);
        if (mode != -1)
            ui.StepProgress();
    }
    progressScope.End();
    return ok;
}

bool CASEAModelData::FindTransferFuncs(const QString& a, const QString& b, CZoCavityFunc* funcs[2]) const
{
    funcs[0] = funcs[1] = nullptr;
    const CModelData* model = GetModelData(false);
    CZoSubsystemTable connected;
    const_cast<CASEAModelData*>(this)->GetConnections(a, connected, 0, kConnAnalytical | kConnOther);
    QString other;
    for (int i = 0; i < connected.GetCount() && model; ++i) {
        const QString& name = connected.GetAt(i);
        const CModelSubsystem* s = model->GetSubsystem(name);
        if (s && s->GetSubsystemType() == ModelSubsystemKind::Cavity && name != b) {
            other = name;
            break;
        }
    }
    funcs[0] = FindCavityFaceFunc(b);
    funcs[1] = other.isEmpty() ? nullptr : FindCavityFaceFunc(other);
    return funcs[0] || funcs[1];
}

void CASEAModelData::CopyToSymmetricFaces(const QString& face, CZoCavityFunc* const funcs[2])
{
    for (int i = 0; i < 2; ++i) {
        const CZoCavityFunc* f = funcs[i];
        const int from = f ? f->GetIndex(face) : -1;
        if (from < 0)
            continue;
        QString mirroredFace = face;
        QString mirroredCavity = f->Cavity();
        // A centre cavity or face without a side mirrors onto itself.
        CGfxUtil::GetSymmetricSubsystem(mirroredFace);
        CGfxUtil::GetSymmetricSubsystem(mirroredCavity);
        CZoCavityFunc* target = FindCavityFaceFunc(mirroredCavity);
        const int to = target ? target->GetIndex(mirroredFace) : -1;
        if (to < 0 || (target == f && to == from))
            continue;
        for (int b = 0; b < f->GetDataCount() && b < target->GetDataCount(); ++b)
            target->DataValue(b, to) = f->DataValue(b, from);
    }
}
