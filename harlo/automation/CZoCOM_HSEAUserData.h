// Proxy of a user-defined data set of the SEA modelling sibling, into which the calculation
// manager writes experimental transmission CLFs, one CLF function per source and receiver.
#pragma once

#include "automation/CZoCOM_Data.h"

#include <QString>

class CZoCOM_HSEAUserData : public CZoCOM_Data {
public:
    /// Adds the CLF function of (source, receiver) and attaches it to `clf` when one is given.
    /// The call is made also without a proxy; code 2 "HSEA_COM:AddClfFunc" when nothing
    /// comes back.
    void AddClfData(const QString& source, const QString& receiver, CZoCOMObject* clf) const;
};
