// One solve of a model project for one set of input powers: the input powers (W) and the modal
// energies (J per mode) per band and subsystem, tied to the SEA data set they were solved on by
// its serial number. SPLs, energies, energy ratios and velocity levels are derived from these
// two vectors and the base data set's modal densities, either as children of the result or
// handed to the caller.
#pragma once

#include "element/CZoData.h"

#include <cstdint>
#include <functional>
#include <vector>

class CCavPowerCont;
class CDBFunc;
class CGcNetPowerData;
class CHSEADominantPathData;
class CHSEAPowerContribution;
class CInputContribution;
class CMultiDBFunc;
class CHSEAProject;
class COctaveManager;
class CSEAModelData;
class CZoFunc;
class CZoVecFunc;

class CHSEAResultData : public CZoData {
    DECLARE_SERIAL(CHSEAResultData)
public:
    /// Air: rho c^2 = 1.21 x 343 x 343.
    static constexpr double kRhoC2 = 1.21 * 343.0 * 343.0;
    /// 1 / p0^2 with p0 = 2e-5 Pa, as the level formulas write it.
    static constexpr double kInvP0Squared = 2499999999.9999995;
    static constexpr double kP0Squared = 4e-10;
    static constexpr double kNoLevel = -307.0;

    CHSEAResultData();
    /// Bands: every band of `base`, or `bands` (a subset of them, copied). Subsystems: a copy of
    /// the base's table. Children "Input Power" and "Modal Energy" are made.
    CHSEAResultData(CSEAModelData* base, const QString& name, CMElement* parent, const COctaveManager* bands);
    ~CHSEAResultData() override;

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

    // --- identity and flags ----------------------------------------------------------------------
    int GetBaseSerialNumber() const { return m_baseSerial; }
    /// Ties the result to another data set of the project (its data set was replaced).
    void SetBaseSerialNumber(int serial) { m_baseSerial = serial; }
    int GetRecalcFlag() const { return m_recalcFlag; }
    void SetRecalcFlag(int flag) { m_recalcFlag = flag; }
    const QString& GetInputName() const { return m_inputName; }
    /// Stores the name without its wave mark.
    void SetInputName(const QString& name);
    /// Nonzero bands are recomputed by the solver.
    const std::vector<int>& GetBandFlags() const { return m_bandFlags; }
    void SetBandFlag(int band, int flag);
    void SetAllBandFlags(int flag);
    int GetGcNetPowerUpdateFlag() const { return m_gcNetPowerUpdateFlag; }
    void SetGcNetPowerUpdateFlag(int flag) { m_gcNetPowerUpdateFlag = flag; }
    int GetUpdate1WModalEnergyFlag() const { return m_update1WFlag; }
    void SetUpdate1WModalEnergyFlag(int flag) { m_update1WFlag = flag; }
    /// Band of the base data set for each result band (-1: none).
    const std::vector<int32_t>& GetFreqIndexMap() const { return m_freqMap; }
    /// The base band of result band i, -1 outside or unmapped.
    int MapBand(int i) const { return i >= 0 && size_t(i) < m_freqMap.size() ? m_freqMap[size_t(i)] : -1; }
    /// First band whose lower edge <= f < upper edge; 0 below the table, the last index above
    /// it; -1 for a gap, f equal to the last upper edge, or an empty table.
    static int FindFreqBandIndex(double f, const COctaveManager& bands);

    // --- input powers ----------------------------------------------------------------------------
    /// Copies the power functions of an input-power data set (kind 5) into "Input Power"; unless
    /// `keep`, every value is first set to 0. A one-watt set gives its source as input name.
    bool SetInputPower(CZoData* inputSet, int keep);
    /// 1 W at `source` in every band, 0 elsewhere; false without the vector or the name.
    bool SetUnitInputPower(const QString& source);
    CZoVecFunc* GetInputPowerData(int message = 0) const;
    CZoVecFunc* GetModalEnergyData(int message = 0) const;
    /// Subsystems of "Input Power" nonzero in some band, in table order (with `strip`, without
    /// wave mark, each once).
    void GetSourceSubsystems(CZoSubsystemTable& table, int strip) const;
    bool IsSource(const QString& name) const;
    /// Number of subsystems whose modal energy at `band` is not >= 0 (names into `table`);
    /// -1 without modal energies or for a band out of range.
    int FindNegativeModalEnergy(int band, CZoSubsystemTable* table) const;

    // --- base data set ---------------------------------------------------------------------------
    /// The sibling data set with the recorded serial number; with `message`, 8071 when absent.
    /// A result without a parent answers its detached base instead.
    CSEAModelData* FindBaseModelData(int message = 0) const;
    /// A temporary result kept outside the project (one-watt solves) names its data set here;
    /// not stored, and only consulted while the result has no parent. The data set must outlive
    /// the result or be reset to null first.
    void SetDetachedBase(CSEAModelData* base) { m_detachedBase = base; }
    CZoMatFunc* GetEtaMatrix() const override;
    CZoVecFunc* GetModalDensity() const override;
    CZoVecFunc* GetWaveNumber() const override;
    virtual int BuildConnectionInfo();
    int GetConnections(const QString& name, CZoSubsystemTable& out, int append, int mask) override;
    int IsConnected(const QString& name1, const QString& name2, int band) override;
    bool IsConnectionCounted(const QString& name) const;

