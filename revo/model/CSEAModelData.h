// The model program's SEA data set: the base of the analytical and the hybrid data. On top of the
// element library's data set it reads and writes CLFs and DLFs through the loss-factor matrix
// conventions of CZoData, keeps per-band flags, a work folder of cached one-watt solutions and
// named function folders, owns the trim database of its model and adds the virtual operations its
// subclasses fill in. Subsystem names in its table carry wave-field marks ("-F", "-E", "-S", "-");
// its connection table holds the project's plain names.
#pragma once

#include "element/CZoData.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CASEAModelData;
class CHSEAModelData;
class CHSEAProject;
class CHSEAResultData;
class CModelData;
class CUpdateLog;
class CUpdateRecord;
class CZoCavity2Func;
class CZoClfFunc;
class CZoMatFunc;
class CZoTextFile;
class CZoTrimDatabase;
class CSEAModelLookups;
class CZoVecFunc;

class CSEAModelData : public CZoData {
    DECLARE_SERIAL(CSEAModelData)
public:
    /// Set on data that is no model of the open document (a calculator's own template): it reads
    /// nothing of the document's first model project. Not stored.
    void SetOutsideDocument(bool outside) { m_outsideDocument = outside; }
    static constexpr uint16_t kSchema = 101;
    /// A coupling below this counts as absent; imported in-plane couplings are capped at
    /// kImportCouplingLimit.
    static constexpr double kImportCouplingLimit = 1e-10;

    CSEAModelData(const QString& name = QString(), CMElement* parent = nullptr, int typeId = -1, int domainType = -1,
                  double startFreq = 0.0, double endFreq = 0.0);
    ~CSEAModelData() override;

    // --- class identity (the subclasses return themselves) -----------------------------------
    virtual CASEAModelData* AsASEAData() { return nullptr; }
    virtual CHSEAModelData* AsHSEAData() { return nullptr; }
    const CASEAModelData* AsASEAData() const { return const_cast<CSEAModelData*>(this)->AsASEAData(); }
    const CHSEAModelData* AsHSEAData() const { return const_cast<CSEAModelData*>(this)->AsHSEAData(); }

    // --- overrides of the element library's data set -------------------------------------------
    /// The CZoData text, then the texts of M, n and k (each when present).
    bool Export(CZoTextFile& file) override;
    /// Reads the CZoData text, drops non-bending fields in single-wave documents, reads M, n and k,
    /// sets band frequencies and flags and caps imported in-plane couplings. Nothing changes on
    /// failure (the error is in the file's error text).
    bool Import(CZoTextFile& file) override;
    void Serialize(CArchive& ar) override;

    // --- new virtual operations, in slot order ------------------------------------------------------
    /// Takes bands, a copy of the table and copies of M, n and k of `source`; flags all 1; modified.
    /// The copy answers its connections at once (TakeConnections).
    virtual bool CopyFrom(const CSEAModelData* source);
    /// Takes the table of plain names and, when the data set belongs to a model project, fills
    /// the connection bytes from the matrix at once, so that the couplings of a data set are known
    /// as soon as the project hands its table over (without a project the names cannot take
    /// their wave-field marks: the bytes wait for UpdateConnectionInfo in the project).
    bool CreateConnectionInfo(const CZoSubsystemTable& plainNames) override;
    /// The matrix a solve for `source` works on: M here, a per-source work matrix in hybrid data.
    virtual CZoMatFunc* GetSourceEtaMatrix(const QString& source);
    /// Applies one update record; the number of values changed (0 here).
    virtual int ApplyUpdate(CUpdateRecord* record);
    /// Applies every record of the log; the number applied (0 here).
    virtual int ApplyUpdateLog(CUpdateLog* log);
    /// Fills the mass-law CLFs of the plates between two cavities; nonzero on success (0 here).
    virtual int CalcMassLawClfs(const QString& cavity1, const QString& cavity2, CModelData* model, CZoCavity2Func* func);
    /// Fills the leak CLFs between two cavities; nonzero on success (0 here).
    virtual int CalcLeakClfs(const QString& cavity1, const QString& cavity2, CModelData* model, CZoCavity2Func* func);

