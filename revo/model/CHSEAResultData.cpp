/*
 * Holds the solution of an SEA model as two child vectors, input power and modal energy per band
 * and subsystem, and derives energies, levels and ratios from them. Modal density, connections and
 * the other model data are not held here: they are fetched from the base data set, found again by
 * serial number at each call. The base may use other bands than the result, so base vectors are
 * read through a band map. Input powers are set first, Update then solves and drops the derived
 * children, and the getters rebuild those on demand.
 */
#include "model/CHSEAResultData.h"

#include "element/CZoFunc.h"
#include "element/CZoMatFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoVecFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CGfxUtil.h"
#include "gfx/COctaveManager.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelShell.h"
#include "model/CDBFunc.h"
#include "model/CGcNetPowerData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAPowerContribution.h"
#include "model/CHSEAProject.h"
#include "model/CSEAModelData.h"
#include "model/CSolver.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoStringIds.h"

#include <cmath>

IMPLEMENT_SERIAL(CHSEAResultData, CZoData)

namespace {

// Schema 13 brought the input name and schema 14 the band map; a further stored field needs a
// higher number and its own branch in Serialize.
constexpr uint16_t kResultSchema = 14;
const QString kInputPowerName = QStringLiteral("Input Power");
const QString kModalEnergyName = QStringLiteral("Modal Energy");

// Takes its argument by value because RemoveWaveSign edits in place, so the caller's name keeps
// its sign.
QString Plain(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// One handler serves all results; as a function-local static it is built at first use, whatever
// the order of static initialisation.
std::function<void(CHSEAResultData*)>& CloseViewers()
{
    static std::function<void(CHSEAResultData*)> handler;
    return handler;
}

// The test ratio > 0.0 is also false for NaN, so zero, negative, NaN and infinite ratios give
// kNoLevel and do not reach log10. A ratio of 100 gives 10 * 2 = 20 dB.
double Level(double ratio)
{
    return ratio > 0.0 && std::isfinite(ratio) ? 10.0 * std::log10(ratio) : CHSEAResultData::kNoLevel;
}

// A ratio of two energies in dB: relative to 1, not to the reference energy of absolute levels.
double RatioDecibel(double ratio)
{
    return CGfxCalc::ToDecibel(ratio, 1.0);
}

} // namespace

CHSEAResultData::CHSEAResultData() : CZoData(QString(), nullptr, ElementType::ResultData) {}

// A given band manager wins over the base's bands, which is how a result gets bands of its own.
// Without a base only the band grid is set: there are no vectors, no serial number and no band
// map.
CHSEAResultData::CHSEAResultData(CSEAModelData* base, const QString& name, CMElement* parent,
                                 const COctaveManager* bands)
    : CZoData(name, parent, ElementType::ResultData,
              bands ? bands->GetDomainType() : (base ? base->GetFreqDomainType() : -1),
              bands ? bands->GetStartFreq() : (base ? base->GetStartFreq() : 0.0),
              bands ? bands->GetEndFreq() : (base ? base->GetEndFreq() : 0.0))
{
    SetMergeOrder(-1);
    if (!base)
        return;
    m_baseSerial = base->GetSerialNumber();
    // The table has to be filled before the two vectors below are built on it.
    GetSubsystemTable() = base->GetSubsystemTable();
    const int count = GetFreqCount();
    m_bandFlags.assign(size_t(count), 1);
    BuildFreqMap(*base);
    // Passing this as parent hangs both vectors into the tree as children; no member points to
    // them, and the getters look them up there.
    auto* power = new CZoVecFunc(kInputPowerName, GetSubsystemTable(), count, this, ElementType::InputPowerFunc);
    auto* energy = new CZoVecFunc(kModalEnergyName, GetSubsystemTable(), count, this, ElementType::OneWattEnergies);
    for (int i = 0; i < count; ++i) {
        power->DataIndex(i) = GetFreq(i);
        energy->DataIndex(i) = GetFreq(i);
    }
}

// The members and the base class are still whole while the handler runs, so it may read the
// result, but it must not keep the pointer after it returns.
CHSEAResultData::~CHSEAResultData()
{
    // Viewers that show this result let go of it first.
    if (CloseViewers())
        CloseViewers()(this);
}

// Entry i is the base band that holds the result's frequency i, so the result's own bands must be
// set before this runs.
void CHSEAResultData::BuildFreqMap(const CZoData& base)
{
    m_freqMap.resize(size_t(GetFreqCount()));
    for (int i = 0; i < GetFreqCount(); ++i)
        m_freqMap[size_t(i)] = FindFreqBandIndex(GetFreq(i), base.GetOctaveManager());
}

// Bands are half open: with bands 90 to 110 and 110 to 140, f = 110 falls in band 1, not in both.
// An empty band table gives -1.
int CHSEAResultData::FindFreqBandIndex(double f, const COctaveManager& bands)
{
    const int count = bands.GetFreqCount();
    if (count == 0)
        return -1;
    for (int i = 0; i < count; ++i)
        if (bands.GetLowerFreq(i) <= f && f < bands.GetUpperFreq(i))
            return i;
    // Frequencies beyond either end are clamped to the nearest band: with a lowest edge of 90, f =
    // 50 gives band 0.
    if (f < bands.GetLowerFreq(0))
        return 0;
    if (f > bands.GetUpperFreq(count - 1))
        return count - 1;
    return -1;
}

void CHSEAResultData::Serialize(CArchive& ar)
{
    CZoData::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteSchema(kResultSchema);
        ar << int32_t(m_baseSerial) << int32_t(m_recalcFlag) << m_inputName;
        ar.WriteInts(m_freqMap);
        return;
    }
    // Everything is read into locals and reaches the members only after the band map has been
    // checked. The read order must follow the write order above.
    const uint16_t schema = ar.ReadSchema(kResultSchema, "CHSEAResultData");
    int32_t serial = 0;
    int32_t recalc = 0;
    ar >> serial >> recalc;
    QString input;
    // For schema 12 and below the name stays empty, which makes IsConnectionCounted accept all
    // connections.
    if (schema > 12)
        ar >> input;
    std::vector<int32_t> map;
    if (schema >= 14) {
        ar.ReadInts(map);
        if (map.size() != size_t(GetFreqCount()))
            ar.Fail(QStringLiteral("result \"%1\": %2 band map entries for %3 bands")
                        .arg(GetName().left(64))
                        .arg(map.size())
                        .arg(GetFreqCount()));
    } else {
        // Older results were always solved on their own bands.
        map.resize(size_t(GetFreqCount()));
        for (int i = 0; i < GetFreqCount(); ++i)
            map[size_t(i)] = FindFreqBandIndex(GetFreq(i), GetOctaveManager());
    }
    m_baseSerial = serial;
    m_recalcFlag = recalc;
    m_inputName = input;
    m_freqMap = std::move(map);
    // These flags are not stored, so a loaded result starts with each band flagged 1 and the net
    // powers marked for an update.
    m_bandFlags.assign(size_t(GetFreqCount()), 1);
    m_gcNetPowerUpdateFlag = 1;
    m_update1WFlag = 0;
    // Power contributions do not store the subsystem table they share with the result.
    for (CMElement* child : GetChildren())
        if (auto* contribution = DynamicDowncast<CHSEAPowerContribution>(child))
            contribution->SetSubsystemTable(GetSubsystemTable());
}

