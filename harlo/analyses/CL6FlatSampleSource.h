// The L6 results builder as the flat-sample bar sees it: the bar asks by slot and row, the
// builder answers from its two models and SYSTEMs.
#pragma once

#include "analyses/IFlatSampleSource.h"

class CMakeL6Results;

class CL6FlatSampleSource : public IFlatSampleSource {
public:
    explicit CL6FlatSampleSource(CMakeL6Results& builder) : m_builder(builder) {}

    int GetModelIndex(int slot) const override;
    CHarloSystem* GetSystem(int slot) const override;
    CMirelData* MakeFlatSample(int slot, int row) override;
    CMirelData* GetPartResult(int slot, int row) override;

private:
    CMakeL6Results& m_builder;
};
