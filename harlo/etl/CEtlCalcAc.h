// The acoustic ETL engine: the command "Calculate ETLs" of the acoustic SYSTEMs, one run per
// (target, source) cavity pair; its item list (the acoustic SYSTEMs on the target, with the
// middle-target items); and the levels above L2: the plain parts ETL with the split of the
// target absorption, the insulation and the source absorption (level 3) and one function per
// part, leak and damping part (level 4), the corrections after the final L2 values, and the
// carry-over of the base model project's split for models of the Fennic sibling (source type 2).
// The middle-target split (the path source - middle target - target) is here as well.
#pragma once

#include "etl/CEtlCalc.h"

#include <functional>

class CEtlCalcSystemAc;

class CEtlCalcAc : public CEtlCalc {
public:
    CEtlCalcAc();

    /// One run per pair (target and source: cavity indices of the default model; a source of
    /// -1 means all input cavities); the project's pair is set back afterwards. False when a
    /// run was aborted or anything failed.
    bool Calculate(const CZoArray<int>& targets, const CZoArray<int>& sources);

    void BuildSystemList(const CZoArray<int>& models) override;
    bool ThreadBody(int index) override;
    bool CalcUpperLevels(CEtlCalcSystem* item) override;
    bool CalcPartsEtl(CEtlCalcSystem* item) override;
    void CalcCorrections(CEtlCalcSystem* item) override;
    void UpdateModelData(IEtlModelProject& project, CEtlCalcSystem* item, CZoFunc* func,
                         const CZoArray<int>& cavities) override;

    void AddSystemItem(CHarloModelData* model, CHarloSystem* system);
    void AddMiddleTargetItems(CHarloModelData* model, CHarloSystem* system);

    bool CalcBasePartsEtl(CEtlCalcSystemAc* item, int kind);
    bool SplitSourceAbsorption(CEtlCalcSystemAc* item, CZoFunc* parts, int kind);
    bool SplitInsulation(CEtlCalcSystemAc* item, CZoFunc* parts, int kind);
    CZoFunc* CalcPanelEtl(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind);
    CZoFunc* CalcLeakEtl(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind);
    CZoFunc* CalcSoundProofEtl(CZoFunc* insulation, CZoFunc* leakTotal, CEtlCalcSystemAc* item, int kind);
    CZoFunc* CalcDampingEtl(CZoFunc* insulation, CZoFunc* panel, CEtlCalcSystemAc* item, int kind);
    bool SolveInsulationVariant(IEtlModelProject& project, CEtlCalcSystemAc* item, CZoFunc* func);
    /// F := x ((P - Q) - F) band by band over F's bands.
    static void ApplyDifference(CZoFunc* f, const CZoFunc* p, const CZoFunc* q, double x);

    // Models of source type 2: the split of the base model project carried over.
    bool SplitInsulationFromBase(CZoFunc* insulation, CEtlCalcSystemAc* item);

    // Middle targets.
    bool RunMiddleTarget(CEtlCalcSystemAc* item);
    bool SplitMiddleTarget(CEtlCalcSystemAc* item, CZoFunc* group);
    bool SplitMiddleTargetAbsorption(CEtlCalcSystemAc* item, CZoFunc* middle);
    bool SplitMiddleTargetInsulation(CEtlCalcSystemAc* item, CZoFunc* middle, int type, int mode);
    bool SplitFinalMiddleTarget(CEtlCalcSystemAc* item, CZoFunc* group);

protected:
    /// A variant evaluated as an insulation (SolveInsulationVariant).
    CZoFunc* InsulationVariant(CEtlCalcSystemAc* item, bool reuse, CZoFunc* parent, const QString& name, int type,
                               const std::function<void(IEtlModelProject&)>& edit, bool keep);
    /// The insulation split of a function (Panel, Leak, Sound proofing, Damping) as the plain
    /// parts ETL and the middle targets make it; false when "Leak (Total)" could not be made.
    bool SplitInsulationParts(CZoFunc* insulation, CEtlCalcSystemAc* item, int kind);
};
