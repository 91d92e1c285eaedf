/*
 * Computes transmission loss in dB from power-balance solves of a two-room template: power enters
 * room C1, and what reaches C2 through panel P3 gives the TL. Trim sets are solved on the template
 * with a memo for the whole process, cavities and plates on the template with each face's
 * insertion loss, and the model route puts the hybrid model's loss factors into the template and
 * holds the receiving room silent. The template, m_kind, m_cavity and the areas are state shared
 * by these steps, so the part and cavity must be set before PrepareTemplate, and that must run
 * before a solve.
 */
#include "modify/CTLCalc.h"

#include "modify/ModifyStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "element/CBoundedMemo.h"
#include "element/CCGMSolver.h"
#include "element/CZoCavity2Func.h"
#include "element/CZoCavityFunc.h"
#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoUnfixVecFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CDBFunc.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimEng.h"
#include "trim/CZoTrimGap.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr double kC = 343.0;
constexpr double kTwoPi = 6.28318530717959;
/// The template rooms' own damping: 343 x (2/75) / (2 pi f), the double just below 2/75.
constexpr double kTemplateRoomDamping = 0.026666666666666665;
/// Factor on a room's own loss that keeps it silent: its energy falls by as much, so what
/// flows back from it is below any band's rounding.
constexpr double kSilentRoomLoss = 1e9;
/// The blocking trim of a leak-only calculation insulates this much (dB).
constexpr double kBlockingIL = 1000.0;

const QString kPanel = QStringLiteral("P3");
const QString kRoom1 = QStringLiteral("C1");
const QString kRoom2 = QStringLiteral("C2");

// One path for the whole process, shared by every calculator; a calculator that has loaded its
// template keeps that one when the path changes later.
QString g_templatePath;

// Takes the name by value because RemoveWaveSign edits it in place. Trim sets, shells and cavities
// are looked up by the plain name, while the matrices and energy functions use the marked one,
// such as P3-F or C1-.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

QString Suffix(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral(" - Whole Panel");
    case 1: return QStringLiteral(" - Except Leak");
    default: return QStringLiteral(" - Leak Only");
    }
}

IRevoUserInteraction& UI()
{
    return RevoContext().UserInteraction();
}

void SetBandAxis(CZoFuncElement* f, const CSEAModelData& data)
{
    for (int b = 0; b < f->GetDataCount() && b < data.GetFreqCount(); ++b)
        f->DataIndex(b) = data.GetFreq(b);
}

/// A trim that takes the area, base layers and scalar values of `source` (not its layers).
CZoTrim* TrimLike(const CZoTrim& source, const std::vector<std::unique_ptr<CZoTrimLayer>>& baseLayers, int kind)
{
    auto* t = new CZoTrim;
    t->SetAppliedArea(source.GetAppliedArea());
    t->CopyTrimLayerList(baseLayers.empty() ? source.GetBaseLayers() : baseLayers);
    t->SetAreaDensity(source.GetAreaDensity());
    t->SetBaseLoss(source.GetBaseLoss());
    t->SetDampingCoat(source.HasDampingCoat());
    t->SetDampingPercent(source.GetDampingPercent());
    t->SetDampingMode(source.GetDampingMode());
    t->CopyFunc(source.GetEp());
    t->SetKind(kind);
    return t;
}

void ClearMap(CZoTrimMap* map)
{
    map->DeleteAllTrims();
    map->DeleteAllTrimGaps();
}

void FinishMap(CZoTrimMap* map)
{
    map->ResetSpace();
    map->SetModifiedFlag(1);
}

/// A band function of the trim set's or map's TL (kept by the trim library, found by GetTL).
CZoFunc* MakeLibraryTL(const CSEAModelData& data, const std::vector<double>& values)
{
    auto* f = new CZoFunc(QStringLiteral("TL"), int(values.size()), nullptr, ElementType::ClfFunc);
    SetBandAxis(f, data);
    for (int b = 0; b < f->GetDataCount(); ++b)
        f->DataValue(b) = values[size_t(b)];
    return f;
}

double Value(const CMElement* f, int band, double fallback)
{
    const auto* func = DynamicDowncast<CZoFunc>(f);
    return func && band >= 0 && band < func->GetDataCount() ? func->DataValue(band) : fallback;
}

/// The first descendant of `root` (in tree order) of class T with that name, and that element
/// type unless -1.
template <class T>
T* FindNamed(const CMElement* root, const QString& name, int typeId = -1)
{
    // Depth first: a child is tested before its own subtree, and the subtree before the next
    // sibling, so of two equal names the earlier in tree order wins.
    for (CMElement* child : root->GetChildren()) {
        if (auto* t = DynamicDowncast<T>(child); t && child->GetName() == name && (typeId < 0 || child->GetID() == typeId))
            return t;
        if (T* deeper = FindNamed<T>(child, name, typeId))
            return deeper;
    }
    return nullptr;
}

/// A trim set's TLs already computed in this process, by the bytes of the template and the set.
/// Copies of a model project repeat most of their sets unchanged (a trim edit touches a few
/// shells), and a set's TLs depend on nothing else. Room for every set of a model of 10,000
/// subsystems (about 8,000): a smaller memo starts over within one update, and a recalculation
/// of a large model then finds none of its sets.
struct MemoTLs {
    ITLCalc::TrimSetTLs tls;
    // Whether every solve succeeded; failures are remembered too, so a set that cannot be solved
    // is not tried again while the memo keeps it.
    bool ok = false;
};

CBoundedMemo<MemoTLs>& TLMemo()
{
    static CBoundedMemo<MemoTLs> memo(20000);
    return memo;
}

} // namespace

// --- set-up ----------------------------------------------------------------------------------------

CTLCalc::CTLCalc(CSEAModelData* data) : m_data(data)
{
    // Null data, or data without an analytical side, leaves m_model null, and InitTemplate then
    // refuses.
    if (!m_data)
        return;
    if (CASEAModelData* asea = m_data->AsASEAData())
        m_model = asea->GetModelData(true);
    m_bands = m_data->GetFreqCount();
    m_Sl.assign(size_t(std::max(m_bands, 0)), 0.0);
}

CTLCalc::~CTLCalc() = default;

void CTLCalc::SetTemplatePath(const QString& path)
{
    g_templatePath = path;
}

QString CTLCalc::TemplatePath()
{
    // A set path wins without a test that the file exists; next comes a file beside the program,
    // then the built-in resource. The directory is asked for only when an application object
    // exists, since applicationDirPath depends on one.
    if (!g_templatePath.isEmpty())
        return g_templatePath;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kTemplateFile);
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QStringLiteral(":/revo/modify/") + QLatin1String(kTemplateFile);
}

// Loads the template on first use and keeps it for the life of the object. A failure is kept as
// well, in m_templateFailed, so a run over many shells tries the file and shows the message once.
bool CTLCalc::InitTemplate()
{
    if (m_template)
        return true;
    if (m_templateFailed || !m_data || !m_model)
        return false;
    if (!LoadTemplateProject() || !ReadTemplateTrims()) {
        // A file the import could not read has been reported by the import; a file that is
        // read but is no two-room template is reported here.
        if (m_templateData)
            UI().ShowMessage(RevoContext().FormatString(RevoStr::MsgModelFileUnreadable) + QLatin1Char('\n')
                                 + TemplatePath()
                                 + QStringLiteral(": the template needs a panel P3 between rooms C1 and C2 on the "
                                                  "model's bands."),
                             IRevoUserInteraction::kIconError);
        m_template.reset();
        m_templateData = nullptr;
        m_templateSet = nullptr;
        m_mapC1 = m_mapC2 = nullptr;
        m_result = nullptr;
        m_templateFailed = true;
        return false;
    }
    KeepFreshTemplate();
    return true;
}

