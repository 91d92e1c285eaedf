/*
 * Lets a matrix function gain and lose single rows and columns by name. Each change is made on a
 * copy of one name table, which then goes to SetTables with the other table unchanged, so that
 * names and values change together.
 */
#include "element/CZoUnfixMatFunc.h"

IMPLEMENT_SERIAL(CZoUnfixMatFunc, CZoMatFunc)

namespace {
constexpr uint16_t kUnfixMatFuncSchema = 1;
}

CZoUnfixMatFunc::CZoUnfixMatFunc(const QString& name, const CZoSubsystemTable& rows, const CZoSubsystemTable& cols,
                                 int pointCount, CMElement* parent, int typeId)
    : CZoMatFunc(name, rows, cols, pointCount, parent, typeId)
{
}

int CZoUnfixMatFunc::AddRow(const QString& name)
{
    // A known name changes nothing: with rows A and B, adding B returns 1, while adding C appends
    // it and returns 2.
    const int found = m_rows.GetIndex(name);
    if (found >= 0)
        return found;
    CZoSubsystemTable rows = m_rows;
    const int pos = rows.Add(name);
    SetTables(rows, m_cols);
    return pos;
}

int CZoUnfixMatFunc::AddCol(const QString& name)
{
    const int found = m_cols.GetIndex(name);
    if (found >= 0)
        return found;
    CZoSubsystemTable cols = m_cols;
    const int pos = cols.Add(name);
    SetTables(m_rows, cols);
    return pos;
}

bool CZoUnfixMatFunc::DeleteRow(int i)
{
    // Checked first because the result of the table's own Delete is ignored below.
    if (i < 0 || i >= m_rows.GetCount())
        return false;
    CZoSubsystemTable rows = m_rows;
    rows.Delete(i);
    SetTables(rows, m_cols);
    return true;
}

bool CZoUnfixMatFunc::DeleteCol(int i)
{
    if (i < 0 || i >= m_cols.GetCount())
        return false;
    CZoSubsystemTable cols = m_cols;
    cols.Delete(i);
    SetTables(m_rows, cols);
    return true;
}

CZoUnfixMatFunc& CZoUnfixMatFunc::operator=(const CZoUnfixMatFunc& other)
{
    CZoMatFunc::operator=(other);
    return *this;
}

void CZoUnfixMatFunc::Serialize(CArchive& ar)
{
    // The base part precedes this class's schema, which is written although no fields follow;
    // reading must consume it to stay aligned.
    CZoMatFunc::Serialize(ar);
    if (ar.IsStoring())
        ar.WriteSchema(kUnfixMatFuncSchema);
    else
        ar.ReadSchema(kUnfixMatFuncSchema, "CZoUnfixMatFunc");
}
