// The cavity calculators a model project hands its work to (absorption, insertion loss and
// transmission loss of the shells facing a cavity). They live with the modification tools
// (CRevoModifyCalculators); the program installs them here, and without them a model project
// gives no cavity data, no TLs of its trim sets and the built-in line-junction CLFs. The kinds of
// result-definition output are listed here too (COutputResults runs them).
#pragma once

#include "model/ILineJctClfCalc.h"

#include <QString>

#include <memory>

class CASEAModelData;
class CHSEAProject;
class CModelLineJunction;
class CMElement;
class CSEAModelData;
class CZoUnfixVecFunc;

class IRevoCalculators {
public:
    enum CavityKind { kAbsorption = 0, kInsertionLoss = 1 };
    enum OutputKind { kEnergyRatioOutput = 0, kTotalDlfOutput = 1, kTwoPlateClfOutput = 2 };

    virtual ~IRevoCalculators() = default;
    /// Absorption or insertion-loss data of the shells facing `cavity`, by shell or by trim part;
    /// `leftover` only for absorption. The result is kept below `data` (and found again by its
    /// name on the next request); null on failure.
    virtual CMElement* CalcCavityData(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int kind,
                                      CZoUnfixVecFunc* leftover, bool byPart) = 0;
    /// Transmission-loss data of a cavity: method 0 the two-room template, 1 the cavity
    /// calculator; kind 0 whole panel, 1 without leaks, 2 leaks only. Null on failure.
    virtual CMElement* CalcCavityTL(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int method,
                                    int tlKind) = 0;
    /// Not called any more: model projects run result-definition outputs through COutputResults.
    /// Kept so that existing implementations still compile; remove with them.
    virtual bool RunOutput(CHSEAProject&, int, const QString&, const QString&) { return false; }
    /// The line-junction CLF calculator of one junction; the built-in one unless overridden.
    virtual std::unique_ptr<ILineJctClfCalc> CreateLineJctClfCalc(CASEAModelData& data,
                                                                  const CModelLineJunction& junction, int fine);
    /// The TL calculator of an analytical data set; none unless overridden.
    virtual std::unique_ptr<ITLCalc> CreateTLCalc(CASEAModelData& data);
};

/// The installed calculators, null when none.
IRevoCalculators* RevoCalculators();
void SetRevoCalculators(IRevoCalculators* calculators);
