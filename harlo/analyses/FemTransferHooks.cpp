/*
 * Holds the program's single hook table, created empty on first use.
 */
#include "analyses/FemTransferHooks.h"

FemTransferAccess& FemTransferHooks()
{
    static FemTransferAccess hooks;
    return hooks;
}
