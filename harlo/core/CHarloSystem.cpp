/*
 * Holds one system of a model: its panels, part lists, parts groups and calculated ETL functions,
 * with a matrix of the level reached for each pair of target and source cavity. The ETL functions
 * are children found by name, and the name is built from the selected cavities, so the cavity list
 * and both indices must be set before a lookup. A source index below 0 means that no source is
 * chosen, and the matrix then uses the diagonal cell of the target. GetCalculatedLevel weighs the
 * matrix against the functions that hold children, while ResetLevels resets the matrix and can
 * empty the results too. Serialize reads several older layouts, in which fields are missing or
 * differ.
 */
#include "core/CHarloSystem.h"

#include "core/CEtlFunc.h"
#include "core/CMirelData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloIds.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"

IMPLEMENT_SERIAL(CHarloSystem, CMElement)

namespace {

/// Fills the "%s" of a fixed name format in order with the given texts.
QString FormatName(const char* format, const QString& a, const QString& b = QString())
{
    QString out = QString::fromLatin1(format);
    const qsizetype first = out.indexOf(QStringLiteral("%s"));
    if (first >= 0) {
        out.replace(first, 2, a);
        // The search resumes behind the inserted text, so a "%s" inside a cavity name is not
        // filled. "%s from %s" with A and B becomes "A from B"; a format with one place ignores b.
        const qsizetype second = out.indexOf(QStringLiteral("%s"), first + a.size());
        if (second >= 0)
            out.replace(second, 2, b);
    }
    return out;
}

QString CavityName(const TagSubsystemList* cavities, int i)
{
    if (!cavities || i < 0 || i >= cavities->GetSize())
        return QString();
    return cavities->GetAt(i)->strName;
}

/// A band without a level, as every reader of the ETLs takes it.
constexpr double kNoValue = -307.0;

bool HasChildren(const CMElement* e)
{
    return e && e->GetChildCount() > 0;
}

/// Every band of the function without a level.
void ClearValues(CZoFunc* f)
{
    // Testing f in the loop condition makes null do nothing, which ResetLevels needs for children
    // that are not functions.
    for (int i = 0; f && i < f->GetDataCount(); ++i)
        f->DataValue(i) = kNoValue;
}

/// The function of that name under `parent`, made without a level in any band when missing.
CZoFunc* GetOrAddFuncWithoutValues(const QString& name, int type, CMElement* parent, const COctaveManager* bands)
{
    // An existing function is returned before ClearValues can run, so its calculated levels
    // survive.
    if (CZoFunc* found = FindFuncByName(name, parent))
        return found;
    CZoFunc* made = GetOrAddEtlFunc(name, type, parent, bands);
    ClearValues(made);
    return made;
}

} // namespace

void GrowLevelMatrix(LevelMatrix& m, int n)
{
    if (m.GetSize() >= n)
        return;
    const int old = m.GetSize();
    m.SetSize(n);
    for (int r = 0; r < n; ++r) {
        // The old row length must be taken before SetSize. Growing from 2 by 2 to 3 by 3 keeps the
        // four old cells and sets the five new ones to -1, not calculated.
        const int kept = r < old ? m[r].GetSize() : 0;
        m[r].SetSize(n);
        for (int c = kept; c < n; ++c)
            m[r][c] = -1;
    }
}

CHarloSystem::CHarloSystem() = default;

CHarloSystem::CHarloSystem(const QString& name, int type, CMElement* parent)
    : CMElement(name, parent, type)
{
}

CHarloSystem::~CHarloSystem()
{
    // Parts groups are made without a parent and live only in this list, so they have to be
    // deleted here.
    m_partsGroups.Clear(true);
}

bool CHarloSystem::IsStructural() const
{
    return GetID() == HarloType::StructuralSystem;
}

void CHarloSystem::AddPanel(int position)
{
    if (m_panels.Find(position) < 0)
        m_panels.Add(position);
}

