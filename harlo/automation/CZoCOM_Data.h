// The client side of a remote SEA data set of the element library.
#pragma once

#include "framework/CZoCOMObject.h"

class CZoCOM_Data : public CZoCOMObject {
public:
    /// The number of frequency bands of the data set.
    long GetFreqCount() const;
    /// The centre frequency of band i (Hz).
    double GetFreq(long i) const;
    /// The frequency domain type and the first and last band centres; false (outputs left as
    /// they were) when the answer is not the three numbers.
    bool GetFreqInfo(int* domainType, double* firstFreq, double* lastFreq) const;
};
