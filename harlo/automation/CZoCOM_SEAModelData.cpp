/*
 * Drives a hybrid data set: the maximum CLFs are refreshed by a method call, while the environment
 * is a property written and read as a short.
 */
#include "automation/CZoCOM_SEAModelData.h"

#include "automation/CDispParams.h"

void CZoCOM_HSEAModelData::UpdateMaxClfs() const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("UpdateMaxClfs"));
}

void CZoCOM_HSEAModelData::SetEnvironment(short value) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetShort(0, value);
    self.PutPropertyByName(QStringLiteral("Environment"), &params);
}

short CZoCOM_HSEAModelData::GetEnvironment() const
{
    return GetDispatch().GetShort(QStringLiteral("Environment"));
}