void CHarloSystem::ClearPartLists()
{
    for (TagEtlPartsList& list : m_etlParts)
        list.RemoveAll();
    m_intList.RemoveAll();
    m_partRefAreas.RemoveAll();
}

TAG_PARTREFAREA* CHarloSystem::FindPartRefArea(const QString& partName) const
{
    for (int i = 0; i < m_partRefAreas.GetSize(); ++i) {
        if (m_partRefAreas.GetAt(i)->strPartName == partName)
            return m_partRefAreas.GetAt(i);
    }
    return nullptr;
}

QString CHarloSystem::GetGroupName() const
{
    return GetStdStringData(this, HarloKey::SystemGroupName, QString());
}

void CHarloSystem::SetGroupName(const QString& name)
{
    // Null removes the key, while an empty but non-null name is stored. GetGroupName returns a
    // null string when the key is absent.
    if (name.isNull())
        RemoveStdData(this, HarloKey::SystemGroupName);
    else
        SetStdStringData(name, this, HarloKey::SystemGroupName);
}

CTakPartsGroup* CHarloSystem::GetPartsGroup() const
{
    for (CMElement* e : m_partsGroups) {
        if (e->GetID() == HarloType::PartsGroup)
            return DynamicDowncast<CTakPartsGroup>(e);
    }
    return nullptr;
}

CTakPartsGroup* CHarloSystem::GetOrAddPartsGroup()
{
    if (CTakPartsGroup* group = GetPartsGroup())
        return group;
    auto* group = new CTakPartsGroup(QStringLiteral("Parts"), nullptr, HarloType::PartsGroup);
    m_partsGroups.Add(group);
    return group;
}

void CHarloSystem::SetSubsystemList(int index, TagSubsystemList* list)
{
    // The list is borrowed, and the destructor does not free it. Slot 2 must hold the cavity list,
    // because the target and source names are read from there. Other indices are ignored.
    if (index >= 0 && index <= 2)
        m_pSubsystems[index] = list;
}

TagSubsystemList* CHarloSystem::GetSubsystemList(int index) const
{
    return index >= 0 && index <= 2 ? m_pSubsystems[index] : nullptr;
}

QString CHarloSystem::GetTargetCavityName() const
{
    return CavityName(m_pSubsystems[2], m_nTargetCavity);
}

QString CHarloSystem::GetSourceCavityName() const
{
    return CavityName(m_pSubsystems[2], m_nSourceCavity);
}

QString CHarloSystem::MakeEtlName(const char* formatNoSource, const char* formatWithSource) const
{
    const QString target = GetTargetCavityName();
    // Index 0 is a valid source, and a source equal to the target also takes the pair format. The
    // result serves as the lookup key, so after a cavity is renamed, functions stored under the
    // old name are no longer found.
    if (m_nSourceCavity >= 0)
        return FormatName(formatWithSource, target, GetSourceCavityName());
    // Without a target (only the old-file conversion creates functions then) the text stays empty.
    return FormatName(formatNoSource, target);
}

CZoFunc* CHarloSystem::GetSystemEtl(bool flanking) const
{
    // Without a target the name would lack its cavity, so the lookup gives up here.
    // GetOrAddSystemEtl has no such test and goes on to create or find the function by that name.
    if (m_nTargetCavity < 0)
        return nullptr;
    return FindFuncByName(flanking ? MakeEtlName(EtlName::FlankingEtl, EtlName::FlankingEtlPair)
                                   : MakeEtlName(EtlName::SystemEtl, EtlName::SystemEtlPair),
                          this);
}

CZoFunc* CHarloSystem::GetOrAddSystemEtl(bool flanking, const COctaveManager* bands)
{
    if (CZoFunc* f = GetSystemEtl(flanking))
        return f;
    const QString name = flanking ? MakeEtlName(EtlName::FlankingEtl, EtlName::FlankingEtlPair)
                                  : MakeEtlName(EtlName::SystemEtl, EtlName::SystemEtlPair);
    return GetOrAddEtlFunc(name, HarloType::EtlFunc, this, bands);
}

