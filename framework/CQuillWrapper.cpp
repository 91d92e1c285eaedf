/*
 * Drives the post-processor through automation: connects, opens and closes its project, and copies
 * project data into plain records. Objects the project hands out are attached to a proxy or read
 * on the spot. The longest path is the scan: ScanWorksheet selects a worksheet and has the server
 * scan it, then GetScanSubsystems reads the subsystems top down, through areas and trim gaps to
 * layers, and adds each finished record to the list. Counts on that path pass CheckedCount before
 * they size anything, and a COleDispatchException raised along it ends in ScanWorksheet's handler.
 */
#include "framework/CQuillWrapper.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "framework/CNameIntMap.h"
#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillScanData.h"
#include "framework/CQuillWorksheet.h"
#include "framework/CZoMessageSink.h"
#include "framework/CZoModalLoop.h"
#include "settings/CSettingsStore.h"

#include <QCoreApplication>

#include <cmath>

const QString CQuillWrapper::kClassName = QStringLiteral("Quill2.Application");
const QString CQuillWrapper::kSettingsKey = QStringLiteral("Software\\Vornhal Works\\Quill2");
const QString CQuillWrapper::kScanAccessCodeValue = QStringLiteral("ScanAccessCode");

namespace {

QString Text(CDispatch& object, const char* member, std::initializer_list<long> args = {})
{
    if (args.size() == 0)
        return object.GetString(QLatin1String(member));
    CDispParams params = CDispParams::Longs(args);
    return object.GetString(QLatin1String(member), &params);
}

// Reads a count and range-checks it in one step, so the callers can cast the result to std::size_t
// and size a vector with it. The member name goes along for the error text.
long Count(CDispatch& object, const char* member)
{
    return CQuillWrapper::CheckedCount(object.GetLong(QLatin1String(member)), QLatin1String(member));
}

CDispatch Item(CDispatch& object, const char* member, long i)
{
    CDispParams params = CDispParams::Longs({i});
    return object.CallDispatch(QLatin1String(member), &params);
}

/// The C library's atof of a text, locale-free: the leading number, 0 when there is none.
double LeadingReal(const QString& text)
{
    return CQuillWorksheet::LeadingNumber(text);
}

} // namespace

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
    // The request has to go out while the application is still held, so it comes before
    // ReleaseAll.
    AskOwnedAppToQuit(QStringLiteral("CloseWindows"));
    // No "CloseProjectFile" after that: the sibling is ending.
    ReleaseAll();
}

void CQuillWrapper::CloseProject()
{
    // With no application there is nobody to ask, but the project reference is still dropped
    // below.
    if (HasApplication())
        m_app.InvokeMethodByName(QStringLiteral("CloseProjectFile"));
    m_project.ReleaseDispatch();
}

void CQuillWrapper::CloseWindows()
{
    CheckApp();
    m_app.InvokeMethodByName(QStringLiteral("CloseWindows"));
}

// Takes over an application object obtained elsewhere instead of connecting by class name. The
// order matters: the former references go first, then m_app is set, and the project is fetched
// last so that it belongs to the new application.
void CQuillWrapper::AttachApplication(const CDispatch& application)
{
    ReleaseAll();
    m_app = application;
    m_project = FetchAppProjectFile();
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
    // A call can succeed and still return no object. Raising the exception here gives both cases
    // one form, so callers need a single handler.
    if (!sheet.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Quill_COM:GetWorksheet"));
    return sheet;
}

// Reports a failure to the user and returns false. The worksheet object is fetched before
// AttachDispatch is entered, so `sheet` keeps what it had when the fetch fails.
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

// Compares part numbers exactly and asks the server for one at a time until a match. When several
// worksheets share a part number, the lowest index is returned; -1 means none.
long CQuillWrapper::FindWorksheet(const QString& partNo)
{
    const long n = GetWorksheetCount();
    for (long i = 0; i < n; ++i)
        if (GetWorksheetPartNo(i) == partNo)
            return i;
    return -1;
}

// Throws when the project has no such database, and so do GetDatabasePartName and
// GetDatabaseLockNo, which build on it. AttachLayerDatabase is the variant that answers with
// false.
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
        // Unlike GetWorksheet, a failure here shows no message, so a caller can use this to test
        // whether a database exists.
        return true;
    } catch (const COleDispatchException&) {
        return false;
    }
}

// A null record, a database that cannot be attached and a material the database lacks all give
// false, so the caller cannot tell them apart. An exception from GetMaterial itself is not caught
// here.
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

