/*
 * Reads and edits a remote element and its children by member name, over the proxy's one object.
 * Members that return another element pass the answer to Fill, which attaches it to the caller's
 * proxy or reports that none came.
 */
#include "automation/CZoCOM_MElement.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"

QString CZoCOM_MElement::GetName() const
{
    return GetDispatch().GetString(QStringLiteral("Name"));
}

void CZoCOM_MElement::SetName(const QString& name) const
{
    CDispParams params(1);
    params.SetString(0, name);
    GetDispatch().PutPropertyByName(QStringLiteral("Name"), &params);
}

long CZoCOM_MElement::GetID() const
{
    return GetDispatch().GetLong(QStringLiteral("ID"));
}

long CZoCOM_MElement::GetChildCount() const
{
    return GetDispatch().GetLong(QStringLiteral("ChildCount"));
}

bool CZoCOM_MElement::Fill(CZoCOMObject* proxy, const CDispatch& object)
{
    // Returning before the attach keeps the proxy's old object, which the callers promise for a
    // false result.
    if (!proxy || !object.GetIDispatch())
        return false;
    proxy->AttachDispatch(object);
    return true;
}

bool CZoCOM_MElement::GetChild(long n, CZoCOM_MElement* child) const
{
    CDispatch self = GetDispatch();
    if (!child)
        return false;
    CDispParams params(1);
    params.SetLong(0, n);
    return Fill(child, self.GetDispatch(QStringLiteral("Child"), &params));
}

bool CZoCOM_MElement::Duplicate(CZoCOM_MElement* copy, const CZoCOM_MElement* parent) const
{
    CDispatch self = GetDispatch();
    if (!copy)
        return false;
    CDispParams params(1);
    // Without a usable parent the call still carries its one-place parameter list, with that place
    // never set.
    if (parent && parent->HasDispatch())
        params.SetDispatch(0, parent->GetDispatch());
    return Fill(copy, self.CallDispatch(QStringLiteral("Duplicate"), &params));
}

bool CZoCOM_MElement::Add(const CZoCOM_MElement& child) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetDispatch(0, child.GetDispatch());
    return self.CallBool(QStringLiteral("Add"), &params);
}

bool CZoCOM_MElement::Remove(long n, bool destroy) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetLong(0, n);
    // The index goes in place 0 and the destroy flag in place 1; the result is the server's own
    // yes or no.
    params.SetBool(1, destroy);
    return self.CallBool(QStringLiteral("Remove"), &params);
}

bool CZoCOM_MElement::GetChildIDs(QList<int>* ids) const
{
    const QVariant answer = GetDispatch().CallVariant(QStringLiteral("GetChildIDs"));
    // Only an array of 32-bit integers is accepted, and ids is not written otherwise. On success
    // ids must point to a list.
    if (CAutoVariant::VarTypeOf(answer) != VARTYPE(VT_ARRAY | VT_I4))
        return false;
    *ids = answer.value<QList<int>>();
    return true;
}
