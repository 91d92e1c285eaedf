/*
 * Forwards the steps of a hybrid build to the model library's own operations, turning their
 * outcomes into the success flag that CHybridModelBuilder tests. The modified model's data is
 * always the object written to by the update and CLF steps, with the base data passed as the
 * source.
 */
#include "shell/CHybridBuildModelServices.h"

#include "modify/CCalcModModel.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAScaling.h"
#include "model/IRevoProjectContext.h"

bool CHybridBuildModelServices::CalcSelfAdjustingParameters(CHSEAModelData& baseHybrid)
{
    // A null result means failure and makes MakeHybridData give up.
    return baseHybrid.CalcSelfAdjustingParameters(0) != nullptr;
}

bool CHybridBuildModelServices::BuildFromBaseModel(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical,
                                                   CHSEAModelData& baseHybrid)
{
    return hybrid.UpdateFromBaseHybrid(&baseAnalytical, &baseHybrid);
}

bool CHybridBuildModelServices::ApplyCavityFaceFuncs(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical,
                                                     CHSEAModelData& baseHybrid)
{
    return hybrid.UpdateCavityPlateClfs(&baseAnalytical, &baseHybrid, 0);
}

bool CHybridBuildModelServices::ExecuteScaling(CHSEAProject& model)
{
    CHSEAProject* base = RevoContext().GetModelProject(0);
    // Without project 0, or when `model` is project 0 itself, there is nothing to scale against,
    // which counts as success.
    if (!base || base == &model)
        return true;
    CHSEAScaling(base).Execute(&model);
    return true;
}

bool CHybridBuildModelServices::CalcModifiedModel(CHSEAProject& model)
{
    CCalcModModel calc;
    calc.Calculate(&model);
    return true;
}