    // --- solving ---------------------------------------------------------------------------------
    /// Solves from `model` (or the base found by serial number) and, on success, deletes the
    /// derived children. 1 on success, 0 on failure with nothing changed.
    virtual int Update(CZoData* model, int showProgress, int unused, int progressMode);
    int SolveWith(CZoData* model, int showProgress, int progressMode);
    /// Why the last SetInputPower, Update or SolveWith failed (empty after a success).
    const QString& GetSolveError() const { return m_solveError; }
    int CountSources(CZoData* model);
    /// Deletes every child that is neither input powers nor modal energies nor the net-power
    /// matrix (types 3 and 52), last first, announcing each to the project window.
    void DeleteDerivedChildren();
    CGcNetPowerData* FindNetPowerData() const;

    /// The result views install this: it closes every viewer that shows a result being deleted.
    static void SetCloseViewersHandler(std::function<void(CHSEAResultData*)> handler);

    // --- derived values --------------------------------------------------------------------------
    /// Cavity SPL spectrum; with `add`, an existing child is returned and a new one is added.
    CDBFunc* GetSPLData(const QString& cavity, int add);
    double GetSPLValue(const QString& cavity, int band);
    CDBFunc* GetVelocityLevelData(const QString& plate, int add);
    /// Energy spectrum (J), always a child, refilled.
    CZoFunc* GetEnergyData(const QString& subsystem);
    double GetEnergyValue(const QString& subsystem, int band, int decibel);
    bool GetEnergyArray(const QString& subsystem, double* out, int count, int decibel);
    /// E_receiver / E_source per band, always a child, refilled.
    CZoFunc* GetEnergyRatioData(const QString& source, const QString& receiver);
    double CalcEnergyRatioValue(const QString& source, const QString& receiver, int band, int decibel);
    bool GetEnergyRatioArray(const QString& source, const QString& receiver, double* out, int count, int decibel);
    double GetModalEnergyValue(const QString& subsystem, int band) const;

    // --- contributions and power paths ------------------------------------------------------------
    /// Net power (W) into subsystem `target` from each subsystem through the loss-factor matrix;
    /// row[count] the power the solution balances at the target. `row` holds count + 1 values.
    void GetPowerBalanceRow(double* row, int count, int target, int band);
    /// Power from each subsystem into the target through global CLFs; row[count] minus their sum.
    void GetGcNetPowerRow(double* row, int count, int target, int band);
    /// Net power through the leak CLFs of `base` into the target; `row` holds count values.
    void GetLeakFlows(double* row, int count, int target, int band, CSEAModelData* base);
    CHSEAPowerContribution* MakePowerContribution(const QString& subsystem, int add);
    /// A one-band table, never added.
    CHSEAPowerContribution* MakePowerContOneFreq(const QString& subsystem, int band);
    CCavPowerCont* MakeCavityPowerContribution(const QString& cavity, int add);
    /// Solves the result once per source (superposition only) for the cavity's energies.
    CInputContribution* MakeInputContribution(const QString& cavity, int add, int progressMode);
    CMultiDBFunc* MakeSPLsFromPlates(const QString& cavity, int add);
    CMultiDBFunc* MakeSPLsFromSources(const QString& cavity, int add);
    /// Dominant paths of every band, or of `band` only when it is not negative.
    CHSEADominantPathData* MakeDominantPaths(const QString& subsystem, int add, int band);
    int GetPathCount(const QString& subsystem);
    /// Starts the paths of a band from the target's ranked inflows; the number started.
    int RankFirstSteps(int target, int pathCount, int band, std::vector<double>& work, std::vector<int>& index,
                       int count, CHSEADominantPathData* paths);
    void FollowPath(int path, int band, std::vector<double>& work, int count, CHSEADominantPathData* paths);

    /// The model project the result belongs to: its parent's, or its detached base's.
    CHSEAProject* GetProject() const;

private:
    /// The dominant-path work row: balance row plus global-CLF row.
    void GetPathWorkRow(double* row, int count, int target, int band);
    void BuildFreqMap(const CZoData& base);
    /// Volume (m^3) of a cavity of the geometry model, or a shell's mass (kg); -1 when the
    /// name is no such subsystem.
    double GetCavityVolume(const QString& name) const;
    double GetShellMass(const QString& name) const;

    int m_baseSerial = 0;
    int m_recalcFlag = 1;
    QString m_inputName;
    QString m_solveError;
    std::vector<int> m_bandFlags;
    int m_gcNetPowerUpdateFlag = 1;
    std::vector<int32_t> m_freqMap;
    int m_update1WFlag = 0;
    CSEAModelData* m_detachedBase = nullptr;
};
