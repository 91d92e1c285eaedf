/*
 * Ties object lifetime to the exporting server and to client ownership.
 */
#include "automation/CAutoObject.h"

#include "automation/CAutoServer.h"

CAutoObject::~CAutoObject()
{
    if (m_pServer)
        m_pServer->ObjectDestroyed(this);
}

void CAutoObject::OnFinalRelease()
{
    if (m_bClientOwned)
        delete this;
}