CClassAllowList CHSEAResultData::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CMElement)};
}

// --- flags ---------------------------------------------------------------------------------------

void CHSEAResultData::SetInputName(const QString& name)
{
    // Stored without the wave sign, because IsConnectionCounted compares it with a name stripped
    // the same way.
    m_inputName = Plain(name);
}

void CHSEAResultData::SetBandFlag(int band, int flag)
{
    // A band outside the vector is ignored without a message.
    if (band >= 0 && size_t(band) < m_bandFlags.size())
        m_bandFlags[size_t(band)] = flag;
}

void CHSEAResultData::SetAllBandFlags(int flag)
{
    // Using assign also fits the vector to the present number of bands, which writing the entries
    // one by one would not do.
    m_bandFlags.assign(size_t(GetFreqCount()), flag);
}

// --- input powers --------------------------------------------------------------------------------

CZoVecFunc* CHSEAResultData::GetInputPowerData(int message) const
{
    // By name first: type 3 also marks the net-power matrix and power functions.
    auto* v = DynamicDowncast<CZoVecFunc>(FindOneChild(kInputPowerName, ElementType::InputPowerFunc));
    if (!v) {
        CMElementList list;
        Find(ElementType::InputPowerFunc, list, true);
        for (CMElement* e : list)
            if ((v = DynamicDowncast<CZoVecFunc>(e)) && !e->IsKindOf(RUNTIME_CLASS(CZoMatFunc)))
                break;
    }
    // Callers that can do without the vector pass message = 0 and only test the pointer; null is
    // returned either way.
    if (!v && message)
        RevoContext().Message(RevoStr::MsgNoInputPower, {GetName()});
    return v;
}

