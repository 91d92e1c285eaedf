#include "modeldb/CModelSubsystemSet.h"

#include "modeldb/CModelCavity.h"
#include "modeldb/CModelFace.h"
#include "modeldb/CModelShell.h"
#include "modeldb/ModelTypes.h"

#include <algorithm>

IMPLEMENT_SERIAL(CModelSubsystemSet, CMElement)

CModelSubsystemSet::CModelSubsystemSet(CMElement* parent)
    : CMElement(QStringLiteral("Subsystems"), parent, ModelType::SubsystemSet)
{
}

CModelSubsystem* CModelSubsystemSet::GetSubsystem(const QString& name) const
{
    for (CMElement* child : GetChildren())
        if (auto* s = DynamicDowncast<CModelSubsystem>(child); s && s->GetName() == name)
            return s;
    return nullptr;
}

CModelShell* CModelSubsystemSet::GetShell(const QString& name) const
{
    return DynamicDowncast<CModelShell>(GetSubsystem(name));
}

CModelCavity* CModelSubsystemSet::GetCavity(const QString& name) const
{
    return DynamicDowncast<CModelCavity>(GetSubsystem(name));
}

CModelFace* CModelSubsystemSet::GetFace(const QString& name) const
{
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CModelFace>(child); f && f->GetName() == name)
            return f;
    return nullptr;
}

CModelFace* CModelSubsystemSet::GetFaceByNumber(int number) const
{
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
    CMElementList out = GetShellsList();
    for (CMElement* child : GetChildren())
        if (DynamicDowncast<CModelCavity>(child))
            out.Add(child);
    return out;
}

std::vector<CModelFace*> CModelSubsystemSet::GetFacesList() const
{
    std::vector<CModelFace*> out;
    for (CMElement* child : GetChildren())
        if (auto* f = DynamicDowncast<CModelFace>(child))
            out.push_back(f);
    std::stable_sort(out.begin(), out.end(),
                     [](const CModelFace* a, const CModelFace* b) { return a->GetNumber() < b->GetNumber(); });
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
    return static_cast<CModelShell*>(AddChild(shell));
}

CModelCavity* CModelSubsystemSet::AddCavity(CModelCavity* cavity)
{
    return static_cast<CModelCavity*>(AddChild(cavity));
}

CModelFace* CModelSubsystemSet::AddFace(CModelFace* face)
{
    return static_cast<CModelFace*>(AddChild(face));
}

CClassAllowList CModelSubsystemSet::AllowedChildClasses() const
{
    return CClassAllowList{RUNTIME_CLASS(CModelShell), RUNTIME_CLASS(CModelCavity), RUNTIME_CLASS(CModelFace)};
}

void CModelSubsystemSet::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
}
