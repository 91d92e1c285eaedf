/*
 * Registers itself as the model program's calculator provider and turns each request into a call
 * on a calculator made for it. The cavity functions use a local calculator and return the element
 * it gives, or null for a kind or method they do not know; the two factories hand ownership of a
 * new calculator to the caller.
 */
#include "modify/CRevoModifyCalculators.h"

#include "modify/CCalcLineJctClf.h"
#include "modify/CCalcModelCavFunc.h"
#include "modify/CTLCalc.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"

#include "element/CZoUnfixVecFunc.h"

CRevoModifyCalculators::CRevoModifyCalculators()
{
    if (!RevoCalculators()) {
        SetRevoCalculators(this);
        m_installed = true;
    }
}

CRevoModifyCalculators::~CRevoModifyCalculators()
{
    // Another object may have been registered after this one, so the pointer is checked before it
    // is cleared.
    if (m_installed && RevoCalculators() == this)
        SetRevoCalculators(nullptr);
}

CMElement* CRevoModifyCalculators::CalcCavityData(CHSEAProject& project, CSEAModelData& data, const QString& cavity,
                                                  int kind, CZoUnfixVecFunc* leftover, bool byPart)
{
    // The leftover function is passed on for absorption alone; insertion loss ignores it.
    CCalcModelCavFunc calc(project.GetASEAData(false), cavity);
    if (kind == kAbsorption)
        return byPart ? calc.CalcPartAbsorptionData(&data, leftover) : calc.CalcAbsorptionData(&data, leftover);
    if (kind == kInsertionLoss)
        return byPart ? calc.CalcPartILData(&data) : calc.CalcILData(&data);
    return nullptr;
}

CMElement* CRevoModifyCalculators::CalcCavityTL(CHSEAProject& project, CSEAModelData& data, const QString& cavity,
                                                int method, int tlKind)
{
    // The method picks the source: 0 the two-room template of CTLCalc, 1 the cavity calculator on
    // the project's analytical data.
    if (method == 0) {
        CTLCalc calc(&data);
        return calc.GetCavityTL(cavity, tlKind);
    }
    if (method == 1) {
        CCalcModelCavFunc calc(project.GetASEAData(false), cavity);
        return calc.CalcTLData(&data, tlKind);
    }
    return nullptr;
}

std::unique_ptr<ILineJctClfCalc> CRevoModifyCalculators::CreateLineJctClfCalc(CASEAModelData& data,
                                                                               const CModelLineJunction& junction,
                                                                               int fine)
{
    return std::make_unique<CCalcLineJctClf>(&data, &junction, fine);
}

std::unique_ptr<ITLCalc> CRevoModifyCalculators::CreateTLCalc(CASEAModelData& data)
{
    return std::make_unique<CTLCalc>(&data);
}
