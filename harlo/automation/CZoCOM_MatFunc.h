// The client side of a remote matrix function of the element library (a data set's loss-factor
// matrix): its row count and its elements by band, row and column.
#pragma once

#include "automation/CZoCOM_MElement.h"

class CZoCOM_MatFunc : public CZoCOM_MElement {
public:
    long GetRowSubsystemCount() const;
    double GetValue(long band, long row, long col) const;
    void SetValue(long band, long row, long col, double value) const;
};
