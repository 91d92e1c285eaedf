// The hybrid-build services backed by the model library's own operations: the self-adjusting
// parameters, the update of a modified model's hybrid data from the base model's, the plate-to-
// cavity CLFs from the cavity face functions, the scaling of cavity TDLFs and the glass-panel
// update of the modification tools. The document installs one with SetHybridBuildServices; the
// other services keep their defaults.
#pragma once

#include "shell/CHybridModelBuilder.h"

class CHybridBuildModelServices : public IHybridBuildServices {
public:
    bool CalcSelfAdjustingParameters(CHSEAModelData& baseHybrid) override;
    bool BuildFromBaseModel(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical,
                            CHSEAModelData& baseHybrid) override;
    bool ApplyCavityFaceFuncs(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical,
                              CHSEAModelData& baseHybrid) override;
    /// Scales against model project 0 of the open document.
    bool ExecuteScaling(CHSEAProject& model) override;
    /// Carries the changed TLs of the model's glass panels into its hybrid CLFs (CCalcModModel).
    bool CalcModifiedModel(CHSEAProject& model) override;
};
