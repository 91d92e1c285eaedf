/*
 * Runs a child list in which SYSTEMs may stand among other elements: it counts, finds, adds and
 * sorts them. The group keeps its own copy of the three list pointers and the two cavity indices;
 * each setter stores there first and then passes the value to the SYSTEMs present, and AddSystem
 * reads the copy so that a later SYSTEM starts in the same state. Two kinds of index are in use:
 * GetSystem takes a position among SYSTEMs, while FindSystemIndex returns one among all children.
 */
#include "core/CHarloSystemGroup.h"

#include "core/CHarloSystem.h"
#include "core/HarloIds.h"
#include "core/HarloSchemaByte.h"
#include "element/CZoStringList.h"

#include <algorithm>
#include <set>

IMPLEMENT_SERIAL(CHarloSystemGroup, CMElement)

bool IsSystemElement(const CMElement* element)
{
    return element
        && (element->GetID() == HarloType::AcousticSystem || element->GetID() == HarloType::StructuralSystem);
}

namespace {

// Both the type ID and the class must fit; a child that fails either test gives null, and the
// loops below skip it.
CHarloSystem* AsSystem(CMElement* element)
{
    return IsSystemElement(element) ? DynamicDowncast<CHarloSystem>(element) : nullptr;
}

QString GroupNameOfType(int type)
{
    if (type == HarloType::StructuralSystemGroup)
        return QStringLiteral("SYSTEM Group (ST)");
    if (type == HarloType::AcousticSystemGroup)
        return QStringLiteral("SYSTEM Group (AC)");
    return QStringLiteral("SYSTEM Group");
}

} // namespace

CHarloSystemGroup::CHarloSystemGroup() = default;

CHarloSystemGroup::CHarloSystemGroup(int type, CMElement* parent)
    : CMElement(GroupNameOfType(type), parent, type)
    , m_nType(type)
{
}

int CHarloSystemGroup::GetSystemCount() const
{
    int n = 0;
    for (CMElement* child : GetChildren())
        n += AsSystem(child) ? 1 : 0;
    return n;
}

CHarloSystem* CHarloSystemGroup::GetSystem(int i) const
{
    if (i < 0)
        return nullptr;
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child)) {
            if (i-- == 0)
                return system;
        }
    }
    return nullptr;
}

int CHarloSystemGroup::GetEnabledSystemCount() const
{
    int n = 0;
    for (CMElement* child : GetChildren()) {
        const CHarloSystem* system = AsSystem(child);
        n += (system && system->IsEnabled()) ? 1 : 0;
    }
    return n;
}

CHarloSystem* CHarloSystemGroup::GetEnabledSystem(int i) const
{
    const int index = GetEnabledSystemIndex(i);
    return index < 0 ? nullptr : GetSystem(index);
}

// Other elements do not advance the position, so the result can go straight to GetSystem. With
// SYSTEMs on, off, on and i = 1, the first lowers i to 0, the second only advances the position,
// and the third returns 2.
int CHarloSystemGroup::GetEnabledSystemIndex(int i) const
{
    if (i < 0)
        return -1;
    int position = 0;
    for (CMElement* child : GetChildren()) {
        const CHarloSystem* system = AsSystem(child);
        if (!system)
            continue;
        // The order of the two tests matters: i is lowered only for an enabled SYSTEM.
        if (system->IsEnabled() && i-- == 0)
            return position;
        ++position;
    }
    return -1;
}

// The result fits GetChild; it fits GetSystem only while no other element stands before the match.
int CHarloSystemGroup::FindSystemIndex(const QString& name) const
{
    for (int i = 0; i < GetChildCount(); ++i) {
        if (GetChild(i)->GetName() == name)
            return i;
    }
    return -1;
}

CHarloSystem* CHarloSystemGroup::FindSystem(const QString& name) const
{
    const int i = FindSystemIndex(name);
    return i < 0 ? nullptr : DynamicDowncast<CHarloSystem>(GetChild(i));
}

