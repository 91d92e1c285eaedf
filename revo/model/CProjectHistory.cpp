#include "CProjectHistory.h"

IMPLEMENT_SERIAL(CProjectHistory, CMElement)

CProjectHistory::CProjectHistory(const QString& name, int typeId, CMElement* parent) : CMElement(name, parent, typeId)
{
}

QDateTime CProjectHistory::GetCreationDate() const
{
    const CZoStdData* item = GetZoStdDataList().GetData(kItemCreationDate);
    return item ? QDateTime::fromSecsSinceEpoch(GetZoStdDataList().GetLong(kItemCreationDate), Qt::UTC) : QDateTime();
}

QDateTime CProjectHistory::GetModifiedDate() const
{
    const CZoStdData* item = GetZoStdDataList().GetData(kItemModifiedDate);
    return item ? QDateTime::fromSecsSinceEpoch(GetZoStdDataList().GetLong(kItemModifiedDate), Qt::UTC) : QDateTime();
}

void CProjectHistory::CopyData(const CProjectHistory& other)
{
    if (&other == this)
        return;
    SetName(other.GetName());
    SetID(other.GetID());
    GetZoStdDataList() = other.GetZoStdDataList();
}

void CProjectHistory::Serialize(CArchive& ar)
{
    CMElement::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteSchema(kSchema);
    else
        ar.ReadSchema(kSchema, "CProjectHistory");
}

CClassAllowList CProjectHistory::AllowedChildClasses() const
{
    // Older levels of the history are its only children.
    return CClassAllowList{RUNTIME_CLASS(CProjectHistory)};
}