namespace {

struct PartsEtlForm {
    const char* format;
    int type;
};

PartsEtlForm PartsEtlFormOf(int kind)
{
    switch (kind) {
    case 1: return {EtlName::PartsEtlBase, HarloType::PartsEtlBase};
    case 2: return {EtlName::PartsEtlAc, HarloType::PartsEtlAc};
    default: return {EtlName::PartsEtl, HarloType::EtlFunc};
    }
}

} // namespace

CZoFunc* CHarloSystem::GetPartsEtl(int kind) const
{
    if (m_nTargetCavity < 0)
        return nullptr;
    // The pair format is the same for every kind, so with a source chosen kinds 0, 1 and 2 all
    // lead to one function.
    return FindFuncByName(MakeEtlName(PartsEtlFormOf(kind).format, EtlName::PartsEtlPair), this);
}

CZoFunc* CHarloSystem::GetOrAddPartsEtl(const COctaveManager* bands, int kind)
{
    if (CZoFunc* f = GetPartsEtl(kind))
        return f;
    const PartsEtlForm form = PartsEtlFormOf(kind);
    // The type follows the name: as all kinds share one pair function, it gets the general type
    // whichever kind asks first.
    const int type = m_nSourceCavity >= 0 ? HarloType::EtlFunc : form.type;
    // Its own values are the level-3 ETL, which only a level-3 calculation writes: until then
    // it has none (a run to level 2 makes it too).
    return GetOrAddFuncWithoutValues(MakeEtlName(form.format, EtlName::PartsEtlPair), type, this, bands);
}

CZoFunc* CHarloSystem::GetMiddleTargetEtls() const
{
    if (m_nTargetCavity < 0)
        return nullptr;
    return FindFuncByName(FormatName(EtlName::MiddleTargetEtls, GetTargetCavityName()), this);
}

CZoFunc* CHarloSystem::GetOrAddMiddleTargetEtls(const COctaveManager* bands)
{
    if (CZoFunc* f = GetMiddleTargetEtls())
        return f;
    // A group of the middle targets' ETLs: no level of its own.
    return GetOrAddFuncWithoutValues(FormatName(EtlName::MiddleTargetEtls, GetTargetCavityName()), HarloType::EtlFunc,
                                     this, bands);
}

CMirelData* CHarloSystem::GetMirelData() const
{
    if (m_nTargetCavity < 0)
        return nullptr;
    return DynamicDowncast<CMirelData>(FindOneChild(FormatName(EtlName::MirelData, GetTargetCavityName())));
}

CMirelData* CHarloSystem::GetOrAddMirelData()
{
    if (CMirelData* m = GetMirelData())
        return m;
    const QString name = FormatName(EtlName::MirelData, GetTargetCavityName());
    // GetMirelData returns null without a target even if the element exists, so this second search
    // by name prevents a duplicate.
    if (auto* found = DynamicDowncast<CMirelData>(FindOneChild(name)))
        return found;
    return new CMirelData(name, HarloType::MirelData, this);
}

namespace {

CMElement* MirelPartFuncBelow(const CMElement* start, const QString& name, int type)
{
    // Walks down through a child of type 1, then one of type 3, then one of the requested type,
    // and matches the name there. A missing step leaves e null for the remaining ones.
    const CMElement* e = start ? start->FindOneChild(1) : nullptr;
    e = e ? e->FindOneChild(3) : nullptr;
    e = e ? e->FindOneChild(type) : nullptr;
    return FindChildByUntaggedName(e, name);
}

} // namespace

CMElement* CHarloSystem::GetMirelPartFunc(const QString& name, int type) const
{
    return MirelPartFuncBelow(GetMirelData(), name, type);
}

