/*
 * Gives automation clients objects for elements, each in one of two states: pointing into the
 * document's tree, where Element() has the pointer and life id checked, or owning an element
 * outside it. Remove can move an element out into its client's object, and Add moves it back in.
 * Data from a locked model project carries that project's pointer and life id in m_locked, which
 * MayEnter compares before the data goes into a tree. The map behind OwnedRoots leads from an
 * outside element to its holder, so it has to follow changes of m_owned.
 */
#include "automation/CRevoElementAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CModelExportGuard.h"
#include "shell/CRevoProject.h"

#include "automation/CAutoVariant.h"
#include "element/CMElement.h"
#include "model/CHSEAProject.h"

#include <unordered_map>
#include <vector>

namespace {
// Built on the first call, so registrations made while other files' globals are being initialised
// find a ready list whatever the initialisation order.
std::vector<CRevoElementAuto::Factory>& Factories()
{
    static std::vector<CRevoElementAuto::Factory> factories;
    return factories;
}

std::vector<CRevoElementAuto::OwnedFactory>& OwnedFactories()
{
    static std::vector<CRevoElementAuto::OwnedFactory> factories;
    return factories;
}

/// Elements outside the tree and the objects that hold them: data calculated from such an
/// element takes its holder's lock.
std::unordered_map<const CMElement*, const CRevoElementAuto*>& OwnedRoots()
{
    static std::unordered_map<const CMElement*, const CRevoElementAuto*> roots;
    return roots;
}
} // namespace

const CAutoClass& CRevoElementAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using E = CRevoElementAuto;
        CAutoClass c(QStringLiteral("Revo.Element"));
        c.GetPut(QStringLiteral("Name"), &E::GetName, &E::SetName) // 1
            .Get(QStringLiteral("ID"), &E::GetID)                  // 2
            .Get(QStringLiteral("ChildCount"), &E::GetChildCount)  // 3
            .Get(QStringLiteral("Child"), &E::GetChild)            // 4
            .WriteMethod(QStringLiteral("Duplicate"), &E::Duplicate)    // 5
            .WriteMethod(QStringLiteral("Add"), &E::Add)           // 6
            .WriteMethod(QStringLiteral("Remove"), &E::Remove)     // 7
            .ReadMethod(QStringLiteral("GetChildIDs"), &E::GetChildIDs); // 8
        return c;
    }();
    return cls;
}

CRevoElementAuto::CRevoElementAuto(CRevoDocAuto* owner, CMElement* element)
    : m_pOwner(owner), m_pElement(element), m_lifeId(element ? element->GetLifeId() : 0)
{
    SetClientOwned(true);
}

// m_pElement and m_lifeId are read from `owned` before m_owned takes it, because members are
// initialised in the order the class declares them; declaring m_owned earlier would leave both
// reading an empty pointer.
CRevoElementAuto::CRevoElementAuto(CRevoDocAuto* owner, std::unique_ptr<CMElement> owned)
    : m_pOwner(owner), m_pElement(owned.get()), m_lifeId(owned ? owned->GetLifeId() : 0), m_owned(std::move(owned))
{
    SetClientOwned(true);
    HoldOwned(true);
}

// The map key is read from m_owned, so leave the list before m_owned is released and enter it
// after m_owned is set; with m_owned empty the call does nothing.
void CRevoElementAuto::HoldOwned(bool hold)
{
    if (!m_owned)
        return;
    auto& roots = OwnedRoots();
    if (hold) {
        roots[m_owned.get()] = this;
        return;
    }
    const auto it = roots.find(m_owned.get());
    // Another object may have entered itself under this address since, and its entry must stay.
    if (it != roots.end() && it->second == this)
        roots.erase(it);
}

const CRevoElementAuto* CRevoElementAuto::HolderOf(const CMElement* root)
{
    const auto it = OwnedRoots().find(root);
    return it == OwnedRoots().end() ? nullptr : it->second;
}

CRevoElementAuto::LockedSource CRevoElementAuto::LockOf(const CHSEAProject* project)
{
    if (!project || CModelExportGuard::IsExportAllowed(project))
        return {};
    return {project, project->GetLifeId()};
}

bool CRevoElementAuto::RegisterFactory(Factory factory)
{
    Factories().push_back(factory);
    return true;
}

bool CRevoElementAuto::RegisterOwnedFactory(OwnedFactory factory)
{
    OwnedFactories().push_back(factory);
    return true;
}

// Factories are asked in the order they registered and the first object wins, so two that answer
// for the same element depend on that order.
CRevoElementAuto* CRevoElementAuto::Make(CRevoDocAuto* owner, CMElement* element)
{
    for (Factory factory : Factories())
        if (CRevoElementAuto* object = factory(owner, element))
            return object;
    return new CRevoElementAuto(owner, element);
}

