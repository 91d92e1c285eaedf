// The hybrid SEA data of a modified model: derived from the base model's hybrid data (which
// carries the measured corrections) and the modified model's own analytical data. The builder
// owns the orchestration and the numerical steps that belong to it (changed plate-cavity pairs,
// the modulus-ratio CLF limit, the adjusted intrinsic DLFs, the temporary transfers); the
// operations of the SEA data sets it calls are reached through IHybridBuildServices, so that the
// hybrid update can be installed by its own code and tests can stand in for it.
//
// A build is a transaction: the base model's hybrid data and the modified model's hybrid data are
// restored when any step fails, so a failed build never leaves measured data half overwritten.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;
class CSEAModelData;
class CZoMatFunc;
class CZoSubsystemTable;
class CZoVecFunc;
class IRevoUserInteraction;

/// The SEA data operations a hybrid build calls. Every member returns false when it failed.
class IHybridBuildServices {
public:
    virtual ~IHybridBuildServices() = default;
    /// True when the two subsystems of `data` are coupled (either way) in at least one band.
    virtual bool IsConnectedAnyBand(CSEAModelData& data, const QString& name1, const QString& name2);
    /// Carries the analytical values of the listed pairs (entry k of `plates` with entry k of
    /// `partners`, both directions) into `hybrid`, over the bands flagged in `hybrid`.
    virtual bool TransferToHSEAData(CASEAModelData& analytical, CHSEAModelData& hybrid, const CZoSubsystemTable& plates,
                                    const CZoSubsystemTable& partners, bool symmetric, IRevoUserInteraction& ui);
    /// Sets every value of the analytical data's cavity face functions to 0.
    virtual void ClearCavityFaceFuncs(CASEAModelData& analytical);
    /// The modified model's hybrid data takes the base model's hybrid data.
    virtual bool CopyFromData(CHSEAModelData& hybrid, CHSEAModelData& baseHybrid);
    /// Recomputes "Self Adjusting Parameters" of the base hybrid data over its flagged bands.
    virtual bool CalcSelfAdjustingParameters(CHSEAModelData& baseHybrid);
    /// Builds the modified model's hybrid loss factors from the base model's.
    virtual bool BuildFromBaseModel(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical, CHSEAModelData& baseHybrid);
    /// The modified-model calculator of the modification tools.
    virtual bool CalcModifiedModel(CHSEAProject& model);
    /// Applies the cavity face functions of the base analytical data to the hybrid data.
    virtual bool ApplyCavityFaceFuncs(CHSEAModelData& hybrid, CASEAModelData& baseAnalytical, CHSEAModelData& baseHybrid);
    /// Control-point scaling of the model.
    virtual bool ExecuteScaling(CHSEAProject& model);
    virtual bool CheckEtaMatrix(CHSEAModelData& hybrid, bool show, int option);
    virtual void UpdateExpTDlfs(CHSEAModelData& hybrid, CHSEAModelData& baseHybrid);
    virtual void RecalcResults(CHSEAProject& model, CHSEAModelData& hybrid);
};

/// The installed services (the defaults above when none is installed).
IHybridBuildServices& HybridBuildServices();
/// Installs `services` (not owned); null restores the defaults.
void SetHybridBuildServices(IHybridBuildServices* services);
/// True while services other than the defaults are installed.
bool HasInstalledHybridBuildServices();

class CHybridModelBuilder {
public:
    /// Limits of the numerical steps.
    static constexpr double kChangedRatio = 0.99;   ///< a CLF ratio below this is a change
    static constexpr double kModulusLow = 0.9;      ///< modulus ratios within [low, high] count as unchanged
    static constexpr double kModulusHigh = 1.1;
    static constexpr double kNewGlobalClfLimit = 1e-15; ///< a base global CLF must exceed this to be added
    /// Name of a new hybrid data set, with the model project's index.
    static constexpr const char* kHybridNameFormat = "Hybrid SEA Model #%1";

    struct Settings {
        int buildMode = 0;        ///< the document's hybrid build mode: 0 or not 0
        bool symmetric = false;   ///< the symmetric-copy option
        /// The document's re-merge step: true when the user data were merged again (then the
        /// results are not recomputed here); null means no pending merge.
        std::function<bool(CHSEAProject*)> remerge;
    };

    CHybridModelBuilder(CHSEAProject* base, const Settings& settings, IHybridBuildServices& services,
                        IRevoUserInteraction& ui);

    /// Builds (or rebuilds) the hybrid data of model project `model` (index `index` in the
    /// document). Null when the model is missing or is the base model, when a data set is
    /// missing, or when a transfer failed; every data set is then as it was before the call.
    CHSEAModelData* Build(CHSEAProject* model, int index, bool adjustBase);

    /// Makes or refreshes the model's hybrid data from the base model's (steps 1 to 6 of the
    /// build); null when the model is the base model or a data set is missing.
    CHSEAModelData* MakeHybridData(CHSEAProject* model, int index, bool adjustBase, bool* created = nullptr);

    // --- numerical steps ---------------------------------------------------------------------------
    /// Plates (wave type 2) of the base analytical data with the first connected cavity whose CLF
    /// from the plate changed by more than 1 % in a band flagged in the modified analytical data.
    static void FindChangedPairs(CSEAModelData& baseAnalytical, CSEAModelData& modifiedAnalytical,
                                 CZoSubsystemTable& plates, CZoSubsystemTable& partners, bool symmetric,
                                 IHybridBuildServices& services);
    /// Per band and subsystem of `hybrid`: the plate's tensile modulus in the modified trim
    /// database over that in the base one; 0 for other subsystems and plates without trim sets.
    static std::unique_ptr<CZoVecFunc> CalcModulusRatios(CSEAModelData& hybrid, CSEAModelData& modifiedAnalytical,
                                                         CSEAModelData& baseAnalytical);
    /// Keeps an unchanged neighbour from sending more energy into a changed plate than the base
    /// model lets it (CLF plus global CLF).
    static void LimitModifiedPlateClfs(CHSEAModelData& hybrid, CSEAModelData& modifiedAnalytical,
                                       CSEAModelData& baseAnalytical, CHSEAModelData& baseHybrid);
    /// One neighbour k of plate j at band b (matrix indices of `hybrid`).
    static void LimitClfFromNeighbour(int k, int j, int band, CHSEAModelData& hybrid, CHSEAModelData& baseHybrid);
    /// The plates' intrinsic DLFs of the modified analytical data, scaled by the base model's
    /// self-adjusting parameters `p`, written into the diagonal of `hybrid`.
    static void ApplyAdjustedIntrinsicDlfs(CSEAModelData& hybrid, const CZoMatFunc* p, CSEAModelData& modifiedAnalytical);

private:
    bool TransferBaseAnalyticalPairs(CASEAModelData& ba, CHSEAModelData& bh, const std::vector<int>& flags,
                                     const CZoSubsystemTable& plates, const CZoSubsystemTable& partners);
    bool TransferModifiedAnalyticalPairs(CHSEAProject& model, CASEAModelData& ma, CHSEAModelData& hybrid,
                                         const CZoSubsystemTable& plates, const CZoSubsystemTable& partners);

    CHSEAProject* m_base;
    Settings m_settings;
    IHybridBuildServices& m_services;
    IRevoUserInteraction& m_ui;
};
