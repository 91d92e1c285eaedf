/*
 * Builds, queries, edits and archives one model. Its plates, cavities, faces, parts groups and
 * level matrix are members, while its link, SYSTEM groups, functions and cases are children found
 * by type or by name. The current target and source cavity are shared state: SPL and case names,
 * pair levels and the on-target tests follow from them, so they must be set before those calls.
 * The SYSTEM groups receive pointers to the model's own subsystem lists. Loading also accepts
 * older schemas and ends with conversions that need the children to be present.
 */
#include "core/CHarloModelData.h"

#include "core/CCasePcData.h"
#include "core/CEtlFunc.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CMirelData.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloCalcThread.h"
#include "element/CZoFunc.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <QFile>

#include <algorithm>

IMPLEMENT_SERIAL(CHarloModelData, CMElement)

namespace {

// Indexed by case kind, in step with kCaseTypes. %1 takes the input power name and %2 the target
// cavity name. The finished text is the key by which a case child is found again, so with a
// changed format stored cases would no longer be found.
const char* const kCaseFormats[4] = {"Output PC[%1]-%2", "Input PC[%1]-%2", "Output TP[%1]-%2", "Output AP[%1]-%2"};
const int kCaseTypes[4] = {HarloType::OutputPcCase, HarloType::InputPcCase, HarloType::OutputTpCase,
                           HarloType::OutputApCase};

// Every kind that is not structural shares the acoustic keys.
int KeyLower(int kind)
{
    return IsStructuralKind(kind) ? HarloKey::StFreqLower : HarloKey::AcFreqLower;
}

int KeyUpper(int kind)
{
    return IsStructuralKind(kind) ? HarloKey::StFreqUpper : HarloKey::AcFreqUpper;
}

bool Contains(const CZoArray<int>& a, int v)
{
    return a.Find(v) >= 0;
}

} // namespace

CHarloModelData::CHarloModelData()
    : CMElement(QString(), nullptr, HarloType::Model)
{
}

CHarloModelData::CHarloModelData(const QString& name, CMElement* parent, bool build)
    : CMElement(name, parent, HarloType::Model)
{
    // Without build the model starts with no children, and GetLink and GetSystemGroup then find
    // nothing.
    if (!build)
        return;
    RaiseProgressLevel(this, 30);
    new CRevoProject(this);
    new CHarloSystemGroup(HarloType::AcousticSystemGroup, this);
    new CHarloSystemGroup(HarloType::StructuralSystemGroup, this);
    // Both groups were created just above, so what is left for this call is to hand them the plate
    // and cavity lists.
    EnsureSystemGroups();
}

CHarloModelData::~CHarloModelData()
{
    // A worker still writing into this model must stop before the model goes.
    TerminateCalcThread();
}

CRevoProject* CHarloModelData::GetLink() const
{
    return DynamicDowncast<CRevoProject>(FindOneChild(HarloType::ModelLink));
}

bool CHarloModelData::IsMeasuredModel() const
{
    const CRevoProject* link = GetLink();
    // A model without a link child counts as not measured.
    return link && link->GetModelProjectIndex() == 0;
}

// ---------------------------------------------------------------- bands

void CHarloModelData::CreateOctaveManager(int domainType, double firstCentre, double lastCentre)
{
    // The previous table is destroyed here, so a pointer taken earlier from GetOctaveManager
    // dangles afterwards.
    m_pBands = std::make_unique<COctaveManager>(domainType, firstCentre, lastCentre);
}

int CHarloModelData::GetFreqCount() const
{
    return m_pBands ? m_pBands->GetFreqCount() : 0;
}