void CTLCalc::KeepFreshTemplate()
{
    if (const CZoMatFunc* M = m_templateData->GetEtaMatrix()) {
        m_freshM = std::make_unique<CZoMatFunc>();
        *m_freshM = *M;
    }
    if (const CZoVecFunc* n = m_templateData->GetModalDensity()) {
        m_freshN = std::make_unique<CZoVecFunc>();
        *m_freshN = *n;
    }
    if (const CZoVecFunc* k = m_templateData->GetWaveNumber()) {
        m_freshK = std::make_unique<CZoVecFunc>();
        *m_freshK = *k;
    }
    // The print holds what a set's TL depends on besides the set and the kind: path, sizes, band
    // frequencies and flags, the trim database with the options copied from the model, and the
    // starting matrix, densities and wave numbers. It begins every memo key, so a new input to the
    // solve has to be added here, or the memo would return a TL computed under other conditions.
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar << TemplatePath() << m_S << m_perimeter << m_V1 << m_V2 << int32_t(m_bands);
    for (int b = 0; b < m_bands; ++b)
        ar << m_templateData->GetFreq(b) << int32_t(m_templateData->GetBandFlag(b));
    ar.WriteObject(m_templateData->GetTrimDatabase());
    ar.WriteObject(m_freshM.get());
    ar.WriteObject(m_freshN.get());
    ar.WriteObject(m_freshK.get());
    m_templatePrint.assign(bytes.constData(), size_t(bytes.size()));
}

// Puts loss factors, densities and wave numbers back to their state after loading, so a set's TL
// does not depend on the sets solved before it. The memo relies on that.
void CTLCalc::RestoreFreshTemplate()
{
    if (CZoMatFunc* M = m_templateData->GetEtaMatrix(); M && m_freshM)
        *M = *m_freshM;
    if (CZoVecFunc* n = m_templateData->GetModalDensity(); n && m_freshN)
        *n = *m_freshN;
    if (CZoVecFunc* k = m_templateData->GetWaveNumber(); k && m_freshK)
        *k = *m_freshK;
    // The rooms' mass-law and leak CLF functions keep a band's earlier value where a new one
    // gives none: they are made anew.
    for (const auto& [a, b] : {std::pair{kRoom1, kRoom2}, std::pair{kRoom2, kRoom1}})
        for (CZoCavity2Func* f : {m_templateData->FindMassLawClfData(a, b), m_templateData->FindLeakClfData(a, b)})
            if (f)
                f->GetParent()->DeleteChild(f, true);
}

bool CTLCalc::LoadTemplateProject()
{
    ++m_templateLoads;
    // The base model's analytical data gives the bands; without an open document, this data.
    const CHSEAProject* base = RevoContext().GetModelProject(0);
    CMElement* reference = base && base->GetASEAData(false) ? static_cast<CMElement*>(base->GetASEAData(false))
                                                            : static_cast<CMElement*>(m_data);
    m_template = std::make_unique<CHSEAProject>(QStringLiteral("TL_Calc"));
    m_templateData = m_template->ImportASEAData(TemplatePath(), reference, false, 0, 0, 0);
    // Bands are matched by index from here on, so a template with another number of bands cannot
    // be used.
    if (!m_templateData || m_templateData->GetFreqCount() != m_bands)
        return false;
    m_templateData->SetOutsideDocument(true);
    const CModelData* model = m_templateData->GetModelData(false);
    const CModelShell* panel = model ? model->GetShell(kPanel) : nullptr;
    const CModelCavity* c1 = model ? model->GetCavity(kRoom1) : nullptr;
    const CModelCavity* c2 = model ? model->GetCavity(kRoom2) : nullptr;
    // The negated comparisons refuse NaN as well as zero and negative sizes; the volumes are
    // divisors later and the area goes into a logarithm.
    if (!panel || !c1 || !c2 || !(panel->GetArea() > 0.0) || !(c1->GetVolume() > 0.0) || !(c2->GetVolume() > 0.0))
        return false;
    m_S = panel->GetArea();
    m_perimeter = panel->GetPerimeter();
    m_V1 = c1->GetVolume();
    m_V2 = c2->GetVolume();

    // The rooms' own damping: the same in every band and room.
    if (CZoUnfixVecFunc* idlf = m_templateData->GetInitialCavityIDlfData())
        for (int b = 0; b < idlf->GetDataCount(); ++b) {
            // The loss factor falls with 1/f: 343 x 0.026667 / (2 pi f) is about 0.01456 at 100 Hz
            // and 0.001456 at 1000 Hz. Taken alone it gives a room of volume V the absorption area
            // 4 V x 2/75, about 0.107 V, in every band.
            const double f = b < m_templateData->GetFreqCount() ? m_templateData->GetFreq(b) : idlf->DataIndex(b);
            for (int s = 0; s < idlf->GetSubsystemCount(); ++s)
                idlf->DataValue(b, s) = f > 0.0 ? kC * kTemplateRoomDamping / (kTwoPi * f) : 0.0;
        }

    // The model's trim calculation options.
    CZoTrimDatabase* own = m_templateData->GetTrimDatabase();
    const CZoTrimDatabase* theirs = m_data->GetTrimDatabase();
    if (!own)
        return false;
    // Copied before KeepFreshTemplate runs, so the options become part of the memo key.
    if (theirs) {
        own->SetMaxFieldAngle(theirs->GetMaxFieldAngle());
        own->SetFieldAngleRes(theirs->GetFieldAngleRes());
        own->SetTrimCalcMethod(theirs->GetTrimCalcMethod());
        own->DoILUnpeak(theirs->DoILUnpeak());
        own->EnableModifiedStiffness(theirs->IsModifiedStiffnessEnabled());
        own->SetInitCavityIDlf(theirs->GetInitCavityIDlf());
        own->SetCalcFactor(theirs->GetCalcFactor());
        own->SetGapLossFactor(theirs->GetGapLossFactor());
    }

    // One watt in the source room.
    m_result = new CHSEAResultData(m_templateData, QStringLiteral("TL_Calc"), m_template.get(), nullptr);
    // Power enters C1, which fixes the roles for every solve: C1 is the source room, C2 the
    // receiving one, and m_mapC2 takes the side under test.
    return m_result->SetUnitInputPower(kRoom1 + QLatin1Char('-'));
}

bool CTLCalc::ReadTemplateTrims()
{
    const CZoTrimDatabase* trims = m_templateData ? m_templateData->GetTrimDatabase() : nullptr;
    m_templateSet = trims ? trims->GetTrimSet(kPanel) : nullptr;
    if (!m_templateSet)
        return false;
    m_mapC1 = m_templateSet->GetTrimMap(m_templateSet->GetFace(kRoom1));
    m_mapC2 = m_templateSet->GetTrimMap(m_templateSet->GetFace(kRoom2));
    return m_mapC1 && m_mapC2 && m_mapC1 != m_mapC2;
}