// Collects the values of all entries with that keyword, in the server's order, and returns how
// many there are. With entries A=1, B=2 and A=3, asking for A gives "1" and "3" and returns 2.
// Earlier contents of `values` are lost even when nothing matches.
int CQuillWrapper::GetConfigValues(const QString& keyword, QStringList& values)
{
    values.clear();
    const long n = GetConfigCount();
    for (long i = 0; i < n; ++i) {
        CQuillConfig config;
        // An index that yields no object is passed over, so one gap does not end the search.
        if (!GetConfig(i, config))
            continue;
        if (config.GetKeyword() == keyword)
            values.append(config.GetValue());
    }
    return int(values.size());
}

// Maps each default database's name to its layer kind, found by walking all configuration entries.
// A null map is ignored; otherwise it is emptied first, so a project without such entries leaves
// it empty.
void CQuillWrapper::GetDefaultLayerDatabases(CNameIntMap* map)
{
    if (!map)
        return;
    // The position in this array is the kind number stored in the map: FIBER 0, FOAM 1, GAP 2,
    // PLATE 3, DAMPING 4. Reordering the keys would change what the map's users receive.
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
                // The entry's value is the key and the kind is the number: LDB_DEFAULT_GAP with
                // the value "X" is added as "X" with 2.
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

// Changes state inside the server's project: the index stays selected after the call, and
// ScanWorksheet relies on that.
void CQuillWrapper::SetWorksheetIndex(long i)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params = CDispParams::Longs({i});
    project.PutPropertyByName(QStringLiteral("WorksheetIndex"), &params);
}

QString CQuillWrapper::GetFaceConnectCavity(long i)
{
    CDispatch project = GetProjectDispatch();
    return Text(project, "FaceConnectCavity", {i});
}

// Asks the project by worksheet index, so no worksheet proxy has to be attached first. The number
// is returned as the server gives it, without CheckedCount.
long CQuillWrapper::GetSubsystemCount(long worksheet)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params = CDispParams::Longs({worksheet});
    return project.GetLong(QStringLiteral("SubsystemCount"), &params);
}

QString CQuillWrapper::GetSubsystemName(long worksheet, long i)
{
    CDispatch project = GetProjectDispatch();
    return Text(project, "SubsystemName", {worksheet, i});
}

// Leaves the lookup to the server and returns a single text, where GetConfigValues walks the
// entries itself and can return several.
QString CQuillWrapper::GetConfigValue(const QString& keyword)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params = CDispParams::Texts({keyword});
    return project.GetString(QStringLiteral("ConfigValue"), &params);
}

long CQuillWrapper::CheckedCount(long n, const QString& member)
{
    // Zero and kMaxServerCount itself are accepted. A negative number must not get through: cast
    // to std::size_t, -1 would become the largest possible size and the vector's assign would
    // fail.
    if (n < 0 || n > kMaxServerCount)
        throw COleDispatchException(3, QStringLiteral("Quill_COM:%1 reported an impossible count (%2)").arg(member).arg(n));
    return n;
}

void CQuillWrapper::PumpMessages()
{
    CZoModalLoop::Pump();
}

// Runs one complete scan: select, scan, collect, release. False without a message means the server
// declined the scan; false after a message means a call failed. Records added before a failure
// stay in the list.
bool CQuillWrapper::ScanWorksheet(long i, CQuillScanDataList& list)
{
    try {
        CDispatch project = GetProjectDispatch();
        // The worksheet is not among the arguments of DoScanSubsystem, so it has to be selected
        // beforehand.
        SetWorksheetIndex(i);
        CDispParams one = CDispParams::Longs({1});
        if (!project.CallBool(QStringLiteral("DoScanSubsystem"), &one))
            return false;
        GetScanSubsystems(list);
        // The server's scan data is released only after GetScanSubsystems has copied it, since the
        // records are read from those objects.
        project.InvokeMethodByName(QStringLiteral("ReleaseScanSubsystem"));
        return true;
    } catch (const COleDispatchException& e) {
        CZoMessageSink::Show(e.m_strDescription);
        return false;
    }
}

