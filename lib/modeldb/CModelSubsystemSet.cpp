/*
 * Holds the shells, cavities and faces of a model as one mixed child list and answers lookups by
 * type, name, number and kind. Without an index, lookups scan the children or use the name cache.
 * An outermost CIndexScope builds an Index in one pass, and subsystem, face number and face list
 * queries then read from it until the last scope closes. Both ways must give the same answers, so
 * a change to one needs the same change in the other. Additions go through Append, which drops the
 * index and updates the name cache.
 */
#include "modeldb/CModelSubsystemSet.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"
#include "modeldb/ModelTypes.h"

#include <QHash>

#include <algorithm>

IMPLEMENT_SERIAL(CModelSubsystemSet, CMElement)

// What the lookups would find by scanning the children, made in one pass.
struct CModelSubsystemSet::Index {
    QHash<QString, CModelSubsystem*> subsystems; ///< the first subsystem child of each name
    QHash<int, CModelFace*> faceNumbers;         ///< the first face child of each number
    std::vector<CModelFace*> faces;              ///< GetFacesList's answer
    QHash<QString, std::vector<CModelFace*>> facesOf; ///< GetFacesOf's answer per subsystem name
};

// The filter keeps faces out of the name cache, so a face that shares a subsystem's name is not
// found in its place.
CModelSubsystemSet::CModelSubsystemSet(CMElement* parent)
    : CMElement(QStringLiteral("Subsystems"), parent, ModelType::SubsystemSet)
    , m_subsystemsByName([](const CMElement* e) { return DynamicDowncast<CModelSubsystem>(e) != nullptr; })
{
}

// Defined after Index, so that the complete type is known where m_index is destroyed.
CModelSubsystemSet::~CModelSubsystemSet() = default;

CModelSubsystemSet::CIndexScope::CIndexScope(const CModelSubsystemSet* set)
    : m_set(set)
{
    // A null set is not counted. Nested scopes are counted but do not build: two of them take the
    // count to 2, and only the first made the index.
    if (!m_set || m_set->m_indexScopes++ > 0)
        return;
    auto index = std::make_unique<Index>();
    // The contains tests keep the first child of a name or number, as a forward scan would; a
    // plain insert would leave the last.
    for (CMElement* child : m_set->GetChildren()) {
        if (auto* s = DynamicDowncast<CModelSubsystem>(child); s && !index->subsystems.contains(s->GetName()))
            index->subsystems.insert(s->GetName(), s);
        if (auto* f = DynamicDowncast<CModelFace>(child); f && !index->faceNumbers.contains(f->GetNumber()))
            index->faceNumbers.insert(f->GetNumber(), f);
    }
    // m_index is not set yet, so this takes the scanning path and brings the faces in number
    // order, which the lists in facesOf inherit.
    index->faces = m_set->GetFacesList();
    for (CModelFace* face : index->faces) {
        // Once per face and subsystem, also where the shell names a cavity of the face.
        const QString& shell = face->GetShell();
        const QString& positive = face->GetCavityPositive();
        const QString& negative = face->GetCavityNegative();
        // A face with shell A, positive cavity A and negative cavity B is listed once under A and
        // once under B.
        index->facesOf[shell].push_back(face);
        if (positive != shell)
            index->facesOf[positive].push_back(face);
        if (negative != shell && negative != positive)
            index->facesOf[negative].push_back(face);
    }
    m_set->m_index = std::move(index);
}

CModelSubsystemSet::CIndexScope::~CIndexScope()
{
    // Inner scopes only lower the count. The set must outlive its scopes, as the pointer is used
    // here.
    if (m_set && --m_set->m_indexScopes == 0)
        m_set->m_index.reset();
}

CModelSubsystem* CModelSubsystemSet::GetSubsystem(const QString& name) const
{
    if (const Index* index = ActiveIndex())
        return index->subsystems.value(name, nullptr);
    // The static cast holds because the cache's filter admits subsystems only.
    return static_cast<CModelSubsystem*>(m_subsystemsByName.Find(*this, name));
}

CModelShell* CModelSubsystemSet::GetShell(const QString& name) const
{
    // Null also when the name belongs to a cavity; GetCavity mirrors this for shells.
    return DynamicDowncast<CModelShell>(GetSubsystem(name));
}

CModelCavity* CModelSubsystemSet::GetCavity(const QString& name) const
{
    return DynamicDowncast<CModelCavity>(GetSubsystem(name));
}

