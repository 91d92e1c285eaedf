/*
 * Answers questions about a leak's rows and keeps scan records by shell. The row getters and the
 * Has tests share two helpers that take a pointer to a text member, so the three columns behave
 * alike. The list stays free of duplicate shells because AddOrReplace looks for the shell before
 * it appends.
 */
#include "framework/CQuillScanData.h"

#include <algorithm>

namespace {

QString RowText(const std::vector<CQuillLeak::LeakFunc>& rows, int row, QString CQuillLeak::LeakFunc::*field)
{
    if (row < 0 || row >= int(rows.size()))
        return QString();
    return rows[std::size_t(row)].*field;
}

bool AnyText(const std::vector<CQuillLeak::LeakFunc>& rows, QString CQuillLeak::LeakFunc::*field)
{
    return std::any_of(rows.begin(), rows.end(), [field](const CQuillLeak::LeakFunc& r) { return !(r.*field).isEmpty(); });
}

} // namespace

QString CQuillLeak::GetTL(int row) const { return RowText(rows, row, &LeakFunc::tl); }
QString CQuillLeak::GetIL1(int row) const { return RowText(rows, row, &LeakFunc::il1); }
QString CQuillLeak::GetIL2(int row) const { return RowText(rows, row, &LeakFunc::il2); }
bool CQuillLeak::HasTL() const { return AnyText(rows, &LeakFunc::tl); }
bool CQuillLeak::HasIL1() const { return AnyText(rows, &LeakFunc::il1); }
bool CQuillLeak::HasIL2() const { return AnyText(rows, &LeakFunc::il2); }

int CQuillLeak::GetDataKind() const
{
    // TL wins whatever the other columns hold: a single non-empty tl among blank rows gives 1. A
    // leak with il2 texts alone gives 0, because IL1 is tested before IL2.
    if (HasTL())
        return 1;
    if (!HasIL1())
        return 0;
    return HasIL2() ? 2 : -1;
}

int CQuillScanDataList::FindShell(const QString& shell) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_records[std::size_t(i)].shell == shell)
            return i;
    return -1;
}

void CQuillScanDataList::AddOrReplace(const CQuillScanData& record)
{
    const int i = FindShell(record.shell);
    // The record keeps its place, so an index already held still points to the same shell.
    if (i >= 0)
        m_records[std::size_t(i)] = record;
    else
        m_records.push_back(record);
}

void CQuillScanDataList::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount())
        return;
    m_records.erase(m_records.begin() + i);
}
