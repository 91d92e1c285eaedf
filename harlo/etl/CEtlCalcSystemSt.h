// The structural calculation item: one structural SYSTEM (a path from structure-borne input
// panels through further panels into the target cavity) of one model, in its own model-program
// process. Level 1: energy ratios from the input panels to the target and to every panel, the
// flanking ETL and the transmission decay, each input panel driven by a structural input-energy
// file. Level 2: the split of the SYSTEM ETL into target absorption, radiation, panel
// dissipation, transmission decay and source dissipation, whose dB sum is the ETL.
#pragma once

#include "etl/CEtlCalcSystem.h"

#include <QDateTime>

class CZoUnfixVecFunc;

class CEtlCalcSystemSt : public CEtlCalcSystem {
public:
    /// rho c^2 of air (343 x 343 x 1.21).
    static constexpr double kAirImpedanceFactor = 343.0 * 343.0 * 1.21;

    CEtlCalcSystemSt(CHarloModelData* model, CHarloSystem* system);
    QString MissingInputReason() const override;

    bool ReadExpData() override;
    void CalcL2(bool withExperimental, bool skipSolve) override;
    bool PrepareCalcProject() override { return MakeWorkCopy(); }
    void IsolateSystem() override;
    std::unique_ptr<IEtlSolveResult> SolveInputs(const CZoArray<int>& plates) override;
    CZoFunc* MakeRatioFunc(bool withFlanking, int sourceType, int ratioType) override;

    /// The radiation term from the target's and the panels' total DLF (solves of the process).
    void CalcRadiation(const EtlSpectrum& cavityTdlf, const EtlSpectrum& panelTdlf, CZoFunc* func);

    // Level 1 steps.
    /// One solve per input panel through its input-energy file: A the mean target energy per
    /// watt, B the mean ratio input panel to target, C and D the mean summed energies of the
    /// input and the other panels; with `panelFunc` the mean ratio to every column. False when
    /// cancelled.
    bool CalcInputResponses(EtlSpectrum& a, EtlSpectrum& b, EtlSpectrum& c, EtlSpectrum& d,
                            CZoUnfixVecFunc* panelFunc, int modelIndex);
    void WriteFlankingEtl(CZoFunc* etlWithFlanking, const EtlSpectrum& a);
    bool CalcExpEr(EtlSpectrum& out, bool coherence);
    bool CalcPanelExpEr(CZoUnfixVecFunc* func);
    /// A new panel function under `parent` (one of that type is replaced): the non-input
    /// panels, then the cavity-face panels not yet listed.
    CZoUnfixVecFunc* NewPanelFunc(CZoFunc* parent, const QString& name, int type);
    /// -10 lg(2 pi f T Ep / Es) where Es > 0 and the argument is positive; the function is emptied first.
    static void SetTransmissionDecay(CZoFunc* func, const EtlSpectrum& tdlf, const EtlSpectrum& inputEnergy,
                                     const EtlSpectrum& panelEnergy);
    void CalcTransmissionDecay(CZoFunc* func, const EtlSpectrum& panelTdlf);

    // The structural input-energy file of an input plate.
    /// The text of the file (lines end with "\n"); `expEr(p, q, band)` gives the experimental
    /// ratio between two plates.
    QString MakeInputEnergyText(int plate, const QString& path, const QDateTime& when, const QString& version,
                                const std::function<double(const QString&, const QString&, int)>& expEr) const;
    /// Writes it into the structural work folder; the path, empty when the plate is no input or
    /// the file cannot be written.
    QString WriteInputEnergyFile(int plate);

    CZoArray<int> m_inputPanels;
    CZoArray<int> m_nonInputPanels;
    CZoArray<int> m_cavityFacePanels;

private:
    void SplitPanels();
    bool SolveInputPanel(int plate, EtlSpectrum& power, std::unique_ptr<IEtlSolveResult>& result, int modelIndex);
    double SumEnergies(const IEtlSolveResult& result, const CZoArray<int>& plates, int band) const;
};
