// The client side of a remote SEA data set of the element library.
#pragma once

#include "framework/CZoCOMObject.h"

class CZoCOM_Data : public CZoCOMObject {
public:
    /// The number of frequency bands of the data set.
    long GetFreqCount() const;
};
