// The base of every trim import into a model project (the post-processor's output workbook, the
// running post-processor, a VA One model: CVAOneXmlImporter derives from it). An import never edits the model's trim database while
// it reads: it reads into a duplicate (the working copy), and only when the whole source was read
// without error are the trim sets and leaks of the imported shells copied back. Everything else an
// import would change (part locks, plate materials) is kept aside the same way and written only
// then, so a failed import leaves the model as it was.
//
// This class is also the output-workbook importer: ImportFromFile reads the workbook with
// CQuillOutputWorkbook and applies its records through the helpers below.
#pragma once

#include "element/CZoSubsystemTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CASEAModelData;
class CModelData;
class CZoLeak;
class CZoTrim;
class CZoTrimDatabase;
class CZoTrimLayer;
class CZoTrimMap;
class CZoTrimMapSet;
struct CQuillFaceTrim;
struct CQuillOutputData;
struct CQuillShellBlock;
struct tagGPOINT;
class CZoTrimGrid;

class CImportQuillDatabase {
public:
    CImportQuillDatabase();
    virtual ~CImportQuillDatabase();
    CImportQuillDatabase(const CImportQuillDatabase&) = delete;
    CImportQuillDatabase& operator=(const CImportQuillDatabase&) = delete;

    /// Imports the output workbook at `path` into `target`; 1 on success, 0 otherwise (the
    /// model unchanged). `isBaseModel`: the target is model project 0 (the leak IL sheet is not
    /// read). `resetAnswers`: the remembered air-gap and septum answers are asked again.
    virtual int ImportFromFile(const QString& path, CASEAModelData* target, bool isBaseModel, bool resetAnswers);

    /// Presets the answer about absorption coefficients above 1 (6 replace by 1.0, 7 keep).
    void SetOverRangeAnswer(int answer) { m_overRangeAnswer = answer; }
    /// The trim database that defines the leaks whose insertion losses may be imported and
    /// whose airflow limit flag other models take (the base model's); looked up in the open
    /// document when not set.
    void SetBaseTrimDatabase(const CZoTrimDatabase* db) { m_baseDb = db; }

    // The answers remembered for the whole run, across imports and importers: -1 ask, 0 No, 1 Yes.
    static inline int s_airGapAnswer = -1;
    static inline int s_septumAnswer = -1;
    /// Answers an automation client preset for the two questions (-1: none, ask): a server has
    /// nobody to ask.
    static inline int s_airGapPreset = -1;
    static inline int s_septumPreset = -1;
    static int GetAirGapAnswer();
    static void SetAirGapAnswer(int answer);
    static int GetSeptumAnswer();
    static void SetSeptumAnswer(int answer);

    /// The working copy of the last import (null before one).
    const CZoTrimDatabase* GetWorkingCopy() const { return m_work.get(); }
    const CZoSubsystemTable& GetImportedShells() const { return m_importedShells; }
    const QString& GetSourceModelName() const { return m_modelName; }
    const QString& GetSourcePath() const { return m_sourcePath; }

    /// Writes "quill_result.txt" beside the source: the trimmed share of each face of the
    /// imported shells; shows message 8108 when a face is not fully covered. False when the file
    /// cannot be written.
    bool WriteImportSummary();

    // Layer defaults (every new trim or damping layer, once its values are set).
    static void CheckLayerDefaults(const QString& database, CZoTrimLayer& layer);
    static void CheckAirGapDefaults(CZoTrimLayer& layer);
    static void CheckSeptumDefaults(CZoTrimLayer& layer);
    /// a / b lies strictly between 0.99 and 1.01; with b = 0 only a = 0.
    static bool IsWithinOnePercent(double a, double b);

    /// Shifts every point so that the grid's bounding box is centred on `centre`.
    static void RecentreScanGrid(const double centre[3], CZoTrimGrid& grid);

protected:
    /// Target, geometry model and trim database, and a fresh working copy; false when one is missing.
    bool PrepareWorkingCopy(CASEAModelData* target);
    /// Applies a successful import: trim sets, leaks, trim masses and the source model name.
    virtual void ApplyImport();

    // Trim helpers (on the working copy).
    void PrepareTrimMap(CZoTrimMap& map, int n);
    CZoTrim* AddTrim(CZoTrimMap& map, const QString& shell);
    static void ClearTrim(CZoTrim& trim);
    static void EqualiseBaseLayers(CZoTrimMap& face, CZoTrimMap& other);
    static void CopyBaseLayers(const CZoTrim& from, CZoTrim& to);
    static void DeleteEmptyTrims(CZoTrimMap& face, CZoTrimMap& other);
    void CopyToSymmetricShell(const CZoTrimMapSet& set);
    void MirrorScanGrid(const CZoTrimMapSet& from, CZoTrimMapSet& to);
    /// Centres a built grid on its shell.
    void CentreGridOnShell(const QString& shell, CZoTrimGrid& grid);
    /// Adds `fraction` of the face for trim `index`, cut so that the face is never over-covered.
    static void SetAppliedFraction(CZoTrimMap& map, int index, double fraction);

    // Leaks.
    void ClearLeaks();
    CZoLeak* CreateLeak(const QString& name, const QString& shell, double depth, double width, double length,
                        double resistance, int type);
    void SetLeakTL(CZoLeak& leak, const std::vector<double>& freqs, const std::vector<double>& tl);
    /// False (message 8126 unless the base model lacks the shell) when the base model has no
    /// such leak.
    bool CheckLeakExists(const QString& name, const QString& shell, int row);
    void SetLeakIL(const QString& name, const QString& shell, const std::vector<double>& freqs,
                   const std::vector<double>& il1, const std::vector<double>& il2);
    /// The symmetric partner of a shell when the source does not name it itself; empty otherwise.
    virtual QString UnlistedPartner(const QString& shell) const;

    // Sheet metal.
    void AddSheetMetal(int partNo, const QString& partName, const QString& cavity, const QStringList& plates,
                       const QStringList& surfaceCavities, const QStringList& cavities);
    void CopySheetMetalsToModel();

    // Applying back.
    void ApplyTrimSets();
    void ApplyLeaks();

    /// Shows a message through the program's interaction; its answer.
    static int Message(int id, const QStringList& args, unsigned flags);
    const CZoTrimDatabase* BaseTrimDatabase() const;

    std::unique_ptr<CZoTrimDatabase> m_work;
    CZoTrimDatabase* m_db = nullptr;      ///< the model's trim database (not owned)
    CModelData* m_model = nullptr;        ///< the target's geometry model (not owned)
    CASEAModelData* m_target = nullptr;   ///< the data set imported into (not owned)
    const CZoTrimDatabase* m_baseDb = nullptr;
    CZoSubsystemTable m_shells;           ///< every shell the source names
    CZoSubsystemTable m_excludedShells;   ///< shells the user left out (live import)
    CZoSubsystemTable m_importedShells;   ///< shells read from a workbook
    QString m_sourcePath;
    QString m_modelName;
    double m_scanGridSize = 0.0;          ///< metres
    int m_overRangeAnswer = 0;            ///< 0 not asked, 6 replace by 1, 7 keep

private:
    bool ApplyWorkbook(const CQuillOutputData& data);
    bool ApplyShellBlock(const CQuillShellBlock& block);
    bool ApplyFaceTrim(const QString& shell, CZoTrimMap& map, int index, double fraction, const CQuillFaceTrim& face,
                       const CZoTrimMapSet& set);
    bool ApplyLeakSheets(const CQuillOutputData& data, bool isBaseModel);
};