void CQuillWrapper::GetScanSubsystems(CQuillScanDataList& list)
{
    CDispatch project = GetProjectDispatch();
    // The code comes from the settings at each scan, so a changed setting takes effect at the next
    // one. An empty code stops the scan before any subsystem is requested, with a message naming
    // the setting to fill.
    const QString code = CSettingsStore(kSettingsKey).ReadString(kScanAccessCodeValue);
    if (code.isEmpty())
        throw COleDispatchException(3, QStringLiteral("The access code of the post-processor's scan data is not set "
                                                      "(setting \"%1\" under \"%2\").")
                                           .arg(kScanAccessCodeValue, kSettingsKey));
    const long n = Count(project, "ScanSubsystemCount");
    for (long i = 0; i < n; ++i) {
        CDispParams params(2);
        params.SetLong(0, i);
        params.SetString(1, code);
        CDispatch object = project.CallDispatch(QStringLiteral("GetScanSubsystem"), &params);
        // A subsystem the server does not hand out is skipped, so the list can gain fewer records
        // than the count says.
        if (!object.GetIDispatch())
            continue;
        CQuillScanData record;
        // The record is filled completely before it reaches the list. If a call fails halfway, the
        // list gets no partial shell and an earlier record of that shell survives.
        ReadScanData(object, record);
        list.AddOrReplace(record);
    }
}

void CQuillWrapper::ReadScanData(CDispatch& object, CQuillScanData& record)
{
    record.shell = Text(object, "Shell");
    record.cavity = Text(object, "Cavity");
    record.gridSize = object.GetFloat(QStringLiteral("GridSize"));
    record.gapArea = object.GetDouble(QStringLiteral("GapArea"));
    // Truncated toward zero, as the server's reals are meant as whole steps.
    record.orientationX = int(std::trunc(object.GetFloat(QStringLiteral("Orientation_x"))));
    record.orientationY = int(std::trunc(object.GetFloat(QStringLiteral("Orientation_y"))));

    // The vector gets its full size before the loop, so the elements do not move while references
    // to them are passed to the readers. The grids and trim gaps below follow the same pattern.
    record.areas.assign(std::size_t(Count(object, "AreasCount")), CQuillScanArea());
    for (std::size_t i = 0; i < record.areas.size(); ++i) {
        CDispatch area = Item(object, "GetAreas", long(i));
        ReadScanArea(area, record.areas[i]);
        // Each element costs many server calls, so messages are pumped between elements rather
        // than once at the end.
        PumpMessages();
    }
    record.grids.assign(std::size_t(Count(object, "GridCount")), CQuillScanData::Grid());
    for (std::size_t i = 0; i < record.grids.size(); ++i) {
        CDispatch grid = Item(object, "GetGrid", long(i));
        record.grids[i].orgX = grid.GetFloat(QStringLiteral("Org_x"));
        record.grids[i].orgY = grid.GetFloat(QStringLiteral("Org_y"));
        // This count sizes nothing here but is still range-checked, so whoever uses the record
        // gets a value from 0 to kMaxServerCount.
        record.grids[i].count = int(CheckedCount(grid.GetLong(QStringLiteral("Count")), QStringLiteral("Count")));
        PumpMessages();
    }
    record.trimGaps.assign(std::size_t(Count(object, "TrimGapCount")), CQuillScanTrimGap());
    for (std::size_t i = 0; i < record.trimGaps.size(); ++i) {
        CDispatch gap = Item(object, "GetTrimGap", long(i));
        ReadScanTrimGap(gap, record.trimGaps[i]);
        PumpMessages();
    }
}

void CQuillWrapper::ReadScanArea(CDispatch& object, CQuillScanArea& area)
{
    area.areaNo = object.GetLong(QStringLiteral("AreaNo"));
    area.areaPercent = object.GetFloat(QStringLiteral("AreaPercent"));
    area.methodType = object.GetLong(QStringLiteral("MethodType"));
    // Members starting with F go to side 0 and those starting with B to side 1, the same numbering
    // as the index into the name tables below.
    area.dampings[0] = object.GetLong(QStringLiteral("FDampings"));
    area.trims[0] = object.GetLong(QStringLiteral("FTrims"));
    area.dampings[1] = object.GetLong(QStringLiteral("BDampings"));
    area.trims[1] = object.GetLong(QStringLiteral("BTrims"));
    // Props1 members deliver the layers and Props2 members the spectra; each table is indexed by
    // side.
    static const char* const kLayerCount[2] = {"FProps1Count", "BProps1Count"};
    static const char* const kLayer[2] = {"GetFProps1", "GetBProps1"};
    static const char* const kFuncCount[2] = {"FProps2Count", "BProps2Count"};
    static const char* const kFunc[2] = {"GetFProps2", "GetBProps2"};
    for (int side = 0; side < 2; ++side) {
        auto& layers = area.layers[std::size_t(side)];
        layers.assign(std::size_t(Count(object, kLayerCount[side])), CQuillScanLayer());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            CDispatch layer = Item(object, kLayer[side], long(i));
            ReadScanLayer(layer, layers[i]);
        }
    }
    for (int side = 0; side < 2; ++side) {
        auto& funcs = area.spectra[std::size_t(side)];
        funcs.assign(std::size_t(Count(object, kFuncCount[side])), CQuillScanFunc());
        for (std::size_t i = 0; i < funcs.size(); ++i) {
            CDispatch func = Item(object, kFunc[side], long(i));
            ReadScanFunc(func, funcs[i]);
        }
    }
}

