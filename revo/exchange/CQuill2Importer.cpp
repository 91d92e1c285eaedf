/*
 * Reads plates, trims, leaks and sheet metals from a Quill project through its automation server
 * and puts them into an analytical model. The entry points connect to the server and hand over to
 * Import, which scans the chosen worksheets into m_scanList and then reads plates, trims, leaks
 * and sheet metals in that order. The reading works on m_work, a working trim database, and
 * m_workModel, a copy of the geometry model, while m_plates and m_locks note what has to be
 * repeated on the real objects. ApplyImport does that once the reading has succeeded and the
 * server is no longer needed; a failure before it makes Import return 0.
 */
#include "exchange/CQuill2Importer.h"

#include "exchange/CDispatchHistorySource.h"
#include "exchange/QuillImportStringIds.h"

#include "automation/COleException.h"
#include "element/CZoFunc.h"
#include "framework/CQuillWorksheet.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelFunction.h"
#include "modeldb/CModelMaterial.h"
#include "modeldb/CModelShell.h"
#include "modeldb/CModelXSection.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimGap.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

using UI = IRevoUserInteraction;

double Real(const QString& text)
{
    return CQuillWorksheet::LeadingNumber(text);
}

/// The part number a trim part is filed under: the leading number of the text.
int PartNumber(const QString& text)
{
    return int(Real(text));
}

/// Everything the server can throw at a call, as one text.
QString Describe(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const COleDispatchException*>(&e))
        return d->m_strDescription;
    // An exception without text is described from its code, so the message shown to the user has
    // some content.
    if (const auto* o = dynamic_cast<const COleException*>(&e))
        return o->m_strText.isEmpty() ? COleException::DescribeCode(o->m_sc) : o->m_strText;
    return QString::fromUtf8(e.what());
}

