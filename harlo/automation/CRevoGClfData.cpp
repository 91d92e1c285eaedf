#include "automation/CRevoGClfData.h"

#include "automation/CDispParams.h"

bool CRevoGClfData::Disconnect(const QString& source, const QString& receiver, long number) const
{
    CDispatch self = GetDispatch();
    CDispParams params(3);
    params.SetString(0, source);
    params.SetString(1, receiver);
    params.SetLong(2, number);
    return self.CallBool(QStringLiteral("Disconnect"), &params);
}

bool CRevoGClfData::GetSrcGroup(const QString& name, CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params(1);
    params.SetString(0, name);
    return Fill(proxy, self.GetDispatch(QStringLiteral("SrcGroup"), &params));
}