CMElement* CHarloSystem::GetMirelCasePartFunc(const QString& caseName, const QString& name, int type) const
{
    const CMirelData* mirel = GetMirelData();
    // A case is a named child of the analysis data and is searched by the same steps, so the walk
    // just starts one level deeper.
    return MirelPartFuncBelow(mirel ? mirel->FindOneChild(caseName) : nullptr, name, type);
}

// The member hides the free function of the same name, so its calls need the leading "::".
void CHarloSystem::GrowLevelMatrix(int n)
{
    ::GrowLevelMatrix(m_levels, n);
}

const int* CHarloSystem::PairCell() const
{
    if (m_nTargetCavity < 0)
        return nullptr;
    // Target 2 without a source uses cell [2][2], and with source 0 cell [2][0]. A source equal to
    // the target therefore shares its cell with the case of no source.
    const int source = m_nSourceCavity >= 0 ? m_nSourceCavity : m_nTargetCavity;
    if (m_nTargetCavity >= m_levels.GetSize() || source >= m_levels[m_nTargetCavity].GetSize())
        return nullptr;
    return &m_levels[m_nTargetCavity][source];
}

int CHarloSystem::GetCalculatedLevel() const
{
    if (m_nTargetCavity < 0)
        return -1;
    const int* cell = PairCell();
    int level = cell ? *cell : -1;
    // Functions with children can raise the recorded level but not lower it. From -1, a filled
    // flanking ETL gives 1, a filled system ETL lifts that to 2, and a filled parts ETL returns 3.
    // A recorded 4 passes all three tests unchanged.
    if (level <= 1 && HasChildren(GetSystemEtl(true)))
        level = 1;
    if (level <= 2 && HasChildren(GetSystemEtl(false)))
        level = 2;
    if (level <= 3 && HasChildren(GetPartsEtl(0)))
        return 3;
    // Level 5 is the analysis' results: a tree emptied when lower levels were cleared is none.
    if (level < 5 || HasChildren(GetMirelData()))
        return level;
    return 4;
}

void CHarloSystem::SetCalculatedLevel(int level)
{
    if (m_nTargetCavity < 0)
        return;
    const int source = m_nSourceCavity >= 0 ? m_nSourceCavity : m_nTargetCavity;
    // The group keeps the matrix as large as the cavity list; a stray index still must not write out of range.
    ::GrowLevelMatrix(m_levels, std::max(m_nTargetCavity, source) + 1);
    // Pairs are directed: target 1 with source 3 needs at least 4 rows and columns and writes
    // [1][3], leaving [3][1] alone.
    m_levels[m_nTargetCavity][source] = level;
}

void CHarloSystem::ResetLevels(int level, bool keepAnalysis)
{
    // Only -1 empties the results; another level just overwrites the cells.
    if (level == -1) {
        for (CMElement* child : GetChildren()) {
            if (child->GetID() != 0 && child->GetID() != 1)
                continue;
            // The analysis tree can stay, but its cells are still reset below, so
            // GetCalculatedLevel no longer reports 5 for it.
            if (keepAnalysis && DynamicDowncast<CMirelData>(child))
                continue;
            child->RemoveAll();
            // The functions stay (windows may show them) but hold no result: a run to a lower
            // level must not leave a higher level's figures behind, and 0 would read as 0 dB in
            // the summary, the sheets and the workbooks. A parts ETL made anew has none either,
            // so a recalculation leaves what a first calculation leaves.
            ClearValues(DynamicDowncast<CZoFunc>(child));
        }
    }
    // Applies to all cavity pairs, not just the selected one.
    for (CZoArray<int>& row : m_levels) {
        for (int& cell : row)
            cell = level;
    }
}

