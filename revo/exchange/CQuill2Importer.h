// The live import from the running post-processor: the chosen worksheets (parts of the vehicle)
// are scanned on the server and their records become trims, layers, trim gaps, leaks, scan grids,
// plate properties, sheet-metal parts and part locks of a model project. It reads into the working
// copy of CImportQuillDatabase; what lies outside the trim database (plate materials and sections
// of the geometry model, part locks, the project history, sheet metals) is kept aside and written
// only once every step succeeded, after the last call to the server. A failed import changes
// nothing; a server this importer started is ended whatever the outcome.
#pragma once

#include "exchange/CImportQuillDatabase.h"

#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillScanData.h"
#include "framework/CQuillWrapper.h"

#include <functional>
#include <map>
#include <memory>

class CDispatch;
class CProjectHistory;
class CZoFunc;
class CZoTrimGap;

class CQuill2Importer : public CImportQuillDatabase {
public:
    /// The worksheet dialog as the importer sees it: fills the chosen worksheet indexes (in list
    /// order); `excluded` is null when the server is too old to exclude shells. False on Cancel.
    using WorksheetChooser = std::function<bool(CQuillWrapper& server, CZoSubsystemTable* excluded, std::vector<int>& chosen)>;
    /// The first build of the post-processor that can exclude single shells.
    static constexpr int kExclusionBuild = 4420;

    CQuill2Importer();
    ~CQuill2Importer() override;

    void SetWorksheets(const std::vector<int>& worksheets) { m_worksheets = worksheets; }
    void SetAllWorksheets(bool all) { m_importAll = all; }
    /// The dialog that chooses the worksheets when neither a list nor "all" was given.
    void SetWorksheetChooser(WorksheetChooser chooser) { m_chooser = std::move(chooser); }
    /// Limits the import to these subsystems (one cavity's faces): shells, plates and symmetric
    /// copies outside them are left as they are.
    void SetSubsystemTable(const CZoSubsystemTable& table)
    {
        m_limit = table;
        m_limited = true;
    }
    /// Whether the symmetric partners of the imported shells that the post-processor does not
    /// name receive copies of them (on unless a client turns it off).
    void SetMirror(bool mirror) { m_mirror = mirror; }

    /// Starts a post-processor, opens the project file and imports; the server is ended afterwards.
    int ImportFromFile(const QString& path, CASEAModelData* target, bool isBaseModel, bool resetAnswers) override;
    /// Imports from a running post-processor's application object (the caller keeps the server).
    int ImportFromDispatch(const CDispatch& application, CASEAModelData* target, bool isBaseModel, bool resetAnswers);
    /// The progress steps of an import (worksheets plus shells), without importing; 0 on failure.
    int CountScanSteps(const CDispatch& application);

    /// The build number of a "major.minor.release build(n)" version text; 0 without one.
    static int BuildNumber(const QString& version);
    const QString& GetScannedParts() const { return m_scannedParts; }
    const CQuillScanDataList& GetScanList() const { return m_scanList; }

protected:
    void ApplyImport() override;
    QString UnlistedPartner(const QString& shell) const override;

private:
    struct MatType {
        QString database;
        int kind = -1;
    };
    /// One value of a plate spectrum, at the band of its frequency.
    struct BandValue {
        double freq = 0.0;
        double value = 0.0;
    };
    /// A plate whose material comes from the post-processor, kept until the import is applied.
    struct PlateChange {
        QString shell;
        bool ownMaterial = false; ///< "Tak-PT": only the thickness changes
        double thickness = 0.0;
        QString material;         ///< "Quill[part:material]"
        double density = 0.0, youngs = 0.0, shear = 0.0, lossFactor = 0.0, auxiliary = 0.0;
        std::vector<BandValue> youngsSpectrum; ///< into "Ep of <material>"
        std::vector<BandValue> lossSpectrum;   ///< into "Eta of <material>"
    };

    int Import(CASEAModelData* target, bool isBaseModel);
    /// Neither excluded by the user nor outside the subsystem limit.
    bool IsWanted(const QString& shell) const;
    bool PrepareImport(CASEAModelData* target);
    void SetAirflowLimitFlag(CZoTrimDatabase& db) const;
    bool SelectWorksheets();
    bool ScanWorksheets(int mode);
    bool ImportTrimsAndLeaks();
    void ReadSettings();
    void ReadLayerKinds();
    int GetLayerKind(const QString& database) const;
    bool ImportShellTrims(int mode);
    void BuildScanGrid(CZoTrimMapSet& set, const CQuillScanData& record);
    bool ImportAreas(CZoTrimMapSet& set, const CQuillScanData& record);
    bool ImportAreaSide(int side, const QString& shell, CZoTrimMap& map, int index, const CQuillScanArea& area);
    bool ImportDampingLayers(CZoTrim& trim, int side, const CQuillScanArea& area);
    bool ImportTrimLayers(const QString& shell, CZoTrim& trim, int side, const CQuillScanArea& area);
    bool FillLayer(CZoTrimLayer& layer, const CQuillScanLayer& record);
    bool CheckAirflowLimit(const CZoTrimLayer& layer) const;
    void SetFrequencyProps(CZoTrimLayer& layer, const CQuillLayerMaterial& material) const;
    static QString GetLayerIdentity(const CQuillScanLayer& record);
    bool ImportTrimSpectra(CZoTrim& trim, int side, const CQuillScanArea& area);
    bool ImportTrimGaps(CZoTrimMapSet& set, const CQuillScanData& record);
    bool ImportTrimGap(int side, const QString& shell, CZoTrimMap& map, const CQuillScanTrimGap& gap);
    void RegisterTrimPart(const QString& identity, int lockNumber, const QString& password);
    bool ImportPlates();
    bool ImportPlate(const QString& shell, const QString& partNo, const QString& materialNo, double thickness);
    /// The values of a plate spectrum: the material's rows when it has a table, otherwise the
    /// set's function scaled by new / old value; none when neither gives any.
    std::vector<BandValue> PlateSpectrum(bool hasTable, const QStringList& freqs, const QStringList& values,
                                         const CZoFunc* setFunc, double oldValue, double newValue) const;
    /// Writes a plate change into a geometry model; false when the shell's section cannot take it.
    static bool WritePlate(CModelData& model, const PlateChange& change);
    /// Writes values into the model's spectrum of that name, made on the model's bands when absent.
    static void WritePlateSpectrum(CModelData& model, const QString& name, const std::vector<BandValue>& values);
    bool ImportLeaks();
    bool ImportSheetMetals();
    /// Warning box through the program's interaction.
    static void Warn(const QString& text);

    CQuillWrapper m_server;
    std::vector<int> m_worksheets;
    QString m_scannedParts;
    CQuillScanDataList m_scanList;
    bool m_importAll = false;
    bool m_mirror = true;
    bool m_limited = false;
    CZoSubsystemTable m_limit;
    bool m_isBaseModel = false;
    std::vector<MatType> m_layerKinds;
    WorksheetChooser m_chooser;
    std::unique_ptr<CModelData> m_workModel;        ///< the geometry model with the plate changes
    std::vector<PlateChange> m_plates;
    std::map<int, QString> m_locks;                ///< lock number to password, recorded on apply
    std::unique_ptr<CProjectHistory> m_history;    ///< the post-processor project's history
};