CMElement* CHarloSystemGroup::AddSystem(const QString& name, int kind)
{
    // A null name skips the search, so each such call makes a new SYSTEM. A match is returned as
    // it is, whatever its type, and `kind` is then ignored.
    if (!name.isNull()) {
        const int existing = FindSystemIndex(name);
        if (existing >= 0)
            return GetChild(existing);
    }
    const int type = IsStructuralKind(kind) ? HarloType::StructuralSystem : HarloType::AcousticSystem;
    auto* system = new CHarloSystem(name, type, this);
    for (int i = 0; i < 3; ++i)
        system->SetSubsystemList(i, m_pSubsystems[i]);
    if (m_pSubsystems[2])
        GrowLevelMatrices(m_pSubsystems[2]->GetSize());
    system->SetTargetCavity(m_nTargetCavity);
    system->SetSourceCavity(m_nSourceCavity);
    return system;
}

// Only the pointer is kept, so the list must outlive its use here and in the SYSTEMs. Null
// detaches the list but leaves the level matrices at their size.
void CHarloSystemGroup::SetSubsystemList(int index, TagSubsystemList* list)
{
    if (index < 0 || index > 2)
        return;
    m_pSubsystems[index] = list;
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child))
            system->SetSubsystemList(index, list);
    }
    if (index == 2 && list)
        GrowLevelMatrices(list->GetSize());
}

TagSubsystemList* CHarloSystemGroup::GetSubsystemList(int index) const
{
    return index >= 0 && index <= 2 ? m_pSubsystems[index] : nullptr;
}

void CHarloSystemGroup::GrowLevelMatrices(int n)
{
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child))
            system->GrowLevelMatrix(n);
    }
}

void CHarloSystemGroup::ClearMarks()
{
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child))
            system->SetMark(0);
    }
}

void CHarloSystemGroup::SetTargetCavity(int i)
{
    m_nTargetCavity = i;
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child))
            system->SetTargetCavity(i);
    }
}

void CHarloSystemGroup::SetSourceCavity(int i)
{
    m_nSourceCavity = i;
    for (CMElement* child : GetChildren()) {
        if (CHarloSystem* system = AsSystem(child))
            system->SetSourceCavity(i);
    }
}

void CHarloSystemGroup::SortByName()
{
    CMElement::SortByName();
    // Non-SYSTEM children go behind the SYSTEMs, keeping their relative order.
    const std::vector<CMElement*> children = GetChildren();
    // The loop walks a copy because MoveChild reorders the real list. From x, A, y, B it moves A
    // to 0 and B to 1, which gives A, B, x, y.
    int next = 0;
    for (CMElement* child : children) {
        if (IsSystemElement(child)) {
            MoveChild(IndexOfChild(child), next);
            ++next;
        }
    }
}

int CHarloSystemGroup::GetGroupNames(CZoStringList& out) const
{
    out.Clear();
    for (int i = 0; i < GetSystemCount(); ++i) {
        const QString name = GetSystem(i)->GetGroupName();
        if (!name.isNull() && out.GetIndex(name) < 0)
            out.Add(name);
    }
    return out.GetCount();
}

int CHarloSystemGroup::GetSystemsOfGroup(const QString& name, CZoArray<int>& out) const
{
    out.RemoveAll();
    for (int i = 0; i < GetSystemCount(); ++i) {
        const QString group = GetSystem(i)->GetGroupName();
        // Qt treats a null and an empty string as equal, so without the null test an empty `name`
        // would match ungrouped SYSTEMs.
        if (!group.isNull() && group == name)
            out.Add(i);
    }
    return out.GetSize();
}

// With Group1 and Group3 in use the result is Group2. Nothing is reserved: a second call gives the
// same name until a SYSTEM takes it.
QString CHarloSystemGroup::NewGroupName() const
{
    std::set<QString> used;
    for (int i = 0; i < GetSystemCount(); ++i)
        used.insert(GetSystem(i)->GetGroupName());
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Group%1").arg(n);
        if (!used.count(name))
            return name;
    }
}

void CHarloSystemGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSchema;
        CMElement::Serialize(ar);
        return;
    }
    ReadHarloSchemaByte(ar, kSchema, "CHarloSystemGroup");
    CMElement::Serialize(ar);
    // The type is not stored separately but taken from the element ID, so this must follow the
    // base read. Lists and cavities are not archived here; a newly loaded group needs its setters
    // called again.
    m_nType = GetID();
}

CArchive& operator>>(CArchive& ar, CHarloSystemGroup*& group)
{
    group = ar.ReadObjectAs<CHarloSystemGroup>(CClassAllowList{RUNTIME_CLASS(CHarloSystemGroup)});
    return ar;
}