// --- the template panel -----------------------------------------------------------------------------

void CTLCalc::CopyTrimSetToTemplate(CZoTrimMapSet* set, const QString* leak)
{
    // Turns the template panel into a copy of the set's plate, but with area m_S and perimeter
    // m_perimeter, the size the derivation uses. Existing base layers and leaks are removed first;
    // those added are new copies, so the model's set is left alone.
    CZoTrimMapSet* t = m_templateSet;
    while (t->GetBaseLayerCount() > 0)
        t->DeleteBaseLayer(0);
    for (const auto& layer : set->GetBaseLayers())
        t->AddBaseLayer(new CZoTrimLayer(*layer));
    t->CopyEp(set->GetEp());
    t->SetArea(m_S);
    t->SetPerimeter(m_perimeter);
    // The plate's modulus spectrum: the first base layer's modulus in every band.
    if (const CZoTrimLayer* plate = t->GetBaseLayer(0)) {
        const CZoTrimDatabase* trims = m_templateData->GetTrimDatabase();
        CZoFunc modulus(QStringLiteral("Plate Tensile Modulus"), m_bands);
        for (int b = 0; b < m_bands; ++b) {
            modulus.DataIndex(b) = trims && b < trims->GetBands().GetFreqCount() ? trims->GetBands().GetFreq(b)
                                                                                 : m_templateData->GetFreq(b);
            modulus.DataValue(b) = plate->m_dE;
        }
        t->CopyEFunc(&modulus);
    }
    t->DeleteAllLeaks();
    // m_Sl sums the areas of all the set's leaks per band, even for a single leak or for the part
    // without leaks, because both parts need it to weigh their share of the shell.
    std::fill(m_Sl.begin(), m_Sl.end(), 0.0);
    for (int i = 0; i < set->GetLeakCount(); ++i)
        for (int b = 0; b < m_bands; ++b)
            m_Sl[size_t(b)] += set->GetLeak(i)->Area(b);
    // Leaks are put on the panel for the leak-only part alone; otherwise the plate is solved
    // closed. A given leak is selected by name, and null takes all of them.
    if (m_kind == 2)
        for (int i = 0; i < set->GetLeakCount(); ++i)
            if (!leak || set->GetLeak(i)->GetName() == *leak)
                t->AddLeak(set->GetLeak(i)->Clone());
    t->SetExcludeTrimArea(set->GetExcludeTrimArea());
}

// Covers the whole face (areas are fractions, 1.0 is all of it) with a trim of 1000 dB, a power
// factor of 1e-100, and no absorption. With both faces covered this way, the leaks are the path
// that counts.
void CTLCalc::SetBlockingTrim(CZoTrimMap* map)
{
    ClearMap(map);
    auto* t = new CZoTrim;
    t->SetAppliedArea(1.0);
    t->CopyTrimLayerList(m_templateSet->GetBaseLayers());
    t->SetKind(0);
    t->CreateFuncs(*m_templateData->GetModelData(false));
    t->GetIL()->SetAllValues(kBlockingIL);
    t->GetAbsorption()->SetAllValues(0.0);
    map->AddTrim(t);
    FinishMap(map);
}

// Gives one side of the template panel the overall effect of one face of the model's set: the
// coverage of the first map, then the same insertion loss and absorption on every trim. `face` is
// an index in the model's set, while `map` belongs to the template.
void CTLCalc::CopyFaceILToTemplate(CZoTrimMap* map, CZoTrimMapSet* set, int face)
{
    ClearMap(map);
    // The coverage of the model's first map; every trim then carries the face's overall IL.
    if (const CZoTrimMap* first = set->GetTrimMap(0))
        for (int i = 0; i < first->GetTrimCount(); ++i)
            map->AddTrim(TrimLike(*first->GetTrim(i), {}, 1));
    map->JoinSameTrimAreas();
    // The rest of the face becomes a trim with base layers only, so the fractions add up to 1:
    // trims of 0.5 and 0.3 leave 0.2. That trim receives the values below too.
    const double uncovered = 1.0 - map->GetTotalTrimArea();
    if (uncovered > 0.0) {
        auto* t = new CZoTrim;
        t->SetAppliedArea(uncovered);
        t->CopyTrimLayerList(set->GetBaseLayers());
        map->AddTrim(t);
    }
    std::vector<double> il(size_t(m_bands), 0.0), pct(size_t(m_bands), 0.0), alpha(size_t(m_bands), 0.0);
    const CMElement* faceTL = set->GetTrimMap(face) ? set->GetTrimMap(face)->GetTL() : nullptr;
    const CMElement* setTL = set->GetTL();
    // Insertion loss is the face's TL minus the TL of the bare set, so 35 dB against 25 dB gives
    // 10 dB. A missing function would read as 0 here, which is why PrepareTemplate first has
    // EnsureTrimSetTL supply them.
    for (int b = 0; b < m_bands; ++b)
        il[size_t(b)] = Value(faceTL, b, 0.0) - Value(setTL, b, 0.0);
    CZoTrimEng engine(m_model, set);
    engine.m_bQuiet = true;
    engine.calcModifiedTrimAreaPercent(pct.data(), m_bands, face);
    engine.calcAbsorptionCoefficient(alpha.data(), pct.data(), m_bands, face);
    const CModelData* templateModel = m_templateData->GetModelData(false);
    for (int i = 0; i < map->GetTrimCount(); ++i) {
        CZoTrim* t = map->GetTrim(i);
        t->SetKind(0);
        t->CreateFuncs(*templateModel);
        for (int b = 0; b < m_bands && b < t->GetIL()->GetDataCount(); ++b) {
            t->GetIL()->DataValue(b) = il[size_t(b)];
            t->GetAbsorption()->DataValue(b) = alpha[size_t(b)];
        }
    }
    FinishMap(map);
}

bool CTLCalc::EnsureTrimSetTL(CZoTrimMapSet* set)
{
    // A face's IL is the difference of the set's stored TLs; a set the analytical update could
    // not give them (no template at that time) gets them now.
    if (set->GetTL() && set->GetTrimMap(0) && set->GetTrimMap(0)->GetTL() && set->GetTrimMap(1)
        && set->GetTrimMap(1)->GetTL())
        return true;
    // CalcTrimSetTL overwrites m_kind, which the caller has already set for its own part, so it is
    // saved and put back.
    const int kind = m_kind;
    const bool ok = CalcTrimSetTL(set, 1);
    m_kind = kind;
    return ok;
}

// Loads a shell's set into the template for the part in m_kind. False means that no solve should
// follow: the set has no leaks for the leak part, its TLs could not be computed, or no face of it
// looks into m_cavity.
bool CTLCalc::PrepareTemplate(CZoTrimMapSet* set, const QString* leak)
{
    if (m_kind == 2 && set->GetLeakCount() == 0)
        return false;
    // Runs before the panel is copied, since it may solve on the same template and replace what is
    // there, m_Sp included.
    if (m_kind != 2 && !EnsureTrimSetTL(set))
        return false;
    m_Sp = set->GetArea();
    CopyTrimSetToTemplate(set, leak);
    const int b = set->GetFace(Plain(m_cavity));
    if (b < 0)
        return false;
    if (m_kind == 2) {
        SetBlockingTrim(m_mapC2);
        SetBlockingTrim(m_mapC1);
    } else {
        // Face b, towards m_cavity, goes to the receiving side and its partner to the source side;
        // b ^ 1 swaps 0 and 1.
        CopyFaceILToTemplate(m_mapC2, set, b);
        CopyFaceILToTemplate(m_mapC1, set, b ^ 1);
    }
    return true;
}