CRevoElementAuto* CRevoElementAuto::MakeOwned(std::unique_ptr<CMElement> element, const CMElement* source)
{
    if (!element)
        return nullptr;
    CRevoElementAuto* object = nullptr;
    // A factory that declines must leave `element` filled, since the next one and the plain object
    // below still need it.
    for (OwnedFactory factory : OwnedFactories())
        if ((object = factory(element)))
            break;
    if (!object)
        object = new CRevoElementAuto(nullptr, std::move(element));
    object->BindToLockedSource(source);
    return object;
}

const CHSEAProject* CRevoElementAuto::ModelProjectOf(const CMElement* element)
{
    for (const CMElement* e = element; e; e = e->GetParent())
        if (auto* project = dynamic_cast<const CHSEAProject*>(e))
            return project;
    return nullptr;
}

// The nearest project above the source decides, even when its answer is no lock. Without one, the
// topmost element is looked up among the owned ones: for a table T held with lock {P, 7}, a child
// of T climbs to T and returns {P, 7}. A null source gives no lock.
CRevoElementAuto::LockedSource CRevoElementAuto::LockFrom(const CMElement* source)
{
    const CMElement* top = source;
    for (const CMElement* e = source; e; e = e->GetParent()) {
        if (auto* project = dynamic_cast<const CHSEAProject*>(e))
            return LockOf(project);
        top = e;
    }
    // Outside the tree: the data came from whatever its holder's data came from.
    const CRevoElementAuto* holder = top ? HolderOf(top) : nullptr;
    return holder ? holder->m_locked : LockedSource{};
}

void CRevoElementAuto::BindToLockedSource(const CMElement* source)
{
    // An empty result leaves an earlier binding in place instead of clearing it.
    if (const LockedSource lock = LockFrom(source); lock.project)
        m_locked = lock;
}

// The lock stored earlier decides; whether the project is still locked is not asked again. With
// lock {P, 7}, a parent in a project at address P with life id 9 is refused, as is a parent in no
// project.
bool CRevoElementAuto::MayEnter(const LockedSource& lock, const CMElement* parent)
{
    if (!lock.project)
        return true;
    const CHSEAProject* into = ModelProjectOf(parent);
    return into == lock.project && into->GetLifeId() == lock.life;
}

bool CRevoElementAuto::MayEnter(const CMElement* parent) const
{
    return MayEnter(m_locked, parent);
}

void CRevoElementAuto::TakeDataOf(const CMElement* source, const QString& member)
{
    const LockedSource lock = LockFrom(source);
    if (!lock.project)
        return;
    if (!m_owned) {
        if (!MayEnter(lock, Element()))
            CRevoAutoArgs::ThrowProtected(member);
        return;
    }
    // m_locked has room for one project, so an element already bound to one lock cannot take data
    // under another; the same project and life id pass.
    if (m_locked.project && (m_locked.project != lock.project || m_locked.life != lock.life))
        CRevoAutoArgs::ThrowProtected(member);
    m_locked = lock;
}

CRevoElementAuto::~CRevoElementAuto()
{
    // m_owned is still set here, as members are destroyed after the body, so the entry goes before
    // its element does.
    HoldOwned(false);
    if (m_pOwner && !m_owned)
        m_pOwner->ForgetElementObject(this);
}

CMElement* CRevoElementAuto::Element() const
{
    if (m_owned)
        return m_owned.get();
    if (!m_pOwner || !m_pOwner->IsLiveElement(m_pElement, m_lifeId))
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return m_pElement;
}

int CRevoElementAuto::ProjectIndexOf(const CMElement* element) const
{
    if (!m_pOwner)
        return -1;
    for (const CMElement* e = element; e; e = e->GetParent())
        if (auto* project = dynamic_cast<const CHSEAProject*>(e))
            return m_pOwner->GetDocument()->GetProject().IndexOfModelProject(project);
    return -1;
}

void CRevoElementAuto::MarkModified() const
{
    if (m_pOwner && !m_owned)
        m_pOwner->GetDocument()->SetModifiedFlag(true);
}

// --- members ---------------------------------------------------------------------------------------

QString CRevoElementAuto::GetName() const
{
    return Element()->GetName();
}

void CRevoElementAuto::SetName(const QString& name)
{
    CMElement* element = Element();
    // Setting the same name again does not mark the document changed.
    if (element->GetName() == name)
        return;
    element->SetName(name);
    MarkModified();
}

int CRevoElementAuto::GetID() const
{
    return Element()->GetID();
}

int CRevoElementAuto::GetChildCount() const
{
    return Element()->GetChildCount();
}

QList<int> CRevoElementAuto::GetChildIDs() const
{
    QList<int> ids;
    for (const CMElement* child : Element()->GetChildren())
        ids << child->GetID();
    return ids;
}

