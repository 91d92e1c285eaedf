/*
 * Reads the results of a solve from the model program through late-bound calls. The methods that
 * fill a local function first get the remote function object from their Dispatch counterpart, then
 * leave the copying to CZoFuncDispatchCopy. The calls that take only a cavity share one helper
 * that packs the name. Nothing is cached here, so asking twice sends the request twice.
 */
#include "automation/CRevoResultData.h"

#include "automation/CDispParams.h"
#include "framework/CZoFuncDispatchCopy.h"

namespace {

// The call is made on a temporary copy, because self is a const reference. The member name is read
// as Latin-1.
CDispatch ByCavity(const CDispatch& self, const char* member, const QString& cavity)
{
    CDispParams params(1);
    params.SetString(0, cavity);
    return CDispatch(self).CallDispatch(QLatin1String(member), &params);
}

} // namespace

bool CRevoResultData::GetInputPower(CZoVecFunc* func) const
{
    // The remote call runs before func is tested, so a null func still costs the call. The test
    // then keeps the null pointer from being dereferenced.
    CDispatch object = GetInputPowerDispatch();
    return func && CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, object);
}

bool CRevoResultData::CalcSPL(const QString& cavity, CZoFunc* func) const
{
    CDispatch object = CalcSPLDispatch(cavity);
    return func && CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, object);
}

bool CRevoResultData::CalcSPLsFromPlates(const QString& cavity, CZoVecFunc* func) const
{
    CDispatch object = CalcSPLsFromPlatesDispatch(cavity);
    return func && CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, object);
}

bool CRevoResultData::CalcSPLsFromSources(const QString& cavity, CZoVecFunc* func) const
{
    CDispatch object = CalcSPLsFromSourcesDispatch(cavity);
    return func && CZoFuncDispatchCopy::CopyDataFromIDispatch(*func, object);
}

CDispatch CRevoResultData::GetInputPowerDispatch() const
{
    return GetDispatch().CallDispatch(QStringLiteral("InputPower"));
}

CDispatch CRevoResultData::CalcSPLDispatch(const QString& cavity) const
{
    return ByCavity(GetDispatch(), "CalcSPL", cavity);
}

CDispatch CRevoResultData::CalcSPLsFromPlatesDispatch(const QString& cavity) const
{
    return ByCavity(GetDispatch(), "CalcSPLsFromPlates", cavity);
}

CDispatch CRevoResultData::CalcSPLsFromSourcesDispatch(const QString& cavity) const
{
    return ByCavity(GetDispatch(), "CalcSPLsFromSources", cavity);
}

// The size given to CDispParams must match the slots filled: three here, 0 to 2, in the order
// source, receiver, band.
double CRevoResultData::CalcEnergyRatio(const QString& source, const QString& receiver, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params(3);
    params.SetString(0, source);
    params.SetString(1, receiver);
    params.SetLong(2, band);
    return self.CallDouble(QStringLiteral("CalcEnergyRatio"), &params);
}

double CRevoResultData::CalcEnergy(const QString& subsystem, long band) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, subsystem);
    params.SetLong(1, band);
    return self.CallDouble(QStringLiteral("CalcEnergy"), &params);
}

// The kind is sent as a short, unlike the bands of the energy calls, which go as long.
CDispatch CRevoResultData::ShowOutputContributionWindow(const QString& cavity, short kind) const
{
    CDispatch self = GetDispatch();
    CDispParams params(2);
    params.SetString(0, cavity);
    params.SetShort(1, kind);
    return self.CallDispatch(QStringLiteral("ShowOutputContributionWindow"), &params);
}
