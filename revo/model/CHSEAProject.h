// One SEA model of the model program's document: the root of an element tree holding the model's
// analytical data (type 1), hybrid data (48), user data sets (50, 58, 59, 67, 60) and results of
// solves (51). Beside the tree it keeps the subsystem table of the model (plain names, handed to
// every data set as connection table), the cavity volume point sets, the version of the last
// analytical recalculation, the project history and two user-lock objects.
#pragma once

#include "element/CMElement.h"
#include "element/CZoSubsystemTable.h"

#include <QString>

#include <memory>
#include <vector>

class CASEAModelData;
class CCVPoint;
class CHSEAGeneralData;
class CHSEAModelData;
class CModelData;
class CModelSubsystem;
class CModelSubsystemSet;
class CPanelProtection;
class CProjectHistory;
class CSEAModelData;
class CTrimPartsProtection;
class CUpdateLog;
class CZoData;
class CZoLeak;

class CHSEAProject : public CMElement {
    DECLARE_SERIAL(CHSEAProject)
public:
    static constexpr uint16_t kSchema = 14;
    /// Name of the base model (index 0) of a new document.
    static constexpr const char* kBaseModelName = "Base Model";
    /// Name prefix of the additional-CLF user data set.
    static constexpr const char* kAdditionalPrefix = "[ADDITIONAL]";

    explicit CHSEAProject(const QString& name = QString());
    ~CHSEAProject() override;

    // --- copying and history ----------------------------------------------------------------------
    /// Takes the calculation version, the history (as a new level of this project's) and the locks
    /// of `other`; drops this project's cavity volume point sets.
    void CopyFrom(const CHSEAProject& other);
    /// A new history stamped without a path.
    void ResetProjectHistory();
    /// The copy number kept in the history (-1 when none).
    void SetCopyIndex(int64_t index);
    int64_t GetCopyIndex() const;
    /// Gives the history the application's name, type 2 and version text; with a readable file
    /// at `path` the path and the file's times, else now; then the model name.
    void StampHistory(const QString* path);
    /// Before saving to `path`: a new history level when the file name differs from the document's
    /// current one, else an updated path and modification date.
    void UpdateHistoryOnSave(const QString& path);

    // --- fields -------------------------------------------------------------------------------------
    CZoSubsystemTable& GetSubsystemTable() { return m_subsystems; }
    const CZoSubsystemTable& GetSubsystemTable() const { return m_subsystems; }
    /// Refills the table with every subsystem of the model (shells, then cavities); the count.
    int FillSubsystemTable();
    int GetCVPointCount() const { return int(m_cvPoints.size()); }
    CCVPoint* GetCVPoint(int i) const;
    /// The set of that cavity, null when absent.
    CCVPoint* FindCVPoint(const QString& cavity) const;
    /// The set of that cavity, appended empty when absent.
    CCVPoint* GetOrAddCVPoint(const QString& cavity);
    void RemoveAllCVPoints();
    const QString& GetCalculationVersion() const { return m_calcVersion; }
    void SetCalculationVersion(const QString& version) { m_calcVersion = version; }
    CProjectHistory* GetProjectHistory() const { return m_history.get(); }
    CPanelProtection* GetPanelProtection() const { return m_panelProtection.get(); }
    CTrimPartsProtection* GetTrimPartsProtection() const { return m_trimPartsProtection.get(); }

    // --- lookups (null or -1 when nothing is found; nothing is created) -------------------------------
    /// The analytical data (type 1); message 7016 when absent and warned.
    CASEAModelData* GetASEAData(bool warn = false) const;
    /// The analytical data as its base class (same lookup).
    CSEAModelData* GetASEADataBase(bool warn = false) const;
    /// The hybrid data (type 48).
    CHSEAModelData* GetHSEAData() const;
    CSEAModelData* GetHSEADataBase() const;
    /// The geometry model of the analytical data; messages 7016 / 7522 when absent and warned.
    CModelData* GetModelData(bool warn = false) const;
    CModelSubsystem* GetSubsystem(const QString& name, int flag1 = 1, int flag2 = 0) const;
    CModelSubsystemSet* GetSubsystemSet() const;
    /// The model's kind of the named subsystem (below 5 a shell), -1 when the model or the
    /// subsystem is missing; with `append` the name gets "-F" (shell) or "-" (cavity).
    int GetWaveType(QString& name, bool append) const;
    int GetWaveType(const QString& name) const;
    /// The same in a given set of the model's subsystems (may be null).
    static int GetWaveType(const CModelSubsystemSet* set, QString& name, bool append);
    /// The model's band domain and range; false (-1, 0, 0) without a model.
    bool GetFreqInfo(int& domainType, double& startFreq, double& endFreq) const;
    /// The first direct child SEA data set of that serial number; message 8071 when warned.
    CSEAModelData* FindModelDataBySerial(int serial, bool warn = false) const;
    /// Every result (type 51, whole subtree) solved from `data`; the count.
    int FindResultDataOf(const CZoData* data, CMElementList& out) const;
    /// The direct child general data set of that name.
    CHSEAGeneralData* FindGeneralData(const QString& name) const;
    /// The first CLF user data set (type 58) whose name begins with "[ADDITIONAL]".
    CMElement* FindAdditionalClfData() const;
    /// The leak named "<trim map set><<leak>>" (any closing character) in the analytical data's
    /// trim database.
    CZoLeak* FindLeak(const QString& text) const;
    /// True when the analytical data has the pair connected in some band.
    bool AreConnected(const QString& name1, const QString& name2) const;
    /// True when a panel or trim-part lock is held.
    bool IsProtected() const;
    /// The data sets in merge order (see the model program's merge rules); the caller owns the list.
    std::unique_ptr<CMElementList> GetMergeList() const;

