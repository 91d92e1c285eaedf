/*
 * Holds the hooks, made on the first call and then shared.
 */
#include "presentation/SummaryOutputHooks.h"

CSummaryOutputHooks& SummaryOutputHooks()
{
    static CSummaryOutputHooks hooks;
    return hooks;
}
