// Proxy of the global CLF data of a hybrid data set inside a model-program process.
#pragma once

#include "automation/CZoCOM_MElement.h"

#include <QSet>
#include <QString>

class CRevoGClfData : public CZoCOM_MElement {
public:
    bool Disconnect(const QString& source, const QString& receiver, long number) const;
    /// Fills `proxy` (required) with the source group of `name`.
    bool GetSrcGroup(const QString& name, CZoCOMObject* proxy) const;
    /// Every pair of subsystems that has a CLF function anywhere in the global data (its own
    /// children and its groups', at any depth), as PairKey gives it. Disconnect changes nothing
    /// for a pair outside this set, so a caller may leave such pairs out.
    QSet<QString> GetClfPairs() const;
    /// The key of an unordered pair: both names without wave marks, so that a name the server
    /// completes with its wave mark meets the same key.
    static QString PairKey(const QString& a, const QString& b);
};