// --- solving ----------------------------------------------------------------------------------------

double CTLCalc::DeriveTL(int kind, double e1, double e2, double A2, double S, double Sp, double Sl)
{
    // e2 at or above e1, or no receiving-room absorption: no TL (never 0 dB as if it were one).
    if (!(e1 > e2) || !(e2 > 0.0) || !(A2 > 0.0) || !std::isfinite(e1))
        return kNoValue;
    // The transmission area follows from the receiving room's balance, A2r (e1 - e2) = A2 e2. With
    // e1 = 1, e2 = 0.01 and A2 = 1 it is 0.0101, and for S = 1 without leaks that is a TL just
    // under 20 dB.
    return DeriveTLFromA2r(kind, A2 * (e2 / (e1 - e2)), S, Sp, Sl);
}

double CTLCalc::DeriveTLFromA2r(int kind, double A2r, double S, double Sp, double Sl)
{
    const double area = kind == 2 ? Sl : S;
    const double share = kind == 2 ? Sl / (Sl + Sp) : Sp / (Sp + Sl);
    const double x = area / A2r;
    if (!(x > 0.0) || !(share > 0.0) || !std::isfinite(x))
        return kNoValue;
    const double tl0 = 10.0 * std::log10(x);
    const double tl = -10.0 * std::log10(std::pow(10.0, -tl0 / 10.0) * share);
    return std::isfinite(tl) ? tl : kNoValue;
}

// Adds the power transmitted by both parts: 20.04 dB and 20 dB are 0.0099 and 0.01, together
// 0.0199 or about 17 dB. A part without a value adds nothing, and only two such parts give no
// value.
double CTLCalc::CombineTL(double tl1, double tl2)
{
    const double t1 = tl1 > kNoValue ? std::pow(10.0, -tl1 / 10.0) : 0.0;
    const double t2 = tl2 > kNoValue ? std::pow(10.0, -tl2 / 10.0) : 0.0;
    return t1 + t2 > 0.0 ? -10.0 * std::log10(t1 + t2) : kNoValue;
}

bool CTLCalc::SolveTemplate(std::vector<double>& out, int recalc)
{
    m_templateData->m_bQuiet = 1;
    if (!m_templateData->Recalculate(recalc != 0))
        return false;
    return SolveAndDerive(out);
}

// Solves the power balance once for the modal energies and derives the TL band by band from the
// two rooms' energy densities, each being modal energy times modal density over volume. Needs
// m_kind, m_Sp and m_Sl from the preparation.
bool CTLCalc::SolveAndDerive(std::vector<double>& out)
{
    CZoVecFunc* power = m_result->GetInputPowerData();
    CZoVecFunc* energy = m_result->GetModalEnergyData();
    const CZoMatFunc* M = m_templateData->GetEtaMatrix();
    const CZoVecFunc* n = m_templateData->GetModalDensity();
    if (!power || !energy || !M || !n)
        return false;
    CCGMSolver solver(M, power, energy);
    if (!solver.Solve())
        return false;
    const QString r1 = kRoom1 + QLatin1Char('-');
    const QString r2 = kRoom2 + QLatin1Char('-');
    const int e1i = energy->GetIndex(r1), e2i = energy->GetIndex(r2);
    const int n1i = n->GetIndex(r1), n2i = n->GetIndex(r2);
    std::vector<double> eta2(size_t(m_bands), 0.0);
    if (e1i < 0 || e2i < 0 || n1i < 0 || n2i < 0 || !m_templateData->ExtractIntrinsicDlf(r2, eta2.data(), m_bands))
        return false;
    out.assign(size_t(m_bands), kNoValue);
    for (int b = 0; b < m_bands && b < energy->GetDataCount() && b < n->GetDataCount(); ++b) {
        const double e1 = energy->DataValue(b, e1i) * n->DataValue(b, n1i) / m_V1;
        const double e2 = energy->DataValue(b, e2i) * n->DataValue(b, n2i) / m_V2;
        // Absorption area from the loss factor, 2 pi f eta 4 V / c: at 1000 Hz, eta 0.001456 and
        // 10 m3 give about 1.07 m2.
        const double A2 = kTwoPi * m_templateData->GetFreq(b) * eta2[size_t(b)] * 4.0 * m_V2 / kC;
        out[size_t(b)] = DeriveTL(m_kind, e1, e2, A2, m_S, m_Sp, m_Sl[size_t(b)]);
    }
    return true;
}

bool CTLCalc::SolveAndDeriveIntoAnechoicRoom(std::vector<double>& out)
{
    // With the model's own receiving cavity, small and lightly damped as many of a car's are,
    // e2 approaches e1 and the plate's damping absorbs that room's sound: the two-room derivation
    // then counts the room's reverberation as a panel property (a 0.3 m3 room put a 0.7 mm
    // steel plate 17 dB above its mass law at 100 Hz). The receiving room is held silent
    // instead, and what the source room and the plate send into it is the transmitted power.
    CZoVecFunc* power = m_result->GetInputPowerData();
    CZoVecFunc* energy = m_result->GetModalEnergyData();
    CZoMatFunc* M = m_templateData->GetEtaMatrix();
    const CZoVecFunc* n = m_templateData->GetModalDensity();
    if (!power || !energy || !M || !n)
        return false;
    const QString r1 = kRoom1 + QLatin1Char('-');
    const QString r2 = kRoom2 + QLatin1Char('-');
    const int e1i = energy->GetIndex(r1), n1i = n->GetIndex(r1);
    const int row2 = M->GetRowIndex(r2), col2 = M->GetColIndex(r2);
    if (e1i < 0 || n1i < 0 || row2 < 0 || col2 < 0)
        return false;
    const int bands = std::min({m_bands, energy->GetDataCount(), n->GetDataCount(), M->GetDataCount()});
    std::vector<double> diagonal(size_t(std::max(bands, 0)));
    for (int b = 0; b < bands; ++b) {
        // Only the receiving room's diagonal is raised, so the entries that couple other
        // subsystems to it stay as they are and can be read for the inflow. The old values are
        // kept to be put back.
        diagonal[size_t(b)] = M->DataValue(b, row2, col2);
        M->DataValue(b, row2, col2) = diagonal[size_t(b)] * kSilentRoomLoss;
    }
    CCGMSolver solver(M, power, energy);
    const bool solved = solver.Solve() != 0;
    // Put back before the result is tested, so a failed solve does not leave the raised loss in
    // the template's matrix.
    for (int b = 0; b < bands; ++b)
        M->DataValue(b, row2, col2) = diagonal[size_t(b)];
    if (!solved)
        return false;
    out.assign(size_t(m_bands), kNoValue);
    for (int b = 0; b < bands; ++b) {
        // The room's balance row: each other subsystem k sends -M(2, k) u_k into it.
        double into2 = 0.0;
        for (int k = 0; k < n->GetSubsystemCount(); ++k) {
            const QString name = n->GetSubsystem(k);
            const int col = M->GetColIndex(name), ek = energy->GetIndex(name);
            // The room's own column is left out, being the loss side of the balance. Coupling
            // entries are negative, so subtracting them adds up a positive inflow.
            if (col >= 0 && col != col2 && ek >= 0)
                into2 -= M->DataValue(b, row2, col) * energy->DataValue(b, ek);
        }
        const double e1 = energy->DataValue(b, e1i) * n->DataValue(b, n1i) / m_V1;
        const double W2 = kTwoPi * m_templateData->GetFreq(b) * into2;
        if (!(e1 > 0.0) || !(W2 > 0.0) || !std::isfinite(W2))
            continue;
        // A diffuse field of density e1 sends c e1 / 4 onto each square metre, so 4 W2 / (c e1) is
        // the area that would pass W2 in full. If 1 W falls on S = 1 and 0.01 W passes, that is
        // 0.01 m2, or 20 dB without leaks.
        out[size_t(b)] = DeriveTLFromA2r(m_kind, 4.0 * W2 / (kC * e1), m_S, m_Sp, m_Sl[size_t(b)]);
    }
    return true;
}

