// The cavity calculators and result-definition outputs a model project hands its work to
// (absorption, insertion loss and transmission loss of the shells facing a cavity; energy-ratio,
// total-DLF and two-plate CLF outputs). They live with the modification tools and the output
// writer; the program installs them here, and a model project without them gives no data.
#pragma once

#include <QString>

class CHSEAProject;
class CMElement;
class CSEAModelData;
class CZoUnfixVecFunc;

class IRevoCalculators {
public:
    enum CavityKind { kAbsorption = 0, kInsertionLoss = 1 };
    enum OutputKind { kEnergyRatioOutput = 0, kTotalDlfOutput = 1, kTwoPlateClfOutput = 2 };

    virtual ~IRevoCalculators() = default;
    /// Absorption or insertion-loss data of the shells facing `cavity`, by shell or by trim part;
    /// `leftover` only for absorption. The caller owns the result; null on failure.
    virtual CMElement* CalcCavityData(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int kind,
                                      CZoUnfixVecFunc* leftover, bool byPart) = 0;
    /// Transmission-loss data of a cavity: method 0 the two-room template, 1 the cavity
    /// calculator; kind 0 whole panel, 1 without leaks, 2 leaks only. Null on failure.
    virtual CMElement* CalcCavityTL(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int method,
                                    int tlKind) = 0;
    /// Runs a result-definition output; true on success.
    virtual bool RunOutput(CHSEAProject& project, int kind, const QString& definitionPath, const QString& outputPath) = 0;
};

/// The installed calculators, null when none.
IRevoCalculators* RevoCalculators();
void SetRevoCalculators(IRevoCalculators* calculators);
