// The hybrid SEA data set of a model project: a loss-factor matrix that starts as a copy of
// another data set and is then corrected by experimental and user data, table edits, global
// CLFs and the hybrid update. A solve asks it for a work copy of its matrix with the global CLFs
// of one source applied. Edits spread by four switches: over a plate's wave fields or not
// (ClfConstraint, DlfConstraint), with averaged reciprocal entries (KeepClfReciprocity), and to
// the mirrored subsystems (SymmetricCopy).
#pragma once

#include "model/CSEAModelData.h"

#include <memory>

class CASEAModelData;
class CGClfData;
class CZoCavityFunc;
class CModelData;
class CZoCavity2Func;
class CZoClfFunc;
class CZoDlfFunc;
class CZoStringList;

class CHSEAModelData : public CSEAModelData {
    DECLARE_SERIAL(CHSEAModelData)
public:
    static constexpr uint16_t kHybridSchema = 101;
    static const QString kExpTDlfsName;    ///< "Exp TDLFs"
    static const QString kExpErsName;      ///< "Exp ERs"
    static const QString kExpCoherenceName; ///< "Exp Coherence"

    /// A copy of `source` when given. Whatever is passed, ClfConstraint and DlfConstraint end at 1.
    explicit CHSEAModelData(CSEAModelData* source = nullptr, CMElement* parent = nullptr, int clfConstraint = 0,
                            int dlfConstraint = 0, int keepReciprocity = 0, int symmetricCopy = 0);
    ~CHSEAModelData() override;

    CHSEAModelData* AsHSEAData() override { return this; }

    // --- switches --------------------------------------------------------------------------------
    // Public as the automation layer reads and writes them directly; the hybrid update sets the
    // constraints to -1 and the reciprocity to 0 for its passes.
    int ClfConstraint = 1;
    int DlfConstraint = 1;
    int KeepClfReciprocity = 0;
    int SymmetricCopy = 0;
    int GetState() const { return m_state; }
    CZoStringList& GetNameList() { return *m_names; }

    // --- copy and storage ------------------------------------------------------------------------
    bool CopyFrom(const CSEAModelData* source) override;
    /// Replaces the own global CLFs by a duplicate of the source's; a source with only user CLF
    /// data (type 58) gives global CLFs holding copies of its CLF functions.
    void CopyGlobalClfData(const CSEAModelData* source);
    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

    // --- work matrix of a solve ------------------------------------------------------------------
    CGClfData* FindGlobalClfData() const;
    /// True when some source sees a matrix of its own (global CLFs exist).
    bool HasSourceDependentMatrix() const;
    /// The loss-factor matrix with the global CLFs of `source` applied; owned by the data set.
    CZoMatFunc* GetSourceEtaMatrix(const QString& source) override;
    void ApplyGlobalClfs(const QString& source);
    void ApplyGlobalClfGroup(const CMElement* group, const QString& source, bool filtered);
    /// The base's stamp and every global CLF function a source's matrix may take.
    uint64_t SolveInputStamp() const override;

    // --- connections -----------------------------------------------------------------------------
    bool UpdateConnectionInfo() override;
    bool MarkGlobalClfConnections(CMElement* group);

    // --- edits -----------------------------------------------------------------------------------
    /// Applies the records in order; failed records leave the log. Clears the one-watt cache.
    /// 0 for a null log, otherwise the number applied (1 for an empty log).
    int ApplyUpdateLog(CUpdateLog* log) override;
    /// The hybrid class applies records through ApplyHybridUpdate only.
    int ApplyUpdate(CUpdateRecord*) override { return 0; }
    virtual bool ApplyHybridUpdate(CUpdateRecord* record);
    bool ApplyClfUpdate(CUpdateRecord* record);
    bool ApplyGlobalClfUpdate(CUpdateRecord* record);
    bool ApplyTotalDlfUpdate(CUpdateRecord* record);
    bool ApplyMatrixUpdate(CUpdateRecord* record);
    /// Writes one off-diagonal entry (a negative value: a positive CLF); see the switches.
    bool SetCoupling(int band, int row, int column, double value, bool keepDiagonal);
    /// M(band, s, s) = tdlf x n(band, s), spread over the plate's wave fields unless DlfConstraint.
    bool SetTotalDlf(int band, int s, double tdlf);
    bool StoreTotalDlfFunc(const CZoDlfFunc* dlf, int count);
    /// Writes both directions of a CLF pair function (a its first, b its second subsystem).
    bool StoreClfPair(const CZoClfFunc* pair, int a, int b, int count, bool keepDiagonal);

    /// Checks the matrix and corrects the CLFs of bending and cavity subsystems whose total DLF
    /// does not exceed the sum of their CLFs (CEtaMatrixCorrection). False when the matrix cannot
    /// be checked (no matrix or modal density, or a total DLF that is not positive; nothing is
    /// changed then). With corrections and `showDialog` the correction dialog is shown (with
    /// Cancel when `mode` is nonzero) and the result is true only on OK; otherwise true.
    bool CheckEtaMatrix(bool showDialog, int mode);

    // --- text ----------------------------------------------------------------------------------
    bool Export(CZoTextFile& file) override;
    bool Import(CZoTextFile& file) override;

