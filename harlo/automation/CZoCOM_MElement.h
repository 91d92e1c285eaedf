// The client side of a remote element of the element library: its name, type id and children,
// over the proxy's one object.
#pragma once

#include "framework/CZoCOMObject.h"

#include <QList>
#include <QString>

class CZoCOM_MElement : public CZoCOMObject {
public:
    QString GetName() const;
    void SetName(const QString& name) const;
    /// The element's type id.
    long GetID() const;
    long GetChildCount() const;
    /// Fills `child` with child n; false (the proxy left as it was) when no object came back.
    bool GetChild(long n, CZoCOM_MElement* child) const;
    /// A copy of the element under `parent` (none: a copy without parent); false when none came.
    bool Duplicate(CZoCOM_MElement* copy, const CZoCOM_MElement* parent = nullptr) const;
    /// Adds `child` (a remote element) as the last child.
    bool Add(const CZoCOM_MElement& child) const;
    /// Removes child n, deleting it when `destroy` is set.
    bool Remove(long n, bool destroy) const;
    /// Every child's type id in one call: the model program's internal fast path for walks that
    /// look for children of some kinds. False when the server answers no such list.
    bool GetChildIDs(QList<int>* ids) const;

protected:
    /// Attaches `object` to `proxy` when one came back; the shared rule of the filling members.
    static bool Fill(CZoCOMObject* proxy, const CDispatch& object);
};
