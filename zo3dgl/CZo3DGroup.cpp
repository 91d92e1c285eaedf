/*
 * Finds library objects in the scene tree below a group and carries updates and modified flags
 * along their references. Ids are looked up afresh at each step, so an object is reached only
 * while it hangs below this group, and an id that is not found is skipped without an error.
 * UpdateAll and SetAllModifiedFlags go depth first and share m_path, the ids being followed, to
 * stop at loops. UpdateAllList goes level by level and limits the number of levels instead.
 */
#include "zo3dgl/CZo3DGroup.h"

#include "zo3dgl/CZo3DShape.h"

#include <algorithm>

IMPLEMENT_SERIAL(CZo3DGroup, CZo3DObject)

const csType* CZo3DGroup::getClassType()
{
    static const csType type("CZo3DGroup", csSwitch::getClassType());
    return &type;
}

CZo3DGroup::CZo3DGroup()
{
    Show(true);
}

CZo3DGroup::~CZo3DGroup() = default;

void CZo3DGroup::SetName(const QString& name)
{
    CZo3DObject::SetName(name);
    setName(name);
}

void CZo3DGroup::Show(bool show)
{
    setWhichChild(show ? ALL_CHILDREN : NO_CHILDREN);
}

CZo3DObject* CZo3DGroup::As3DObject(csNode* node)
{
    if (!node)
        return nullptr;
    if (!node->isOfType(CZo3DGroup::getClassType()) && !node->isOfType(CZo3DShape::getClassType()))
        return nullptr;
    // The cast crosses from the node side to CZo3DObject, a separate base of the same object,
    // which static_cast cannot do.
    return dynamic_cast<CZo3DObject*>(node);
}

// A negative depth never counts down to zero and so means no limit, while 1 looks at the direct
// children alone. The start group itself is not tested. Use `out` only after a return of 1: it
// also receives objects passed on the way that did not match.
int CZo3DGroup::Find3D(DWORD id, CZo3DObject*& out, int depth, csGroup* start) const
{
    out = nullptr;
    if (depth == 0)
        return 0;
    const csGroup* group = start ? start : this;
    const int n = group->getChildCount();
    for (int i = 0; i < n; ++i) {
        csNode* child = group->getChild(i);
        if (CZo3DObject* object = As3DObject(child)) {
            out = object;
            if (object->GetID() == id)
                return 1;
        }
        if (child->isOfType(csGroup::getClassType())
            && Find3D(id, out, depth - 1, static_cast<csGroup*>(child)) == 1)
            return 1;
    }
    return 0;
}

void CZo3DGroup::Find3D(WORD type, CZoPtrArray<CZo3DObject>& out, int depth, csGroup* start) const
{
    if (depth == 0)
        return;
    const csGroup* group = start ? start : this;
    const int n = group->getChildCount();
    for (int i = 0; i < n; ++i) {
        csNode* child = group->getChild(i);
        if (CZo3DObject* object = As3DObject(child); object && ZoId::Type(object->GetID()) == type)
            out.push_back(object);
        if (child->isOfType(csGroup::getClassType()))
            Find3D(type, out, depth - 1, static_cast<csGroup*>(child));
    }
}

void CZo3DGroup::Find3D(const QString& name, CZoPtrArray<CZo3DObject>& out, int depth) const
{
    if (depth == 0)
        return;
    const int n = getChildCount();
    for (int i = 0; i < n; ++i) {
        csNode* child = getChild(i);
        if (CZo3DObject* object = As3DObject(child); object && child->hasName() && child->getName() == name)
            out.push_back(object);
        if (child->isOfType(CZo3DGroup::getClassType()))
            static_cast<CZo3DGroup*>(child)->Find3D(name, out, depth - 1);
    }
}

CZo3DObject* CZo3DGroup::FindById(DWORD id) const
{
    CZo3DObject* out = nullptr;
    return Find3D(id, out, -1) == 1 ? out : nullptr;
}