// --- TL of a trim set -------------------------------------------------------------------------------

bool CTLCalc::CalcTrimSetTL(CZoTrimMapSet* set, int kind)
{
    // Solved here whatever the memo knows: the template is left as the set's solves leave it,
    // which the template calculations that follow it start from.
    TrimSetTLs tls;
    const bool ok = ComputeTrimSetTLFromTemplate(set, kind, tls);
    // Stores whatever was solved, even when one of the solves failed.
    if (set)
        StoreTrimSetTL(set, tls);
    return ok;
}

// InitTemplate must have succeeded before, because m_templatePrint is empty until then. The kind
// and the serialized set follow the print, so an edit that changes the set's bytes gives another
// key.
std::string CTLCalc::TrimSetKey(CZoTrimMapSet* set, int kind) const
{
    QByteArray bytes;
    {
        CArchive ar(CArchive::store, &bytes);
        ar << int32_t(kind);
        ar.WriteObject(set);
    }
    std::string key = m_templatePrint;
    key.append(bytes.constData(), size_t(bytes.size()));
    return key;
}

// Looks only into the memo and solves nothing for the set. True means that an entry was found,
// also one remembered from a failed solve, whose missing TLs are empty.
bool CTLCalc::FindTrimSetTL(CZoTrimMapSet* set, int kind, TrimSetTLs& out)
{
    out = TrimSetTLs{};
    MemoTLs known;
    if (!set || !InitTemplate() || !TLMemo().Find(TrimSetKey(set, kind), known))
        return false;
    out = std::move(known.tls);
    return true;
}

// Answers from the memo shared by all calculators of the process, or solves and remembers the
// outcome, failures included. On a hit the template's panel is not touched, so code that goes on
// from the state the solves leave needs CalcTrimSetTL instead. The TLs are returned, not stored in
// the set.
bool CTLCalc::ComputeTrimSetTL(CZoTrimMapSet* set, int kind, TrimSetTLs& out)
{
    out = TrimSetTLs{};
    if (!set || !InitTemplate())
        return false;
    std::string key = TrimSetKey(set, kind);
    MemoTLs known;
    if (TLMemo().Find(key, known)) {
        out = std::move(known.tls);
        return known.ok;
    }
    known.ok = ComputeTrimSetTLFromTemplate(set, kind, known.tls);
    out = known.tls;
    TLMemo().Store(std::move(key), known);
    return known.ok;
}

// Makes up to three solves for a set: the bare set, then each existing face with its trims on the
// receiving side. A failed solve leaves its TL empty and makes the result false, but the others
// still run.
bool CTLCalc::ComputeTrimSetTLFromTemplate(CZoTrimMapSet* set, int kind, TrimSetTLs& out)
{
    out = TrimSetTLs{};
    if (!set || !InitTemplate())
        return false;
    // Done once per set: the face solves continue from the state the first solve leaves.
    RestoreFreshTemplate();
    m_kind = kind;
    m_Sp = set->GetArea();
    CopyTrimSetToTemplate(set, nullptr);
    const CModelData* templateModel = m_templateData->GetModelData(false);
    const CZoTrimMap* first = set->GetTrimMap(0);
    // The set: the first map's coverage without any trim layers on both sides.
    for (CZoTrimMap* map : {m_mapC2, m_mapC1}) {
        ClearMap(map);
        for (int i = 0; first && i < first->GetTrimCount(); ++i) {
            CZoTrim* t = TrimLike(*first->GetTrim(i), {}, 1);
            t->CreateFuncs(*templateModel);
            map->AddTrim(t);
        }
        FinishMap(map);
    }
    std::vector<double> tl;
    bool ok = SolveTemplate(tl, -1);
    if (ok)
        out.set = std::move(tl);
    // Each map: its trims (by their functions) and gaps towards the receiving room, the same
    // coverage without layers towards the source room.
    for (int face = 0; face < 2; ++face) {
        CZoTrimMap* source = set->GetTrimMap(face);
        if (!source)
            continue;
        ClearMap(m_mapC2);
        ClearMap(m_mapC1);
        for (int i = 0; i < source->GetTrimCount(); ++i) {
            const CZoTrim& s = *source->GetTrim(i);
            CZoTrim* receiving = TrimLike(s, {}, 0);
            receiving->CreateFuncs(*templateModel);
            // The trim brings its insertion loss and absorption as values and no layers; bands its
            // functions lack get 0 for both.
            for (int b = 0; b < receiving->GetIL()->GetDataCount(); ++b) {
                receiving->GetIL()->DataValue(b) = Value(s.GetIL(), b, 0.0);
                receiving->GetAbsorption()->DataValue(b) = Value(s.GetAbsorption(), b, 0.0);
            }
            m_mapC2->AddTrim(receiving);
            CZoTrim* sending = TrimLike(s, {}, 1);
            sending->CreateFuncs(*templateModel);
            m_mapC1->AddTrim(sending);
        }
        for (int g = 0; g < source->GetTrimGapCount(); ++g) {
            const CZoTrimGap& gap = *source->GetTrimGap(g);
            auto* copy = new CZoTrimGap(gap);
            copy->SetBaseArea(m_Sp);
            m_mapC2->AddTrimGap(copy);
            auto* fresh = new CZoTrimGap(gap);
            fresh->DeleteAllLayers();
            fresh->SetKind(1);
            fresh->SetBaseArea(m_Sp);
            m_mapC1->AddTrimGap(fresh);
        }
        FinishMap(m_mapC2);
        FinishMap(m_mapC1);
        std::vector<double> mapTL;
        if (SolveTemplate(mapTL, -1))
            out.maps[face] = std::move(mapTL);
        else
            ok = false;
    }
    return ok;
}

void CTLCalc::StoreTrimSetTL(CZoTrimMapSet* set, const TrimSetTLs& tls)
{
    // Empty TLs are skipped, so a failed solve does not replace what the set or map already has.
    if (!tls.set.empty())
        set->AddTL(MakeLibraryTL(*m_data, tls.set));
    for (int face = 0; face < 2; ++face)
        if (CZoTrimMap* map = set->GetTrimMap(face); map && !tls.maps[face].empty())
            map->AddTL(MakeLibraryTL(*m_data, tls.maps[face]));
}

