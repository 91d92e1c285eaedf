// Proxy of the result of one solve inside a model-program process.
#pragma once

#include "automation/CZoCOM_Data.h"

#include <QString>

class CZoFunc;
class CZoVecFunc;

class CRevoResultData : public CZoCOM_Data {
public:
    /// The remote function copied into the given local one: the copy's success; FALSE without a
    /// function or when no object came back.
    bool GetInputPower(CZoVecFunc* func) const;
    bool CalcSPL(const QString& cavity, CZoFunc* func) const;
    bool CalcSPLsFromPlates(const QString& cavity, CZoVecFunc* func) const;
    bool CalcSPLsFromSources(const QString& cavity, CZoVecFunc* func) const;
    /// The remote function objects; a new reference for the caller (null when none came back).
    CDispatch GetInputPowerDispatch() const;
    CDispatch CalcSPLDispatch(const QString& cavity) const;
    CDispatch CalcSPLsFromPlatesDispatch(const QString& cavity) const;
    CDispatch CalcSPLsFromSourcesDispatch(const QString& cavity) const;
    double CalcEnergyRatio(const QString& source, const QString& receiver, long band) const;
    double CalcEnergy(const QString& subsystem, long band) const;
    /// The contribution viewer window, for the caller to drive and close.
    CDispatch ShowOutputContributionWindow(const QString& cavity, short kind) const;
};
