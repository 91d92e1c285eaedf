// Proxy of the global CLF data of a hybrid data set inside a model-program process.
#pragma once

#include "automation/CZoCOM_MElement.h"

class CRevoGClfData : public CZoCOM_MElement {
public:
    bool Disconnect(const QString& source, const QString& receiver, long number) const;
    /// Fills `proxy` (required) with the source group of `name`.
    bool GetSrcGroup(const QString& name, CZoCOMObject* proxy) const;
};
