/*
 * Reads the cavity and the trims of one face and marks the face as modified. The flag is a
 * property of the face itself, so no face number goes with it.
 */
#include "automation/CZoCOM_TrimFace.h"

#include "automation/CDispParams.h"
#include "automation/CZoCOM_Trim.h"

void CZoCOM_TrimFace::SetModifiedFlag(bool flag) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    params.SetBool(0, flag);
    self.PutPropertyByName(QStringLiteral("ModifiedFlag"), &params);
}

QString CZoCOM_TrimFace::GetCavity() const
{
    return GetDispatch().GetString(QStringLiteral("Cavity"));
}

long CZoCOM_TrimFace::GetTrimCount() const
{
    return GetDispatch().GetLong(QStringLiteral("TrimCount"));
}

bool CZoCOM_TrimFace::GetTrim(long i, CZoCOM_Trim* proxy) const
{
    CDispatch self = GetDispatch();
    // Tested before the request, so a null proxy causes no Trim call.
    if (!proxy)
        return false;
    CDispParams params(1);
    params.SetLong(0, i);
    return Fill(proxy, self.GetDispatch(QStringLiteral("Trim"), &params));
}

double CZoCOM_TrimFace::GetTotalTrimArea() const
{
    // The remote face works out the total; it is not summed here over GetTrim.
    return GetDispatch().CallDouble(QStringLiteral("GetTotalTrimArea"));
}
