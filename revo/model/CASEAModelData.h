// The analytical SEA data set of a model project (element type 1): the model imported from a
// model file (child of type 21), its trim database (45), and the loss-factor matrix (2), modal
// densities (4) and wave numbers (35) derived from them, with the CLF magnifications of its
// subsystem pairs. Every analysis of a project starts from it: hybrid data are built from it and
// solves read its matrix through CSEAModelData.
#pragma once

#include "model/CASEAModelText.h"
#include "model/CSEAModelData.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CClfMagData;
class CHSEAModelData;
class CModelData;
class CUpdateLog;
class CUpdateRecord;
class CZoCavityFunc;
class CZoTrimDatabase;
class CZoTrimMapSet;
class CZoUnfixVecFunc;
class CZoVecFunc;

class CASEAModelData : public CSEAModelData {
    DECLARE_SERIAL(CASEAModelData)
public:
    /// Schemas of the stored form: up to 13 a legacy files object follows the data set, up to 12
    /// the trim database is brought in line with the model after loading, from 15 on the CLF
    /// magnifications follow.
    static constexpr uint16_t kSchema = 101;
    static constexpr int kSchemaLegacyFiles = 13;
    static constexpr int kSchemaTrimUpdate = 12;
    static constexpr int kSchemaClfMag = 15;
    /// A CLF from this value up is a coupling that is there.
    static constexpr double kPresentClf = 1e-15;

    explicit CASEAModelData(CMElement* parent = nullptr);
    ~CASEAModelData() override;

    CASEAModelData* AsASEAData() override { return this; }

    /// Nonzero: updates run without progress, status texts, version stamp, external-database reset
    /// and limit adjustment (internal recomputations). Not stored.
    int m_bQuiet = 0;

    /// While set (by an automation client), the CLF recalculation also stores computed CLFs that
    /// are not positive, at the matrix's floor of 1e-20; while clear it keeps the stored CLF and
    /// reports the pair. Every new or loaded data set starts clear; not stored.
    bool GetAllowNegativeSEAParams() const { return m_bAllowNegativeSEAParams; }
    void SetAllowNegativeSEAParams(bool allow) { m_bAllowNegativeSEAParams = allow; }
    /// The couplings the last CLF recalculation kept because their computed value was not
    /// positive, one "[source] -> [receiver]: n bands" line each, in the order met.
    const QStringList& GetKeptClfs() const { return m_keptClfs; }

    /// The CLF magnifications of subsystem pairs (band table: this data set's).
    CClfMagData& GetClfMagData() { return *m_clfMag; }
    const CClfMagData& GetClfMagData() const { return *m_clfMag; }

    /// The geometry model (type 21, anywhere below); null when absent, after message 7522 when
    /// `report` is set.
    CModelData* GetModelData(bool report = false) const;

    // --- import ------------------------------------------------------------------------------
    /// Builds the data set from a model file: the model, bands (from `source` when it is a data
    /// set, from the model with `readText` or `modelBands`, else from the frequency dialog), the
    /// subsystem table and functions, with `readText` the model text beside the file, then the
    /// trim database. False on failure (the caller deletes the data set).
    bool ImportModel(const QString& path, CMElement* source, bool readText, bool modelBands);
    /// Reads the model file into a new child model; null (nothing kept, message 7655) on failure.
    CModelData* LoadModelFile(const QString& path);
    /// Fills the subsystem table from the model (shells "-E", "-S" unless single-wave, "-F";
    /// cavities "-") and makes the modal density, wave number and loss-factor matrix, all 0.
    bool BuildSubsystemTable(CModelData* model);
    /// True when the data set is to be built with bending waves only: the document's base model
    /// is single-wave or has no other analytical data yet.
    bool BuildsSingleWave() const;

