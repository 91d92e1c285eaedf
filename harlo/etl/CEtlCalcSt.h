// The structural ETL engine: the command "Calculate ETLs" of the structural SYSTEMs, one run per
// target cavity (the source stays as it is); its item list (every enabled structural SYSTEM);
// and the levels above L2: the plain parts ETL with the split of the target absorption, the
// radiation and the panel dissipation (level 3), one function per part (level 4), the
// corrections after the final L2 values and the carry-over for models of the Fennic sibling.
#pragma once

#include "etl/CEtlCalc.h"

class CEtlCalcSystemSt;

class CEtlCalcSt : public CEtlCalc {
public:
    CEtlCalcSt();

    /// One run per target cavity (indices of the default model); the target is set back
    /// afterwards. False when a run was aborted or anything failed.
    bool Calculate(const CZoArray<int>& targets);

    void BuildSystemList(const CZoArray<int>& models) override;
    bool CalcUpperLevels(CEtlCalcSystem* item) override;
    bool CalcPartsEtl(CEtlCalcSystem* item) override;
    void CalcCorrections(CEtlCalcSystem* item) override;
    void UpdateModelData(IEtlModelProject& project, CEtlCalcSystem* item, CZoFunc* func,
                         const CZoArray<int>& cavities) override;

    void AddSystemItem(CHarloModelData* model, CHarloSystem* system);
    bool CalcBasePartsEtl(CEtlCalcSystemSt* item, int kind);
    bool SplitRadiation(CEtlCalcSystemSt* item, CZoFunc* parts, int kind);
    bool SplitPanelDissipation(CEtlCalcSystemSt* item, CZoFunc* parts, int kind);
    CZoFunc* CalcPanelEtl(CZoFunc* radiation, CEtlCalcSystemSt* item, int kind);
    CZoFunc* CalcSoundProofEtl(CZoFunc* radiation, CEtlCalcSystemSt* item, int kind);
    bool CalcDampingEtl(CZoFunc* radiation, CZoFunc* panel, CEtlCalcSystemSt* item, int kind);
    bool SplitDissipation(CZoFunc* dissipation, CEtlCalcSystemSt* item);
    bool RadiationVariant(IEtlModelProject& project, CEtlCalcSystemSt* item, CZoFunc* func);
    bool DissipationVariant(IEtlModelProject& project, CEtlCalcSystemSt* item, CZoFunc* func);
    /// F := x (P - F) band by band over F's bands.
    static void ApplyDifference(CZoFunc* f, const CZoFunc* p, double x);

    bool SplitRadiationFromBase(CZoFunc* radiation, CEtlCalcSystemSt* item);
    bool SplitDissipationFromBase(CZoFunc* dissipation, CEtlCalcSystemSt* item);

private:
    CZoFunc* RadiationVariantOf(CEtlCalcSystemSt* item, bool reuse, CZoFunc* parent, const QString& name, int type,
                                const std::function<void(IEtlModelProject&)>& edit, bool keep);
    CZoFunc* DissipationVariantOf(CEtlCalcSystemSt* item, CZoFunc* parent, const QString& name, int type,
                                  const std::function<void(IEtlModelProject&)>& edit);
};