    // --- project-wide operations ---------------------------------------------------------------------
    /// Imports the model file into new analytical data (added on success, optionally with the trim
    /// database of `source`), updates the tables and makes the initial cavity DLF data. The bands
    /// are those of `source`; without it those of the model file when `readText` (the analytical
    /// data from the model's text) or `modelBands` is set, else the frequency dialog's. `keep` is
    /// accepted for the model reading, which has no use for it. Null (and nothing kept) on failure.
    CASEAModelData* ImportASEAData(const QString& path, CMElement* source, bool copyTrim, int readText = 0,
                                   int keep = 0, int modelBands = 0);
    /// Refills the subsystem table and hands it to every data set; the child count (0 without
    /// analytical data).
    int UpdateSubsystemTables();
    /// Applies the user data sets that follow the first entry (an SEA data set) of a merge list.
    bool ApplyUserData(CMElementList* list);
    /// Applies an update log to a data set, then rebuilds connections and recomputes results.
    bool ApplyUpdateLog(CSEAModelData* data, CUpdateLog* log);
    /// Drops the data set's one-watt cache and solves its results again (mode 0 with progress,
    /// -1 silent).
    void RecalcResults(CSEAModelData* data, int mode);
    /// Cavity absorption / insertion-loss / transmission-loss data; null on failure.
    CMElement* MakeCavityACData(CSEAModelData* data, const QString& cavity, CMElement* leftover, bool byPart);
    CMElement* MakeCavityILData(CSEAModelData* data, const QString& cavity, bool byPart);
    CMElement* MakeCavityTLData(CSEAModelData* data, const QString& cavity, int method, int tlKind);
    /// Result-definition outputs; false when the definition file does not exist.
    bool RunEnergyRatioOutput(const QString& definitionPath, const QString& outputPath);
    bool RunTotalDlfOutput(const QString& definitionPath, const QString& outputPath);
    bool RunTwoPlateClfOutput(const QString& definitionPath, const QString& outputPath);

    // --- project data exchange (CHSEAProjectDataExchange.cpp) ------------------------------------------
    /// The tag of an element type in data text files, empty for a type outside the table.
    static QString DataTypeTag(int typeId);
    /// An empty data set of the tag's kind, null for an unknown tag.
    static CZoData* MakeDataOfTag(const QString& tag);
    /// The archive kind of single-element and trim-database files.
    static constexpr const char* kDataArchiveKind = "Revo.DataElement";
    static constexpr const char* kTrimArchiveKind = "Revo.TrimDatabase";
    /// The archive kind of model database files (".rvd"): the geometry model alone.
    static constexpr const char* kModelArchiveKind = "Revo.ModelDatabase";
    /// Writes one data element to `path` (workbook, archive or text form); nonzero on success,
    /// else 0 with the reason, naming the file, in `error`.
    int ExportDataFile(const QString& path, CMElement* element, bool archive, QString* error = nullptr);
    /// Reads one data element and adds it to the project; null (message 8042) when nothing was read.
    CMElement* ImportDataFile(const QString& path, bool archive);
    /// One sheet per data set, made from text files in a private folder that goes with the call;
    /// 0 with the reason in `error` when the workbook was not written.
    int ExportDataToWorkbook(const QString& workbookPath, const CMElementList& elements, QString* error = nullptr);
    /// Reads one sheet of a workbook as a data element, through a text in a private folder that
    /// goes with the call (the workbook's own folder may be read-only); null with the reason,
    /// naming the workbook, in `error`.
    CMElement* ImportDataFromWorkbook(const QString& workbookPath, int sheet, QString* error = nullptr);
    /// Experimental TDLFs, plate loss factors and the three experimental matrices; true when the
    /// whole file was read (nothing changes otherwise).
    bool ImportExperimentalSEAData(const QString& path, bool recalculate, int option);
    bool ExportTrimDatabaseFile(const QString& path);
    bool ImportTrimDatabaseFile(const QString& path);
    /// Writes the geometry model as a model database file; false without a model or on a file
    /// error (`error` says why).
    bool ExportModelDatabase(const QString& path, QString* error = nullptr);
    /// Replaces the geometry model by the one of a model database file and recomputes the
    /// analytical data. The file's model must hold the same subsystems (names and kinds) over the
    /// same bands, since every data set of the project is indexed by them;
    /// otherwise nothing changes and the result is false (`error` says why).
    bool ImportModelDatabase(const QString& path, QString* error = nullptr);
    /// `name`, or it with "~n" (n from 1) when a child already has that name.
    QString MakeUniqueName(const QString& name) const;
    /// Every subsystem of `data` must be in the project's table: for SEA data sets message 8098,
    /// for general data sets the replacement dialog; false fails the import.
    bool CheckImportedSubsystems(CZoData* data);

    void Serialize(CArchive& ar) override;
    CClassAllowList AllowedChildClasses() const override;

private:
    /// Reads a data text and adds its data set; `shownName` names the file in messages. Null with
    /// the reason in `error`. The caller commits the serial numbers read.
    CMElement* ImportDataText(const QString& path, const QString& shownName, QString& error);
    /// ImportExperimentalSEAData without its guard against allocation failure.
    bool ReadExperimentalSEAData(const QString& path, bool recalculate, int option);

    std::unique_ptr<CProjectHistory> NewHistory() const;
    bool RunOutput(int kind, const QString& definitionPath, const QString& outputPath);

    CZoSubsystemTable m_subsystems;
    std::vector<std::unique_ptr<CCVPoint>> m_cvPoints;
    QString m_calcVersion;
    std::unique_ptr<CProjectHistory> m_history;
    std::unique_ptr<CPanelProtection> m_panelProtection;
    std::unique_ptr<CTrimPartsProtection> m_trimPartsProtection;
};