void CZo3DGroup::UpdateAll(DWORD id)
{
    if (id == 0 || m_path.count(id))
        return;
    CZo3DObject* object = FindById(id);
    if (!object)
        return;
    const bool flag = object->IsModified();
    object->Update();
    // Entered only after Update, so an exception from Update leaves no id behind.
    m_path.insert(id);
    // Takes the id off the path on every way out, an exception from a deeper update included. An
    // id left in the set would make later calls ignore that object.
    struct Leave {
        std::unordered_set<DWORD>& path;
        DWORD id;
        ~Leave() { path.erase(id); }
    } leave{m_path, id};
    // A copy, so that the loop stays valid if an update further down changes this object's
    // references.
    const CZoArray refs = object->GetRefs();
    for (DWORD r : refs) {
        if (CZo3DObject* next = FindById(r)) {
            next->SetModifiedFlag(flag);
            UpdateAll(r);
        }
    }
}

// Uses the same m_path as UpdateAll, so a call made while an update is running skips the ids on
// that update's path.
void CZo3DGroup::SetAllModifiedFlags(DWORD id, bool flag)
{
    if (id == 0 || m_path.count(id))
        return;
    CZo3DObject* object = FindById(id);
    if (!object)
        return;
    object->SetModifiedFlag(flag);
    m_path.insert(id);
    struct Leave {
        std::unordered_set<DWORD>& path;
        DWORD id;
        ~Leave() { path.erase(id); }
    } leave{m_path, id};
    const CZoArray refs = object->GetRefs();
    for (DWORD r : refs)
        SetAllModifiedFlags(r, flag);
}

int CZo3DGroup::Count3DObjects(const csGroup* group)
{
    int n = 0;
    for (int i = 0; i < group->getChildCount(); ++i) {
        csNode* child = group->getChild(i);
        if (As3DObject(child))
            ++n;
        if (child->isOfType(csGroup::getClassType()))
            n += Count3DObjects(static_cast<const csGroup*>(child));
    }
    return n;
}

// References that meet on one level cause one update: if 1 references 2 and 3, and both reference
// 4, the levels are 1, then 2 and 3, then 4 once, where UpdateAll updates 4 twice. An object
// reached again on a later level is updated again.
void CZo3DGroup::UpdateAllList(const CZoArray& ids)
{
    CZoArray current = ids;
    int levels = 0;
    int limit = -1;
    while (!current.empty()) {
        // Without loops no chain of references is longer than the objects there are; a damaged
        // reference graph that loops ends there instead of running for ever.
        if (++levels > 64) {
            // Counted once, and only after 64 levels, which spares ordinary calls a walk of the
            // tree. With 100 objects up to 101 levels run; with 10 the loop ends once 64 are done.
            if (limit < 0)
                limit = Count3DObjects(this);
            if (levels > limit + 1)
                return;
        }
        CZoArray next;
        std::unordered_set<DWORD> inNext;
        for (DWORD id : current) {
            if (id == 0)
                continue;
            CZo3DObject* object = FindById(id);
            if (!object)
                continue;
            object->SetModifiedFlag(true);
            object->Update();
            for (DWORD r : object->GetRefs()) {
                if (inNext.insert(r).second)
                    next.push_back(r);
            }
        }
        current.swap(next);
    }
}

void CZo3DGroup::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CZoObject::Serialize(ar);
        // IsVisible holds only for all children, so a switch set to one single child is saved as 0
        // and comes back hidden.
        ar << int32_t(IsVisible() ? 1 : 0);
    } else {
        // The object part only: a loaded group has no node name until SetName.
        CZoObject::Serialize(ar);
        int32_t visible = 1;
        ar >> visible;
        Show(visible != 0);
    }
}

// --- model groups ---------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DModelGroup, CZo3DGroup)

const csType* CZo3DModelGroup::getClassType()
{
    static const csType type("CZo3DModelGroup", CZo3DGroup::getClassType());
    return &type;
}

CZo3DModelGroup::CZo3DModelGroup(CZo3DModel* model)
    : m_pModel(model)
{
}

CZo3DModel::CZo3DModel() = default;