    // --- model text -----------------------------------------------------------------------------
    /// Reads the model text beside the model file (".dat", else ".txt") into the model and the
    /// freshly built matrix. False with a message naming the file and line; then nothing of the
    /// text has been applied.
    bool ReadDatFile();
    /// Writes a model file at `modelPath` (from copies of the model and trim database, with the
    /// exporter's changes) and the model text beside it. False when the model or the trim database
    /// is missing or a file cannot be written.
    bool ExportDatFile(const QString& modelPath, bool xml);
    /// For each junction pair without a CLF in the first band, makes sure the magnifications hold
    /// the pair (a new entry is 0 in every band). Returns one "junction: [a] - [b]" line per pair
    /// that got a new entry, in the model's junction order.
    QStringList MarkJunctionPairsWithoutClf();
    /// Row readers of ReadDatFile: each applies one row; false (reason in GetLastError) when a
    /// subsystem is missing.
    bool ReadShellRow(const CASEAModelText::Row& row);
    bool ReadCavityRow(const CASEAModelText::Row& row);
    bool ReadSpectrumRow(const CASEAModelText::Row& row);
    bool ReadIntrinsicDlfRow(const CASEAModelText::Row& row);
    bool ReadClfRow(const CASEAModelText::Row& row);
    /// Why the last import, text read or row reader failed.
    const QString& GetLastError() const { return m_lastError; }

    // --- cavity data ------------------------------------------------------------------------------
    /// The cavity TDLF leftover (type 42, string 7761): one value per cavity and band.
    CZoUnfixVecFunc* FindCavityTDlfLeftoverData() const;
    /// Made (zeros over the model's cavities) when absent and the model has cavities.
    CZoUnfixVecFunc* CreateCavityTDlfLeftoverData();
    /// The initial cavity IDLF (type 43, string 7014) below this data set.
    CZoUnfixVecFunc* FindInitialCavityIDlfData() const;
    /// Own data; else a copy of the base model's; else made.
    CZoUnfixVecFunc* GetInitialCavityIDlfData();
    /// Made when absent (null without cavities); then every value set to the trim database's
    /// initial cavity IDLF.
    CZoUnfixVecFunc* CreateInitialCavityIDlfData();
    /// The initial IDLF spectrum of one cavity (plain or marked name), one value per band.
    void GetInitialCavityIDlf(std::vector<double>& out, const QString& cavity) const;
    /// Makes, in folder 7754, the face function of every cavity that has a face table and none.
    void CreateCavityFaceFuncs();
    /// The face function of a cavity (plain or marked name), null when absent.
    CZoCavityFunc* FindCavityFaceFunc(const QString& cavity) const;
    /// Sets every value of every face function to 0.
    void ResetCavityFaceFuncs();

    // --- edits ------------------------------------------------------------------------------------
    /// Copies the plate of each shell into the trim sets (UpdateTrimSetFromShell for every set).
    void UpdateTrimSetsFromShells();
    void UpdateTrimSetFromShell(CZoTrimMapSet* set);
    /// Copies area, perimeter, mass, thickness, density and shear modulus of each trim set back
    /// into the model; false at the first set without a shell or isotropic material.
    bool CopyTrimPropertiesToModel(CZoTrimDatabase* database);
    /// Writes measured plate loss factors (one column per subsystem) into the trim sets' Ep
    /// spectra where they differ by 1 % or more; `changed` tells whether anything changed.
    void ApplyPlateLossFactors(bool& changed, const CZoVecFunc& spectrum, bool skipFreqDependentE);
    /// A CLF (kinds 0 and 4) or total DLF (kind 2) record into the matrix (and, with the options'
    /// symmetric copy, into the mirrored pair); 1 when the record applied, 0 when it failed.
    int ApplyUpdate(CUpdateRecord* record) override;
    /// Applies every record, removing those that fail; the number applied.
    int ApplyUpdateLog(CUpdateLog* log) override;
    /// A recalculated CLF spectrum of a pair into the matrix: positive values are stored; a value
    /// that is not positive is stored (at the floor) in the flagged bands only while negative
    /// parameters are allowed, else the stored CLF stays and the pair is noted (GetKeptClfs)
    /// where it holds a coupling.
    bool SetEtaMatrixClfs(const QString& source, const QString& receiver, const double* values, int count);
    /// Intrinsic DLFs of a subsystem (no force).
    bool SetEtaMatrixDlfs(const QString& name, const double* values, int count);

    // --- queries ----------------------------------------------------------------------------------
    /// True when every left subsystem of the connection table has its mirrored subsystem there
    /// (and there is at least one).
    bool IsSymmetricModel() const;
    /// True when the pair is connected in some band.
    virtual bool IsConnectedInAnyBand(const QString& name1, const QString& name2);