    // --- state ------------------------------------------------------------------------------------
    bool IsModified() const { return m_modified != 0; }
    void SetModified(bool modified = true) { m_modified = modified ? 1 : 0; }
    /// The per-source working copy of M (hybrid data), null when none; owned.
    CZoMatFunc* GetWorkMatrix() const { return m_workMatrix.get(); }
    void SetWorkMatrix(CZoMatFunc* matrix);
    /// Nonzero: the band is computed by solves and derived values. One flag per band.
    const std::vector<int32_t>& GetBandFlags() const { return m_bandFlags; }
    int GetBandFlag(int band) const;
    void SetBandFlag(int band, int flag);
    /// Sizes the flags to the band count and sets every one to `flag`.
    void SetAllBandFlags(int flag = 1);

    // --- the owning project and wave-field names ----------------------------------------------------
    /// The model project above this data set, null when there is none.
    CHSEAProject* GetProject() const;
    /// The plain name with its wave-field mark ("-F" for a shell, "-" for a cavity of the project's
    /// model); the name unchanged when the project or the subsystem is missing.
    QString WaveFieldName(const QString& plainName) const;

    // --- matrix edits -------------------------------------------------------------------------------
    /// Writes 1e-20 into every entry between the fields of two subsystems, both ways, in every
    /// band (in three-wave models a plate covers its "-E", "-S" and "-F" fields); false for equal
    /// names, without M or when a name is not in M.
    bool Disconnect(const QString& name1, const QString& name2);
    /// Caps in-plane couplings (a field of wave code other than 2 at either end) at 1e-10.
    void LimitImportedCouplings();

    // --- trim database ----------------------------------------------------------------------------
    CZoTrimDatabase* GetTrimDatabase() const;
    /// The trim database, made as a child when absent, reset from the model and given the default
    /// plate loss factor and mass; null without a model.
    CZoTrimDatabase* GetOrCreateTrimDatabase(CModelData* model);
    /// Copies `database` into this data set's own database and the trim masses into the shells.
    void SetTrimDatabase(CZoTrimDatabase* database, CModelData* model);
    /// Gives every shell of the model the mass of its trim map set; the database (null when none).
    CZoTrimDatabase* CopyTrimMassToShells(CModelData* model);

    // --- folders and the one-watt cache ----------------------------------------------------------------
    /// The element named by the string (anywhere below), made as a folder (type 70) when absent.
    CMElement* GetDataFolder(int stringId);
    /// The work folder (string 7025, type 70), made when absent.
    CMElement* GetWorkFolder();
    /// The cached one-watt vector of a source, null when absent.
    CZoVecFunc* FindWorkFunc(const QString& name) const;
    /// The cached vector of a source, made (type 52, zeros) over the table and bands when absent.
    CZoVecFunc* GetWorkFunc(const QString& name);
    /// GetWorkFunc's new vector in the work folder `folder` (GetWorkFolder's), without looking
    /// for one first: for a caller that knows the folder's vectors (many sources at once).
    CZoVecFunc* MakeWorkFunc(const QString& name, CMElement* folder);
    /// Copies `vector` into the cached vector of `name`: all bands when `band` is negative or not
    /// below the band count, else that band of every subsystem.
    void StoreWorkFuncBand(const QString& name, const CZoVecFunc* vector, int band);
    /// Drops every cached one-watt solution.
    void ClearWorkFolder();
    /// The cache as it stood before work that may be cancelled: the solutions taken out of it or
    /// left in it, whether the work folder existed, and what they were solved from.
    struct WorkCache {
        std::vector<std::unique_ptr<CMElement>> taken;
        std::set<quint64> left; ///< life ids
        bool hadFolder = false;
        std::optional<uint64_t> stamp;
    };
    /// ClearWorkFolder for a solve that may be cancelled: the solutions are handed to the caller,
    /// who lets them go once the solve changed something or gives them back to RestoreWorkFolder.
    WorkCache TakeWorkFolder();
    /// The cache as it stands, left in place, for work that may add to it and be cancelled.
    WorkCache MarkWorkFolder() const;
    /// The cache as it was: the solutions left stay, those taken come back, every other goes.
    void RestoreWorkFolder(WorkCache cache);
    /// What a one-watt solve reads, as one number: the loss-factor matrix with its frequencies
    /// and the modal densities (hybrid data adds its global CLFs). Equal inputs, equal number.
    virtual uint64_t SolveInputStamp() const;
    /// Drops the one-watt cache unless its solutions were made from the loss factors held now:
    /// whatever path changed them, no solution of former loss factors is answered. A cache of
    /// unknown origin (read from a file) goes too. Called before the cache is read.
    void DropStaleWorkFuncs();

