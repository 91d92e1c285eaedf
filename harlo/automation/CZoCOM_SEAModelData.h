// Proxies of the SEA model data sets of the SEA modelling sibling: a plain SEA model data set,
// and a hybrid one, whose maximum CLFs and environment the calculation manager sets after an
// import.
#pragma once

#include "automation/CZoCOM_Data.h"

class CZoCOM_SEAModelData : public CZoCOM_Data {};

class CZoCOM_HSEAModelData : public CZoCOM_SEAModelData {
public:
    /// Has the sibling recompute the maximum CLFs of the data set.
    void UpdateMaxClfs() const;
    void SetEnvironment(short value) const;
    short GetEnvironment() const;
};