// --- cavity TL per shell ----------------------------------------------------------------------------

CZoFunc* CTLCalc::PlainFunc(CMElement* owner, const QString& name, bool create)
{
    // Searches owner's whole tree by name and creates only on request. No values are set here, and
    // a function found keeps its old ones, so callers that compute reset it with SetAllValues
    // first.
    if (CZoFunc* f = FindNamed<CZoFunc>(owner, name))
        return f;
    if (!create)
        return nullptr;
    auto* f = new CZoFunc(name, m_bands, owner, ElementType::TransmissionLoss);
    SetBandAxis(f, *m_data);
    return f;
}

CZoVecFunc* CTLCalc::MakeCavityFunc(const QString& name)
{
    if (auto* f = FindNamed<CZoVecFunc>(m_data, name, ElementType::TransmissionLoss))
        return f;
    const CZoVecFunc* faces = m_data->FindCavityFunc(Plain(m_cavity));
    const CModelSubsystemSet* subsystems = m_model ? m_model->GetSubsystemSet() : nullptr;
    if (!faces || !subsystems)
        return nullptr;
    CZoSubsystemTable shells;
    for (int i = 0; i < faces->GetSubsystemCount(); ++i)
        if (subsystems->GetShell(faces->GetSubsystem(i)))
            shells.Add(faces->GetSubsystem(i) + QStringLiteral("-F"));
    auto* f = new CCavityDBFunc(name, Plain(m_cavity), shells, m_bands, m_data, ElementType::TransmissionLoss);
    SetBandAxis(f, *m_data);
    f->SetAllValues(kNoValue);
    return f;
}

void CTLCalc::FillCavityTL(CZoVecFunc* func)
{
    // Solves shell by shell for the part in m_kind. A shell without a trim set, one that cannot be
    // prepared and one whose solve fails keep the values they started with, and the progress still
    // advances.
    IRevoUserInteraction& ui = UI();
    const int count = func->GetSubsystemCount();
    ui.SetProgressRange(0, count);
    CRevoProgressScope progressScope(ui);
    const CZoTrimDatabase* trims = m_data->GetTrimDatabase();
    std::vector<double> tl;
    for (int s = 0; s < count; ++s) {
        const QString shell = func->GetSubsystem(s);
        ui.SetStatusText(QStringLiteral("Calculating [%1]...").arg(shell));
        CZoTrimMapSet* set = trims ? trims->GetTrimSet(Plain(shell)) : nullptr;
        if (set && PrepareTemplate(set, nullptr) && SolveTemplate(tl, -1))
            for (int b = 0; b < m_bands && b < func->GetDataCount(); ++b)
                func->DataValue(b, s) = tl[size_t(b)];
        ui.StepProgress();
    }
    progressScope.End();
}

CZoVecFunc* CTLCalc::GetCavityTL(const QString& cavity, int kind)
{
    if (!m_data || kind < 0 || kind > 2)
        return nullptr;
    m_cavity = cavity;
    const QString base = ModifyFormat(ModifyStr::TLName, {cavity});
    // A function of that name already in the data is the answer, without a solve; it has to leave
    // the tree before it can be computed again.
    if (auto* f = FindNamed<CZoVecFunc>(m_data, base + Suffix(kind), ElementType::TransmissionLoss))
        return f;
    if (!InitTemplate())
        return nullptr;
    CZoVecFunc* parts[2] = {nullptr, nullptr}; // except leak, leak only
    // The whole panel needs both parts, 1 without leaks and 2 with leaks only; a single kind runs
    // one pass. Parts already in the tree are reused.
    for (int part : {1, 2}) {
        if (kind != 0 && kind != part)
            continue;
        const QString name = base + Suffix(part);
        CZoVecFunc* f = FindNamed<CZoVecFunc>(m_data, name, ElementType::TransmissionLoss);
        if (!f) {
            f = MakeCavityFunc(name);
            if (!f)
                return nullptr;
            if (part == 2)
                m_template->SetName(QStringLiteral("TL_Calc(leak only)"));
            m_kind = part;
            FillCavityTL(f);
        }
        parts[part - 1] = f;
    }
    if (kind != 0)
        return parts[kind - 1];
    CZoVecFunc* whole = MakeCavityFunc(base + Suffix(0));
    if (!whole)
        return nullptr;
    whole->SetAllValues(kNoValue);
    for (int s = 0; s < whole->GetSubsystemCount(); ++s) {
        // Columns are matched by shell name, and a shell missing in a part counts as no
        // transmission there.
        const int a = parts[0]->GetIndex(whole->GetSubsystem(s));
        const int l = parts[1]->GetIndex(whole->GetSubsystem(s));
        for (int b = 0; b < whole->GetDataCount(); ++b)
            whole->DataValue(b, s) = CombineTL(a >= 0 ? parts[0]->DataValue(b, a) : kNoValue,
                                               l >= 0 ? parts[1]->DataValue(b, l) : kNoValue);
    }
    return whole;
}

// --- plate and leak TL in the template ----------------------------------------------------------------

bool CTLCalc::FindCavities(const QString& plate, const QString& cavity)
{
    QString c1, c2;
    if (!m_model || !m_model->FindConnectedCavities(Plain(plate), c1, c2) || c1.isEmpty() || c2.isEmpty())
        return false;
    m_cavity = cavity;
    // Compares plain names and takes the other cavity as the source. For a plate between A and B,
    // the target B makes m_source "A-", the marked form by which the energy and density functions
    // are indexed.
    const QString target = Plain(cavity);
    if (target == c1)
        m_source = c2 + QLatin1Char('-');
    else if (target == c2)
        m_source = c1 + QLatin1Char('-');
    else
        return false; // the plate does not face that cavity
    return true;
}

CZoFunc* CTLCalc::CombineParts(CMElement* owner, const QString& base, CZoFunc* exceptLeak, CZoFunc* leakOnly)
{
    // A whole panel needs both parts: a missing part is no transmission through it.
    if (!exceptLeak || !leakOnly)
        return nullptr;
    CZoFunc* whole = PlainFunc(owner, base + Suffix(0), true);
    whole->SetAllValues(kNoValue);
    for (int b = 0; b < whole->GetDataCount() && b < exceptLeak->GetDataCount() && b < leakOnly->GetDataCount(); ++b)
        whole->DataValue(b) = CombineTL(exceptLeak->DataValue(b), leakOnly->DataValue(b));
    return whole;
}

CZoFunc* CTLCalc::CalcPlateTLByTemplate(const QString& plate, const QString& cavity, int kind)
{
    if (!m_data || kind < 0 || kind > 2 || !FindCavities(plate, cavity) || !InitTemplate())
        return nullptr;
    const QString base = ModifyFormat(ModifyStr::TLName, {plate});
    CZoTrimMapSet* set = m_data->GetTrimDatabase() ? m_data->GetTrimDatabase()->GetTrimSet(Plain(plate)) : nullptr;
    CZoFunc* parts[2] = {nullptr, nullptr};
    for (int part : {1, 2}) {
        if (kind != 0 && kind != part)
            continue;
        if (!set)
            continue;
        CZoFunc* f = PlainFunc(m_data, base + Suffix(part), true);
        f->SetAllValues(kNoValue);
        m_kind = part;
        std::vector<double> tl;
        // A shell that cannot be prepared still yields its part, filled with no values, so the
        // whole panel can be combined; a failed solve leaves the part null and with it the whole.
        if (PrepareTemplate(set, nullptr)) {
            if (!SolveTemplate(tl, 0))
                continue;
            for (int b = 0; b < f->GetDataCount() && b < int(tl.size()); ++b)
                f->DataValue(b) = tl[size_t(b)];
        }
        parts[part - 1] = f;
    }
    return kind == 0 ? CombineParts(m_data, base, parts[0], parts[1]) : parts[kind - 1];
}