    // --- recalculation from trims and geometry (CASEAModelUpdate.cpp) -----------------------------
    // Progress mode of the updates: 0 own progress range, 1 steps only, -1 no progress or status.
    /// Recomputes trims, wave data, DLFs and CLFs; with `deleteCavityFuncs` the cavity functions
    /// (folder 7753) and the one-watt cache are dropped afterwards. False when the model or the
    /// trim database is missing or the applied-area limit fails.
    bool Recalculate(bool deleteCavityFuncs);
    /// Progress steps of Recalculate: junctions plus trim sets (1 when quiet, 0 without trims).
    int GetUpdateStepCount();
    bool UpdateTrimSets(int mode);
    void UpdateWaveData();
    void UpdateDlfs();
    /// The shell's intrinsic DLF from its trim set's base plate and the trims of face 0.
    bool CalcPlateDlf(int subsystem, std::vector<double>& out);
    void UpdateCavityDlf(int column);
    /// The cavity function (folder 7753), made when missing and filled; null when no face is filled.
    CZoCavityFunc* UpdateCavityFunc(const QString& cavity);
    /// Fills the face columns of `func`; the number of faces filled.
    int CalcCavityFaceDlfs(const QString& cavity, CModelData* model, CZoCavityFunc* func);
    void UpdateClfs(int mode);
    void UpdateAcousticClfs();
    /// The cavity-cavity and plate-cavity CLFs (the refresh of older files calls it so).
    void UpdateCavityClfs() { UpdateAcousticClfs(); }
    void UpdateCavityPairClf(int a, int b);
    void UpdatePlateCavityClf(int plate, int cavity);
    void UpdateJunctionClfs(int mode);
    void UpdateLeakClfs(int mode);
    /// The trim optimiser's lighter recomputation: trims, cavity DLFs and acoustic CLFs.
    bool CalcTrimProperties();
    int CalcMassLawClfs(const QString& cavity1, const QString& cavity2, CModelData* model,
                        CZoCavity2Func* func) override;
    int CalcLeakClfs(const QString& cavity1, const QString& cavity2, CModelData* model, CZoCavity2Func* func) override;
    /// Hands the cavity face values of each pair (first[i], second[i]) to the hybrid data.
    bool TransferToHSEAData(CHSEAModelData* hybrid, const QStringList& first, const QStringList& second,
                            bool symmetricCopy, int mode);
    /// The face functions of cavity `b` and of the cavity on the other side of plate `a`.
    bool FindTransferFuncs(const QString& a, const QString& b, CZoCavityFunc* funcs[2]) const;
    void CopyToSymmetricFaces(const QString& face, CZoCavityFunc* const funcs[2]);
    /// Writes each trim set's plate (area, perimeter, mass, material) into the model's shells.
    void UpdateShellsFromTrimSets(CZoTrimDatabase* database);
    /// Set by the refresh of files of old builds; kept for the recalculation.
    void SetFixupFlag(int flag) { m_fixupFlag = flag; }
    int GetFixupFlag() const { return m_fixupFlag; }

    // --- CLF magnification file -------------------------------------------------------------------
    bool ExportClfMagXml(const QString& path) const;
    /// Reads the file in place of the magnifications; false (entries untouched, the CLF
    /// magnification data's GetLastError tells why) for a file that could not be read whole.
    bool ImportClfMagXml(const QString& path);

    void Serialize(CArchive& ar) override;

    /// The trim set of the name in the data set's database (remembered during an update: once
    /// the database is indexed, threads may look up side by side).
    CZoTrimMapSet* FindTrimSet(const CZoTrimDatabase& trims, const QString& name) const;

private:
    /// The pairs (i < j) of `names` that the model can couple acoustically: cavities on the two
    /// sides of a face or in one user-defined junction, cavity pairs that already have a function
    /// in the folder of `pairFolderId`, and with `withPlates` a shell's field and a cavity that its
    /// trim set faces. Sorted as a walk over every pair would meet them.
    std::vector<std::pair<int, int>> CoupledPairs(const std::vector<QString>& names, int pairFolderId,
                                                  bool withPlates);
    /// ImportModel without its guard against allocation failure.
    bool ReadModel(const QString& path, CMElement* source, bool readText, bool modelBands);

    bool ApplyRows(const QString& path, const std::vector<CASEAModelText::Row>& rows);
    void GapFill(std::vector<double>& values) const;
    /// Notes `bands` bands of the pair's coupling kept by the recalculation (nothing for 0).
    void NoteKeptClf(const QString& source, const QString& receiver, int bands);

    std::unique_ptr<CClfMagData> m_clfMag;
    bool m_bAllowNegativeSEAParams = false;
    QStringList m_keptClfs;
    QString m_lastError;
    int m_fixupFlag = 0;
};