// Serves both area layers and trim-gap layers. It reads the item texts first, because two of them
// say where the layer's material is to be looked up.
void CQuillWrapper::ReadScanLayer(CDispatch& object, CQuillScanLayer& layer)
{
    layer.type = object.GetLong(QStringLiteral("Type"));
    layer.layerNo = object.GetLong(QStringLiteral("LayerNo"));
    for (int i = 0; i < CQuillScanLayer::kItemCount; ++i) {
        CDispParams params = CDispParams::Longs({i});
        layer.items[std::size_t(i)] = object.CallString(QStringLiteral("Item"), &params);
        PumpMessages();
    }
    // A database or material the server does not have leaves the material as it was; a call
    // that fails fails the scan like any other.
    if (object.GetIDispatch()) {
        // Item 16 names the database and item 18 the material, so the item loop must have
        // finished. The project is asked directly instead of through GetLayerDatabaseDispatch,
        // which would throw for an unknown database and end the whole scan.
        CDispParams name = CDispParams::Texts({layer.items[16]});
        CDispatch db = GetProjectDispatch().CallDispatch(QStringLiteral("GetLayerDatabase"), &name);
        if (db.GetIDispatch()) {
            CQuillMaterialDb materials;
            materials.AttachDispatch(db);
            // The material is read into a local record and copied only on success, so a lookup
            // that returns false cannot leave half-filled values in the layer.
            CQuillLayerMaterial read;
            if (materials.GetMaterial(layer.items[18], read))
                layer.material = read;
        }
    }
    layer.lockNumber = object.GetIDispatch() ? int(object.GetLong(QStringLiteral("LockNumber"))) : 0;
    layer.lockPassword = object.GetString(QStringLiteral("LockPassword"));
}

void CQuillWrapper::ReadScanFunc(CDispatch& object, CQuillScanFunc& func)
{
    func.areaDensity = Text(object, "AreaDensity");
    func.rows.assign(std::size_t(Count(object, "Count")), CQuillScanFunc::FuncProp());
    for (std::size_t i = 0; i < func.rows.size(); ++i) {
        const long row = long(i);
        func.rows[i].freq = Text(object, "Freq", {row});
        // The second argument is the column: column 0 goes to value0 and column 1 to value1. The
        // texts are not converted here.
        func.rows[i].value0 = Text(object, "item", {row, 0});
        func.rows[i].value1 = Text(object, "item", {row, 1});
        PumpMessages();
    }
}

void CQuillWrapper::ReadScanTrimGap(CDispatch& object, CQuillScanTrimGap& gap)
{
    gap.name = Text(object, "Name");
    // The length is turned into a number while the widths below stay text: "12.5 mm" is stored as
    // 12.5, and a text without a leading number as 0.
    gap.length = LeadingReal(Text(object, "Length"));
    gap.widths.assign(std::size_t(Count(object, "FreqCount")), CQuillScanTrimGap::TrimGapFunc());
    for (std::size_t i = 0; i < gap.widths.size(); ++i) {
        gap.widths[i].freq = Text(object, "Freq", {long(i)});
        gap.widths[i].width = Text(object, "Width", {long(i)});
    }
    static const char* const kLayerCount[2] = {"FProps1Count", "BProps1Count"};
    static const char* const kLayer[2] = {"GetFProps1", "GetBProps1"};
    static const char* const kLayerType[2] = {"FLayerType", "BLayerType"};
    for (int side = 0; side < 2; ++side) {
        // One count sizes both vectors, so layers[i] and types[i] describe the same layer on each
        // side.
        const std::size_t n = std::size_t(Count(object, kLayerCount[side]));
        auto& layers = gap.layers[std::size_t(side)];
        auto& types = gap.layerTypes[std::size_t(side)];
        layers.assign(n, CQuillScanLayer());
        types.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            CDispatch layer = Item(object, kLayer[side], long(i));
            ReadScanLayer(layer, layers[i]);
            CDispParams params = CDispParams::Longs({long(i)});
            // The layer type is a property of the gap, indexed by layer, and is not read from the
            // layer object. It is therefore kept beside CQuillScanLayer::type, which ReadScanLayer
            // fills.
            types[i] = int(object.GetLong(QLatin1String(kLayerType[side]), &params));
        }
    }
}
