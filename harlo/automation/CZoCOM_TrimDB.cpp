/*
 * Serves the trim database in two ways. Item by item, a shell name leads to its trims, and a group
 * index to a number, a name and two lists. In bulk, one call fetches the whole outline as strings
 * and another sends a batch of edits. Both group lists share one reader that copies a remote
 * collection into a local table.
 */
#include "automation/CZoCOM_TrimDB.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/CZoCOM_Trims.h"

#include "element/CZoSubsystemTable.h"

bool CZoCOM_TrimDB::GetTrims(const QString& shell, CZoCOM_Trims* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params(1);
    params.SetString(0, shell);
    return Fill(proxy, self.GetDispatch(QStringLiteral("Trims"), &params));
}

long CZoCOM_TrimDB::GetPartsGroupCount() const
{
    return GetDispatch().GetLong(QStringLiteral("PartsGroupCount"));
}

QString CZoCOM_TrimDB::GetPartsGroupNo(long group) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetLong(0, group);
    return self.GetString(QStringLiteral("PartsGroupNo"), &params);
}

QString CZoCOM_TrimDB::GetPartsGroupName(long group) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetLong(0, group);
    return self.GetString(QStringLiteral("PartsGroupName"), &params);
}

long CZoCOM_TrimDB::GetPartsGroupPlateList(long group, CZoSubsystemTable* table) const
{
    return ReadList(QStringLiteral("PartsGroupPlateList"), group, table);
}

long CZoCOM_TrimDB::GetPartsGroupFrontCavityList(long group, CZoSubsystemTable* table) const
{
    return ReadList(QStringLiteral("PartsGroupFrontCavityList"), group, table);
}

// Fetches the list object, then its Count, then one Item for each entry, so a list of 50 names
// takes 52 calls.
long CZoCOM_TrimDB::ReadList(const QString& member, long group, CZoSubsystemTable* table) const
{
    CDispatch self = GetDispatch();
    if (!table)
        return 0;
    CDispParams params(1);
    params.SetLong(0, group);
    CDispatch list = self.GetDispatch(member, &params);
    if (!list.GetIDispatch())
        return 0;
    // Cleared only once the list object is in hand, so a failed fetch keeps the old content. An
    // empty list does get here: the result is 0 as well, but the table is then empty.
    table->Clear();
    const long n = list.GetLong(QStringLiteral("Count"));
    // One parameter object serves the whole loop; each pass overwrites its single place with the
    // next index.
    CDispParams at(1);
    for (long i = 0; i < n; ++i) {
        at.SetLong(0, i);
        table->Add(list.GetString(QStringLiteral("Item"), &at));
    }
    // Counted from the table and not taken from n, so the result is what the table really holds.
    return table->GetCount();
}

bool CZoCOM_TrimDB::GetTrimOutline(QStringList* tokens) const
{
    const QVariant answer = GetDispatch().CallVariant(QStringLiteral("GetTrimOutline"));
    // Any answer but an array of strings is refused before tokens is written.
    if (CAutoVariant::VarTypeOf(answer) != VARTYPE(VT_ARRAY | VT_BSTR))
        return false;
    *tokens = answer.toStringList();
    return true;
}

void CZoCOM_TrimDB::EditTrims(const QStringList& shells, const QList<int>& edits) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetStringArray(0, shells);
    params.SetLongArray(1, edits);
    self.InvokeMethodByName(QStringLiteral("EditTrims"), &params);
}
