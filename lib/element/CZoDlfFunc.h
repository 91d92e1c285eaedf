// The damping loss factor spectrum (total or intrinsic, told apart by the element type) of one
// subsystem.
#pragma once

#include "element/CZoSubsystemFunc.h"

class CZoDlfFunc : public CZoSubsystemFunc {
    DECLARE_SERIAL(CZoDlfFunc)
public:
    CZoDlfFunc(const QString& name = QString(), const QString& subsystem = QString(), int pointCount = 0,
               CMElement* parent = nullptr, int typeId = 0);

    /// Copies subsystem, frequencies and values.
    CZoDlfFunc& operator=(const CZoDlfFunc& other)
    {
        CopySubsystemFunc(other);
        return *this;
    }
    bool operator==(const CZoDlfFunc& other) const { return IsSameSubsystemFunc(other); }
};
