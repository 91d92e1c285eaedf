/*
 * Passes calls on to the global CLF object in the model program and walks its element tree to
 * gather the subsystem pairs that have a function.
 */
#include "automation/CRevoGClfData.h"

#include "automation/CDispParams.h"
#include "automation/CZoCOM_ClfFunc.h"
#include "gfx/CGfxUtil.h"

#include <utility>

namespace {

// Depth first: a child without names adds no key but is still descended into, so functions inside
// groups are found. The set merges functions that share a pair.
void CollectClfPairs(const CZoCOM_MElement& element, QSet<QString>* pairs)
{
    const long count = element.GetChildCount();
    for (long i = 0; i < count; ++i) {
        CZoCOM_ClfFunc child;
        if (!element.GetChild(i, &child))
            continue;
        // Only a CLF function answers GetSubsystem; other elements give empty names without a call.
        const QString a = child.GetSubsystem(0);
        const QString b = child.GetSubsystem(1);
        if (!a.isEmpty() || !b.isEmpty())
            pairs->insert(CRevoGClfData::PairKey(a, b));
        CollectClfPairs(child, pairs);
    }
}

} // namespace

bool CRevoGClfData::Disconnect(const QString& source, const QString& receiver, long number) const
{
    CDispatch self = GetDispatch();
    CDispParams params(3);
    params.SetString(0, source);
    params.SetString(1, receiver);
    params.SetLong(2, number);
    return self.CallBool(QStringLiteral("Disconnect"), &params);
}

bool CRevoGClfData::GetSrcGroup(const QString& name, CZoCOMObject* proxy) const
{
    CDispatch self = GetDispatch();
    if (!proxy)
        return false;
    CDispParams params(1);
    params.SetString(0, name);
    return Fill(proxy, self.GetDispatch(QStringLiteral("SrcGroup"), &params));
}

QSet<QString> CRevoGClfData::GetClfPairs() const
{
    // Without a dispatch the set stays empty, just as for data without functions;
    // CRevoManager::DisconnectGlobalClfs then disconnects nothing.
    QSet<QString> pairs;
    if (HasDispatch())
        CollectClfPairs(*this, &pairs);
    return pairs;
}

QString CRevoGClfData::PairKey(const QString& a, const QString& b)
{
    // Collecting and lookup must both build keys here, or present.contains would miss pairs.
    return CGfxUtil::UnorderedPairKey(a, b);
}
