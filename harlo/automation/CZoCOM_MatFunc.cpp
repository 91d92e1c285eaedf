/*
 * Reads and writes single elements of the remote matrix, one call for each, so reading 10 bands of
 * a 20 by 20 matrix takes 4000 calls.
 */
#include "automation/CZoCOM_MatFunc.h"

#include "automation/CDispParams.h"

long CZoCOM_MatFunc::GetRowSubsystemCount() const
{
    return GetDispatch().CallLong(QStringLiteral("GetRowSubsystemCount"));
}

double CZoCOM_MatFunc::GetValue(long band, long row, long col) const
{
    CDispParams params(3);
    params.SetLong(0, band);
    params.SetLong(1, row);
    params.SetLong(2, col);
    return GetDispatch().CallDouble(QStringLiteral("GetValue"), &params);
}

void CZoCOM_MatFunc::SetValue(long band, long row, long col, double value) const
{
    CDispParams params(4);
    // Band, row and column are all plain longs, so only their places tell them apart; the value
    // follows last.
    params.SetLong(0, band);
    params.SetLong(1, row);
    params.SetLong(2, col);
    params.SetDouble(3, value);
    GetDispatch().InvokeMethodByName(QStringLiteral("SetValue"), &params);
}