CZoFunc* CTLCalc::CalcLeakTLByTemplate(const QString& plate, const QString& cavity, const QString& leak)
{
    if (!m_data || !FindCavities(plate, cavity))
        return nullptr;
    // The function is named after plate and leak, in the form plate<leak>, so each leak has one of
    // its own. The leak itself is selected by its plain name when the panel is copied.
    const QString id = RevoFormatText(QStringLiteral("%s<%s>"), {Plain(plate), leak});
    CZoFunc* f = PlainFunc(m_data, ModifyFormat(ModifyStr::TLName, {id}), true);
    f->SetAllValues(kNoValue);
    if (!InitTemplate())
        return nullptr;
    m_kind = 2;
    CZoTrimMapSet* set = m_data->GetTrimDatabase() ? m_data->GetTrimDatabase()->GetTrimSet(Plain(plate)) : nullptr;
    if (!set)
        return nullptr;
    if (PrepareTemplate(set, &leak)) {
        std::vector<double> tl;
        if (!SolveTemplate(tl, 0))
            return nullptr;
        for (int b = 0; b < f->GetDataCount() && b < int(tl.size()); ++b)
            f->DataValue(b) = tl[size_t(b)];
    }
    return f;
}

// --- plate and leak TL from the hybrid model -----------------------------------------------------------

bool CTLCalc::InitModelTemplate(const QString& plate)
{
    // Loads or reuses the template, then replaces its area, perimeter and volumes by those of the
    // model's shell and cavities. The TL derivation divides by these volumes, so they have to
    // belong to the rooms whose loss factors are used.
    if (!InitTemplate())
        return false;
    const CModelShell* shell = m_model->GetShell(Plain(plate));
    const CModelCavity* source = m_model->GetCavity(Plain(m_source));
    const CModelCavity* target = m_model->GetCavity(Plain(m_cavity));
    if (!shell || !source || !target || !(shell->GetArea() > 0.0) || !(source->GetVolume() > 0.0)
        || !(target->GetVolume() > 0.0))
        return false;
    m_S = shell->GetArea();
    m_perimeter = shell->GetPerimeter();
    m_V1 = source->GetVolume();
    m_V2 = target->GetVolume();
    return ReadTemplateTrims();
}

namespace {

/// Positions of the template's subsystems and of the model's plate and cavities: the plate's
/// wave fields matched by their marks, then the source and the receiving cavity.
struct TransferMap {
    // t[i] and h[i] stand for the same subsystem, with the source room second to last and the
    // receiving room last.
    std::vector<int> t; ///< template positions
    std::vector<int> h; ///< hybrid positions of the same subsystems
};

bool BuildTransferMap(const CZoVecFunc& nT, const CZoVecFunc& nH, const QString& plate, const QString& source,
                      const QString& target, TransferMap& map)
{
    const QString plain = Plain(plate);
    for (const char* mark : {"-E", "-S", "-F"}) {
        const int t = nT.GetIndex(kPanel + QLatin1String(mark));
        const int h = nH.GetIndex(plain + QLatin1String(mark));
        if (t < 0 && h < 0)
            continue;
        if (t < 0 || h < 0)
            return false; // the template and the model carry different wave fields
        map.t.push_back(t);
        map.h.push_back(h);
    }
    const int t1 = nT.GetIndex(kRoom1 + QLatin1Char('-')), t2 = nT.GetIndex(kRoom2 + QLatin1Char('-'));
    const int s = nH.GetIndex(source), c = nH.GetIndex(target);
    // The template may hold nothing but the matched wave fields and its two rooms; a subsystem
    // left over would keep the template's data among the model's.
    if (map.t.empty() || t1 < 0 || t2 < 0 || s < 0 || c < 0 || nT.GetSubsystemCount() != int(map.t.size()) + 2)
        return false;
    map.t.push_back(t1);
    map.h.push_back(s);
    map.t.push_back(t2);
    map.h.push_back(c);
    return true;
}

} // namespace

bool CTLCalc::TransferPlateLossFactors(const QString& plate)
{
    CZoMatFunc* T = m_templateData->GetEtaMatrix();
    CZoVecFunc* nT = m_templateData->GetModalDensity();
    const CZoMatFunc* H = m_hybrid->GetEtaMatrix();
    const CZoVecFunc* nH = m_hybrid->GetModalDensity();
    TransferMap map;
    if (!T || !nT || !H || !nH || !BuildTransferMap(*nT, *nH, plate, m_source, m_cavity, map))
        return false;
    // The non-resonant path between the rooms: the plate's mass-law CLF between the cavities.
    const CZoCavity2Func* massLaw = m_hybrid->GetMassLawClfData(Plain(m_source), Plain(m_cavity));
    const int ml = massLaw ? massLaw->GetIndex(Plain(plate)) : -1;
    if (ml < 0)
        return false;
    const size_t count = map.t.size();
    const int rT1 = int(count) - 2, rT2 = int(count) - 1;
    const int bands = std::min({m_bands, T->GetDataCount(), H->GetDataCount(), nH->GetDataCount(), massLaw->GetDataCount()});
    for (int b = 0; b < bands; ++b) {
        for (size_t k = 0; k < count; ++k) {
            // Matrix and density functions can have orders of their own, so each position goes
            // from the map through the subsystem's name to the matrix index.
            const int hk = H->GetColIndex(nH->GetSubsystem(map.h[k]));
            const int tk = T->GetColIndex(nT->GetSubsystem(map.t[k]));
            nT->DataValue(b, map.t[k]) = nH->DataValue(b, map.h[k]);
            for (size_t j = 0; j < count; ++j) {
                const int hj = H->GetRowIndex(nH->GetSubsystem(map.h[j]));
                const int tj = T->GetRowIndex(nT->GetSubsystem(map.t[j]));
                if (hk < 0 || tk < 0 || hj < 0 || tj < 0)
                    return false;
                // Copies the whole block, diagonal included; the two room-to-room entries are
                // replaced after the loop by this plate's mass-law path.
                T->DataValue(b, tj, tk) = H->DataValue(b, hj, hk);
            }
        }
        const double m = massLaw->DataValue(b, ml);
        const int c1 = T->GetColIndex(nT->GetSubsystem(map.t[size_t(rT1)]));
        const int c2 = T->GetColIndex(nT->GetSubsystem(map.t[size_t(rT2)]));
        // m is the CLF from the source room; the way back is n1 m / n2, so both entries hold
        // -n1 m. With each room's own density on its side, the rooms of different volume would
        // break reciprocity and the net flow e1 - e2 the TL is derived from.
        const double entry = -m * nT->DataValue(b, map.t[size_t(rT1)]);
        T->DataValue(b, c2, c1) = entry;
        T->DataValue(b, c1, c2) = entry;
    }
    m_templateData->UpdateConnectionInfo();
    return true;
}

