#include "ui/CHarloCallGate.h"

#include "shell/HarloAutoErrors.h"

#include "automation/CAutoClass.h"
#include "automation/CAutoServer.h"
#include "framework/CZoModalLoop.h"

#include <QApplication>

void CHarloCallGate::Install(CAutoServer& server)
{
    server.SetCallGate(&CHarloCallGate::Run);
}

QVariant CHarloCallGate::Run(const CAutoMember& member, bool put, const std::function<QVariant()>& run)
{
    // The call is served in the dialog's own event loop: what it would free is still in use. Some
    // dialogs run their own exec() outside the shared modal scope, so a shown modal widget counts too.
    if ((put || !member.reads) && (CZoModalLoop::IsRunning() || QApplication::activeModalWidget()))
        HarloAutoErrors::ThrowBusyInDialog();
    return run();
}
