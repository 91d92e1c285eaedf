/*
 * Holds one remote object for a proxy, releases it on destruction and refuses access with an
 * exception while empty.
 */
#include "framework/CZoCOMObject.h"

#include "automation/COleException.h"

CZoCOMObject::~CZoCOMObject()
{
    m_dispatch.ReleaseDispatch();
}

void CZoCOMObject::AttachDispatch(CDispatch dispatch)
{
    m_dispatch = std::move(dispatch);
}

CDispatch CZoCOMObject::GetDispatch() const
{
    if (!HasDispatch())
        throw COleDispatchException(2, QStringLiteral("ZO_COM:Null Dispatch"));
    return m_dispatch;
}