CZoVecFunc* CHSEAResultData::GetModalEnergyData(int message) const
{
    // Searched by type and not by name, so the vector is found even under another name.
    auto* v = DynamicDowncast<CZoVecFunc>(FindOne(ElementType::OneWattEnergies, true));
    if (!v && message)
        RevoContext().Message(RevoStr::MsgNoModalEnergy, {GetName()});
    return v;
}

// Copies the powers of an input set into the result's own vector, matched by subsystem. The set
// itself is not changed or kept; on false, m_solveError tells why.
bool CHSEAResultData::SetInputPower(CZoData* inputSet, int keep)
{
    m_solveError.clear();
    // A null inputSet ends in the next branch too, since a dynamic_cast of null yields null; the
    // text then shows empty brackets.
    auto* set = dynamic_cast<CHSEAGeneralData*>(inputSet);
    if (!set || set->GetKind() != CHSEAGeneralData::kInputPowers) {
        m_solveError = QStringLiteral("[%1] is not an input-power data set.").arg(inputSet ? inputSet->GetName() : QString());
        return false;
    }
    if (set->GetChildCount() == 0) {
        m_solveError = QStringLiteral("The input-power data set [%1] holds no input power.").arg(set->GetName());
        RevoContext().Message(RevoStr::MsgEmptyGroup, {set->GetName()}, IRevoUserInteraction::kIconError);
        return false;
    }
    CZoVecFunc* power = GetInputPowerData(0);
    if (!power) {
        m_solveError = QStringLiteral("The result has no input power vector.");
        return false;
    }
    // With keep set, former powers stay wherever the new set has no value, so several sets can be
    // laid over each other.
    if (!keep)
        power->Empty();
    for (CMElement* child : set->GetChildren()) {
        auto* f = DynamicDowncast<CZoPowerFunc>(child);
        if (!f || f->GetID() != ElementType::InputPowerFunc)
            continue;
        const int k = power->GetIndex(f->GetSubsystem());
        // A subsystem that the result does not know is passed over, and the method still returns
        // true.
        if (k < 0)
            continue;
        // Bands are paired by index, not by frequency. With 21 bands in the vector and 18 in the
        // function, 18 are written and the last three stay as they were.
        const int bands = std::min(power->GetDataCount(), f->GetDataCount());
        // Values are assigned, not added: of two functions for the same subsystem, say 1.0 and
        // then 2.0, the later one leaves 2.0.
        for (int i = 0; i < bands; ++i)
            power->DataValue(i, k) = f->DataValue(i);
    }
    // A one-watt set also names its source, which IsConnectionCounted needs to tell the driven
    // subsystem from other input subsystems.
    if (auto* oneWatt = dynamic_cast<C1WInputPowerData*>(set))
        SetInputName(oneWatt->GetSourceName());
    return true;
}