void CHarloSystem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema << int32_t(m_nEnabled);
        SerializeLevelMatrix(ar, m_levels);
        SerializeIntArray(ar, m_panels);
        // This order belongs to the file format and must match the one used for reading.
        for (int list : {0, 3, 2, 1})
            SerializeEtlPartsList(ar, m_etlParts[list]);
        SerializeIntArray(ar, m_intList);
        SerializePartRefAreaList(ar, m_partRefAreas);
        ar << int32_t(m_partsGroups.GetSize());
        // The groups are not children, so the base class would not write them.
        for (CMElement* group : m_partsGroups)
            ar.WriteObject(group);
        SerializeSystemCavityFaces(ar, m_cavityFaces);
        CMElement::Serialize(ar);
        return;
    }

    const uint8_t schema = ReadHarloSchemaByte(ar, kSchema, "CHarloSystem");
    int32_t enabled = 0;
    ar >> enabled;
    m_nEnabled = enabled;
    // Schemas below 3 hold one or two integers and an array that are read only to keep the stream
    // in step. Returning early leaves the levels and part lists as they are.
    if (schema < 3) {
        int32_t ignored = 0;
        ar >> ignored;
        if (schema >= 2)
            ar >> ignored;
        SerializeIntArray(ar, m_panels);
        CZoArray<int> dropped;
        SerializeIntArray(ar, dropped);
        CMElement::Serialize(ar);
        return;
    }

    if (schema >= 8) {
        SerializeLevelMatrix(ar, m_levels);
    } else if (schema == 7) {
        const int n = ReadHarloCount(ar, 4, "SYSTEM levels");
        // Schema 7 has one level per cavity, which belongs on the diagonal: levels 3 and 1 become
        // [0][0] = 3 and [1][1] = 1, and the rest stays -1. The local matrix replaces m_levels
        // only once it is read completely.
        LevelMatrix levels;
        ::GrowLevelMatrix(levels, n);
        for (int i = 0; i < n; ++i) {
            int32_t v = 0;
            ar >> v;
            levels[i][i] = v;
        }
        m_levels = std::move(levels);
    } else {
        // Schemas 3 to 6 have a single level for the whole system. It is kept apart in
        // m_nOldLevel, and the matrix is not touched.
        int32_t oldLevel = -1;
        int32_t mark = 0;
        ar >> oldLevel >> mark;
        m_nOldLevel = oldLevel;
        m_nMark = mark;
    }
    SerializeIntArray(ar, m_panels);
    for (int list : {0, 3, 2, 1})
        SerializeEtlPartsList(ar, m_etlParts[list]);
    SerializeIntArray(ar, m_intList);
    if (schema >= 5)
        SerializePartRefAreaList(ar, m_partRefAreas);
    if (schema >= 9) {
        const int n = ReadHarloCount(ar, 1, "parts groups");
        CMElementList groups;
        try {
            for (int i = 0; i < n; ++i) {
                CTakPartsGroup* group = ar.ReadObjectAs<CTakPartsGroup>(CClassAllowList{RUNTIME_CLASS(CTakPartsGroup)});
                if (!group)
                    ar.Fail(QStringLiteral("an empty parts group of SYSTEM"));
                groups.Add(group);
            }
        } catch (...) {
            // Nobody else owns the groups read so far, so they are deleted before the error
            // travels on; m_partsGroups is still unchanged then.
            groups.Clear(true);
            throw;
        }
        // The previous groups must be deleted before the assignment overwrites their pointers.
        // Afterwards the member owns the new ones, which relies on the local list not deleting
        // them at the end of the block.
        m_partsGroups.Clear(true);
        m_partsGroups = groups;
    }
    if (schema >= 10)
        SerializeSystemCavityFaces(ar, m_cavityFaces);
    CMElement::Serialize(ar);
}

CArchive& operator>>(CArchive& ar, CHarloSystem*& system)
{
    system = ar.ReadObjectAs<CHarloSystem>(CClassAllowList{RUNTIME_CLASS(CHarloSystem)});
    return ar;
}
