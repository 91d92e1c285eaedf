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
struct CQuillLayerMaterial;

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

    // Layer databases
    /// Code 2 "Quill_COM:GetMatDB" when no database came back.
    CDispatch GetLayerDatabaseDispatch(const QString& name);
    QString GetDatabasePartName(const QString& name);
    long GetDatabaseLockNo(const QString& name);
    /// False, without a message, when the database cannot be had.
    bool AttachLayerDatabase(const QString& name, CQuillMaterialDb& db);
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
