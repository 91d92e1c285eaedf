/*
 * Implements named objects with reference lists, the groups that own and search them, and the
 * exceptions and messages they report with. The group searches all run through Walk, which visits
 * the subtree in pre-order until a predicate stops it; unique names and ids are built on those
 * searches. Storing and loading share SerializeFields, and Duplicate relies on that round trip, so
 * a field left out of it is lost in a copy. Message texts go to one replaceable handler shared by
 * the whole program.
 */
#include "zo3dgl/CZoObject.h"

#include <algorithm>
#include <memory>
#include <vector>

// --- exceptions and messages ----------------------------------------------------------------------

CZoException::CZoException(DWORD objectId, int cause, const QString& message)
    : std::runtime_error(message.toStdString()), m_id(objectId), m_cause(cause), m_message(message)
{
}

namespace {
QString FileMessage(const QString& path, int line, const QString& what)
{
    return line > 0 ? QStringLiteral("%1, line %2: %3").arg(path).arg(line).arg(what)
                    : QStringLiteral("%1: %2").arg(path, what);
}
} // namespace

// A file error belongs to no object, so id and cause are 0. The full message names path and line,
// while m_reason keeps the bare text.
CZoFileException::CZoFileException(const QString& path, int line, const QString& what)
    : CZoException(0, 0, FileMessage(path, line, what)), m_path(path), m_line(line), m_reason(what)
{
}

namespace {
// The handler is a local static so that it is constructed on first use, even when a static
// initialiser elsewhere asks for it.
std::function<void(const QString&)>& MessageHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}
} // namespace

// Without a handler the text is dropped silently.
void ZoShowMessage(const QString& text)
{
    if (MessageHandler())
        MessageHandler()(text);
}

// Returns the previous handler so that a caller can install its own for a while and put the old
// one back.
std::function<void(const QString&)> ZoSetMessageHandler(std::function<void(const QString&)> handler)
{
    std::function<void(const QString&)> old = std::move(MessageHandler());
    MessageHandler() = std::move(handler);
    return old;
}

// --- object -----------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZoObject, CObject)

CZoObject::CZoObject(const QString& name, DWORD id)
    : m_name(name.isNull() ? QString(QLatin1String("")) : name), m_id(id)
{
}

CZoObject::~CZoObject() = default;

void CZoObject::SetName(const QString& name)
{
    // A null string is stored as an empty, non-null one, as in the constructor.
    m_name = name.isNull() ? QString(QLatin1String("")) : name;
}

bool CZoObject::AddRef(DWORD id)
{
    if (std::find(m_refs.begin(), m_refs.end(), id) == m_refs.end())
        m_refs.push_back(id);
    return true;
}

bool CZoObject::DelRef(DWORD id)
{
    auto it = std::find(m_refs.begin(), m_refs.end(), id);
    if (it == m_refs.end())
        return false;
    // The order of the other references is kept, so the indices behind the erased one drop by one.
    m_refs.erase(it);
    return true;
}

// Unlike AddRef this does not look for the id elsewhere in the list, so the caller must avoid
// duplicates.
bool CZoObject::SetRef(int index, DWORD id)
{
    if (index < 0 || index >= int(m_refs.size()))
        return false;
    m_refs[size_t(index)] = id;
    return true;
}

bool CZoObject::GetRefIndex(DWORD id, int& index) const
{
    auto it = std::find(m_refs.begin(), m_refs.end(), id);
    if (it == m_refs.end()) {
        index = -1;
        return false;
    }
    index = int(it - m_refs.begin());
    return true;
}

// The two branches must keep the same order: id, name, reference count, references.
void CZoObject::SerializeFields(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_id << m_name;
        ar.WriteCount(m_refs.size());
        for (DWORD r : m_refs)
            ar << r;
    } else {
        QString name;
        ar >> m_id >> name;
        // The object's own name only: classes that keep it twice restore the other themselves.
        m_name = name;
        const uint64_t n = ar.ReadCount(sizeof(DWORD));
        // The references are read into a local list and moved in at the end, so an exception
        // midway leaves the old list in place; id and name are replaced by then.
        CZoArray refs(n);
        for (DWORD& r : refs)
            ar >> r;
        m_refs = std::move(refs);
    }
}

void CZoObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar.WriteSchema(kSchema);
    else
        ar.ReadSchema(kSchema, "CZoObject");
    SerializeFields(ar);
}

CZoObject* CZoObject::Duplicate(CZoObject* parent) const
{
    CObject* copy = DuplicateSerializable(*this);
    auto* object = static_cast<CZoObject*>(copy);
    // Only the parent pointer is set. The copy is in no child list until the caller adds it, and
    // the modified flag and data pointer are not carried over by the object part.
    object->SetParent(parent ? parent : m_parent);
    return object;
}

// --- group ------------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZoGroup, CZoObject)

CZoGroup::CZoGroup(const QString& name, DWORD id)
    : CZoObject(name, id)
{
}

CZoGroup::~CZoGroup()
{
    RemoveAll(true);
}

// The group deletes the child later, but the child is not taken out of a former parent's list; the
// caller must do that first, or two groups own it.
void CZoGroup::AddChild(CZoObject* child)
{
    if (!child || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return;
    child->SetParent(this);
    m_children.push_back(child);
}

bool CZoGroup::RemoveChild(int index, bool del)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    CZoObject* child = m_children[size_t(index)];
    // The child leaves the list before it is deleted, so its destructor cannot find it there.
    // Without del the caller owns it from here on.
    m_children.erase(m_children.begin() + index);
    if (del)
        delete child;
    return true;
}

bool CZoGroup::RemoveChild(CZoObject* child, bool del)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return false;
    // Goes through the virtual index version, so a class that overrides that one handles both
    // calls.
    return RemoveChild(int(it - m_children.begin()), del);
}

void CZoGroup::RemoveAll(bool)
{
    CZoPtrArray<CZoObject> children;
    // The list is emptied before the first delete, so a child's destructor that reaches back into
    // this group sees no half-deleted children.
    children.swap(m_children);
    for (CZoObject* child : children)
        delete child;
}

bool CZoGroup::ReplaceChild(CZoObject* old, CZoObject* replacement, bool del)
{
    if (!old || !replacement)
        return false;
    auto it = std::find(m_children.begin(), m_children.end(), old);
    if (it == m_children.end())
        return false;
    *it = replacement;
    if (del)
        delete old;
    return true;
}

void CZoGroup::SwapChild(int i, int j)
{
    if (i < 0 || j < 0 || i >= GetChildCount() || j >= GetChildCount())
        return;
    std::swap(m_children[size_t(i)], m_children[size_t(j)]);
}

void CZoGroup::SwapChild(const CZoObject* a, const CZoObject* b)
{
    auto ia = std::find(m_children.begin(), m_children.end(), a);
    auto ib = std::find(m_children.begin(), m_children.end(), b);
    if (ia != m_children.end() && ib != m_children.end())
        std::iter_swap(ia, ib);
}

template <class Pred>
void CZoGroup::Walk(int depth, Pred&& pred) const
{
    // The predicate returns true to stop the walk.
    struct Walker {
        Pred& pred;
        bool Run(const CZoGroup& g, int d)
        {
            // Depth 2 visits the children with d = 2 and the grandchildren with d = 1, then ends
            // at 0. Depth -1 counts on to -2, -3 and so never meets 0, which opens the whole
            // subtree.
            if (d == 0)
                return false;
            // The predicate must not add or remove children, because that would invalidate this
            // iteration.
            for (CZoObject* child : g.m_children) {
                if (pred(child))
                    return true;
                // A child is tested before its own children, which gives the pre-order; a true
                // result passes up through every level and ends the whole walk.
                if (child->IsKindOf(RUNTIME_CLASS(CZoGroup)) && Run(*static_cast<CZoGroup*>(child), d - 1))
                    return true;
            }
            return false;
        }
    };
    Walker{pred}.Run(*this, depth);
}

