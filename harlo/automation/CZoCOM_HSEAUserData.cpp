/*
 * Asks the remote data set for a new CLF function and hands the returned object to the caller's
 * proxy.
 */
#include "automation/CZoCOM_HSEAUserData.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"

void CZoCOM_HSEAUserData::AddClfData(const QString& source, const QString& receiver,
                                     CZoCOMObject* clf) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, source);
    params.SetString(1, receiver);
    CDispatch added = self.CallDispatch(QStringLiteral("AddClfData"), &params);
    // Tested before clf, so a missing object throws even when the caller passed no proxy.
    if (!added.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("HSEA_COM:AddClfFunc"));
    if (clf)
        clf->AttachDispatch(std::move(added));
}
