#include "automation/CRevoCallGate.h"

#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoCommandTarget.h"

#include "model/IRevoUserInteraction.h"

#include "framework/CZoModalLoop.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"

void CRevoCallGate::Install(CAutoServer& server)
{
    server.SetCallGate(&CRevoCallGate::Run);
}

QVariant CRevoCallGate::Run(const CAutoMember& member, bool put, const std::function<QVariant()>& run)
{
    // A member that pumps events lets other clients' calls (and the user's commands) in; those
    // must not take away what it works on.
    if ((put || !member.reads) && CRevoCommandTarget::IsBusy())
        CRevoAutoArgs::ThrowBusy();
    // Nor under a dialog that waits for the user: the call is served in that dialog's loop, and
    // it could delete the dialog's window, or what the window shows, under the dialog.
    if ((put || !member.reads) && CZoModalLoop::IsRunning())
        CRevoAutoArgs::ThrowBusy();
    CRevoCommandTarget::CBusyScope busy;
    // The client waits for the reply: no window may wait for a user meanwhile.
    CAutomationCallScope automation;
    return run();
}