bool CHSEAResultData::SetUnitInputPower(const QString& source)
{
    CZoVecFunc* power = GetInputPowerData(0);
    if (!power)
        return false;
    const int k = power->GetIndex(source);
    if (k < 0)
        return false;
    // Cleared only after the source has been found, so an unknown name leaves the former powers in
    // place. Afterwards this subsystem alone is driven, with 1.0 in each band.
    power->Empty();
    for (int i = 0; i < power->GetDataCount(); ++i)
        power->DataValue(i, k) = 1.0;
    SetInputName(source);
    return true;
}

void CHSEAResultData::GetSourceSubsystems(CZoSubsystemTable& table, int strip) const
{
    table.Clear();
    const CZoVecFunc* power = GetInputPowerData(0);
    if (!power)
        return;
    for (int k = 0; k < power->GetSubsystemCount(); ++k) {
        bool driven = false;
        // One band with non-zero power is enough to make a subsystem a source, so the scan stops
        // at the first.
        for (int i = 0; i < power->GetDataCount() && !driven; ++i)
            driven = power->DataValue(i, k) != 0.0;
        if (!driven)
            continue;
        const QString name = strip ? Plain(power->GetSubsystem(k)) : power->GetSubsystem(k);
        // Once stripped, names that differ only in their wave sign become equal; the test keeps
        // such a subsystem from being listed twice.
        if (table.GetIndex(name) < 0)
            table.Add(name);
    }
}

bool CHSEAResultData::IsSource(const QString& name) const
{
    // Both sides are compared without wave sign, so a subsystem counts as a source whichever of
    // its wave types is driven.
    CZoSubsystemTable sources;
    GetSourceSubsystems(sources, 1);
    return sources.GetIndex(Plain(name)) >= 0;
}

int CHSEAResultData::FindNegativeModalEnergy(int band, CZoSubsystemTable* table) const
{
    const CZoVecFunc* energy = GetModalEnergyData(0);
    // Here -1 means that nothing was examined, and the caller's table stays as it was; 0 means
    // that the band was examined and holds no negative value.
    if (!energy || band < 0 || band >= energy->GetDataCount())
        return -1;
    if (table)
        table->Clear();
    int count = 0;
    for (int k = 0; k < energy->GetSubsystemCount(); ++k) {
        // Written as a negated >= so that NaN is counted as well; a plain < 0.0 would let it pass.
        if (!(energy->DataValue(band, k) >= 0.0)) {
            ++count;
            if (table)
                table->Add(energy->GetSubsystem(k));
        }
    }
    return count;
}

// --- base data set ---------------------------------------------------------------------------------

CHSEAProject* CHSEAResultData::GetProject() const
{
    // A result outside the tree has no ancestors to search, so the walk starts from its detached
    // base instead. It begins at the parent of the start element.
    const CMElement* start = GetParent() ? static_cast<const CMElement*>(this) : m_detachedBase;
    for (CMElement* e = start ? start->GetParent() : nullptr; e; e = e->GetParent())
        if (auto* p = DynamicDowncast<CHSEAProject>(e))
            return p;
    return nullptr;
}

// The base is matched by serial number on each call and not cached, so a base that has left the
// tree gives null here and no stale pointer. Inside a tree only siblings are searched; the
// detached base counts only for a result without a parent.
CSEAModelData* CHSEAResultData::FindBaseModelData(int message) const
{
    if (CMElement* parent = GetParent()) {
        for (CMElement* child : parent->GetChildren()) {
            auto* data = dynamic_cast<CSEAModelData*>(child);
            if (data && data->GetSerialNumber() == m_baseSerial)
                return data;
        }
    } else if (m_detachedBase && m_detachedBase->GetSerialNumber() == m_baseSerial) {
        return m_detachedBase;
    }
    if (message)
        RevoContext().Message(RevoStr::MsgNoDataSetOfSerial, {QString::number(m_baseSerial)},
                              IRevoUserInteraction::kOk);
    return nullptr;
}

CZoMatFunc* CHSEAResultData::GetEtaMatrix() const
{
    const CSEAModelData* base = FindBaseModelData(0);
    return base ? base->GetEtaMatrix() : nullptr;
}

