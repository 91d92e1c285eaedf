/*
 * Finds a function by type under an ETL, but holds measured types back from models without
 * measurements.
 */
#include "presentation/ShownEtlFunc.h"

#include "core/CEtlFunc.h"
#include "core/CHarloModelData.h"
#include "etl/EtlFuncTypes.h"

CZoFunc* ShownEtlFunc(CZoFunc* etl, int type, const CHarloModelData* model)
{
    if (!etl)
        return nullptr;
    // No model counts as not measured.
    if (EtlType::IsMeasured(type) && !(model && model->IsMeasuredModel()))
        return nullptr;
    return FindFuncOfType(type, etl);
}
