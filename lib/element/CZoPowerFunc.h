// An input spectrum of one subsystem: input power, or a target quantity from which input powers
// are derived (the element type tells which).
#pragma once

#include "element/CZoSubsystemFunc.h"

class CZoPowerFunc : public CZoSubsystemFunc {
    DECLARE_SERIAL(CZoPowerFunc)
public:
    CZoPowerFunc(const QString& name = QString(), const QString& subsystem = QString(), int pointCount = 0,
                 CMElement* parent = nullptr, int typeId = 0);

    /// Copies subsystem, frequencies and values.
    CZoPowerFunc& operator=(const CZoPowerFunc& other)
    {
        CopySubsystemFunc(other);
        return *this;
    }
    bool operator==(const CZoPowerFunc& other) const { return IsSameSubsystemFunc(other); }
};