// The vector runs over the base's bands: index it with MapBand(i), while the result's modal
// energies take i itself.
CZoVecFunc* CHSEAResultData::GetModalDensity() const
{
    const CSEAModelData* base = FindBaseModelData(0);
    return base ? base->GetModalDensity() : nullptr;
}

CZoVecFunc* CHSEAResultData::GetWaveNumber() const
{
    const CSEAModelData* base = FindBaseModelData(0);
    return base ? base->GetWaveNumber() : nullptr;
}

int CHSEAResultData::BuildConnectionInfo()
{
    CSEAModelData* base = FindBaseModelData(0);
    if (!base)
        return 0;
    // An existing connection table is only brought up to date; creating one takes the project's
    // subsystem table, so without a project that fails with 0.
    if (base->GetConnectionTable().GetCount() > 0)
        return base->UpdateConnectionInfo() ? 1 : 0;
    const CHSEAProject* project = GetProject();
    return project && base->CreateConnectionInfo(project->GetSubsystemTable()) ? 1 : 0;
}

int CHSEAResultData::GetConnections(const QString& name, CZoSubsystemTable& out, int append, int mask)
{
    CSEAModelData* base = FindBaseModelData(0);
    if (!base) {
        out.Clear();
        return 0;
    }
    base->GetConnections(name, out, append, mask);
    return base->GetConnections(name, out, append, IsConnectionCounted(name) ? mask : 1);
}

int CHSEAResultData::IsConnected(const QString& name1, const QString& name2, int band)
{
    CSEAModelData* base = FindBaseModelData(0);
    if (!base)
        return 0;
    const int code = base->IsConnected(name1, name2, band);
    // For these two codes name1 alone decides, so the order of the names matters; other codes are
    // returned as the base gives them.
    if ((code == 16 || code == 17) && !IsConnectionCounted(name1))
        return 0;
    return code;
}

// With input name A, connections of A count, those of another input subsystem B do not, and those
// of subsystems that are not inputs do. Without an input name all count.
bool CHSEAResultData::IsConnectionCounted(const QString& name) const
{
    if (m_inputName.isEmpty())
        return true;
    const QString plain = Plain(name);
    return plain == m_inputName || !RevoContext().IsInputSubsystem(plain);
}

// --- solving -------------------------------------------------------------------------------------

int CHSEAResultData::SolveWith(CZoData* model, int showProgress, int progressMode)
{
    CSolver solver;
    solver.SetModelData(model);
    solver.SetResultData(this);
    solver.SetShowProgress(showProgress);
    const int solved = solver.Solve(progressMode);
    // A success clears the former error text, and a failure leaves a non-empty one, if need be the
    // general sentence below.
    m_solveError = solved ? QString() : solver.GetErrorText();
    if (!solved && m_solveError.isEmpty())
        m_solveError = QStringLiteral("The solver gave no result.");
    return solved;
}

int CHSEAResultData::Update(CZoData* model, int showProgress, int, int progressMode)
{
    // A model of another type, or null, falls back to the base with the stored serial number, and
    // a missing base is reported to the user.
    CZoData* base = dynamic_cast<CSEAModelData*>(model);
    if (!base)
        base = FindBaseModelData(1);
    if (!base) {
        m_solveError = QStringLiteral("The result has no SEA data set to be solved with.");
        return 0;
    }
    // A failed solve returns before anything is deleted, so derived children and viewers survive
    // it.
    if (!SolveWith(base, showProgress, progressMode))
        return 0;
    // GetSPLData and GetVelocityLevelData hand back an existing child without recomputing it, so
    // curves left here would go on showing the former solution.
    DeleteDerivedChildren();
    // Its viewers keep what they computed from the former solution: they close, as when it goes.
    if (CloseViewers())
        CloseViewers()(this);
    // The tables of what it keeps (its input powers, modal energies, net powers) and its power
    // flow show the new solution.
    RevoContext().NotifyValuesChanged(this);
    return 1;
}

int CHSEAResultData::CountSources(CZoData* model)
{
    CZoData* base = dynamic_cast<CSEAModelData*>(model);
    if (!base)
        base = FindBaseModelData(1);
    CSolver solver;
    solver.SetModelData(base);
    solver.SetResultData(this);
    return solver.GetSourceCount();
}

