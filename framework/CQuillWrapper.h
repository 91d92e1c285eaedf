// The wrapper of the post-processing sibling ("Quill2.Application"): its worksheets of part
// layers, its layer databases and materials, its configuration entries, and the exports and
// imports the design program asks of it.
#pragma once

#include "framework/CZoCOMWrapper.h"

#include <QString>
#include <QStringList>

class CNameIntMap;
class CQuillConfig;
class CQuillMaterialDb;
class CQuillWorksheet;
class CQuillScanDataList;
struct CQuillLayerMaterial;
struct CQuillScanArea;
struct CQuillScanData;
struct CQuillScanFunc;
struct CQuillScanLayer;
struct CQuillScanTrimGap;

class CQuillWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    bool Connect() override;
    void SetVisible(bool show) override;
    bool IsVisible() override;
    bool OpenProjectFile(const QString& path) override;
    /// The project's "Save"; false without a project.
    bool Save() override;
    /// A new driver on the application's "ProjectFile"; null without an application.
    CDispatch GetProjectFile() override;
    /// The project's "FilePathName"; code 2 without a project.
    QString GetProjectPath() override;
    /// Asks a sibling we started to close its windows (which ends it), lets the project and the
    /// application go; the process is ended by its spawned pid when it does not end in time.
    void Quit() override;
    /// "CloseProjectFile" when an application is held, then the project is let go.
    void CloseProject() override;
    /// "CloseWindows"; code 1 without an application.
    virtual void CloseWindows();

    /// Uses a running application this wrapper did not start (it is never asked to quit): its
    /// "ProjectFile" becomes the project.
    void AttachApplication(const CDispatch& application);

    QString GetVersion();
    long GetProcessID();
    void SetClientHWnd(unsigned long handle);

    // Worksheets (project members; code 2 without a project)
    long GetWorksheetCount();
    /// Code 2 "Quill_COM:GetWorksheet" when no worksheet came back.
    CDispatch GetWorksheetDispatch(long i);
    /// False after showing the sibling's message when the worksheet cannot be had.
    bool GetWorksheet(long i, CQuillWorksheet& sheet);
    QString GetWorksheetPartNo(long i);
    QString GetWorksheetPartName(long i);
    void SetWorksheetSelectPartNo(long i);
    /// The first worksheet of that part number; -1 when none.
    long FindWorksheet(const QString& partNo);

    /// Makes worksheet i the server's current one (the one a scan works on).
    void SetWorksheetIndex(long i);
    /// The cavity the worksheet's part faces.
    QString GetFaceConnectCavity(long i);
    long GetSubsystemCount(long worksheet);
    QString GetSubsystemName(long worksheet, long i);
    /// The configuration value of a keyword ("ConfigValue").
    QString GetConfigValue(const QString& keyword);

    // Scans. The server gives its scan objects only against an access code, which is a
    // deployment setting (never part of the program).
    static const QString kSettingsKey;
    static const QString kScanAccessCodeValue;
    /// The most entries of any one list a server may report (areas, layers, rows, ...); a larger
    /// count is taken as a broken server.
    static constexpr long kMaxServerCount = 100000;
    /// Scans worksheet i into `list` (records of other worksheets stay; a later record of a shell
    /// replaces the earlier one). False when the server declines; false after showing the message
    /// when a call fails.
    bool ScanWorksheet(long i, CQuillScanDataList& list);
    /// Reads every scan subsystem of the current scan into `list`; code 2 without a project.
    void GetScanSubsystems(CQuillScanDataList& list);
    void ReadScanData(CDispatch& object, CQuillScanData& record);
    void ReadScanArea(CDispatch& object, CQuillScanArea& area);
    void ReadScanLayer(CDispatch& object, CQuillScanLayer& layer);
    void ReadScanFunc(CDispatch& object, CQuillScanFunc& func);
    void ReadScanTrimGap(CDispatch& object, CQuillScanTrimGap& gap);
    /// Handles pending events other than user input, so windows repaint during long reads.
    static void PumpMessages();
    /// A count the server reported, checked: code 3 when it is negative or beyond kMaxServerCount.
    static long CheckedCount(long n, const QString& member);

    // Layer databases
    /// Code 2 "Quill_COM:GetMatDB" when no database came back.
    CDispatch GetLayerDatabaseDispatch(const QString& name);
    QString GetDatabasePartName(const QString& name);
    long GetDatabaseLockNo(const QString& name);
    /// False, without a message, when the database cannot be had.
    bool AttachLayerDatabase(const QString& name, CQuillMaterialDb& db);
    bool OpenLayerDatabase(const QString& name, CQuillMaterialDb& db) { return AttachLayerDatabase(name, db); }
    /// False without a record or when the database or material cannot be had.
    bool GetLayerMaterial(const QString& dbName, const QString& material, CQuillLayerMaterial* record);

    // Configuration
    long GetConfigCount();
    bool GetConfig(long i, CQuillConfig& config);
    /// Replaces `values` with the value of every entry whose keyword is `keyword`; the count.
    /// Entries that cannot be fetched are skipped.
    int GetConfigValues(const QString& keyword, QStringList& values);
    /// The default layer database of each layer kind (0 fiber, 1 foam, 2 gap, 3 plate,
    /// 4 damping), as the configuration names them; a database keeps its first kind.
    void GetDefaultLayerDatabases(CNameIntMap* map);

    // Files (code 2 without a project)
    bool ExportDatabase(const QString& path);
    bool ImportDatabase(const QString& path);
    bool ExportTDist(const QString& path, long value);
};
