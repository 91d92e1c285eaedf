/*
 * Reads a trim's layers, area and insertion loss from the remote object and deletes layers there.
 * Layers and damping layers differ only in the member name sent, so both kinds go through the same
 * two helpers: one fetches a layer by index into a proxy, the other sends a command with an index.
 */
#include "automation/CZoCOM_Trim.h"

#include "automation/CDispParams.h"
#include "automation/CZoCOM_TrimLayer.h"

namespace {

/// The rule of the filling members: the proxy keeps what it held when nothing came back.
bool FillLayer(const CDispatch& self, const char* member, long i, CZoCOM_TrimLayer* proxy)
{
    if (!proxy)
        return false;
    CDispParams params(1);
    params.SetLong(0, i);
    CDispatch layer = CDispatch(self).GetDispatch(QLatin1String(member), &params);
    if (!layer.GetIDispatch())
        return false;
    // Attached only after the test above, as this replaces the object the proxy held; layer is
    // given up by the move and must not be used afterwards.
    proxy->AttachDispatch(std::move(layer));
    return true;
}

// Sends a command with one index and passes no result back, so callers get no return value telling
// whether a layer was deleted.
void CallWithIndex(const CDispatch& self, const char* member, long i)
{
    CDispParams params(1);
    params.SetLong(0, i);
    CDispatch(self).InvokeMethodByName(QLatin1String(member), &params);
}

} // namespace

long CZoCOM_Trim::GetLayerCount() const
{
    return GetDispatch().GetLong(QStringLiteral("LayerCount"));
}

bool CZoCOM_Trim::GetLayer(long i, CZoCOM_TrimLayer* proxy) const
{
    return FillLayer(GetDispatch(), "Layer", i, proxy);
}

void CZoCOM_Trim::DeleteLayer(long i) const
{
    CallWithIndex(GetDispatch(), "DeleteLayer", i);
}

void CZoCOM_Trim::DeleteAllLayers() const
{
    GetDispatch().InvokeMethodByName(QStringLiteral("DeleteAllLayers"));
}

double CZoCOM_Trim::GetAppliedArea() const
{
    return GetDispatch().GetDouble(QStringLiteral("AppliedArea"));
}

bool CZoCOM_Trim::GetUserDefinedFlag() const
{
    return GetDispatch().GetBool(QStringLiteral("UserDefinedFlag"));
}

double CZoCOM_Trim::GetIL(long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params(1);
    // IL is read as a property with an argument: the band selects which value comes back.
    params.SetLong(0, band);
    return self.GetDouble(QStringLiteral("IL"), &params);
}

long CZoCOM_Trim::GetDampingLayerCount() const
{
    return GetDispatch().GetLong(QStringLiteral("DampingLayerCount"));
}

bool CZoCOM_Trim::GetDampingLayer(long i, CZoCOM_TrimLayer* proxy) const
{
    return FillLayer(GetDispatch(), "DampingLayer", i, proxy);
}

void CZoCOM_Trim::DeleteDampingLayer(long i) const
{
    CallWithIndex(GetDispatch(), "DeleteDampingLayer", i);
}