// Ties the end of the wait cursor to the scope, so the early returns of Import restore it too.
// Copying is barred because a copy would end the cursor a second time.
class CWaitCursor {
public:
    CWaitCursor() { RevoContext().UserInteraction().BeginWaitCursor(); }
    ~CWaitCursor() { RevoContext().UserInteraction().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

CQuill2Importer::CQuill2Importer() = default;
CQuill2Importer::~CQuill2Importer() = default;

void CQuill2Importer::Warn(const QString& text)
{
    RevoContext().UserInteraction().ShowMessage(text, UI::kOk | UI::kIconWarning);
}

int CQuill2Importer::BuildNumber(const QString& version)
{
    // Skips the five letters of "build" and one separator: in "2.1 build 345" the word starts at
    // 4, the text from 10 on is "345" and the result is 345. The search is case-sensitive, and a
    // version without the word gives 0.
    const int at = version.indexOf(QLatin1String("build"));
    if (at < 0)
        return 0;
    return int(Real(version.mid(at + 6)));
}

// --- entry points ---------------------------------------------------------------------------------

int CQuill2Importer::ImportFromFile(const QString& path, CASEAModelData* target, bool isBaseModel, bool resetAnswers)
{
    // Clearing the stored answers is left to the caller, so imports run one after the other on
    // this object can share them by passing false.
    if (resetAnswers) {
        SetAirGapAnswer(-1);
        SetSeptumAnswer(-1);
    }
    int result = 0;
    bool opened = false;
    // A false result and an exception are treated alike: both end in the message below and a
    // result of 0. The call to Quit is reached on either path.
    try {
        opened = m_server.Connect() && m_server.OpenProjectFile(path);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened)
        Message(QuillImportStr::MsgCannotOpen, {path}, UI::kOk | UI::kIconError);
    else
        result = Import(target, isBaseModel);
    // The server was started for this import only: it must not outlive it.
    m_server.Quit();
    return result;
}

int CQuill2Importer::ImportFromDispatch(const CDispatch& application, CASEAModelData* target, bool isBaseModel,
                                        bool resetAnswers)
{
    if (resetAnswers) {
        SetAirGapAnswer(-1);
        SetSeptumAnswer(-1);
    }
    // The application belongs to the caller here, so this entry lets go of its references and does
    // not quit the server as ImportFromFile does.
    try {
        m_server.AttachApplication(application);
        m_sourcePath = m_server.GetProjectPath();
    } catch (const std::exception& e) {
        // While the project path is not known yet, the text of the exception takes its place in
        // the message.
        Message(QuillImportStr::MsgCannotOpen, {m_sourcePath.isEmpty() ? Describe(e) : m_sourcePath}, UI::kOk | UI::kIconError);
        m_server.ReleaseAll();
        return 0;
    }
    const int result = Import(target, isBaseModel);
    m_server.ReleaseAll();
    return result;
}

int CQuill2Importer::CountScanSteps(const CDispatch& application)
{
    try {
        m_server.AttachApplication(application);
        m_sourcePath = m_server.GetProjectPath();
        // The list filled here stays in the object, and SelectWorksheets takes a filled list as
        // the choice already made.
        if (m_worksheets.empty()) {
            const long n = CQuillWrapper::CheckedCount(m_server.GetWorksheetCount(), QStringLiteral("WorksheetCount"));
            for (long w = 0; w < n; ++w)
                m_worksheets.push_back(int(w));
        }
        m_scanList.RemoveAll();
        for (int w : m_worksheets) {
            const long n = CQuillWrapper::CheckedCount(m_server.GetSubsystemCount(w), QStringLiteral("SubsystemCount"));
            for (long i = 0; i < n; ++i) {
                CQuillScanData record;
                record.shell = m_server.GetSubsystemName(w, i);
                m_scanList.AddOrReplace(record);
            }
        }
        // Walks backwards because removing an entry moves the later ones down; going forwards
        // would skip the entry after each removal.
        for (int i = m_scanList.GetCount() - 1; i >= 0; --i)
            if (!IsWanted(m_scanList.GetAt(i).shell))
                m_scanList.RemoveAt(i);
    } catch (const std::exception& e) {
        Message(QuillImportStr::MsgCannotOpen, {m_sourcePath.isEmpty() ? Describe(e) : m_sourcePath}, UI::kOk | UI::kIconError);
        m_server.ReleaseAll();
        return 0;
    }
    m_server.ReleaseAll();
    // Matches the progress steps of the real import: one per worksheet in ScanWorksheets and one
    // per wanted shell in ImportShellTrims. Two worksheets with five wanted shells give 7.
    return int(m_worksheets.size()) + m_scanList.GetCount();
}

// --- the import -----------------------------------------------------------------------------------

int CQuill2Importer::Import(CASEAModelData* target, bool isBaseModel)
{
    CWaitCursor wait;
    m_isBaseModel = isBaseModel;
    // Has to come before any reading, since the readers write into the working copies made there.
    if (!PrepareImport(target))
        return 0;
    try {
        if (m_sourcePath.isEmpty())
            m_sourcePath = m_server.GetProjectPath();
        if (!SelectWorksheets())
            return 0;
        RevoContext().CheckRemergeNeeded();
        // The order is fixed by what the steps hand on. The scan fills m_scanList; the plates come
        // before the trims because trim gaps take their base plate from m_workModel; leaks and
        // sheet metals use the m_shells list that the trim import rebuilds.
        if (!ScanWorksheets(0) || !ImportPlates() || !ImportTrimsAndLeaks() || !ImportSheetMetals())
            return 0;
        // The last call to the server: the project's history, which the model project keeps.
        CDispatch project = m_server.GetProjectDispatch();
        // The history is optional: without one m_history stays null and ApplyImport skips it. It
        // is copied now because the callers let go of the server as soon as Import returns.
        CDispatch history = project.GetDispatch(QStringLiteral("ProjectHistory"));
        if (history.GetIDispatch())
            m_history = CDispatchHistorySource::CopyHistory(history);
    } catch (const std::exception& e) {
        Message(QuillImportStr::MsgCannotOpen, {m_sourcePath.isEmpty() ? Describe(e) : m_sourcePath}, UI::kOk | UI::kIconError);
        return 0;
    }
    // Reached only after every read has succeeded; the failing paths above have returned 0 by now.
    ApplyImport();
    return 1;
}

bool CQuill2Importer::IsWanted(const QString& shell) const
{
    // An exclusion outweighs the limit list: a shell named in both is not wanted. Without a limit,
    // every shell that is not excluded is taken.
    return m_excludedShells.GetIndex(shell) < 0 && (!m_limited || m_limit.GetIndex(shell) >= 0);
}

QString CQuill2Importer::UnlistedPartner(const QString& shell) const
{
    // An empty result means there is no partner to serve: mirroring is off, there is no such
    // shell, or the limit list leaves it out. Callers have to test for it before using the name.
    if (!m_mirror)
        return QString();
    const QString partner = CImportQuillDatabase::UnlistedPartner(shell);
    return m_limited && m_limit.GetIndex(partner) < 0 ? QString() : partner;
}

bool CQuill2Importer::PrepareImport(CASEAModelData* target)
{
    // Results of an earlier run are dropped, so that ApplyImport cannot repeat old plate changes
    // or locks.
    m_plates.clear();
    m_locks.clear();
    m_history.reset();
    m_workModel.reset();
    if (!PrepareWorkingCopy(target))
        return false;
    // Set before any layer is read, because CheckAirflowLimit takes the flag from the working
    // copy.
    SetAirflowLimitFlag(*m_work);
    m_work->ResetExtDb(*m_model);
    // Plate changes are read into a copy of the geometry model, which the working copy's base
    // plates take their values from; the model itself changes only when the import is applied.
    m_workModel = std::make_unique<CModelData>();
    m_workModel->CopyFrom(*m_model);
    return true;
}

void CQuill2Importer::SetAirflowLimitFlag(CZoTrimDatabase& db) const
{
    // The base model switches the limit on, and a further model follows the base model's database.
    // With no base database to follow, the flag stays as it is.
    if (m_isBaseModel) {
        db.SetAFRLimitFlag(true);
    } else if (const CZoTrimDatabase* base = BaseTrimDatabase()) {
        db.SetAFRLimitFlag(base->GetAFRLimitFlag());
    }
}

bool CQuill2Importer::SelectWorksheets()
{
    // A list set beforehand or by CountScanSteps stands as the choice, and the chooser is not
    // asked.
    if (!m_worksheets.empty())
        return true;
    if (m_importAll) {
        const long n = CQuillWrapper::CheckedCount(m_server.GetWorksheetCount(), QStringLiteral("WorksheetCount"));
        for (long w = 0; w < n; ++w)
            m_worksheets.push_back(int(w));
        return true;
    }
    m_excludedShells.Clear();
    if (!m_server.HasApplication())
        CZoCOMWrapper::ThrowAppNotAvailable();
    if (!m_chooser)
        return false;
    // For a server below this build the chooser gets a null list instead of m_excludedShells, so
    // the exclusions just cleared stay empty.
    const bool canExclude = BuildNumber(m_server.GetVersion()) >= kExclusionBuild;
    std::vector<int> chosen;
    // A chooser that returns false ends the import with result 0 and without a message;
    // m_worksheets is left empty.
    if (!m_chooser(m_server, canExclude ? &m_excludedShells : nullptr, chosen))
        return false;
    m_worksheets = chosen;
    return true;
}

bool CQuill2Importer::ScanWorksheets(int mode)
{
    // Mode 0 sets up its own progress range and mode -1 shows nothing. Another mode writes the
    // status text and steps the progress but leaves the range to the caller.
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    m_scanList.RemoveAll();
    if (mode != -1)
        ui.SetStatusText(QStringLiteral("Scanning trims on Quill..."));
    if (mode == 0)
        ui.SetProgressRange(0, int(m_worksheets.size()));
    CRevoProgressScope progressScope(ui, mode == 0);
    m_scannedParts.clear();
    const long count = m_server.GetWorksheetCount();
    for (int w : m_worksheets) {
        // An index the server does not have is refused before it is used.
        if (w < 0 || w >= count) {
            // Ended before the message, so that the progress display does not stay up behind it
            // until the method returns.
            progressScope.End();
            Message(QuillImportStr::MsgScanFailed, {QString::number(w), QString()}, UI::kOk | UI::kIconError);
            return false;
        }
        const QString partNo = m_server.GetWorksheetPartNo(w);
        if (!m_server.ScanWorksheet(w, m_scanList)) {
            progressScope.End();
            Message(QuillImportStr::MsgScanFailed, {partNo, m_server.GetWorksheetPartName(w)}, UI::kOk | UI::kIconError);
            return false;
        }
        // Builds a list such as "101, 102", which ApplyImport later stores as the note of the
        // copied history.
        if (!m_scannedParts.isEmpty())
            m_scannedParts += QStringLiteral(", ");
        m_scannedParts += partNo;
        if (mode != -1)
            ui.StepProgress();
    }
    progressScope.End();
    m_shells.Clear();
    // Unwanted shells are removed after the whole scan, from the end so that the remaining indices
    // stay valid. m_shells is then filled from what is left.
    for (int i = m_scanList.GetCount() - 1; i >= 0; --i)
        if (!IsWanted(m_scanList.GetAt(i).shell))
            m_scanList.RemoveAt(i);
    for (int i = 0; i < m_scanList.GetCount(); ++i)
        m_shells.Add(m_scanList.GetAt(i).shell);
    return true;
}

bool CQuill2Importer::ImportTrimsAndLeaks()
{
    // Both reads have to come before the shells: the scan grid needs m_scanGridSize, and FillLayer
    // refuses a layer whose database has no kind yet. The leaks follow because they are kept only
    // for shells that the trim import has entered in m_shells.
    ReadSettings();
    ReadLayerKinds();
    if (!ImportShellTrims(0))
        return false;
    return ImportLeaks();
}

void CQuill2Importer::ReadSettings()
{
    // Configuration values arrive as text. The flag is on for a number whose whole part is not 0,
    // and a grid size of "20" is stored as 0.02.
    m_work->SetAutoUnpeak(int(Real(m_server.GetConfigValue(QStringLiteral("AUTO_CUTOFF_PEAK_FLAG")))) != 0);
    m_scanGridSize = Real(m_server.GetConfigValue(QStringLiteral("SCAN_GRID_SIZE"))) * 0.001;
}

void CQuill2Importer::ReadLayerKinds()
{
    // Links each configuration keyword to a layer type. FillLayer compares these numbers with
    // CZoTrimLayer::plate, foam and fibre, so they have to stay in step with those constants.
    static const struct {
        const char* key;
        int kind;
    } kKinds[] = {{"LDB_DEFAULT_FOAM", 3}, {"LDB_DEFAULT_FIBER", 4}, {"LDB_DEFAULT_PLATE", 1}, {"LDB_DEFAULT_GAP", 0}};
    const long n = CQuillWrapper::CheckedCount(m_server.GetConfigCount(), QStringLiteral("ConfigCount"));
    for (long i = 0; i < n; ++i) {
        CQuillConfig config;
        // An entry that cannot be read is passed over here. If it named a layer database, the
        // layers from that database are refused later as an unknown material type.
        if (!m_server.GetConfig(i, config))
            continue;
        const QString keyword = config.GetKeyword();
        for (const auto& k : kKinds)
            if (keyword == QLatin1String(k.key))
                m_layerKinds.push_back({config.GetValue(), k.kind});
    }
}

int CQuill2Importer::GetLayerKind(const QString& database) const
{
    // The first entry for a database wins. An unknown database gives -1, which makes FillLayer
    // refuse the layer.
    for (const MatType& m : m_layerKinds)
        if (m.database == database)
            return m.kind;
    return -1;
}

bool CQuill2Importer::ImportShellTrims(int mode)
{
    IRevoUserInteraction& ui = RevoContext().UserInteraction();
    // The list is rebuilt with the shells reached here, and ImportLeaks and ImportSheetMetals
    // filter by it.
    m_shells.Clear();
    if (mode == 0)
        ui.SetProgressRange(0, m_scanList.GetCount());
    CRevoProgressScope progressScope(ui, mode == 0);
    bool ok = true;
    for (int r = 0; r < m_scanList.GetCount() && ok; ++r) {
        const CQuillScanData& record = m_scanList.GetAt(r);
        CZoTrimMapSet* set = m_work->GetTrimSet(record.shell);
        // A scanned shell has to exist in both the geometry model and the working trim database.
        // One that does not fails the import; it is not left out quietly.
        if (!m_model->GetSubsystem(record.shell, 1, 0) || !set) {
            ok = false;
            break;
        }
        m_shells.Add(record.shell);
        if (mode != -1) {
            ui.SetStatusText(QStringLiteral("Importing trims from Quill [%1]...").arg(record.shell));
            ui.StepProgress();
        }
        BuildScanGrid(*set, record);
        if (!ImportAreas(*set, record) || !ImportTrimGaps(*set, record)) {
            Message(QuillImportStr::MsgShellFailed, {record.shell, record.cavity, QStringLiteral("-1")}, UI::kOk | UI::kIconError);
            ok = false;
            break;
        }
        for (int face = 0; face < 2; ++face) {
            CZoTrimMap* map = set->GetTrimMap(face);
            double space = 0.0;
            double share = 0.0;
            map->GetSpace(space, share);
            // Brings a space of 0.000001 or less, a negative one or a NaN to exactly 0 and keeps
            // the share as it was.
            if (!(space > 0.000001))
                map->SetSpace(0.0, share);
        }
        // Comes last, so that the symmetric shell receives the areas, gaps and cleaned-up spaces
        // of the finished set.
        CopyToSymmetricShell(*set);
    }
    progressScope.End();
    return ok;
}

void CQuill2Importer::BuildScanGrid(CZoTrimMapSet& set, const CQuillScanData& record)
{
    CZoTrimGrid& grid = set.GetGrid();
    grid.DeleteAll();
    grid.SetUnitArea(m_scanGridSize * m_scanGridSize);
    // An orientation is a signed axis number from 1 to 3: the size less one is the coordinate
    // index and the sign is the direction. A value of -2 gives index 1 and direction -1. A value
    // of 0 gives index -1, and the method returns with the grid left empty.
    const int a0 = std::abs(record.orientationX) - 1;
    const int a1 = std::abs(record.orientationY) - 1;
    if (a0 < 0 || a0 > 2 || a1 < 0 || a1 > 2)
        return;
    const double d0 = record.orientationX > 0 ? 1.0 : -1.0;
    const double d1 = record.orientationY > 0 ? 1.0 : -1.0;
    double p[3] = {0.0, 0.0, 0.0};
    // Each record is one row of points: the first axis starts again at the row's origin, and the
    // second moves on by one grid size against its direction after the row. With a size of 0.02,
    // an origin of 100 and a count of 3, a positive first axis takes the values 0.10, 0.12 and
    // 0.14.
    for (const CQuillScanData::Grid& g : record.grids) {
        p[a0] = g.orgX * 0.001;
        for (int i = 0; i < g.count; ++i) {
            grid.AddPoint(tagGPOINT{p[0], p[1], p[2]});
            p[a0] += d0 * m_scanGridSize;
        }
        p[a1] -= d1 * m_scanGridSize;
    }
    // The rows start at 0 on the second axis and the third axis stays at 0, so the points have no
    // place on the shell until the grid is centred. An empty grid has nothing to centre.
    if (grid.GetCount() > 0)
        CentreGridOnShell(set.GetName(), grid);
}

bool CQuill2Importer::ImportAreas(CZoTrimMapSet& set, const CQuillScanData& record)
{
    // The record's sides are relative to its cavity: side 0 goes to the face that looks at this
    // cavity and side 1 to the opposite one. A cavity that is on neither face fails the import.
    const int face = set.GetFace(record.cavity);
    if (face < 0)
        return false;
    CZoTrimMap& faceMap = *set.GetTrimMap(face);
    CZoTrimMap& otherMap = *set.GetTrimMap(1 - face);
    const int n = int(record.areas.size());
    PrepareTrimMap(faceMap, n);
    PrepareTrimMap(otherMap, n);
    for (int k = 0; k < n; ++k) {
        const CQuillScanArea& area = record.areas[std::size_t(k)];
        // The area number names the trim; one the server numbers outside the areas is refused
        // rather than written past the trims.
        if (area.areaNo < 0 || area.areaNo >= n)
            return false;
        if (!ImportAreaSide(0, set.GetName(), faceMap, area.areaNo, area)
            || !ImportAreaSide(1, set.GetName(), otherMap, area.areaNo, area))
            return false;
        CQuillWrapper::PumpMessages();
    }
    // Tidying waits for the last area. Trims are addressed by area number and the areas may come
    // in any order, so deleting an empty trim earlier would shift those after it.
    EqualiseBaseLayers(faceMap, otherMap);
    DeleteEmptyTrims(faceMap, otherMap);
    return true;
}

bool CQuill2Importer::ImportAreaSide(int side, const QString& shell, CZoTrimMap& map, int index, const CQuillScanArea& area)
{
    // A side may carry at most two damping layers. More than that fails the import, and the
    // message names the shell.
    if (area.dampings[std::size_t(side)] > 2) {
        Message(QuillImportStr::MsgTooManyDampings, {shell}, UI::kOk | UI::kIconError);
        return false;
    }
    // Areas need not come in order, so the map grows until the index exists: index 3 on a map with
    // one trim adds three.
    while (map.GetTrimCount() <= index)
        if (!AddTrim(map, shell))
            return false;
    CZoTrim& trim = *map.GetTrim(index);
    ClearTrim(trim);
    if (!ImportDampingLayers(trim, side, area))
        return false;
    // Layers take precedence over spectra: an area side with both is imported as a layered trim of
    // kind 1, and its spectra are not read. A side with neither keeps just its damping layers.
    if (area.trims[std::size_t(side)] > 0) {
        trim.SetKind(1);
        if (!ImportTrimLayers(shell, trim, side, area))
            return false;
    } else if (!area.spectra[std::size_t(side)].empty()) {
        trim.SetKind(0);
        if (!ImportTrimSpectra(trim, side, area))
            return false;
    }
    // The server gives the share in percent, so 35 is applied as 0.35.
    SetAppliedFraction(map, index, area.areaPercent * 0.01);
    return true;
}

QString CQuill2Importer::GetLayerIdentity(const CQuillScanLayer& record)
{
    // The identity is six lines in a fixed order. RegisterTrimPart splits it again and relies on
    // the part number in the first line and the part name in the second; ImportPlate and the
    // trim-gap air layer build names of the same shape.
    return QStringList{record.items[16], record.items[17], record.items[18], record.items[19], record.items[20],
                       record.items[1]}
        .join(QLatin1Char('\n'));
}

bool CQuill2Importer::ImportDampingLayers(CZoTrim& trim, int side, const CQuillScanArea& area)
{
    for (const CQuillScanLayer& record : area.layers[std::size_t(side)]) {
        // Type 0 marks the trim layers, which ImportTrimLayers reads from the same list; type -1
        // is passed over by both methods.
        if (record.type == -1 || record.type == 0)
            continue;
        auto layer = std::make_unique<CZoTrimLayer>(CZoTrimLayer::plate);
        layer->SetName(GetLayerIdentity(record));
        trim.SetDampingCoat(record.type == 2);
        layer->m_dThickness = Real(record.items[0]) * 0.001;
        layer->m_dDensity = Real(record.items[2]);
        layer->m_dE = Real(record.items[3]);
        layer->m_dPoisson = Real(record.items[4]);
        // Thickness, density, Young's modulus and Poisson's ratio must all be above 0. The negated
        // tests also catch a NaN, and the layer is freed on return because the trim does not own
        // it yet.
        if (!(layer->m_dThickness > 0.0) || !(layer->m_dDensity > 0.0) || !(layer->m_dE > 0.0) || !(layer->m_dPoisson > 0.0))
            return false;
        // The shear modulus follows from the isotropic relation G = E / (2 (1 + nu)): 200 with a
        // ratio of 0.25 gives 80.
        layer->m_dG = layer->m_dE * 0.5 / (layer->m_dPoisson + 1.0);
        layer->m_dEta = record.items[7].isEmpty() ? 0.1 : Real(record.items[7]);
        SetFrequencyProps(*layer, record.material);
        // The name is copied before the layer is handed over, so that the registration below does
        // not have to touch an object the trim now owns.
        const QString identity = layer->GetName();
        trim.AddBaseLayer(layer.release());
        trim.SetBaseLoss(Real(record.items[7]));
        RegisterTrimPart(identity, record.lockNumber, record.lockPassword);
    }
    return true;
}

bool CQuill2Importer::ImportTrimLayers(const QString& shell, CZoTrim& trim, int side, const CQuillScanArea& area)
{
    for (const CQuillScanLayer& record : area.layers[std::size_t(side)]) {
        if (record.type != 0)
            continue;
        auto layer = std::make_unique<CZoTrimLayer>();
        // FillLayer has already warned about the value at fault; this message adds the shell and
        // the layer it belongs to.
        if (!FillLayer(*layer, record)) {
            Message(QuillImportStr::MsgLayerFailed, {shell, GetLayerIdentity(record)}, UI::kOk | UI::kIconInformation);
            return false;
        }
        trim.AddLayer(layer.release());
    }
    return true;
}

bool CQuill2Importer::CheckAirflowLimit(const CZoTrimLayer& layer) const
{
    // The table has to be in ascending order, because its first and last entries serve as the
    // smallest and largest thickness allowed. Layers that are not porous, a flag that is off and
    // an empty table all pass.
    const std::vector<double>& limits = CZoTrimDatabase::sm_dAFRLimit_T;
    if (limits.empty() || !m_work->GetAFRLimitFlag() || !layer.IsPorous())
        return true;
    if (layer.m_dThickness >= limits.front() && layer.m_dThickness <= limits.back())
        return true;
    Warn(QuillImportText(QuillImportStr::MsgAirflowLimit, {QString::number(limits.front()), QString::number(limits.back())}));
    return false;
}

bool CQuill2Importer::FillLayer(CZoTrimLayer& layer, const CQuillScanLayer& r)
{
    const auto fail = [](const char* text) {
        Warn(QString::fromLatin1(text));
        return false;
    };
    layer.SetName(GetLayerIdentity(r));
    // The name of the layer's database decides its type, and the type decides which of the values
    // below are required.
    const int kind = GetLayerKind(r.items[1]);
    if (kind < 0)
        return fail("Unknown Material Type.");
    layer.SetType(kind);
    const bool plate = kind == CZoTrimLayer::plate;
    const bool foam = kind == CZoTrimLayer::foam;
    const bool fibre = kind == CZoTrimLayer::fibre;
    layer.m_dThickness = Real(r.items[0]) * 0.001;
    if (!(layer.m_dThickness > 0.0))
        return fail("Invalid value of the thickness.");
    // Placed after the type and the thickness are set, since the check reads both from the layer.
    if (!CheckAirflowLimit(layer))
        return false;
    layer.m_dThickness2 = Real(r.items[14]) * 0.001;
    layer.m_dDensity = Real(r.items[2]);
    if (!(layer.m_dDensity > 0.0))
        return fail("Invalid value of the density.");
    layer.m_dE = Real(r.items[3]);
    // A fibre or gap layer may come without elastic values; its shear modulus is then set to 0
    // below.
    if ((plate || foam) && !(layer.m_dE > 0.0))
        return fail("Invalid value of the Young's modulus.");
    layer.m_dPoisson = Real(r.items[4]);
    if ((plate || foam) && !(layer.m_dPoisson > 0.0))
        return fail("Invalid value of the Poisson's ratio");
    layer.m_dG = layer.m_dE > 0.0 && layer.m_dPoisson > 0.0 ? layer.m_dE * 0.5 / (layer.m_dPoisson + 1.0) : 0.0;
    // A flow resistivity given directly is preferred. Otherwise it comes from a power law of the
    // density: a factor of 2, a density of 100 and an exponent of 0.5 give 2 * 10 * 1000 = 20000.
    layer.m_dFlowRes = !r.items[12].isEmpty() ? Real(r.items[12])
                                               : Real(r.items[10]) * std::pow(layer.m_dDensity, Real(r.items[11])) * 1000.0;
    if ((foam || fibre) && !(layer.m_dFlowRes > 0.0))
        return fail("Invalid value of the flow resistivity");
    layer.m_dPorosity = Real(r.items[5]);
    layer.m_dTortuosity = Real(r.items[6]);
    if (foam && !(layer.m_dPorosity > 0.0))
        return fail("Invalid value of the porosity");
    if (foam && !(layer.m_dTortuosity > 0.0))
        return fail("Invalid value of the tortuosity");
    layer.m_dEta = Real(r.items[7]);
    // A missing loss factor is handled by type: foam is refused, a plate gets 0.01, and the other
    // types keep the value that was read.
    if (!(layer.m_dEta > 0.0)) {
        if (foam)
            return fail("Invalid value of the loss factor");
        if (plate)
            layer.m_dEta = 0.01;
    }
    layer.m_bSwitch = Real(r.items[15]) != 0.0;
    layer.m_dA = Real(r.items[21]);
    layer.m_dB = Real(r.items[22]);
    layer.m_dC = Real(r.items[23]);
    CZoTrimLayer::SetNewLayerProperties(layer);
    SetFrequencyProps(layer, r.material);
    CheckLayerDefaults(r.items[1], layer);
    // Registered at the end, so that a refused layer leaves no entry in the parts list.
    RegisterTrimPart(layer.GetName(), r.lockNumber, r.lockPassword);
    return true;
}

void CQuill2Importer::SetFrequencyProps(CZoTrimLayer& layer, const CQuillLayerMaterial& material) const
{
    const int bands = m_model->GetFreqCount();
    // Puts a table of the server onto the model's bands. Every band starts at 0 and takes the
    // table value whose frequency agrees within a millionth: for 1000 the entry 1000.0005 fits and
    // 1000.01 does not. Entries that fit no band are dropped, and bands without an entry stay 0.
    // The shorter of the two lists sets the number of pairs read.
    const auto fill = [&](const QStringList& freqs, const QStringList& values, auto setCount, auto freqAt, auto valueAt) {
        setCount(bands);
        for (int b = 0; b < bands; ++b) {
            freqAt(b) = m_model->GetFreq(b);
            valueAt(b) = 0.0;
        }
        for (int i = 0; i < std::min(freqs.size(), values.size()); ++i) {
            const double f = Real(freqs[i]);
            for (int b = 0; b < bands; ++b) {
                const double fb = m_model->GetFreq(b);
                if (std::abs(fb - f) <= 1e-6 * std::max(fb, 1.0)) {
                    valueAt(b) = Real(values[i]);
                    break;
                }
            }
        }
    };
    // Without a table the flag is not touched here, and the single value read before stays in use.
    if (material.youngsTable) {
        fill(material.youngsFreqs, material.youngsValues, [&](int n) { layer.SetEFreqCount(n); },
             [&](int b) -> double& { return layer.EFreq(b); }, [&](int b) -> double& { return layer.Ef(b); });
        layer.SetEDependsOnFreq(true);
    }
    if (material.lossTable) {
        fill(material.lossFreqs, material.lossValues, [&](int n) { layer.SetEtaFreqCount(n); },
             [&](int b) -> double& { return layer.EtaFreq(b); }, [&](int b) -> double& { return layer.Etaf(b); });
        layer.SetEtaDependsOnFreq(true);
    }
}

bool CQuill2Importer::ImportTrimSpectra(CZoTrim& trim, int side, const CQuillScanArea& area)
{
    const auto& spectra = area.spectra[std::size_t(side)];
    if (spectra.empty())
        return true;
    // Only the first spectrum of the side is used, also for the area density.
    const CQuillScanFunc& func = spectra.front();
    trim.SetAreaDensity(Real(func.areaDensity));
    trim.CreateFuncs(*m_model);
    CZoFunc* absorption = trim.GetAbsorption();
    CZoFunc* il = trim.GetIL();
    for (const CQuillScanFunc::FuncProp& row : func.rows) {
        // Rows are matched by frequency and not by position, so their order does not matter; a row
        // that fits no band is skipped.
        const int band = absorption ? absorption->GetDataIndex(Real(row.freq)) : -1;
        if (band < 0)
            continue;
        const double a = Real(row.value0);
        // A negative or unreadable absorption is stored as 0, while the second value below is
        // taken over with its sign.
        absorption->DataValue(band) = a > 0.0 ? a : 0.0;
        if (il && band < il->GetDataCount())
            il->DataValue(band) = Real(row.value1);
    }
    return true;
}

bool CQuill2Importer::ImportTrimGaps(CZoTrimMapSet& set, const CQuillScanData& record)
{
    const int face = set.GetFace(record.cavity);
    if (face < 0)
        return false;
    CZoTrimMap& faceMap = *set.GetTrimMap(face);
    CZoTrimMap& otherMap = *set.GetTrimMap(1 - face);
    // Existing gaps are removed from both faces first, as ImportTrimGap only adds and a repeated
    // import would double them.
    faceMap.DeleteAllTrimGaps();
    otherMap.DeleteAllTrimGaps();
    for (const CQuillScanTrimGap& gap : record.trimGaps) {
        if (!ImportTrimGap(0, set.GetName(), faceMap, gap) || !ImportTrimGap(1, set.GetName(), otherMap, gap))
            return false;
        CQuillWrapper::PumpMessages();
    }
    return true;
}

bool CQuill2Importer::ImportTrimGap(int side, const QString& shell, CZoTrimMap& map, const CQuillScanTrimGap& record)
{
    auto gap = std::make_unique<CZoTrimGap>();
    gap->SetName(record.name);
    gap->SetLength(record.length);
    // Takes the plate from the model copy, which already carries the imported plates because
    // ImportPlates ran before.
    if (!gap->SetBasePlateProps(*m_workModel, shell))
        return false;
    const auto& layers = record.layers[std::size_t(side)];
    const auto& types = record.layerTypes[std::size_t(side)];
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto layer = std::make_unique<CZoTrimLayer>();
        // The list of types may be shorter than the list of layers; a layer without a type is read
        // as an ordinary one.
        if (i < types.size() && types[i] == 1) {
            // The name has the six lines of a layer identity with an empty first one.
            // RegisterTrimPart finds no part number in it and returns, so the air layer never
            // becomes a trim part.
            layer->SetName(QStringLiteral("\n\n\nTrim Gap\n\n"));
            layer->SetType(CZoTrimLayer::gap);
            layer->m_dThickness = Real(layers[i].items[0]) * 0.001;
            layer->m_dDensity = 1.21;
            layer->m_dFlowRes = 0.0;
        } else if (!FillLayer(*layer, layers[i])) {
            return false;
        }
        const QString identity = layer->GetName();
        gap->AddLayer(layer.release());
        RegisterTrimPart(identity, layers[i].lockNumber, layers[i].lockPassword);
    }
    if (!record.widths.empty()) {
        CZoFunc* width = gap->CreateWidthFunc(m_model->GetOctaveManager(), 0.0);
        for (const CQuillScanTrimGap::TrimGapFunc& row : record.widths) {
            // Rows whose frequency fits no octave band are skipped, and bands without a row keep
            // the value the function was made with.
            const int band = width ? width->GetDataIndex(Real(row.freq)) : -1;
            if (band >= 0)
                width->DataValue(band) = Real(row.width);
        }
    }
    map.AddTrimGap(gap.release());
    return true;
}

void CQuill2Importer::RegisterTrimPart(const QString& identity, int lockNumber, const QString& password)
{
    const QStringList lines = identity.split(QLatin1Char('\n'));
    const QString partNo = lines.value(0);
    if (partNo.isEmpty())
        return;
    CZoTrimPartsList& parts = m_work->GetTrimPartsList();
    const int number = PartNumber(partNo);
    // Layers that share a part number share one part: the first one creates it with its name, and
    // later ones add their material to it.
    int index = parts.FindPart(number);
    if (index < 0)
        index = parts.AddPart(number, lines.value(1));
    CZoTrimPart* part = parts.GetTrimPart(index);
    if (!part)
        return;
    part->AddMaterial(identity);
    // The lock follows the layer registered last: a number of 0 or less unlocks the part even if
    // an earlier layer had locked it. m_locks keeps one password per lock number, again the
    // latest.
    if (lockNumber <= 0) {
        part->Unlock();
    } else {
        part->SetLockNum(lockNumber);
        // The password is hashed only when the import is applied.
        m_locks[lockNumber] = password;
    }
}

// --- plates ---------------------------------------------------------------------------------------

bool CQuill2Importer::ImportPlates()
{
    for (int w : m_worksheets) {
        CQuillWorksheet sheet;
        if (!m_server.GetWorksheet(w, sheet))
            return false;
        const long n = CQuillWrapper::CheckedCount(sheet.GetSubsystemCount(), QStringLiteral("SubsystemCount"));
        for (long j = 0; j < n; ++j) {
            const QString shell = sheet.GetSubsystemName(j);
            const QString partNo = sheet.GetSubsystemPartNo(j);
            const QString materialNo = sheet.GetSubsystemMaterialNo(j);
            const double thickness = Real(sheet.GetSubsystemThickness(j));
            // A subsystem without a part or material number has no plate to import; it is passed
            // over and the shell keeps its present plate.
            if (partNo.isEmpty() || materialNo.isEmpty() || (m_limited && m_limit.GetIndex(shell) < 0))
                continue;
            if (!ImportPlate(shell, partNo, materialNo, thickness))
                return false;
            // The mirrored shell gets the same plate, and failing to set it fails the import just
            // as for the listed shell.
            const QString partner = UnlistedPartner(shell);
            if (!partner.isEmpty() && !ImportPlate(partner, partNo, materialNo, thickness))
                return false;
        }
    }
    return true;
}

bool CQuill2Importer::ImportPlate(const QString& shell, const QString& partNo, const QString& materialNo, double thickness)
{
    CZoTrimMapSet* set = m_workModel->GetShell(shell) ? m_work->GetTrimSet(shell) : nullptr;
    if (!set)
        return false;
    PlateChange change;
    change.shell = shell;
    change.thickness = thickness;
    // With this part number the shell keeps the material it has in the model and only the
    // thickness is taken over, so no material is fetched from the server.
    if (partNo == QLatin1String("Tak-PT")) {
        change.ownMaterial = true;
        if (!WritePlate(*m_workModel, change))
            return false;
        // The set reads its plate back from the model copy, so the copy has to be written first.
        set->SetBasePlateProps(*m_workModel);
        m_plates.push_back(change);
        return true;
    }
    CQuillLayerMaterial material;
    if (!m_server.GetLayerMaterial(partNo, materialNo, &material))
        return false;
    // Part 101 with material 7 gives the name "Quill[101:7]". Plates with the same pair get the
    // same name, so WritePlate updates that one material and does not add another.
    change.material = QStringLiteral("Quill[%1:%2]").arg(partNo, materialNo);
    change.density = Real(material.items[4]);
    change.youngs = Real(material.items[5]);
    const double poisson = Real(material.items[6]);
    change.lossFactor = Real(material.items[9]);
    if (!(change.lossFactor > 0.0))
        change.lossFactor = 0.01;
    change.auxiliary = Real(material.items[17]);
    // Without a value from the server, the one of the base model's plate on the same shell is
    // used, or 0 when there is none.
    if (!(change.auxiliary > 0.0)) {
        const CZoTrimDatabase* base = BaseTrimDatabase();
        const CZoTrimMapSet* baseSet = base ? base->GetTrimSet(shell) : nullptr;
        change.auxiliary = baseSet && baseSet->GetBaseLayer(0) ? baseSet->GetBaseLayer(0)->m_dC : 0.0;
    }
    change.shear = change.youngs * 0.5 / (poisson + 1.0);
    // The spectra scale the set's functions by the plate's old values, read before the set takes
    // the new plate.
    const CZoTrimLayer* plate = set->GetBaseLayer(0);
    change.youngsSpectrum = PlateSpectrum(material.youngsTable, material.youngsFreqs, material.youngsValues,
                                          set->GetEFunc(), plate ? plate->m_dE : 0.0, change.youngs);
    change.lossSpectrum = PlateSpectrum(material.lossTable, material.lossFreqs, material.lossValues,
                                        set->GetLossFactorFunc(), plate ? plate->m_dEta : 0.0, change.lossFactor);
    if (!WritePlate(*m_workModel, change))
        return false;
    set->SetBasePlateProps(*m_workModel);

    // The names come from the part's database. They form the six-line identity under which the
    // last base layer of the set is filed.
    CQuillMaterialDb db;
    if (!m_server.OpenLayerDatabase(partNo, db))
        return false;
    const QString partName = db.GetDispatch().GetString(QStringLiteral("PartName"));
    CQuillLayerMaterial named;
    if (!db.GetMaterial(materialNo, named))
        return false;
    if (set->GetBaseLayerCount() > 0)
        set->GetBaseLayer(set->GetBaseLayerCount() - 1)
            ->SetName(QStringList{partNo, partName, materialNo, named.items[1], named.items[2], named.items[3]}.join(QLatin1Char('\n')));
    // Noted once everything about the plate has been read, so the list ApplyImport repeats holds
    // complete changes.
    m_plates.push_back(change);
    return true;
}

std::vector<CQuill2Importer::BandValue> CQuill2Importer::PlateSpectrum(bool hasTable, const QStringList& freqs,
                                                                       const QStringList& values, const CZoFunc* setFunc,
                                                                       double oldValue, double newValue) const
{
    // A table gives the values at the bands it names. Without one, the set's own curve is scaled
    // by new / old: with a plate value going from 200 to 210, a point of 190 becomes 199.5. In the
    // remaining cases the result is empty and the written spectrum keeps its values.
    std::vector<BandValue> out;
    if (hasTable) {
        const std::vector<double> bands = m_model->GetFreqList();
        for (int i = 0; i < std::min(freqs.size(), values.size()); ++i) {
            const double f = Real(freqs[i]);
            for (double fb : bands)
                if (std::abs(fb - f) <= 1e-6 * std::max(fb, 1.0)) {
                    out.push_back({fb, Real(values[i])});
                    break;
                }
        }
    } else if (setFunc && oldValue > 0.0) {
        // Without an old value there is nothing to scale by: the spectrum stays as it is.
        for (int p = 0; p < setFunc->GetDataCount(); ++p)
            out.push_back({setFunc->DataIndex(p), setFunc->DataValue(p) * (newValue / oldValue)});
    }
    return out;
}

void CQuill2Importer::WritePlateSpectrum(CModelData& model, const QString& name, const std::vector<BandValue>& values)
{
    CModelFunctionSet* functions = model.GetFunctionSet(1);
    if (!functions)
        return;
    CModelFunction* spectrum = functions->GetFunction(name);
    // A missing function is created on the model's frequencies even when there are no values to
    // write. An existing one keeps its values at the frequencies that are not named.
    if (!spectrum) {
        auto* made = new CModelSpectrum(name);
        made->SetKind(9);
        made->SetFreq(model);
        spectrum = functions->AddFunction(made);
    }
    for (const BandValue& v : values)
        for (int i = 0; i < spectrum->GetCount(); ++i) {
            const double f = spectrum->GetFreq(i);
            if (std::abs(f - v.freq) <= 1e-6 * std::max(f, 1.0)) {
                spectrum->SetValue(i, v.value);
                break;
            }
        }
}

bool CQuill2Importer::WritePlate(CModelData& model, const PlateChange& change)
{
    // Runs twice for each change: on the model copy while reading and on the real model in
    // ApplyImport. It must therefore depend on nothing but its two arguments, or the two results
    // would differ.
    CModelShell* shell = model.GetShell(change.shell);
    if (!shell)
        return false;
    if (change.ownMaterial) {
        CModelXSection* section = model.GetXSection(shell->GetXSection());
        if (auto* uniform = dynamic_cast<CModelUniformPlateXSection*>(section)) {
            uniform->SetThickness(change.thickness);
            return true;
        }
        // In a composite section the thickness goes to the first child that is a layer; the others
        // stay as they are. A section of another kind, or a composite without layers, fails the
        // change.
        if (auto* composite = dynamic_cast<CModelCompositPlateXSection*>(section)) {
            for (CMElement* child : composite->GetChildren()) {
                if (auto* layer = dynamic_cast<CModelLayer*>(child)) {
                    layer->SetThickness(change.thickness);
                    return true;
                }
            }
        }
        return false;
    }
    // A material of this name is brought up to date in place, so every plate that uses it follows;
    // otherwise a new one is added.
    if (auto* solid = dynamic_cast<CModelIsotropicSolid*>(model.GetMaterial(change.material))) {
        solid->SetDensity(change.density);
        solid->SetYoungsModulus(change.youngs);
        solid->SetShearModulus(change.shear);
        solid->SetLossFactor(change.lossFactor);
        solid->SetLossFactorMass(change.auxiliary);
    } else if (CModelMaterialSet* set = model.GetMaterialSet(1)) {
        set->AddIsotropicSolid(change.material, change.density, change.youngs, change.shear, change.lossFactor,
                               change.auxiliary);
    } else {
        return false;
    }
    // The section is named after the shell and not after the material, so that shells sharing a
    // material can have different thicknesses.
    auto* section = dynamic_cast<CModelUniformPlateXSection*>(model.GetXSection(change.shell));
    if (!section) {
        CModelXSectionSet* sections = model.GetXSectionSet(1);
        if (!sections)
            return false;
        section = new CModelUniformPlateXSection(change.shell);
        sections->AddChild(section);
    }
    section->SetMaterial(change.material);
    section->SetThickness(change.thickness);
    shell->SetXSection(change.shell);
    // The spectra are named after the material, for example "Ep of Quill[101:7]", so plates of the
    // same material also share them, and the plate written last decides their values.
    WritePlateSpectrum(model, QStringLiteral("Ep of %1").arg(change.material), change.youngsSpectrum);
    WritePlateSpectrum(model, QStringLiteral("Eta of %1").arg(change.material), change.lossSpectrum);
    return true;
}

// --- leaks and sheet metal ------------------------------------------------------------------------

bool CQuill2Importer::ImportLeaks()
{
    ClearLeaks();
    std::vector<CQuillLeak> ilLeaks;
    for (int w : m_worksheets) {
        CQuillWorksheet sheet;
        if (!m_server.GetWorksheet(w, sheet))
            return false;
        const long n = CQuillWrapper::CheckedCount(sheet.GetLeakCount(), QStringLiteral("LeakCount"));
        for (long i = 0; i < n; ++i) {
            // A leak that cannot be read fails the import: skipping it would report an incomplete
            // import as a success.
            CQuillLeak leak;
            if (!sheet.GetLeak(i, leak))
                return false;
            const QString name = leak.texts[CQuillLeak::Name];
            const QString shell = leak.texts[CQuillLeak::Shell];
            // Leaks on shells whose trims were not imported are passed over without failing.
            if (m_shells.GetIndex(shell) < 0)
                continue;
            QStringList shells{shell};
            const QString partner = UnlistedPartner(shell);
            // The mirrored shell gets a leak of the same name, provided the working database has a
            // trim set for it.
            if (!partner.isEmpty() && m_work->GetTrimSet(partner))
                shells << partner;
            for (const QString& s : shells) {
                CZoLeak* made = CreateLeak(name, s, Real(leak.texts[CQuillLeak::Depth]), Real(leak.texts[CQuillLeak::Width]),
                                           Real(leak.texts[CQuillLeak::Length]), Real(leak.texts[CQuillLeak::Resist]),
                                           int(Real(leak.texts[CQuillLeak::Type])));
                if (!made) {
                    Warn(QuillImportText(QuillImportStr::MsgLeakFailed, {name, s, QStringLiteral("-1")}));
                    return false;
                }
                // The data kind says what the rows hold: 1 is a transmission loss, set on the leak
                // at once, and 2 an insertion loss, kept for the second pass below.
                if (leak.GetDataKind() == 1 && !leak.rows.empty()) {
                    std::vector<double> freqs;
                    std::vector<double> tl;
                    for (const CQuillLeak::LeakFunc& row : leak.rows) {
                        freqs.push_back(Real(row.freq));
                        tl.push_back(Real(row.tl));
                    }
                    SetLeakTL(*made, freqs, tl);
                }
                // The test of the kind is what makes the cast in the next line valid; it must not
                // be dropped.
                if (leak.widthFreq && made->GetKind() == CZoLeak::slit) {
                    CZoFunc* width = static_cast<CZoSlitLeak*>(made)->CreateWidthFunc(m_model->GetOctaveManager());
                    for (const CQuillLeak::LeakFunc& row : leak.rows) {
                        const int band = width ? width->GetDataIndex(Real(row.freq)) : -1;
                        if (band >= 0)
                            width->DataValue(band) = Real(row.width);
                    }
                }
            }
            // Put aside until all worksheets are read, so that the second pass finds every leak
            // already made, whichever worksheet it came from.
            if (leak.GetDataKind() == 2 && !leak.rows.empty())
                ilLeaks.push_back(leak);
        }
    }
    // Insertion losses are not set on a base model, so its import ends here.
    if (m_isBaseModel)
        return true;
    for (const CQuillLeak& leak : ilLeaks) {
        const QString name = leak.texts[CQuillLeak::Name];
        const QString shell = leak.texts[CQuillLeak::Shell];
        // An insertion loss for a leak that does not exist fails the import.
        if (!CheckLeakExists(name, shell, -1))
            return false;
        std::vector<double> freqs, il1, il2;
        for (const CQuillLeak::LeakFunc& row : leak.rows) {
            freqs.push_back(Real(row.freq));
            il1.push_back(Real(row.il1));
            il2.push_back(Real(row.il2));
        }
        SetLeakIL(name, shell, freqs, il1, il2);
        const QString partner = UnlistedPartner(shell);
        if (!partner.isEmpty())
            SetLeakIL(name, partner, freqs, il1, il2);
    }
    return true;
}

bool CQuill2Importer::ImportSheetMetals()
{
    for (int w : m_worksheets) {
        const QString partNo = m_server.GetWorksheetPartNo(w);
        const QString partName = m_server.GetWorksheetPartName(w);
        const QString facing = m_server.GetFaceConnectCavity(w);
        CQuillWorksheet sheet;
        if (!m_server.GetWorksheet(w, sheet))
            return false;
        QStringList plates, surfaceCavities, cavities;
        // Keeps the order of first appearance and drops empty names, which is why the result of
        // UnlistedPartner can be passed on below without a test.
        const auto addOnce = [](QStringList& list, const QString& name) {
            if (!name.isEmpty() && !list.contains(name))
                list << name;
        };
        const long n = CQuillWrapper::CheckedCount(sheet.GetSubsystemCount(), QStringLiteral("SubsystemCount"));
        for (long j = 0; j < n; ++j) {
            const QString name = sheet.GetSubsystemName(j);
            // Plates are limited to the imported shells, while the cavities below are collected
            // from every subsystem of the worksheet.
            if (m_shells.GetIndex(name) >= 0) {
                addOnce(plates, name);
                addOnce(plates, UnlistedPartner(name));
            }
            const QString surface = sheet.GetSubsystemSurfaceCavity(j);
            // A subsystem that names no surface cavity takes the one the whole worksheet faces.
            addOnce(surfaceCavities, surface.isEmpty() ? facing : surface);
            const long nc = CQuillWrapper::CheckedCount(sheet.GetSubsystemCavityCount(j), QStringLiteral("SubsystemCavityCount"));
            for (long c = 0; c < nc; ++c)
                addOnce(cavities, sheet.GetSubsystemCavity(j, c));
        }
        // One sheet metal is made per worksheet, filed under the leading number of its part
        // number.
        AddSheetMetal(PartNumber(partNo), partName, facing, plates, surfaceCavities, cavities);
        CQuillWrapper::PumpMessages();
    }
    return true;
}

// --- applying -------------------------------------------------------------------------------------

void CQuill2Importer::ApplyImport()
{
    // Repeats on the real model, in the order they were read, the changes already tried on the
    // copy. This needs no server, since each change holds its values itself.
    for (const PlateChange& change : m_plates)
        WritePlate(*m_model, change);
    ApplyTrimSets();
    ApplyLeaks();
    CopySheetMetalsToModel();
    // Follows the trim sets and plates, so that the masses handed to the shells are those of the
    // imported state.
    m_target->CopyTrimMassToShells(m_model);
    if (CHSEAProject* project = m_target->GetProject()) {
        // Locks go to the project and not to the trim database, so a target without a project or
        // without protection gets none.
        if (CTrimPartsProtection* protection = project->GetTrimPartsProtection())
            for (const auto& [number, password] : m_locks)
                protection->SetLock(number, password);
        if (m_history) {
            m_history->SetNote(m_scannedParts);
            // The copied history passes into the ownership of the project's own history. When the
            // project has none, it stays with this object.
            if (CProjectHistory* own = project->GetProjectHistory())
                own->AddChild(m_history.release());
        }
    }
    // PrepareImport set the flag on the working copy; here the target's own database gets it by
    // the same rule.
    SetAirflowLimitFlag(*m_db);
}