bool CTLCalc::TransferLeakLossFactors(const QString& plate, const QString* leak)
{
    CZoMatFunc* T = m_templateData->GetEtaMatrix();
    CZoVecFunc* nT = m_templateData->GetModalDensity();
    if (!T || !nT)
        return false;
    const QString source = Plain(m_source), target = Plain(m_cavity);
    const int t1 = T->GetColIndex(kRoom1 + QLatin1Char('-')), t2 = T->GetColIndex(kRoom2 + QLatin1Char('-'));
    const int tp = T->GetColIndex(kPanel + QStringLiteral("-F"));
    if (t1 < 0 || t2 < 0 || tp < 0)
        return false;
    struct Direction { QString from, to; QString roomFrom, roomTo; int tFrom, tTo; };
    const Direction directions[] = {{source, target, kRoom1, kRoom2, t1, t2}, {target, source, kRoom2, kRoom1, t2, t1}};
    std::vector<double> c(size_t(m_bands), 0.0), lk(size_t(m_bands), 0.0);
    for (const Direction& d : directions) {
        m_hybrid->GetLeakClfData(d.from, d.to);
        const CZoCavity2Func* leaks = m_hybrid->FindLeakClfData(d.from, d.to);
        const CZoCavity2Func* own = m_templateData->FindMassLawClfData(d.roomFrom, d.roomTo);
        // c starts as the template's own mass-law CLF between the rooms, to which the model's leak
        // CLF is added. A direction lacking either function keeps what the template calculated.
        if (!leaks || !own || !own->GetTotal(c.data(), m_bands))
            continue;
        // A given leak is found by its full id, plate<leak>, and added alone; without one, the
        // total of all leaks is added.
        if (leak) {
            const int index = leaks->GetIndex(*leak);
            if (index < 0)
                continue;
            for (int b = 0; b < m_bands && b < leaks->GetDataCount(); ++b)
                c[size_t(b)] += leaks->DataValue(b, index);
        } else {
            if (!leaks->GetTotal(lk.data(), m_bands))
                continue;
            for (int b = 0; b < m_bands; ++b)
                c[size_t(b)] += lk[size_t(b)];
        }
        CZoData::StoreClfSpectrum(T, nT, d.tFrom, d.tTo, c.data(), m_bands, false);
    }
    // Damping of the plate and the rooms as the model has it.
    const QString names[] = {plate, m_source, m_cavity};
    const int positions[] = {tp, t1, t2};
    for (int i = 0; i < 3; ++i) {
        if (!m_hybrid->ExtractTotalDlf(names[i], c.data(), m_bands))
            return false;
        CZoData::StoreTDlfSpectrum(T, nT, positions[i], c.data(), m_bands);
    }
    return true;
}

// True with func unchanged means that there is nothing to compute, false that the calculation
// failed.
bool CTLCalc::CalcPlateTLFromModel(const QString& plate, CZoFunc* func)
{
    CZoTrimMapSet* set = m_data->GetTrimDatabase() ? m_data->GetTrimDatabase()->GetTrimSet(Plain(plate)) : nullptr;
    if (!set)
        return false;
    if (!PrepareTemplate(set, nullptr))
        return true; // the face does not look into the cavity, or no leaks: no values
    // Leaks start from a recalculated template with blocked faces and take over the model's leak
    // CLFs and damping. The plate part takes its matrix and densities from the model, so it needs
    // no recalculation here, and the derivation uses only the areas m_Sp and m_Sl from the
    // preparation.
    if (m_kind == 2) {
        m_templateData->m_bQuiet = 1;
        if (!m_templateData->Recalculate(true) || !TransferLeakLossFactors(plate, nullptr))
            return false;
    } else if (!TransferPlateLossFactors(plate)) {
        return false;
    }
    std::vector<double> tl;
    if (!SolveAndDeriveIntoAnechoicRoom(tl))
        return false;
    for (int b = 0; b < func->GetDataCount() && b < int(tl.size()); ++b)
        func->DataValue(b) = tl[size_t(b)];
    return true;
}

// Works on the hybrid data of the project that holds m_data and puts its functions there; without
// such a project there is no result. The order is fixed: FindCavities sets m_source and m_cavity,
// which InitModelTemplate reads.
CZoFunc* CTLCalc::CalcPlateTL(const QString& plate, const QString& cavity, int kind)
{
    CHSEAProject* project = m_data ? DynamicDowncast<CHSEAProject>(m_data->GetParent()) : nullptr;
    m_hybrid = project ? project->GetHSEAData() : nullptr;
    if (!m_hybrid || kind < 0 || kind > 2 || !FindCavities(plate, cavity) || !InitModelTemplate(plate))
        return nullptr;
    const QString base = ModifyFormat(ModifyStr::TLName, {plate});
    CZoFunc* parts[2] = {nullptr, nullptr};
    for (int part : {1, 2}) {
        if (kind != 0 && kind != part)
            continue;
        CZoFunc* f = PlainFunc(m_hybrid, base + Suffix(part), true);
        f->SetAllValues(kNoValue);
        m_kind = part;
        // A failed part stays null, so kind 0 then gives no whole either.
        if (CalcPlateTLFromModel(plate, f))
            parts[part - 1] = f;
    }
    return kind == 0 ? CombineParts(m_hybrid, base, parts[0], parts[1]) : parts[kind - 1];
}

CZoFunc* CTLCalc::CalcLeakTL(const QString& plate, const QString& cavity, const QString& leak)
{
    CHSEAProject* project = m_data ? DynamicDowncast<CHSEAProject>(m_data->GetParent()) : nullptr;
    m_hybrid = project ? project->GetHSEAData() : nullptr;
    if (!m_hybrid || !FindCavities(plate, cavity))
        return nullptr;
    const QString id = RevoFormatText(QStringLiteral("%s<%s>"), {Plain(plate), leak});
    const QString name = ModifyFormat(ModifyStr::TLName, {id});
    // Looks without creating, so a function found here comes from an earlier call and is returned
    // as it is.
    if (CZoFunc* cached = PlainFunc(m_hybrid, name, false); cached && cached->GetID() == ElementType::TransmissionLoss)
        return cached;
    if (!InitModelTemplate(plate))
        return nullptr;
    CZoTrimMapSet* set = m_data->GetTrimDatabase() ? m_data->GetTrimDatabase()->GetTrimSet(Plain(plate)) : nullptr;
    if (!set)
        return nullptr;
    CZoFunc* f = PlainFunc(m_hybrid, name, true);
    f->SetAllValues(kNoValue);
    m_kind = 2;
    // All leaks go onto the panel here; the one wanted is singled out by its id in
    // TransferLeakLossFactors.
    if (PrepareTemplate(set, nullptr)) {
        m_templateData->m_bQuiet = 1;
        std::vector<double> tl;
        if (!m_templateData->Recalculate(true) || !TransferLeakLossFactors(plate, &id) || !SolveAndDeriveIntoAnechoicRoom(tl)) {
            // The empty function is removed, since the next call would otherwise find it by name
            // and take it for a result.
            m_hybrid->DeleteChild(f, true);
            return nullptr;
        }
        for (int b = 0; b < f->GetDataCount() && b < int(tl.size()); ++b)
            f->DataValue(b) = tl[size_t(b)];
    }
    return f;
}
