// The acoustic calculation item: for one acoustic SYSTEM of one model, in its own model-program
// process, the level-1 ETL with flanking from one-watt solves of the whole model with the energy
// ratios and experimental values behind it, the level-2 split of the ETL without flanking into
// target absorption, insulation and source absorption, and the middle targets: cavities on the
// SYSTEM's path between source and target, each split into its own absorption, correction and
// the insulations from the source and toward the target.
#pragma once

#include "etl/CEtlCalcSystem.h"

#include <utility>
#include <vector>

class CEtlCalcSystemAc : public CEtlCalcSystem {
public:
    /// A cavity absorbing "everything" has this total DLF in every band.
    static constexpr double kAbsorbingTdlf = 1000.0;

    /// One middle-target cavity of the SYSTEM.
    struct MiddleTarget {
        int cavity = -1;        ///< index in the model's cavity list
        EtlSpectrum tdlfCalc;   ///< calculated total DLF
        EtlSpectrum tdlfExp;    ///< experimental where the model program has one, else calculated
    };

    CEtlCalcSystemAc(CHarloModelData* model, CHarloSystem* system);

    TagEtlPartsList& GetLayerParts() override;
    TagEtlPartsList& GetCavityLayerParts() override;
    TagEtlPartsList& GetLeakParts() override;
    TagEtlPartsList& GetDampingParts() override;
    CZoArray<int>& GetLeakPanels() override;
    TagPartRefAreaList& GetPartRefAreas() override;

    bool ReadExpData() override;
    void CalcL2(bool withExperimental, bool skipSolve) override;
    bool PrepareCalcProject() override { return MakeWorkCopy(); }
    void IsolateSystem() override;
    std::unique_ptr<IEtlSolveResult> SolveInputs(const CZoArray<int>& cavities) override;
    CZoFunc* MakeRatioFunc(bool withFlanking, int sourceType, int ratioType) override;
    void CommitResults() override;
    void ForgetPairResults() override;
    QString MissingInputReason() const override;
    bool IsMiddleTargetItem() const override { return m_middleTarget >= 0; }

    // Cavity lists.
    /// The middle target alone in mode 3; else the SYSTEM's source cavity; else its input cavities.
    void GetSourceCavities(CZoArray<int>& out) const;
    /// The middle target alone when the item has one; else the SYSTEM's cavities without input flag.
    void GetReceiverCavities(CZoArray<int>& out) const;
    /// The SYSTEM's cavities with input flag.
    void GetInputCavities(CZoArray<int>& out) const;
    /// The middle target's name, empty for an ordinary item.
    QString GetMiddleTargetName() const;

    // Level 1.
    /// Mean target energy and mean source-to-target energy ratio over one-watt solves of each
    /// source cavity of model project `modelIndex` (-1: the driver's own); false when cancelled.
    bool CalcEnergyRatios(EtlSpectrum& energy, EtlSpectrum& ratio, int modelIndex);
    /// The ETL with flanking from the mean target energy per watt and the absorption corrections.
    void CalcFlankingEtl(CZoFunc* etlWithFlanking, const EtlSpectrum& energy);

    // Insulation and transfer.
    void CalcInsulation(const IEtlSolveResult& result, const EtlSpectrum& targetTdlf, const CZoArray<int>& sources,
                        const EtlSpectrum& sourceTdlf, CZoFunc* func);
    /// eta_R E_R / sum of the sources' positive energies, 0 where either is not positive.
    EtlSpectrum CalcReceivedRatio(const IEtlSolveResult& result, const QString& receiver,
                                  const CZoArray<int>& sources, const EtlSpectrum& receiverTdlf) const;
    /// From a one-watt solve into the target: eta_S (sum of the sources' energies) / E_T.
    EtlSpectrum CalcReverseRatio(const CZoArray<int>& sources, const EtlSpectrum& sourceTdlf);
    /// (10 lg h where h = 1 - A B / (eta_S eta_T) > 0) - 10 lg(2 pi f A), where all four are positive.
    static void SetInsulationLevel(CZoFunc* func, const EtlSpectrum& a, const EtlSpectrum& b,
                                   const EtlSpectrum& sourceTdlf, const EtlSpectrum& targetTdlf);
    void CalcTransferLevel(const QString& receiver, CZoFunc* func, const EtlSpectrum& receiverTdlf);

    // Middle targets.
    void BuildMiddleTargets();
    /// The middle-target step of a middle-target item.
    void CalcMiddleTarget();
    void MakeMiddleTargetEtl(int record, CZoFunc* group);
    void SetAllMiddleTargetsAbsorbing();
    void SetMiddleTargetAsTarget();
    void SetOtherMiddleTargetsAbsorbing();
    void RestoreTdlfs();

    int m_middleTarget = -1;
    std::vector<MiddleTarget> m_middleTargets;
    EtlSpectrum m_savedTargetTdlf;
    /// 0 none, 1 direct (all middle targets absorbing), 2 the middle target as target, 3 as source.
    int m_middleMode = 0;

private:
    void ReadExpEr(CZoFunc* parent);
    void ReadExpCoherence(CZoFunc* parent);
    /// The mean of an experimental value over the source cavities, per band; false when it
    /// cannot be read or the run was cancelled.
    bool MeanExp(EtlSpectrum& out, bool coherence);
    /// Total DLFs of several cavities, in order, in as few calls as the model program takes.
    void SetTdlfsOf(const std::vector<std::pair<int, const EtlSpectrum*>>& writes);
    void MakeAbsorbing(const std::vector<int>& cavities);
    int PositionOfMiddleTarget() const;

    // The item's own part lists, used while it has a middle target.
    TagEtlPartsList m_ownLayerParts;
    TagEtlPartsList m_ownCavityLayerParts;
    TagEtlPartsList m_ownLeakParts;
    TagEtlPartsList m_ownDampingParts;
    CZoArray<int> m_ownLeakPanels;
    TagPartRefAreaList m_ownPartRefAreas;
};
