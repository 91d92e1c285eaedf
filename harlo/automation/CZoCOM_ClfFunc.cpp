/*
 * Forwards each call by member name to the automation object behind GetDispatch and keeps no
 * values here, so every read is a fresh call. Arguments fill the slots from 0 in the order of the
 * method's parameters.
 */
#include "automation/CZoCOM_ClfFunc.h"

#include "automation/CDispParams.h"

long CZoCOM_ClfFunc::GetSubsystemIndex(const QString& name) const
{
    CDispParams params(1);
    params.SetString(0, name);
    return GetDispatch().CallLong(QStringLiteral("GetSubsystemIndex"), &params);
}

QString CZoCOM_ClfFunc::GetSubsystem(long position) const
{
    CDispParams params(1);
    params.SetLong(0, position);
    return GetDispatch().CallString(QStringLiteral("GetSubsystem"), &params);
}

double CZoCOM_ClfFunc::GetValue(long band, long position) const
{
    CDispParams params(2);
    params.SetLong(0, band);
    params.SetLong(1, position);
    return GetDispatch().CallDouble(QStringLiteral("GetValue"), &params);
}

void CZoCOM_ClfFunc::SetValue(long band, long position, double value) const
{
    CDispParams params(3);
    params.SetLong(0, band);
    params.SetLong(1, position);
    params.SetDouble(2, value);
    // The method is const because only the object behind the dispatch changes.
    GetDispatch().InvokeMethodByName(QStringLiteral("SetValue"), &params);
}