void CHSEAResultData::DeleteDerivedChildren()
{
    // Runs from the end because each deletion shortens the child list; going forward would skip
    // the child after a deleted one.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CMElement* child = GetChild(i);
        // The choice goes by type, so other children marked as input power stay along with the
        // vector itself.
        if (child->GetID() == ElementType::InputPowerFunc || child->GetID() == ElementType::OneWattEnergies)
            continue;
        // Sent before the deletion, while the pointer still leads to a living element.
        RevoContext().NotifyElementRemoving(-1, child);
        DeleteChild(child, true);
    }
}

void CHSEAResultData::SetCloseViewersHandler(std::function<void(CHSEAResultData*)> handler)
{
    // Replaces the handler for all results; an empty function switches it off, since both callers
    // test it first.
    CloseViewers() = std::move(handler);
}

CGcNetPowerData* CHSEAResultData::FindNetPowerData() const
{
    return DynamicDowncast<CGcNetPowerData>(FindOne(RUNTIME_CLASS(CGcNetPowerData), true));
}

// --- derived values --------------------------------------------------------------------------------

double CHSEAResultData::GetCavityVolume(const QString& name) const
{
    const CHSEAProject* project = GetProject();
    const auto* cavity = project ? dynamic_cast<CModelCavity*>(project->GetSubsystem(Plain(name))) : nullptr;
    // A missing project, an unknown name and a subsystem that is not a cavity all give -1.0, which
    // keeps a volume of 0 apart as a cavity without size. GetSPLData chooses its message by that
    // difference.
    return cavity ? cavity->GetVolume() : -1.0;
}

double CHSEAResultData::GetShellMass(const QString& name) const
{
    const CHSEAProject* project = GetProject();
    const auto* shell = project ? dynamic_cast<CModelShell*>(project->GetSubsystem(Plain(name))) : nullptr;
    return shell ? shell->GetMass() : -1.0;
}