    // --- cavity-pair functions ----------------------------------------------------------------------
    /// The function of the pair in its folder (made when missing), names without wave marks.
    CZoCavity2Func* FindMassLawClfData(const QString& cavity1, const QString& cavity2);
    CZoCavity2Func* FindLeakClfData(const QString& cavity1, const QString& cavity2);
    /// The cavity function (string 11609 with the plain name) in folder 7753.
    CZoVecFunc* FindCavityFunc(const QString& cavity);
    /// The mass-law CLFs of the plates between two cavities, made and filled; null on failure.
    CZoCavity2Func* GetMassLawClfData(const QString& cavity1, const QString& cavity2);
    /// The leak CLFs between two cavities; null (and any old function deleted) without leaks.
    CZoCavity2Func* GetLeakClfData(const QString& cavity1, const QString& cavity2);
    /// Fills `out` with string 8124 of (plate, leak) for every leak of every plate between the
    /// cavities; returns the count.
    int GetLeaksBetweenCavities(const QString& cavity1, const QString& cavity2, CModelData* model,
                                CZoSubsystemTable& out) const;
    /// The cavity's face table: shell names (or "Face %d") by face number, then the user-defined
    /// junctions that name the cavity. Null without subsystem set or cavity.
    std::unique_ptr<CZoSubsystemTable> GetCavityFaceTable(CModelData* model, const QString& cavity) const;

    // --- one-watt CLFs ----------------------------------------------------------------------------
    /// out(i) = TDLF(receiver, i) x E(receiver)/E(source) of `result` for flagged bands, 0 for the
    /// others; with `solve` the result is solved first with one watt at the source.
    bool CalcOneWattClf(const QString& source, const QString& receiver, CHSEAResultData* result, double* out,
                        int count, bool solve, bool showProgress);
    /// The one-watt CLF function of a pair (string 8097), made and filled; null on failure.
    CZoClfFunc* MakeOneWattClfFunc(const QString& name1, const QString& name2);
    /// The solved CLF of a pair of `data` (an SEA data set, in practice the hybrid data): the
    /// one-watt CLF function of the pair from temporary solves, kept below the data set; null
    /// when `data` is no SEA data set, a name is not in its table or a solve fails.
    static CZoClfFunc* MakeResultClfData(CMElement* data, const QString& name1, const QString& name2);

protected:
    /// The remembered lookups of the update under way (CSEAModelLookupScope), null outside one.
    CSEAModelLookups* Lookups() const { return m_lookups.get(); }
    /// The model of the project's analytical data (message 7522 when absent).
    CModelData* ProjectModel() const;
    /// The first model project's additional CLF data, null when it or the project is absent.
    CMElement* FirstProjectAdditionalClfs() const;
    /// The first model project's analytical data, null when it or the project is absent.
    CSEAModelData* FirstProjectAnalyticalData() const;

    /// The connection table holds plain names; the matrix holds wave-field names.
    QString ConnectionFieldName(const QString& plainName) const override { return WaveFieldName(plainName); }
    /// Resets the band flags and the work-folder tables after a load (subclasses call it too).
    void AfterLoad();
    /// CopyFrom without the connections.
    bool CopyValuesFrom(const CSEAModelData* source);
    /// The connections of a copy of `source`: read from the matrix through the project's wave
    /// marks in a project, else the source's own (they describe the same matrix).
    void TakeConnections(const CSEAModelData& source);

private:
    friend class CSEAModelLookupScope;

    CZoCavity2Func* FindPairFunc(int folderId, int nameId, const QString& cavity1, const QString& cavity2);

    int32_t m_modified = 0;
    std::unique_ptr<CZoMatFunc> m_workMatrix;
    std::vector<int32_t> m_bandFlags;
    std::unique_ptr<CSEAModelLookups> m_lookups;
    bool m_outsideDocument = false;
    /// SolveInputStamp of the loss factors the cached solutions were made from; none when unknown.
    std::optional<uint64_t> m_workStamp;
};