// Hits are appended to out, which is not cleared first, and the predicate returns false throughout
// so that the walk collects them all.
void CZoGroup::Find(const QString& name, CZoPtrArray<CZoObject>& out, int depth, bool exact) const
{
    Walk(depth, [&](CZoObject* o) {
        const bool match = exact ? o->GetName().compare(name, Qt::CaseInsensitive) == 0
                                 : o->GetName().contains(name, Qt::CaseSensitive);
        if (match)
            out.push_back(o);
        return false;
    });
}

void CZoGroup::Find(DWORD id, CZoPtrArray<CZoObject>& out, int depth) const
{
    Walk(depth, [&](CZoObject* o) {
        if (o->GetID() == id)
            out.push_back(o);
        return false;
    });
}

// The argument's type picks the overload: a WORD is compared with the type code in the id, a DWORD
// with the whole id.
void CZoGroup::Find(WORD type, CZoPtrArray<CZoObject>& out, int depth) const
{
    Walk(depth, [&](CZoObject* o) {
        if (ZoId::Type(o->GetID()) == type)
            out.push_back(o);
        return false;
    });
}

bool CZoGroup::Find(const QString& name, CZoObject*& out, int depth, bool) const
{
    out = nullptr;
    Walk(depth, [&](CZoObject* o) {
        if (o->GetName().compare(name, Qt::CaseInsensitive) == 0) {
            out = o;
            return true;
        }
        return false;
    });
    return out != nullptr;
}

bool CZoGroup::Find(DWORD id, CZoObject*& out, int depth) const
{
    out = nullptr;
    Walk(depth, [&](CZoObject* o) {
        if (o->GetID() == id) {
            out = o;
            return true;
        }
        return false;
    });
    return out != nullptr;
}

bool CZoGroup::Find(const CZoObject* object, int depth) const
{
    bool found = false;
    Walk(depth, [&](CZoObject* o) {
        found = o == object;
        return found;
    });
    return found;
}

bool CZoGroup::GetUniqueName(QString& name, int depth) const
{
    CZoObject* found = nullptr;
    if (!Find(name, found, depth))
        return false;
    // With "Box" and "Box~1" taken the result is "Box~2". Each candidate starts from the name
    // passed in, so a taken "Box~1" passed in becomes "Box~1~1". Every try costs a walk of its
    // own.
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1~%2").arg(name).arg(n);
        if (!Find(candidate, found, depth)) {
            name = candidate;
            return true;
        }
    }
}

void CZoGroup::GetUniqueID(WORD type, DWORD& id) const
{
    // One walk marks the running numbers in use; the lowest free one wins.
    std::vector<bool> used(ZoId::kMaxRunningNumber + 1, false);
    Walk(-1, [&](CZoObject* o) {
        const DWORD oid = o->GetID();
        if (ZoId::Type(oid) == type && ZoId::Number(oid) <= ZoId::kMaxRunningNumber)
            used[ZoId::Number(oid)] = true;
        return false;
    });
    // Number 0 is never handed out, since fixed ids carry it. With 1, 2 and 4 in use for type 5, n
    // stops at 3 and the id is 0x00030005.
    for (DWORD n = 1; n <= ZoId::kMaxRunningNumber; ++n) {
        if (!used[n]) {
            id = ZoId::Make(n, type);
            return;
        }
    }
    // The exception carries an empty text, so the wording reaches the user only through the
    // handler; id is left unchanged.
    ZoShowMessage(QStringLiteral("Too Many Objects. (>0xFFFF)"));
    throw CZoException(GetID(), CZoException::tooManyObjects, QString());
}

void CZoGroup::Serialize(CArchive& ar)
{
    // The children are not archived, so the duplicate of a plain CZoGroup has none.
    CZoObject::Serialize(ar);
}

// --- 3D object ---------------------------------------------------------------------------------------

IMPLEMENT_SERIAL(CZo3DObject, CZoObject)

CZo3DObject::CZo3DObject(const QString& name, DWORD id)
    : CZoObject(name, id)
{
}

void CZo3DObject::Update()
{
    // The deleted and exportable flags stay as they are.
    SetModifiedFlag(false);
}
