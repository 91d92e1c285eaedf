// The acoustic calculators of the modification tools, installed for the model program's data
// (IRevoCalculators): cavity absorption, insertion loss and transmission loss data, the line-
// junction CLFs by the wave approach and the two-room TL of trim sets. The program installs one
// for its lifetime (Install / the destructor).
#pragma once

#include "model/IRevoCalculators.h"

class CRevoModifyCalculators : public IRevoCalculators {
public:
    /// Installs this object unless other calculators are installed (a test's stand-in stays).
    CRevoModifyCalculators();
    ~CRevoModifyCalculators() override;
    CRevoModifyCalculators(const CRevoModifyCalculators&) = delete;
    CRevoModifyCalculators& operator=(const CRevoModifyCalculators&) = delete;

    CMElement* CalcCavityData(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int kind,
                              CZoUnfixVecFunc* leftover, bool byPart) override;
    CMElement* CalcCavityTL(CHSEAProject& project, CSEAModelData& data, const QString& cavity, int method,
                            int tlKind) override;
    std::unique_ptr<ILineJctClfCalc> CreateLineJctClfCalc(CASEAModelData& data, const CModelLineJunction& junction,
                                                           int fine) override;
    std::unique_ptr<ITLCalc> CreateTLCalc(CASEAModelData& data) override;

private:
    bool m_installed = false;
};