    // --- experimental functions ------------------------------------------------------------------
    CZoVecFunc* FindExpTDlfs() const;
    CZoMatFunc* FindExpErs() const;
    CZoMatFunc* FindExpCoherence() const;
    CZoVecFunc* CreateExpTDlfs();
    /// Recreates "Exp TDLFs" from the diagonals of an experimental matrix; the column count.
    int SetExpTDlfs(const CZoMatFunc* matrix);
    /// Carries a base hybrid data set's experimental TDLFs over, scaled by this set's TDLFs.
    void UpdateExpTDlfs(CHSEAModelData* base);

    // --- self-adjusting parameters and the update from the base model (CHSEAModelDataUpdate.cpp) --
    /// The ratios of hybrid to analytical loss factors (type 41) anywhere below, null when none.
    CZoMatFunc* FindSelfAdjustingParameters() const;
    /// Computes the ratios against the own project's analytical data over the flagged bands.
    /// Mode -1: silent; 0: status text and own progress; else steps in the caller's range.
    CZoMatFunc* CalcSelfAdjustingParameters(int mode = -1);
    /// The full update of this (modified) hybrid data from the base model's data sets.
    bool UpdateFromBaseHybrid(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid);
    /// Only the couplings that involve a cavity and the cavity total DLFs.
    bool UpdateCavityCouplingsFromBase(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid);
    /// The document's rebuild of a modified model after trim edits: the cavity couplings.
    bool UpdateCavitiesFromBase(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid)
    {
        return UpdateCavityCouplingsFromBase(baseAnalytical, baseHybrid);
    }
    /// Only the cavity total DLFs.
    bool UpdateCavityDlfsFromBase(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid);
    /// The CLFs from plates into cavities, scaled by the cavity face functions.
    bool UpdateCavityPlateClfs(CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid, int mode);
    /// Recomputes with one-watt solutions the plate's value in up to two cavity face functions.
    bool CalcCavityFaceByOneWatt(const QString& plate, CZoCavityFunc* const functions[2]);
    /// CLF from the subsystem at `column` to the one at `row` of the base parameters.
    void UpdateClfByParameter(int column, int row, CASEAModelData* baseAnalytical, CHSEAModelData* baseHybrid,
                              CASEAModelData* ownAnalytical);
    /// Total DLF of the plate at `column`; T (over the parameters' columns) receives it.
    void UpdatePlateDlf(int column, CHSEAModelData* baseHybrid, CASEAModelData* ownAnalytical,
                        const CZoMatFunc* parameters, CZoVecFunc* T);
    /// Total DLF of the cavity at `column` from the base analytical leftover.
    void UpdateCavityDlf(int column, CASEAModelData* baseAnalytical, CASEAModelData* ownAnalytical,
                         const CZoMatFunc* parameters);

    // --- hybrid cavity-pair mass-law and leak CLFs (CHSEAQeltClfs.cpp) ---------------------------
    static const QString kQeltMassLawFolderName; ///< "QELT Mass Law CLFs"
    static const QString kQeltLeakFolderName;    ///< "QELT Leak CLFs"
    /// The hybrid CLF function of a cavity pair (plain names), found or made with its folder.
    CZoClfFunc* GetQeltMassLawClf(const QString& cavity1, const QString& cavity2);
    CZoClfFunc* GetQeltLeakClf(const QString& cavity1, const QString& cavity2);
    CZoClfFunc* GetQeltClf(const QString& cavity1, const QString& cavity2, const QString& folderName, int nameId,
                           int typeId);
    /// Null without the folder; (cavity2, cavity1) is found too.
    CZoClfFunc* FindQeltMassLawClf(const QString& cavity1, const QString& cavity2) const;
    CZoClfFunc* FindQeltLeakClf(const QString& cavity1, const QString& cavity2) const;
    CZoClfFunc* FindQeltClf(const QString& cavity1, const QString& cavity2, const QString& folderName,
                            int nameId) const;
    /// Per-plate functions with hybrid values, spread in proportion to the analytical shares.
    int CalcMassLawClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                        CZoCavity2Func* func) override;
    int CalcLeakClfs(const QString& cavity1, const QString& cavity2, CModelData* model, CZoCavity2Func* func) override;
    bool DistributeCavityClf(const QString& cavity1, const QString& cavity2, const CZoClfFunc* hybrid,
                             const CZoCavity2Func* analytical, CZoCavity2Func* out) const;
    bool SplitCavityClfByMassLaw(const QString& cavity1, const QString& cavity2, const CZoCavity2Func* massLaw,
                                 const CZoCavity2Func* leak, CZoCavity2Func* out);
    bool SplitCavityClfByLeak(const QString& cavity1, const QString& cavity2, const CZoCavity2Func* massLaw,
                              const CZoCavity2Func* leak, CZoCavity2Func* out);
    /// Writes mass-law plus leak totals of every cavity pair into the matrix, both ways.
    void UpdateCavityClfsByMlLeak();
    void StoreCavityPairClf(int a, int b);

private:
    /// True when positions s-2 and s-1 are the in-plane fields of the plate whose bending field
    /// is s, so an edit may spread over the three.
    bool IsPlateBlock(int s) const;
    /// Index of the mirrored subsystem of a name, -1 when it has none or it is not in the table;
    /// `hasMirror` tells the two apart.
    int SymmetricIndex(const QString& name, bool* hasMirror) const;

    int m_state = 1;
    std::unique_ptr<CZoStringList> m_names;
};
