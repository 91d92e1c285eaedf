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
    // The call is served in a nested loop (a dialog's, a menu's, a progress window's): what it
    // would free is still in use. A modal widget shown outside the shared scope counts too.
    if ((put || !member.reads) && CZoModalLoop::IsRunning()) {
        switch (CZoModalLoop::RunningKind()) {
        case CZoModalLoop::Kind::Menu: HarloAutoErrors::ThrowBusyInMenu();
        case CZoModalLoop::Kind::Work: HarloAutoErrors::ThrowBusyWorking();
        case CZoModalLoop::Kind::Dialog: HarloAutoErrors::ThrowBusyInDialog();
        }
    }
    if ((put || !member.reads) && QApplication::activeModalWidget())
        HarloAutoErrors::ThrowBusyInDialog();
    return run();
}