// With add set, the curve becomes a child of the result and later calls return that same one.
// Otherwise it has no parent and the caller must take care of it.
CDBFunc* CHSEAResultData::GetSPLData(const QString& cavity, int add)
{
    const QString name = RevoContext().FormatString(RevoStr::CavitySplName, {cavity});
    if (add)
        if (auto* existing = DynamicDowncast<CDBFunc>(FindOneChild(name)))
            return existing;
    const int k = GetSubsystemTable().GetIndex(cavity);
    const double volume = GetCavityVolume(cavity);
    if (k < 0 || volume < 0.0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {cavity}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    if (!(volume > 0.0)) {
        RevoContext().Message(RevoStr::MsgNoCavityVolume, {cavity});
        return nullptr;
    }
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    // Each vector is asked for its own column, as the position in one table need not hold in
    // another.
    const int nk = n ? n->GetIndex(cavity) : -1;
    const int ek = e ? e->GetIndex(cavity) : -1;
    if (nk < 0 || ek < 0)
        return nullptr;
    auto* spl = new CDBFunc(name, GetFreqCount(), add ? this : nullptr, ElementType::CavitySpl);
    for (int i = 0; i < GetFreqCount(); ++i) {
        spl->DataIndex(i) = GetFreq(i);
        const int g = MapBand(i);
        double m = 0.0;
        // Modal energy times modal density is the band energy; times kRhoC2 over the volume it is
        // the mean-square pressure, then scaled to the reference. If the scaled value is 1e6, the
        // level is 60 dB. A band without a counterpart keeps m = 0 and so gets kNoLevel.
        if (g >= 0 && g < n->GetDataCount() && i < e->GetDataCount())
            m = e->DataValue(i, ek) * n->DataValue(g, nk) * kRhoC2 / volume * kInvP0Squared;
        spl->DataValue(i) = Level(m);
    }
    return spl;
}

// Gives one band without building a curve and without messages; whatever is missing yields
// kNoLevel.
double CHSEAResultData::GetSPLValue(const QString& cavity, int band)
{
    const int k = GetSubsystemTable().GetIndex(cavity);
    const double volume = GetCavityVolume(cavity);
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    // Without a cavity volume there is no level to form.
    if (k < 0 || !(volume > 0.0) || !n || !e)
        return kNoLevel;
    const int nk = n->GetIndex(cavity);
    const int ek = e->GetIndex(cavity);
    const int g = MapBand(band);
    if (nk < 0 || ek < 0 || g < 0 || g >= n->GetDataCount() || band < 0 || band >= e->GetDataCount())
        return kNoLevel;
    // The same quantity as in GetSPLData; change both together, or curve and single value will
    // disagree.
    return Level(e->DataValue(band, ek) * kRhoC2 * n->DataValue(g, nk) / volume / kP0Squared);
}

CDBFunc* CHSEAResultData::GetVelocityLevelData(const QString& plate, int add)
{
    const QString name = RevoContext().FormatString(RevoStr::VelocityLevelName, {plate});
    if (add)
        if (auto* existing = DynamicDowncast<CDBFunc>(FindOneChild(name)))
            return existing;
    const int k = GetSubsystemTable().GetIndex(plate);
    const double mass = GetShellMass(plate);
    if (k < 0 || mass < 0.0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {plate}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    // The negated test stops a mass of 0 and also NaN, which the check for < 0.0 above lets
    // through.
    if (!(mass > 0.0)) {
        RevoContext().Message(RevoStr::MsgNoPlateMass, {plate});
        return nullptr;
    }
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    const int nk = n ? n->GetIndex(plate) : -1;
    const int ek = e ? e->GetIndex(plate) : -1;
    if (nk < 0 || ek < 0)
        return nullptr;
    auto* level = new CDBFunc(name, GetFreqCount(), add ? this : nullptr, ElementType::VelocityLevels);
    for (int i = 0; i < GetFreqCount(); ++i) {
        level->DataIndex(i) = GetFreq(i);
        const int g = MapBand(i);
        double v2 = 0.0;
        // Band energy over mass is the mean-square velocity, and its level is relative to 1. Modal
        // energy 0.02, density 5 and mass 10 give 0.1 / 10 = 0.01, that is -20 dB.
        if (g >= 0 && g < n->GetDataCount() && i < e->GetDataCount())
            v2 = e->DataValue(i, ek) * n->DataValue(g, nk) / mass;
        level->DataValue(i) = Level(v2);
    }
    return level;
}

CZoFunc* CHSEAResultData::GetEnergyData(const QString& subsystem)
{
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    if (!n || !e)
        return nullptr;
    const int nk = n->GetIndex(subsystem);
    const int ek = e->GetIndex(subsystem);
    if (nk < 0 || ek < 0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {subsystem}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    const QString name = RevoContext().FormatString(RevoStr::EnergyName, {subsystem});
    // An existing curve is reused but refilled below, unlike the level curves, so a pointer from
    // an earlier call sees the new values.
    auto* f = DynamicDowncast<CZoFunc>(FindOneChild(name));
    if (!f)
        f = new CZoFunc(name, GetFreqCount(), this, ElementType::EnergyFunc);
    for (int i = 0; i < f->GetDataCount(); ++i) {
        f->DataIndex(i) = GetFreq(i);
        const int g = MapBand(i);
        f->DataValue(i) =
            g >= 0 && g < n->GetDataCount() && i < e->GetDataCount() ? e->DataValue(i, ek) * n->DataValue(g, nk) : 0.0;
    }
    return f;
}

double CHSEAResultData::GetEnergyValue(const QString& subsystem, int band, int decibel)
{
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    if (!n || !e)
        return kNoValue;
    const int nk = n->GetIndex(subsystem);
    const int ek = e->GetIndex(subsystem);
    const int g = MapBand(band);
    // kNoValue is kept for missing data or an unknown subsystem; a band out of range counts as no
    // energy, 0.0 or kNoLevel. The ratio methods rely on this to spot a missing receiver.
    if (nk < 0 || ek < 0)
        return kNoValue;
    if (g < 0 || g >= n->GetDataCount() || band < 0 || band >= e->GetDataCount())
        return decibel ? kNoLevel : 0.0;
    const double energy = e->DataValue(band, ek) * n->DataValue(g, nk);
    return decibel ? CGfxCalc::GetEnergyDecibel(energy) : energy;
}

bool CHSEAResultData::GetEnergyArray(const QString& subsystem, double* out, int count, int decibel)
{
    if (!GetModalDensity() || !GetModalEnergyData(0))
        return false;
    // Only missing vectors make the method fail: an unknown subsystem still returns true, with
    // kNoValue in each entry.
    for (int i = 0; i < count; ++i)
        out[i] = GetEnergyValue(subsystem, i, decibel);
    return true;
}

CZoFunc* CHSEAResultData::GetEnergyRatioData(const QString& source, const QString& receiver)
{
    const CZoVecFunc* n = GetModalDensity();
    const CZoVecFunc* e = GetModalEnergyData(0);
    if (!n || !e)
        return nullptr;
    // Only the source is checked with a message; an unknown receiver shows up as kNoValue in the
    // loop and gives ratios of 0.0.
    if (GetSubsystemTable().GetIndex(source) < 0) {
        RevoContext().Message(RevoStr::MsgMissingSubsystem, {source}, IRevoUserInteraction::kOk);
        return nullptr;
    }
    const QString name = RevoContext().FormatString(RevoStr::EnergyRatioName, {receiver, source});
    auto* f = DynamicDowncast<CZoFunc>(FindOneChild(name));
    if (!f)
        f = new CZoFunc(name, GetFreqCount(), this, ElementType::EnergyRatio);
    for (int i = 0; i < f->GetDataCount(); ++i) {
        f->DataIndex(i) = GetFreq(i);
        const double es = GetEnergyValue(source, i, 0);
        const double er = GetEnergyValue(receiver, i, 0);
        // A source without energy gives no ratio rather than an infinite one.
        f->DataValue(i) = es > 0.0 && er != kNoValue ? er / es : 0.0;
    }
    return f;
}

double CHSEAResultData::CalcEnergyRatioValue(const QString& source, const QString& receiver, int band, int decibel)
{
    const double es = GetEnergyValue(source, band, 0);
    // The negated comparison also stops NaN, so the division below has a positive divisor.
    if (!(es > 0.0))
        return 0.0;
    const double er = GetEnergyValue(receiver, band, 0);
    if (!(er > 0.0))
        return 0.0;
    const double r = er / es;
    return decibel ? RatioDecibel(r) : r;
}

bool CHSEAResultData::GetEnergyRatioArray(const QString& source, const QString& receiver, double* out, int count,
                                          int decibel)
{
    // A negative count is raised to 0 first, since converted to size_t it would ask for a huge
    // vector.
    std::vector<double> es(size_t(std::max(count, 0)));
    std::vector<double> er(es.size());
    // Both are fetched as plain energies, because the ratio must be formed before any conversion
    // to decibels. On false, out is not written.
    if (!GetEnergyArray(source, es.data(), count, 0) || !GetEnergyArray(receiver, er.data(), count, 0))
        return false;
    for (int i = 0; i < count; ++i) {
        // Valid entries divide receiver by source: energies 4 at the source and 1 at the receiver
        // give 0.25.
        const bool valid = es[size_t(i)] > 0.0 && er[size_t(i)] != kNoValue;
        const double r = valid ? er[size_t(i)] / es[size_t(i)] : 0.0;
        out[i] = decibel ? RatioDecibel(r) : r;
    }
    return true;
}

double CHSEAResultData::GetModalEnergyValue(const QString& subsystem, int band) const
{
    const CZoVecFunc* e = GetModalEnergyData(0);
    // The energies lie on the result's own bands, so no band map is needed. A band out of range
    // gives kNoValue here, where GetEnergyValue gives 0.0.
    if (!e || band < 0 || band >= e->GetDataCount())
        return kNoValue;
    const int k = e->GetIndex(subsystem);
    return k < 0 ? kNoValue : e->DataValue(band, k);
}