CModelFace* CModelSubsystemSet::GetFace(const QString& name) const
{
    // Face names are not in the index, so this scans the children even inside a scope.
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CModelFace>(child); f && f->GetName() == name)
            return f;
    return nullptr;
}

CModelFace* CModelSubsystemSet::GetFaceByNumber(int number) const
{
    if (const Index* index = ActiveIndex())
        return index->faceNumbers.value(number, nullptr);
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CModelFace>(child); f && f->GetNumber() == number)
            return f;
    return nullptr;
}

CMElementList CModelSubsystemSet::GetShellsList() const
{
    CMElementList out;
    for (CMElement* child : GetChildren())
        if (DynamicDowncast<CModelShell>(child))
            out.Add(child);
    return out;
}

CMElementList CModelSubsystemSet::GetSubsystemsList(int kind, int sortByName) const
{
    std::vector<CMElement*> items;
    for (CMElement* child : GetChildren()) {
        const auto* s = DynamicDowncast<CModelSubsystem>(child);
        if (s && (kind == ModelSubsystemKind::All || s->GetSubsystemType() == kind))
            items.push_back(child);
    }
    // Only the value 1 sorts; any other keeps child order. Names compare character by character,
    // so "Panel10" comes before "Panel2", and the stable sort leaves equal names in child order.
    if (sortByName == 1)
        std::stable_sort(items.begin(), items.end(),
                         [](const CMElement* a, const CMElement* b) { return a->GetName() < b->GetName(); });
    CMElementList out;
    for (CMElement* e : items)
        out.Add(e);
    return out;
}

CMElementList CModelSubsystemSet::GetAllSubsystemsList() const
{
    // Shells come first and cavities after them, each group in child order, however the two are
    // mixed among the children.
    CMElementList out = GetShellsList();
    for (CMElement* child : GetChildren())
        if (DynamicDowncast<CModelCavity>(child))
            out.Add(child);
    return out;
}

std::vector<CModelFace*> CModelSubsystemSet::GetFacesList() const
{
    if (const Index* index = ActiveIndex())
        return index->faces;
    std::vector<CModelFace*> out;
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CModelFace>(child))
            out.push_back(f);
    // Stable, so faces with the same number stay in child order and the first one matches what
    // GetFaceByNumber finds.
    std::stable_sort(out.begin(), out.end(),
                     [](const CModelFace* a, const CModelFace* b) { return a->GetNumber() < b->GetNumber(); });
    return out;
}

std::vector<CModelFace*> CModelSubsystemSet::GetFacesOf(const QString& subsystem) const
{
    if (const Index* index = ActiveIndex())
        return index->facesOf.value(subsystem);
    std::vector<CModelFace*> out;
    // One test with three alternatives adds a face once even when several of its names match.
    for (CModelFace* face : GetFacesList())
        if (face->GetShell() == subsystem || face->GetCavityPositive() == subsystem
            || face->GetCavityNegative() == subsystem)
            out.push_back(face);
    return out;
}

QStringList CModelSubsystemSet::Names(const CMElementList& list)
{
    QStringList out;
    for (CMElement* e : list)
        out << e->GetName();
    return out;
}

CModelShell* CModelSubsystemSet::AddShell(CModelShell* shell)
{
    return static_cast<CModelShell*>(Append(shell));
}

CModelCavity* CModelSubsystemSet::AddCavity(CModelCavity* cavity)
{
    return static_cast<CModelCavity*>(Append(cavity));
}

CModelFace* CModelSubsystemSet::AddFace(CModelFace* face)
{
    return static_cast<CModelFace*>(Append(face));
}

CMElement* CModelSubsystemSet::Append(CMElement* child)
{
    // The index lacks the new child, so it goes before the list changes; nothing here rebuilds it,
    // even with a scope still open.
    m_index.reset();
    // Must be read before AddChild, so that the cache is told the generation from before this
    // addition.
    const quint64 before = GetChildrenGeneration();
    CMElement* added = AddChild(child);
    m_subsystemsByName.Appended(*this, added, before);
    return added;
}

CClassAllowList CModelSubsystemSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelShell), RUNTIME_CLASS(CModelCavity), RUNTIME_CLASS(CModelFace)};
}

void CModelSubsystemSet::Serialize(CArchive& ar)
{
    // Adds no data or schema number of its own: the index and the name cache can be made again
    // from the children.
    CMElement::Serialize(ar);
}
