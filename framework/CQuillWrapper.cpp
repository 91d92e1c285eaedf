#include "framework/CQuillWrapper.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "framework/CNameIntMap.h"
#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillWorksheet.h"
#include "framework/CZoMessageSink.h"

const QString CQuillWrapper::kClassName = QStringLiteral("Quill2.Application");

bool CQuillWrapper::Connect()
{
    return ConnectAndFetchProject(kClassName);
}

void CQuillWrapper::SetVisible(bool show)
{
    SetAppVisible(show);
}

bool CQuillWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CQuillWrapper::OpenProjectFile(const QString& path)
{
    CDispParams params = CDispParams::Texts({path});
    return OpenProjectAndFetch(params);
}

bool CQuillWrapper::Save()
{
    return SaveProjectObject();
}

CDispatch CQuillWrapper::GetProjectFile()
{
    return GetAppProjectFileProperty();
}

QString CQuillWrapper::GetProjectPath()
{
    return GetProjectDispatch().GetString(QStringLiteral("FilePathName"));
}

void CQuillWrapper::Quit()
{
    AskOwnedAppToQuit(QStringLiteral("CloseWindows"));
    // No "CloseProjectFile" after that: the sibling is ending.
    ReleaseAll();
}

void CQuillWrapper::CloseProject()
{
    if (HasApplication())
        m_app.InvokeMethodByName(QStringLiteral("CloseProjectFile"));
    m_project.ReleaseDispatch();
}

void CQuillWrapper::CloseWindows()
{
    CheckApp();
    m_app.InvokeMethodByName(QStringLiteral("CloseWindows"));
}

QString CQuillWrapper::GetVersion()
{
    return m_app.GetString(QStringLiteral("Version"));
}

long CQuillWrapper::GetProcessID()
{
    return m_app.CallLong(QStringLiteral("GetProcessID"));
}

void CQuillWrapper::SetClientHWnd(unsigned long handle)
{
    CheckApp();
    CDispParams params(1);
    params.SetULong(0, handle);
    m_app.PutPropertyByName(QStringLiteral("ClientHWnd"), &params);
}

long CQuillWrapper::GetWorksheetCount()
{
    return GetProjectDispatch().GetLong(QStringLiteral("WorksheetCount"));
}

CDispatch CQuillWrapper::GetWorksheetDispatch(long i)
{
    CDispParams params = CDispParams::Longs({i});
    CDispatch sheet = GetProjectDispatch().CallDispatch(QStringLiteral("GetWorksheet"), &params);
    if (!sheet.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Quill_COM:GetWorksheet"));
    return sheet;
}

bool CQuillWrapper::GetWorksheet(long i, CQuillWorksheet& sheet)
{
    try {
        sheet.AttachDispatch(GetWorksheetDispatch(i));
        return true;
    } catch (const COleDispatchException& e) {
        CZoMessageSink::Show(e.m_strDescription);
        return false;
    }
}

QString CQuillWrapper::GetWorksheetPartNo(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetProjectDispatch().GetString(QStringLiteral("WorksheetPartNo"), &params);
}

QString CQuillWrapper::GetWorksheetPartName(long i)
{
    CDispParams params = CDispParams::Longs({i});
    return GetProjectDispatch().GetString(QStringLiteral("WorksheetPartName"), &params);
}

void CQuillWrapper::SetWorksheetSelectPartNo(long i)
{
    CDispParams params(3);
    params.SetLong(0, i);
    params.SetLong(1, 0);
    params.SetString(2, QStringLiteral(""));
    GetProjectDispatch().PutPropertyByName(QStringLiteral("WorksheetSelectPartNo"), &params);
}

long CQuillWrapper::FindWorksheet(const QString& partNo)
{
    const long n = GetWorksheetCount();
    for (long i = 0; i < n; ++i)
        if (GetWorksheetPartNo(i) == partNo)
            return i;
    return -1;
}

CDispatch CQuillWrapper::GetLayerDatabaseDispatch(const QString& name)
{
    CDispParams params = CDispParams::Texts({name});
    CDispatch db = GetProjectDispatch().CallDispatch(QStringLiteral("GetLayerDatabase"), &params);
    if (!db.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Quill_COM:GetMatDB"));
    return db;
}

QString CQuillWrapper::GetDatabasePartName(const QString& name)
{
    return GetLayerDatabaseDispatch(name).GetString(QStringLiteral("PartName"));
}

long CQuillWrapper::GetDatabaseLockNo(const QString& name)
{
    return GetLayerDatabaseDispatch(name).GetLong(QStringLiteral("LockNo"));
}

bool CQuillWrapper::AttachLayerDatabase(const QString& name, CQuillMaterialDb& db)
{
    try {
        db.AttachDispatch(GetLayerDatabaseDispatch(name));
        return true;
    } catch (const COleDispatchException&) {
        return false;
    }
}

bool CQuillWrapper::GetLayerMaterial(const QString& dbName, const QString& material,
                                     CQuillLayerMaterial* record)
{
    if (!record)
        return false;
    CQuillMaterialDb db;
    if (!AttachLayerDatabase(dbName, db))
        return false;
    return db.GetMaterial(material, *record);
}

long CQuillWrapper::GetConfigCount()
{
    return GetProjectDispatch().GetLong(QStringLiteral("ConfigCount"));
}

bool CQuillWrapper::GetConfig(long i, CQuillConfig& config)
{
    CDispParams params = CDispParams::Longs({i});
    CDispatch entry = GetProjectDispatch().CallDispatch(QStringLiteral("GetConfig"), &params);
    if (!entry.GetIDispatch())
        return false;
    config.AttachDispatch(entry);
    return true;
}

int CQuillWrapper::GetConfigValues(const QString& keyword, QStringList& values)
{
    values.clear();
    const long n = GetConfigCount();
    for (long i = 0; i < n; ++i) {
        CQuillConfig config;
        if (!GetConfig(i, config))
            continue;
        if (config.GetKeyword() == keyword)
            values.append(config.GetValue());
    }
    return int(values.size());
}

void CQuillWrapper::GetDefaultLayerDatabases(CNameIntMap* map)
{
    if (!map)
        return;
    static const char* const kKeys[] = {"LDB_DEFAULT_FIBER", "LDB_DEFAULT_FOAM", "LDB_DEFAULT_GAP",
                                        "LDB_DEFAULT_PLATE", "LDB_DEFAULT_DAMPING"};
    map->Clear();
    const long n = GetConfigCount();
    for (long i = 0; i < n; ++i) {
        CQuillConfig config;
        if (!GetConfig(i, config))
            continue;
        const QString keyword = config.GetKeyword();
        for (int kind = 0; kind < int(std::size(kKeys)); ++kind) {
            if (keyword == QLatin1String(kKeys[kind])) {
                map->Add(config.GetValue(), kind);
                break;
            }
        }
    }
}

bool CQuillWrapper::ExportDatabase(const QString& path)
{
    CDispParams params = CDispParams::Texts({path});
    return GetProjectDispatch().CallBool(QStringLiteral("ExportDatabase"), &params);
}

bool CQuillWrapper::ImportDatabase(const QString& path)
{
    CDispParams params = CDispParams::Texts({path});
    return GetProjectDispatch().CallBool(QStringLiteral("ImportDatabase"), &params);
}

bool CQuillWrapper::ExportTDist(const QString& path, long value)
{
    CDispParams params(2);
    params.SetString(0, path);
    params.SetLong(1, value);
    return GetProjectDispatch().CallBool(QStringLiteral("ExportTDist"), &params);
}
