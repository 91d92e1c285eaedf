/*
 * Holds one program-wide pointer to the installed calculators and gives the two factory methods
 * their defaults: the built-in line-junction calculator and no TL calculator.
 */
#include "IRevoCalculators.h"

#include "model/CStdLineJctClf.h"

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

std::unique_ptr<ILineJctClfCalc> IRevoCalculators::CreateLineJctClfCalc(CASEAModelData& data,
                                                                        const CModelLineJunction& junction, int fine)
{
    return std::make_unique<CStdLineJctClf>(&data, &junction, fine);
}

std::unique_ptr<ITLCalc> IRevoCalculators::CreateTLCalc(CASEAModelData&)
{
    // Callers must handle null, which an implementation without its own override returns.
    return nullptr;
}
