// The client side of a remote CLF function of one subsystem pair: a direction is addressed by
// the position (0 or 1) of its source subsystem in the function's table.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QString>

class CZoCOM_ClfFunc : public CZoCOM_MElement {
public:
    /// Position of the name in the function's table, -1 when it is not there.
    long GetSubsystemIndex(const QString& name) const;
    /// The name at a position of the function's table; empty where the object has none.
    QString GetSubsystem(long position) const;
    double GetValue(long band, long position) const;
    void SetValue(long band, long position, double value) const;
};