int CHarloModelData::GetNearestFreqIndex(double frequency) const
{
    int best = -1;
    // Starts above the distances that ordinary frequencies give, so the first band wins its
    // comparison. A NaN frequency compares false each time and ends as -1.
    double bestDistance = 3.4028234663852886e38;
    for (int i = 0; i < GetFreqCount(); ++i) {
        const double d = std::abs(m_pBands->GetFreq(i) - frequency);
        // The strict comparison keeps the earlier band: with centres 100 and 200 and a frequency
        // of 150 both distances are 50, and index 0 stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int CHarloModelData::GetFreqRangeStart(int kind) const
{
    return GetStdIntData(this, KeyLower(kind), 0);
}

int CHarloModelData::GetFreqRangeEnd(int kind) const
{
    // The fallback 999 is not tied to the band table, so the end can lie beyond the last band.
    return GetStdIntData(this, KeyUpper(kind), 999);
}

void CHarloModelData::SetFreqRange(int kind, int a, int b)
{
    if (a < 0 || b < 0)
        return;
    // A call with 20 and 5 stores 5 as the lower and 20 as the upper limit.
    SetStdIntData(std::min(a, b), this, KeyLower(kind));
    SetStdIntData(std::max(a, b), this, KeyUpper(kind));
}

// ---------------------------------------------------------------- subsystems and faces

int CHarloModelData::FindSubsystem(const QString& name, int list) const
{
    // Rejected rather than clamped: GetSubsystemList turns list 5 into list 2, but a search by
    // name has to report a miss.
    if (list < 0 || list > 2)
        return -1;
    return FindSubsystemIndex(name, m_subsystems[list]);
}

// Overwrites the flag of each entry and returns the number of entries. ResetAllPairs skips
// cavities whose flag is nonzero, so setting it on list 2 takes the cavities out of that reset.
int CHarloModelData::SetInputFlags(int list, int value)
{
    if (list < 0 || list > 2)
        return 0;
    TagSubsystemList& l = m_subsystems[list];
    for (int i = 0; i < l.GetSize(); ++i)
        l.GetAt(i)->nInput = value;
    return l.GetSize();
}

TAG_CAVITYFACE* CHarloModelData::GetCavityFace(int faceIndex) const
{
    // The leading :: is needed because the member FindCavityFace, which takes two cavities, hides
    // the free function that searches by face index.
    return ::FindCavityFace(faceIndex, m_cavityFaces);
}

TAG_CAVITYFACE* CHarloModelData::FindCavityFace(int cavity1, int cavity2) const
{
    for (int i = 0; i < m_cavityFaces.GetSize(); ++i) {
        TAG_CAVITYFACE* f = m_cavityFaces.GetAt(i);
        // The order of the two cavities does not matter: a search for 3 and 7 also matches a face
        // stored as 7 and 3. The first match is returned.
        if ((f->nCavity1 == cavity1 && f->nCavity2 == cavity2) || (f->nCavity1 == cavity2 && f->nCavity2 == cavity1))
            return f;
    }
    return nullptr;
}

// Appends without clearing out, unlike GetFacesOfCavity, so several pairs can be gathered in one
// array. A caller that wants a single pair passes an empty one.
void CHarloModelData::GetCavityFaces(int cavity1, int cavity2, CZoArray<int>& out) const
{
    for (int i = 0; i < m_cavityFaces.GetSize(); ++i) {
        const TAG_CAVITYFACE* f = m_cavityFaces.GetAt(i);
        if ((f->nCavity1 == cavity1 && f->nCavity2 == cavity2) || (f->nCavity1 == cavity2 && f->nCavity2 == cavity1))
            out.Add(f->nFaceIndex);
    }
}

// Starts from an empty array. A face that has the cavity on both sides is added once.
void CHarloModelData::GetFacesOfCavity(int cavity, CZoArray<int>& out) const
{
    out.RemoveAll();
    for (int i = 0; i < m_cavityFaces.GetSize(); ++i) {
        const TAG_CAVITYFACE* f = m_cavityFaces.GetAt(i);
        if (f->nCavity1 == cavity || f->nCavity2 == cavity)
            out.Add(f->nFaceIndex);
    }
}

// Returns a position in the list, which is what IsPartsGroupOnCavity takes. The first group wins
// when a name occurs twice.
int CHarloModelData::FindPartsGroupByName(const QString& name, int list) const
{
    if (list < 0 || list > 2)
        return -1;
    const TagPartsGroupList& l = m_partsGroups[list];
    for (int i = 0; i < l.GetSize(); ++i) {
        if (l.GetAt(i)->strName == name)
            return i;
    }
    return -1;
}

// Numbers are compared as text, so "07" and "7" are different.
int CHarloModelData::FindPartsGroupByNumber(const QString& number, int list) const
{
    if (list < 0 || list > 2)
        return -1;
    const TagPartsGroupList& l = m_partsGroups[list];
    for (int i = 0; i < l.GetSize(); ++i) {
        if (l.GetAt(i)->strNumber == number)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- name lists and part entries

CZoStringList* CHarloModelData::GetNameList(int kind)
{
    // The pointer leads into a member array and stays valid as long as the model lives, even when
    // loading replaces the content of the list.
    return kind >= 0 && kind < kNameListCount ? &m_nameLists[kind] : nullptr;
}

const CZoStringList* CHarloModelData::GetNameList(int kind) const
{
    return kind >= 0 && kind < kNameListCount ? &m_nameLists[kind] : nullptr;
}

void CHarloModelData::ClearNameLists()
{
    for (CZoStringList& l : m_nameLists)
        l.Clear();
}

CZoStringList* CHarloModelData::GetPartEntryList(int i)
{
    return i >= 0 && i < kPartEntryListCount ? &m_partEntries[i] : nullptr;
}

void CHarloModelData::AddPartEntry(const QString& t0, const QString& t1, const QString& t2, const QString& t3,
                                   const QString& t4)
{
    // Every text is passed on, empty ones included, because leaving one out would shift that list
    // against the others. Lists 4 and 5 are not filled here.
    m_partEntries[0].Add(t0);
    m_partEntries[2].Add(t2);
    m_partEntries[1].Add(t1);
    // "name(detail)" when the layer carries both material texts; a layer with fewer shows what
    // it has (down to its material identifier), never an empty "()".
    QString display;
    // With t4 "Steel" and t3 "coated" the text is "Steel(coated)"; with t3 alone it is "coated",
    // and with neither it is t2. Both texts go into one arg call, so a "%2" inside t4 is not taken
    // for a placeholder.
    if (!t4.isEmpty() && !t3.isEmpty())
        display = QStringLiteral("%1(%2)").arg(t4, t3);
    else if (!t4.isEmpty() || !t3.isEmpty())
        display = t4.isEmpty() ? t3 : t4;
    else
        display = t2;
    m_partEntries[3].Add(display);
}

// ---------------------------------------------------------------- target and source

QString CHarloModelData::GetTargetCavityName() const
{
    // Without a target the index is -1. A null entry becomes a null string, which GetOrAddSplFunc
    // puts into its name as empty text.
    const TAG_SUBSYSTEM* s = m_subsystems[2].GetAt(m_nTargetCavity);
    return s ? s->strName : QString();
}

QString CHarloModelData::GetSourceCavityName() const
{
    const TAG_SUBSYSTEM* s = m_subsystems[2].GetAt(m_nSourceCavity);
    return s ? s->strName : QString();
}

void CHarloModelData::SetTargetCavity(int i)
{
    // The groups are told along with the model, so a change of target has to go through this
    // method to reach them. Groups that do not exist are skipped; a replacing group added later
    // gets the value when it is created.
    m_nTargetCavity = i;
    for (CHarloSystemGroup* g : {GetSystemGroup(kHarloKindAcoustic), GetSystemGroup(kHarloKindStructural),
                                 GetReplacingSystemGroup()}) {
        if (g)
            g->SetTargetCavity(i);
    }
}

void CHarloModelData::SetSourceCavity(int i)
{
    // The structural group is left out here, while its target is set in SetTargetCavity.
    m_nSourceCavity = i;
    for (CHarloSystemGroup* g : {GetSystemGroup(kHarloKindAcoustic), GetReplacingSystemGroup()}) {
        if (g)
            g->SetSourceCavity(i);
    }
}

bool CHarloModelData::IsSystemOnTarget(const CHarloSystem* system) const
{
    if (!system)
        return false;
    // A structural SYSTEM counts as on target whatever cavities are chosen; the panel test below
    // is for the other types.
    if (system->GetID() == HarloType::StructuralSystem)
        return true;
    // One and the same panel must touch the target and, if a source is set, the source as well. A
    // panel on the target and another one on the source do not add up to a match. The panels are
    // positions in parts group list 2.
    for (int panel : system->GetPanels()) {
        if (!IsPartsGroupOnCavity(panel, m_nTargetCavity, 2, 2))
            continue;
        if (m_nSourceCavity < 0 || IsPartsGroupOnCavity(panel, m_nSourceCavity, 2, 2))
            return true;
    }
    return false;
}

bool CHarloModelData::IsSystemIndexOnTarget(int i, int kind) const
{
    // Structural kinds are answered before the index is looked up, in line with the type test in
    // IsSystemOnTarget.
    if (IsStructuralKind(kind))
        return true;
    const CHarloSystemGroup* group = GetSystemGroup(kHarloKindAcoustic);
    return group && IsSystemOnTarget(group->GetSystem(i));
}

bool CHarloModelData::IsPartsGroupOnCavity(int position, int value, int mode, int list) const
{
    if (list < 0 || list > 2)
        return false;
    const TAG_PARTSGROUP* g = m_partsGroups[list].GetAt(position);
    if (!g)
        return false;
    // The mode selects what value means: in mode 1 a plate, in mode 2 a cavity that may be in
    // either of the two cavity lists. Other modes give false.
    if (mode == 1)
        return Contains(g->plates, value);
    if (mode == 2)
        return Contains(g->cavities1, value) || Contains(g->cavities2, value);
    return false;
}

bool CHarloModelData::HasFlankingSystemEtl(int target, int source, int kind) const
{
    const CHarloSystemGroup* group = GetSystemGroup(kind);
    const TAG_SUBSYSTEM* t = m_subsystems[2].GetAt(target);
    if (!group || !t)
        return false;
    // The name must equal the one the function carries. Target "A" alone gives "SYSTEM ETL (F) -
    // A", and source "B" makes it "SYSTEM ETL (F) - A/B". ConvertOldLevelsAndNames gives older
    // functions the first form.
    QString name = QStringLiteral("SYSTEM ETL (F) - %1").arg(t->strName);
    // A source equal to the target is treated as no source, just as such a pair lies on the
    // diagonal of the level matrix.
    if (source >= 0 && source != target) {
        const TAG_SUBSYSTEM* s = m_subsystems[2].GetAt(source);
        name = QStringLiteral("SYSTEM ETL (F) - %1/%2").arg(t->strName, s ? s->strName : QString());
    }
    for (int i = 0; i < group->GetEnabledSystemCount(); ++i) {
        if (FindFuncByName(name, group->GetEnabledSystem(i)))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- levels

int CHarloModelData::GetPairLevel() const
{
    if (m_nTargetCavity < 0)
        return -1;
    // Without a source the pair lies on the diagonal: target 2 alone reads m_levels[2][2], while
    // target 2 with source 0 reads m_levels[2][0].
    const int source = m_nSourceCavity >= 0 ? m_nSourceCavity : m_nTargetCavity;
    // The matrix may still be smaller than the cavity list, because it grows when a level is
    // stored. Such a pair reads as -1.
    if (m_nTargetCavity >= m_levels.GetSize() || source >= m_levels[m_nTargetCavity].GetSize())
        return -1;
    return m_levels[m_nTargetCavity][source];
}

void CHarloModelData::SetPairLevel(int value)
{
    // Runs before the target test, so the matrix reaches the cavity count even when no level is
    // stored.
    GrowLevelMatrix(m_levels, m_subsystems[2].GetSize());
    if (m_nTargetCavity < 0)
        return;
    const int source = m_nSourceCavity >= 0 ? m_nSourceCavity : m_nTargetCavity;
    // A target beyond the cavity list must not write outside the matrix.
    GrowLevelMatrix(m_levels, std::max(m_nTargetCavity, source) + 1);
    m_levels[m_nTargetCavity][source] = value;
}

void CHarloModelData::SetSystemsLevel(int kind, bool all, int level, bool keepAnalysis)
{
    CHarloSystemGroup* group = GetSystemGroup(kind);
    if (!group)
        return;
    for (int i = 0; i < group->GetSystemCount(); ++i) {
        CHarloSystem* system = group->GetSystem(i);
        if (all || system->IsEnabled())
            system->ResetLevels(level, keepAnalysis);
    }
    // The marks of the whole group go, also when disabled SYSTEMs kept their levels.
    group->ClearMarks();
}

// Gives -1 when SYSTEMs are enabled but none is on the target, and the pair level when none is
// enabled or the lowest level is 0 or less. Otherwise the lowest on-target level counts: levels 3
// and 2 give 2, levels 3 and 0 give GetPairLevel().
int CHarloModelData::GetMinSystemLevel(int kind) const
{
    const CHarloSystemGroup* group = GetSystemGroup(kind);
    bool anyEnabled = false;
    bool anyOnTarget = false;
    int lowest = 0;
    // A missing group skips the loop and so ends in the pair level.
    for (int i = 0; group && i < group->GetEnabledSystemCount(); ++i) {
        const CHarloSystem* system = group->GetEnabledSystem(i);
        anyEnabled = true;
        if (!IsSystemOnTarget(system))
            continue;
        const int level = system->GetCalculatedLevel();
        // The first on-target level replaces the initial 0, which would otherwise win against each
        // positive level.
        lowest = anyOnTarget ? std::min(lowest, level) : level;
        anyOnTarget = true;
    }
    if (anyEnabled && !anyOnTarget)
        return -1;
    if (!anyEnabled || lowest <= 0)
        return GetPairLevel();
    return lowest;
}

int CHarloModelData::GetMiddleTargetLevel() const
{
    return GetStdIntData(this, HarloKey::MiddleTargetLevel, 0);
}

void CHarloModelData::SetMiddleTargetLevel(int level)
{
    SetStdIntData(level, this, HarloKey::MiddleTargetLevel);
}

// Visits ordered pairs, so (0, 1) and (1, 0) are both reset, and i equal to j stands for a target
// without a source. Three non-input cavities make nine rounds.
void CHarloModelData::ResetAllPairs()
{
    const TagSubsystemList& cavities = m_subsystems[2];
    for (int i = 0; i < cavities.GetSize(); ++i) {
        if (cavities.GetAt(i)->nInput)
            continue;
        for (int j = 0; j < cavities.GetSize(); ++j) {
            if (cavities.GetAt(j)->nInput)
                continue;
            // SetPairLevel stores at the current target and source, so both are set first. They
            // are not restored: with three non-input cavities the model ends on target 2 and
            // source -1.
            SetTargetCavity(i);
            SetSourceCavity(j == i ? -1 : j);
            ClearGroupResults(GetSystemGroup(kHarloKindAcoustic));
            ClearGroupResults(GetSystemGroup(kHarloKindStructural));
            SetPairLevel(-1);
        }
    }
}

// Keeps the SYSTEMs themselves and covers disabled ones too. The parts function is emptied in
// place, the middle-target function is deleted as a child, and the calculated level returns to 0.
void CHarloModelData::ClearGroupResults(CHarloSystemGroup* group)
{
    if (!group)
        return;
    for (int i = 0; i < group->GetSystemCount(); ++i) {
        CHarloSystem* system = group->GetSystem(i);
        if (CZoFunc* parts = system->GetPartsEtl(0))
            parts->RemoveAll();
        if (CZoFunc* middle = system->GetMiddleTargetEtls())
            system->DeleteChild(middle, true);
        system->SetCalculatedLevel(0);
    }
}

int CHarloModelData::GetOutputLevelFlag(int i) const
{
    // An index outside the array reads as 0, so the array may be shorter than the range a caller
    // asks for.
    return i >= 0 && i < m_outputLevelFlags.GetSize() ? m_outputLevelFlags[i] : 0;
}

// ---------------------------------------------------------------- SYSTEM groups

CHarloSystemGroup* CHarloModelData::GetSystemGroup(int kind) const
{
    // Anything not structural leads to the acoustic group; the replacing group has its own getter.
    const int type = IsStructuralKind(kind) ? HarloType::StructuralSystemGroup : HarloType::AcousticSystemGroup;
    return DynamicDowncast<CHarloSystemGroup>(FindOneChild(type));
}

CHarloSystemGroup* CHarloModelData::GetReplacingSystemGroup() const
{
    return DynamicDowncast<CHarloSystemGroup>(FindOneChild(HarloType::ReplacingSystemGroup));
}

CHarloSystemGroup* CHarloModelData::GetOrAddReplacingSystemGroup()
{
    if (CHarloSystemGroup* g = GetReplacingSystemGroup())
        return g;
    auto* g = new CHarloSystemGroup(HarloType::ReplacingSystemGroup, this);
    g->SetName(QStringLiteral("Replacing ETL SYSTEM Group"));
    // A group added late has missed the earlier EnsureSystemGroups and SetTargetCavity calls, so
    // the lists and both cavity indices are handed over here.
    g->SetSubsystemList(1, &m_subsystems[1]);
    g->SetSubsystemList(2, &m_subsystems[2]);
    g->SetTargetCavity(m_nTargetCavity);
    g->SetSourceCavity(m_nSourceCavity);
    return g;
}

// Can be called repeatedly: groups that exist are kept, and just the list pointers are set again.
void CHarloModelData::EnsureSystemGroups()
{
    if (!GetSystemGroup(kHarloKindStructural))
        new CHarloSystemGroup(HarloType::StructuralSystemGroup, this);
    if (!GetSystemGroup(kHarloKindAcoustic))
        new CHarloSystemGroup(HarloType::AcousticSystemGroup, this);
    // Pointers into this model cannot come from a file, so Serialize relies on this loop after the
    // children have been read.
    for (CHarloSystemGroup* g : {GetSystemGroup(kHarloKindAcoustic), GetSystemGroup(kHarloKindStructural),
                                 GetReplacingSystemGroup()}) {
        if (g) {
            g->SetSubsystemList(1, &m_subsystems[1]);
            g->SetSubsystemList(2, &m_subsystems[2]);
        }
    }
}

// ---------------------------------------------------------------- functions and cases

namespace {

// Lookup and creation both build the name here, which keeps them in agreement: title "Run 1" and
// target "Cabin" give "SPL[Run 1]-Cabin".
QString SplName(const QString& title, const QString& target)
{
    return QStringLiteral("SPL[%1]-%2").arg(title, target);
}

} // namespace

CZoFunc* CHarloModelData::GetSplFunc(int i) const
{
    const CRevoProject* link = GetLink();
    // A target is required here, whereas GetOrAddSplFunc also works without one.
    if (m_nTargetCavity < 0 || !link || i < 0 || i >= link->GetInputPowerFileCount())
        return nullptr;
    return FindFuncByName(SplName(link->GetInputPowerName(i), GetTargetCavityName()), this);
}

CZoFunc* CHarloModelData::GetOrAddSplFunc(int i)
{
    const CRevoProject* link = GetLink();
    if (!link || i < 0 || i >= link->GetInputPowerFileCount())
        return nullptr;
    // Without a target the name ends after the dash; only the old-file conversion makes those.
    const QString name = SplName(link->GetInputPowerName(i), GetTargetCavityName());
    if (CZoFunc* found = FindFuncByName(name, this))
        return found;
    const int count = GetFreqCount();
    auto* func = new CZoFunc(name, count, this, HarloType::SplFunc);
    // The band centres are copied once, at creation; a later change of the band table does not
    // reach an existing function. Without a table count is 0, so the null m_pBands is not touched.
    for (int k = 0; k < count; ++k)
        func->DataIndex(k) = m_pBands->GetFreq(k);
    return func;
}

CZoFunc* CHarloModelData::SetSplFunc(int i, const CZoFunc* func)
{
    const CRevoProject* link = GetLink();
    // The size is compared with the band count before GetOrAddSplFunc runs, so a function of the
    // wrong length does not leave a new empty child behind.
    if (!func || !link || i < 0 || i >= link->GetInputPowerFileCount() || func->GetDataCount() != GetFreqCount())
        return nullptr;
    CZoFunc* target = GetOrAddSplFunc(i);
    // A function found by name may date from a band table of another size, and the loop below
    // would then index past its end.
    if (!target || target->GetDataCount() != func->GetDataCount())
        return nullptr;
    // Just the values are taken over; the index values of the target stay as they are.
    for (int k = 0; k < func->GetDataCount(); ++k)
        target->DataValue(k) = func->DataValue(k);
    return target;
}

CMElement* CHarloModelData::GetCaseData(int i, int caseKind) const
{
    const CRevoProject* link = GetLink();
    // i is an index into the input power files of the link, so without a link there is no case to
    // name.
    if (m_nTargetCavity < 0 || caseKind < 0 || caseKind > 3 || !link || i < 0
        || i >= link->GetInputPowerFileCount())
        return nullptr;
    const QString name = QString::fromLatin1(kCaseFormats[caseKind]).arg(link->GetInputPowerName(i), GetTargetCavityName());
    return FindOneChild(name);
}

CMElement* CHarloModelData::AddCaseData(int i, int caseKind, const CZoVecFunc* values)
{
    const CRevoProject* link = GetLink();
    if (!values || caseKind < 0 || caseKind > 3 || !link || i < 0 || i >= link->GetInputPowerFileCount()
        || values->GetDataCount() != GetFreqCount())
        return nullptr;
    const QString name = QString::fromLatin1(kCaseFormats[caseKind]).arg(link->GetInputPowerName(i), GetTargetCavityName());
    // A case that already has this name is reused and refilled below. The subsystem table and the
    // bands are passed to constructors, so they matter when a new case is made.
    CCasePcData* data = DynamicDowncast<CCasePcData>(FindOneChild(name));
    if (!data) {
        // Stands in when the model has no band table, so that the constructors still get a valid
        // reference. It ends with this block, so a case must not keep its address.
        const COctaveManager noBands;
        const COctaveManager& bands = m_pBands ? *m_pBands : noBands;
        const CZoSubsystemTable& table = values->GetSubsystemTable();
        // Kinds 0 and 1 share one class and tell it which of the two it is. The range check above
        // leaves 3 as the single value for default.
        switch (caseKind) {
        case 0:
        case 1: data = new CCasePcData(caseKind, table, bands, name, kCaseTypes[caseKind], this); break;
        case 2: data = new CCaseTpData(table, bands, name, kCaseTypes[caseKind], this); break;
        default: data = new CCaseApData(table, bands, name, kCaseTypes[caseKind], this); break;
        }
    }
    // Runs for new and reused cases alike, so both end up with the values passed in.
    data->SetValues(*values);
    return data;
}

// ---------------------------------------------------------------- keyed settings

int CHarloModelData::GetEtlSourceModelId() const { return GetStdIntData(this, HarloKey::EtlSourceModelId, -1); }
// These settings are kept in the keyed list, which is archived with the element data, so Serialize
// has no statements of its own for them.
void CHarloModelData::SetEtlSourceModelId(int id) { SetStdIntData(id, this, HarloKey::EtlSourceModelId); }
// Where nothing is stored, the two model ids read as -1 and the int settings below as 0.
int CHarloModelData::GetReplacedBaseModelId() const { return GetStdIntData(this, HarloKey::ReplacedBaseModelId, -1); }
void CHarloModelData::SetReplacedBaseModelId(int id) { SetStdIntData(id, this, HarloKey::ReplacedBaseModelId); }
int CHarloModelData::GetSourceType() const { return GetStdIntData(this, HarloKey::SourceType, 0); }
void CHarloModelData::SetSourceType(int type) { SetStdIntData(type, this, HarloKey::SourceType); }
QString CHarloModelData::GetCorvelProjectFile() const { return GetStdStringData(this, HarloKey::CorvelProjectFile); }
void CHarloModelData::SetCorvelProjectFile(const QString& path) { SetStdStringData(path, this, HarloKey::CorvelProjectFile); }
QString CHarloModelData::GetCorvelHseaModel() const { return GetStdStringData(this, HarloKey::CorvelHseaModel); }
void CHarloModelData::SetCorvelHseaModel(const QString& name) { SetStdStringData(name, this, HarloKey::CorvelHseaModel); }
int CHarloModelData::GetCorvelExteriorEnv() const { return GetStdIntData(this, HarloKey::CorvelExteriorEnv, 0); }
void CHarloModelData::SetCorvelExteriorEnv(int v) { SetStdIntData(v, this, HarloKey::CorvelExteriorEnv); }
QString CHarloModelData::GetQuillProjectFile() const { return GetStdStringData(this, HarloKey::QuillProjectFile); }
void CHarloModelData::SetQuillProjectFile(const QString& path) { SetStdStringData(path, this, HarloKey::QuillProjectFile); }

// ---------------------------------------------------------------- calculation state

void CHarloModelData::AttachCalcThread(std::unique_ptr<IHarloCalcThread> thread)
{
    // The old worker must have ended before the assignment destroys it. Passing null stops and
    // drops the current worker.
    TerminateCalcThread();
    m_pCalcThread = std::move(thread);
}

bool CHarloModelData::IsCalcThreadDone()
{
    if (!m_pCalcThread)
        return true;
    if (m_pCalcThread->IsRunning())
        return false;
    // The query also destroys a finished worker, so a pointer from GetCalcThread is no longer
    // valid once this returns true.
    m_pCalcThread.reset();
    return true;
}

void CHarloModelData::TerminateCalcThread()
{
    if (!m_pCalcThread)
        return;
    // The request has to come before the wait, which blocks until the worker ends. The worker
    // object stays attached until IsCalcThreadDone or AttachCalcThread drops it.
    m_pCalcThread->RequestCancel();
    m_pCalcThread->Wait();
}

int64_t CHarloModelData::GetServerMemory() const
{
    // Loaded once, so the checks and the process id below concern the same connection even if
    // another one is published in between.
    IHarloServerConnection* connection = m_pConnection.load();
    if (m_nCalcState.load() != 3 || !connection || !connection->IsConnected())
        return 0;
    const int64_t pid = connection->GetProcessID();
    if (pid <= 0)
        return 0;
    // Where this file cannot be opened, for example because the process has ended, the result is
    // 0.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The peak resident size stands in for the peak working set.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // "VmHWM:    2048 kB" is cut and simplified to "2048 kB", so kb is 2048 and the result
            // is 2 * 2048 * 1024 = 4194304 bytes.
            const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
            bool ok = false;
            const qint64 kb = parts.value(0).toLongLong(&ok);
            return ok ? 2 * kb * 1024 : 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- archive

namespace {

// The layout is the number of lists, then for each list its string count and its strings.
void SerializeNameLists(CArchive& ar, CZoStringList* lists, int count)
{
    if (ar.IsStoring()) {
        ar << int32_t(count);
        for (int k = 0; k < count; ++k) {
            ar << int32_t(lists[k].GetCount());
            for (const QString& s : lists[k].Items())
                ar << s;
        }
        return;
    }
    const int stored = ReadHarloCount(ar, 4, "name lists");
    // More lists than a model has would misalign everything after them.
    if (stored > count)
        ar.Fail(QStringLiteral("%1 name lists, at most %2 expected").arg(stored).arg(count));
    // A file may hold fewer lists than the model: with 4 stored and 6 expected, lists 4 and 5 are
    // emptied rather than left with their earlier content.
    for (int k = 0; k < count; ++k) {
        CZoStringList read;
        if (k < stored) {
            const int n = ReadHarloCount(ar, 1, "names");
            for (int i = 0; i < n; ++i) {
                QString s;
                ar >> s;
                read.Add(s);
            }
        }
        lists[k] = read;
    }
}

void SerializePlateProps(CArchive& ar, CZoArray<PLATEPROP>& props)
{
    if (ar.IsStoring()) {
        ar << int32_t(props.GetSize());
        for (const PLATEPROP& p : props)
            ar << p.dAreaDensity << p.dThickness << p.dDensity << p.dThickness2;
        return;
    }
    const int n = ReadHarloCount(ar, 32, "plate properties");
    // Read into a local array and moved over at the end, so props keeps its old content until all
    // entries have been read.
    CZoArray<PLATEPROP> read;
    read.SetSize(n);
    for (PLATEPROP& p : read)
        ar >> p.dAreaDensity >> p.dThickness >> p.dDensity >> p.dThickness2;
    props = std::move(read);
}

} // namespace

// The order of the statements is the file format. A new field needs a higher kSchema, and its read
// must depend on s so that older files skip it.
void CHarloModelData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The groups are children and go into the file with CMElement::Serialize at the end, so
        // missing ones are created before anything is written.
        EnsureSystemGroups();
        if (GetID() != HarloType::Model)
            m_nCalcLevelLimit = 2;
        ar << kSchema << int32_t(m_nModelId) << int32_t(m_nDisplayOrder) << m_strComment;
        SerializeLevelMatrix(ar, m_levels);
        // Holds the place of the band range of older files; the current range is in the keyed
        // list. The reader takes two ints here in each schema, so they must still be written.
        ar << int32_t(0) << int32_t(999);
        // Without a band table, -1 and two zeros keep the layout; the reader passes them to
        // CreateOctaveManager as they stand.
        if (m_pBands)
            ar << int32_t(m_pBands->GetDomainType()) << m_pBands->GetStartFreq() << m_pBands->GetEndFreq();
        else
            ar << int32_t(-1) << 0.0 << 0.0;
        SerializeSubsystemList(ar, m_subsystems[1]);
        SerializeSubsystemList(ar, m_subsystems[2]);
        SerializeCavityFaces(ar, m_cavityFaces, true);
        // The reader takes list 2 first and the other two from schema 9 on, so the order 2, 0, 1
        // is fixed. The same holds for 0, 2, 1 in the next loop.
        for (int list : {2, 0, 1})
            SerializePartsGroupList(ar, m_partsGroups[list]);
        for (int list : {0, 2, 1})
            SerializeEtlPartsList(ar, m_etlParts[list]);
        SerializeNameLists(ar, m_nameLists, kNameListCount);
        m_calcTexts.Serialize(ar);
        for (CZoStringList& l : m_partEntries)
            l.Serialize(ar);
        SerializeIntArray(ar, m_etlPartFlags);
        SerializePlateProps(ar, m_plateProps);
        CMElement::Serialize(ar); // the keyed list travels with the element data
        return;
    }

    const uint8_t s = ReadHarloSchemaByte(ar, kSchema, "CHarloModelData");
    int32_t id = 0;
    int32_t order = 0;
    ar >> id >> order >> m_strComment;
    m_nModelId = id;
    m_nDisplayOrder = order;
    // Levels come in three forms: a single int below schema 6, which ConvertOldLevelsAndNames
    // places later, one int per cavity in schema 6, and the whole matrix from schema 7 on.
    if (s < 6) {
        int32_t level = -1;
        ar >> level;
        m_nOldLevel = level;
    } else if (s == 6) {
        const int n = ReadHarloCount(ar, 4, "model levels");
        LevelMatrix levels;
        GrowLevelMatrix(levels, n);
        for (int i = 0; i < n; ++i) {
            int32_t v = 0;
            ar >> v;
            // Schema 6 knows no separate sources, so its levels go on the diagonal: 4 and 1 become
            // levels[0][0] = 4 and levels[1][1] = 1.
            levels[i][i] = v;
        }
        m_levels = std::move(levels);
    } else {
        SerializeLevelMatrix(ar, m_levels);
    }
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    ar >> rangeStart >> rangeEnd;
    m_nOldRangeStart = rangeStart;
    m_nOldRangeEnd = rangeEnd;
    int32_t domain = -1;
    double first = 0.0;
    double last = 0.0;
    ar >> domain >> first >> last;
    CreateOctaveManager(domain, first, last);
    SerializeSubsystemList(ar, m_subsystems[1]);
    SerializeSubsystemList(ar, m_subsystems[2]);
    // Saving passes true here. For files below schema 13 the argument is false, and
    // MoveStructuralFaceFlags sets nFlag at the end.
    SerializeCavityFaces(ar, m_cavityFaces, s >= 13);
    SerializePartsGroupList(ar, m_partsGroups[2]);
    if (s >= 9) {
        SerializePartsGroupList(ar, m_partsGroups[0]);
        SerializePartsGroupList(ar, m_partsGroups[1]);
    } else {
        // Such a file has just list 2, which also serves as list 0. Each record is copied, since
        // with shared pointers a change in one list would show in the other.
        m_partsGroups[0].RemoveAll();
        for (int i = 0; i < m_partsGroups[2].GetSize(); ++i)
            m_partsGroups[0].Add(new TAG_PARTSGROUP(*m_partsGroups[2].GetAt(i)));
        m_partsGroups[1].RemoveAll();
    }
    for (int list : {0, 2, 1})
        SerializeEtlPartsList(ar, m_etlParts[list]);
    SerializeNameLists(ar, m_nameLists, kNameListCount);
    if (s >= 2)
        m_calcTexts.Serialize(ar);
    if (s >= 12) {
        for (CZoStringList& l : m_partEntries)
            l.Serialize(ar);
    }
    if (s >= 8) {
        SerializeIntArray(ar, m_etlPartFlags);
    } else {
        // Gives one flag for each record of ETL parts list 0, so those lists must have been read
        // before. Emptying first keeps earlier flags from surviving the resize.
        m_etlPartFlags.RemoveAll();
        m_etlPartFlags.SetSize(m_etlParts[0].GetSize());
    }
    if (s >= 11)
        SerializePlateProps(ar, m_plateProps);
    else
        m_plateProps.RemoveAll();
    // The link and the groups are children and exist from here on. The conversions below look them
    // up, so they cannot move above this call.
    CMElement::Serialize(ar);

    // The keyed list came with the element data, so the old band range is applied after it.
    if (s < 10) {
        // The old file has one range for both kinds. A negative limit makes SetFreqRange leave the
        // keys alone.
        SetFreqRange(kHarloKindAcoustic, m_nOldRangeStart, m_nOldRangeEnd);
        SetFreqRange(kHarloKindStructural, m_nOldRangeStart, m_nOldRangeEnd);
    }
    EnsureSystemGroups();
    // The limit is not in the file, so loading sets it again as saving does.
    if (GetID() != HarloType::Model)
        m_nCalcLevelLimit = 2;
    const CRevoProject* link = GetLink();
    // For these files the progress level follows from the content: input power files raise it to
    // 40, and with an enabled acoustic SYSTEM as well to 70.
    if (s < 4 && link && link->GetInputPowerFileCount() > 0) {
        const CHarloSystemGroup* ac = GetSystemGroup(kHarloKindAcoustic);
        RaiseProgressLevel(this, ac && ac->GetEnabledSystemCount() > 0 ? 70 : 40);
    }
    if (s < 6)
        ConvertOldLevelsAndNames(s);
    // A child "SPL[Run 1]" becomes "SPL[Run 1]-Cabin" when the main target is "Cabin". That is the
    // form SplName builds, without which GetSplFunc would not find it.
    if (s < 5 && link) {
        for (CMElement* child : GetChildren()) {
            if (child->GetID() == HarloType::SplFunc)
                child->SetName(QStringLiteral("%1-%2").arg(child->GetName(), link->GetMainTargetCavity()));
        }
    }
    if (s < 13)
        MoveStructuralFaceFlags();
}

void CHarloModelData::ConvertOldLevelsAndNames(int schema)
{
    const CRevoProject* link = GetLink();
    CHarloSystemGroup* ac = GetSystemGroup(kHarloKindAcoustic);
    if (!link || !ac)
        return;
    const QString t = link->GetMainTargetCavity();
    // The group is renamed even if the cavity is not found below; the levels and the SYSTEM
    // children are then left alone.
    ac->SetName(t);
    const int ti = FindSubsystem(t, 2);
    if (ti < 0)
        return;
    const int c = m_subsystems[2].GetSize();
    m_levels.RemoveAll();
    GrowLevelMatrix(m_levels, c);
    // The one old level belonged to the main target without a source, hence the diagonal: with
    // index 2 it goes to m_levels[2][2].
    m_levels[ti][ti] = m_nOldLevel;
    // The renaming and the SYSTEM levels below apply to schemas under 5.
    if (schema == 5)
        return;
    const struct {
        const char* oldName;
        const char* format;
    } renames[] = {{"SYSTEM ETL (F)", "SYSTEM ETL (F) - %1"},
                   {"SYSTEM ETL", "SYSTEM ETL - %1"},
                   {"Parts ETL", "Parts ETL - %1"},
                   {"Mirel Data", "Mirel Data - %1"}};
    // Children with fixed names get the target appended, so "Parts ETL" becomes "Parts ETL -
    // Cabin". HasFlankingSystemEtl searches for the names in this form.
    for (int i = 0; i < ac->GetSystemCount(); ++i) {
        CHarloSystem* system = ac->GetSystem(i);
        for (const auto& r : renames) {
            if (CMElement* e = system->FindOneChild(QString::fromLatin1(r.oldName)))
                e->SetName(QString::fromLatin1(r.format).arg(t));
        }
        LevelMatrix levels;
        GrowLevelMatrix(levels, c);
        // The old level of the SYSTEM goes to the same diagonal cell as that of the model.
        levels[ti][ti] = system->GetOldLevel();
        system->GetLevelMatrix() = std::move(levels);
    }
}

void CHarloModelData::MoveStructuralFaceFlags()
{
    // All flags start at 0, so afterwards nFlag is 1 exactly for the faces that some structural
    // SYSTEM lists.
    for (int i = 0; i < m_cavityFaces.GetSize(); ++i)
        m_cavityFaces.GetAt(i)->nFlag = 0;
    CHarloSystemGroup* st = GetSystemGroup(kHarloKindStructural);
    for (int i = 0; st && i < st->GetSystemCount(); ++i) {
        TagCavityFaceList& own = st->GetSystem(i)->GetCavityFaceList();
        for (int k = 0; k < own.GetSize(); ++k) {
            // Faces are matched by nFaceIndex, not by position. The search goes on after a hit,
            // and an index without a face in the model has no effect.
            for (int f = 0; f < m_cavityFaces.GetSize(); ++f) {
                if (m_cavityFaces.GetAt(f)->nFaceIndex == own.GetAt(k)->nFaceIndex)
                    m_cavityFaces.GetAt(f)->nFlag = 1;
            }
        }
        // The flags now carry this information, so the list of the SYSTEM is emptied once all its
        // entries have been looked up.
        own.RemoveAll();
    }
}

CArchive& operator>>(CArchive& ar, CHarloModelData*& model)
{
    // The allow list names this one class for the object that is read.
    model = ar.ReadObjectAs<CHarloModelData>(CClassAllowList{RUNTIME_CLASS(CHarloModelData)});
    return ar;
}
