#include "IRevoCalculators.h"

#include <atomic>

namespace {
std::atomic<IRevoCalculators*> s_calculators{nullptr};
}

IRevoCalculators* RevoCalculators()
{
    return s_calculators.load();
}

void SetRevoCalculators(IRevoCalculators* calculators)
{
    s_calculators.store(calculators);
}
