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
    // Nor in any other nested loop (a dialog or a menu that waits for the user, a progress): the
    // call is served in that loop, and it could delete its window, or what it shows, under it.
    if ((put || !member.reads) && CZoModalLoop::IsRunning()) {
        if (CZoModalLoop::RunningKind() == CZoModalLoop::Kind::Menu)
            CRevoAutoArgs::ThrowBusyInMenu();
        CRevoAutoArgs::ThrowBusy();
    }
    CRevoCommandTarget::CBusyScope busy;
    // The client waits for the reply: no window may wait for a user meanwhile.
    CAutomationCallScope automation;
    return run();
}
