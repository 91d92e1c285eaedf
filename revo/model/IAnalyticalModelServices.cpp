/*
 * Holds one process-wide services pointer, atomic so that threads may install and fetch it
 * concurrently.
 */
#include "model/IAnalyticalModelServices.h"

#include <atomic>

namespace {
std::atomic<IAnalyticalModelServices*> s_services{nullptr};
}

IAnalyticalModelServices* AnalyticalModelServices()
{
    return s_services.load();
}

void SetAnalyticalModelServices(IAnalyticalModelServices* services)
{
    s_services.store(services);
}