CRevoElementAuto* CRevoElementAuto::GetChild(int n)
{
    CMElement* element = Element();
    CRevoAutoArgs::CheckIndex(n, element->GetChildCount(), 1);
    // Children of an element outside the tree have no object that could follow them safely.
    if (m_owned || !m_pOwner)
        return nullptr;
    return m_pOwner->ElementObject(element->GetChild(n));
}

CRevoElementAuto* CRevoElementAuto::Duplicate(const QVariant& parentArg)
{
    CMElement* element = Element();
    // A copy of a locked model's data stays bound to that model, wherever it goes.
    const LockedSource lock = LockFrom(element);
    if (CAutoVariant::IsEmpty(parentArg)) {
        CRevoElementAuto* copy = MakeOwned(std::unique_ptr<CMElement>(element->Duplicate(nullptr)), nullptr);
        if (copy)
            copy->m_locked = lock;
        return copy;
    }
    if (!CAutoVariant::IsObject(parentArg))
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
    CAutoObject* given = parentArg.value<CAutoObject*>();
    if (!given)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    auto* parentObject = dynamic_cast<CRevoElementAuto*>(given);
    if (!parentObject)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
    CMElement* parent = parentObject->Element();
    if (!MayEnter(lock, parent))
        CRevoAutoArgs::ThrowProtected(QStringLiteral("Duplicate"));
    // Copies go into the document's tree only, and only where its file may hold them.
    CRevoDocAuto* owner = parentObject->m_pOwner;
    if (!owner || parentObject->m_owned || !parent->AllowedChildClasses().Allows(element->GetRuntimeClass()))
        return nullptr;
    CMElement* copy = element->Duplicate(parent);
    if (!copy)
        return nullptr;
    // The parent's object is asked for the index because this one may hold an owned element and
    // have no document, which would give -1. The climb starts at the copy, so it has to be hanging
    // under its parent by now.
    owner->GetDocument()->NotifyElementAdded(parentObject->ProjectIndexOf(copy), copy);
    owner->GetDocument()->SetModifiedFlag(true);
    return owner->ElementObject(copy);
}

bool CRevoElementAuto::Add(CAutoObject* object)
{
    CMElement* parent = Element();
    if (!object)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    auto* childObject = dynamic_cast<CRevoElementAuto*>(object);
    if (!childObject)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
    CMElement* child = childObject->Element();
    // Only an element that belongs to no tree can be added (a copy, a removed element, a
    // calculated table); one in the tree stays where it is. The parent must be in the tree.
    if (!childObject->m_owned || m_owned || !m_pOwner)
        return false;
    if (!childObject->MayEnter(parent))
        CRevoAutoArgs::ThrowProtected(QStringLiteral("Add"));
    if (!parent->AllowedChildClasses().Allows(child->GetRuntimeClass()))
        return false;
    if (!parent->AddChild(child))
        return false;
    // The tree owns the child now: the map entry goes while m_owned still supplies its key, then
    // release() gives up the pointer without deleting it. The early returns above leave the child
    // with its object. From here Element() asks the document, so m_pOwner has to be set.
    childObject->HoldOwned(false);
    childObject->m_owned.release();
    childObject->m_pOwner = m_pOwner;
    m_pOwner->AdoptElementObject(childObject);
    m_pOwner->GetDocument()->NotifyElementAdded(ProjectIndexOf(child), child);
    m_pOwner->GetDocument()->SetModifiedFlag(true);
    return true;
}

bool CRevoElementAuto::Remove(int n, bool destroy)
{
    CMElement* parent = Element();
    CRevoAutoArgs::CheckIndex(n, parent->GetChildCount(), 1);
    CMElement* child = parent->GetChild(n);
    CRevoElementAuto* keeper = nullptr;
    // What leaves the tree keeps the lock of the model project it leaves.
    const LockedSource lock = LockFrom(parent);
    if (m_pOwner && !m_owned) {
        // Runs while the child still has its parent, since ProjectIndexOf climbs from it; the
        // keeper is likewise looked up before ForgetSubtree drops the objects.
        m_pOwner->GetDocument()->NotifyElementRemoving(ProjectIndexOf(child), child);
        if (!destroy)
            keeper = m_pOwner->FindElementObject(child);
        // Objects of the removed elements fail from now on, also should the addresses be reused.
        m_pOwner->ForgetSubtree(child);
    }
    // With false the child stays alive after leaving its parent, as the code below still hands it
    // over or deletes it.
    parent->DeleteChild(n, false);
    if (keeper) {
        // Kept by the client that holds its object, which may add it elsewhere.
        keeper->m_owned.reset(child);
        keeper->m_pOwner = nullptr;
        keeper->m_locked = lock;
        keeper->HoldOwned(true);
    } else {
        // Reached when `destroy` is true, when no object of the child was found, or when this
        // element is itself outside the tree, so passing false for `destroy` does not by itself
        // keep the child.
        delete child;
    }
    MarkModified();
    return true;
}
