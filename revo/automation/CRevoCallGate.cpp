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
    if (put || !member.reads) {
        // Not in a nested loop (a dialog or a menu that waits for the user, a progress): the call
        // is served in that loop, and it could delete its window, or what it shows, under it. The
        // innermost loop is what the client waits for, also when work opened it (a question asked
        // while the program closes, a message of a solve).
        if (CZoModalLoop::IsRunning()) {
            switch (CZoModalLoop::RunningKind()) {
            case CZoModalLoop::Kind::Menu: CRevoAutoArgs::ThrowBusyInMenu();
            case CZoModalLoop::Kind::Dialog: CRevoAutoArgs::ThrowBusyInDialog();
            case CZoModalLoop::Kind::Work: CRevoAutoArgs::ThrowBusy();
            }
        }
        // A member that pumps events lets other clients' calls (and the user's commands) in;
        // those must not take away what it works on.
        if (CRevoCommandTarget::IsBusy())
            CRevoAutoArgs::ThrowBusy();
    }
    CRevoCommandTarget::CBusyScope busy;
    // The client waits for the reply: no window may wait for a user meanwhile.
    CAutomationCallScope automation;
    return run();
}
