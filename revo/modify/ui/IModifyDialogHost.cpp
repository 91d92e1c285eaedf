/*
 * Holds the installed host pointer; while it is null, callers share one static default.
 */
#include "ui/IModifyDialogHost.h"

namespace {

IModifyDialogHost* g_host = nullptr;

} // namespace

IModifyDialogHost& ModifyDialogHost()
{
    static IModifyDialogHost none;
    return g_host ? *g_host : none;
}

void SetModifyDialogHost(IModifyDialogHost* host)
{
    g_host = host;
}
