/*
 * Finds the parts, part results, flat samples and thickness files that L6 results of two models
 * are made from. Part names are collected from the result tree and merged into one sorted list; a
 * row of that list is turned back into a model's own part name, and from there into a result or
 * the worksheet where the part covers most area. Flat samples and thickness files build on that
 * worksheet and reach the post-processor through the hooks in QuillAccess, whose open must be set
 * first. Materials imported on the way stay in the SYSTEM and are reused.
 */
#include "analyses/CMakeL6Results.h"

#include "analyses/CFlatSampleCalc.h"

#include "automation/CProjectManager.h"
#include "core/CFlatSampleData.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CMirelData.h"
#include "core/CProgressState.h"
#include "core/CTakPartData.h"
#include "core/CTakPartsGroup.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CZoStringList.h"
#include "framework/CNameIntMap.h"
#include "framework/CQuillMaterialDb.h"
#include "framework/CQuillWorksheet.h"
#include "framework/CQuillWrapper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

/// The part name of a result: its name without the leading "[part number]".
QString UntaggedName(const QString& name)
{
    QString tag, rest;
    // A name that cannot be split is returned whole, so untagged results are still listed.
    return SplitBracketName(name, tag, rest) ? rest : name;
}

/// The user's Cancel in the import's progress window.
struct ImportCancelled {};

/// Ends the post-processor however the caller leaves.
struct QuitQuillOnExit {
    ~QuitQuillOnExit()
    {
        // An unset quit is skipped, since calling an empty one would fail while the scope is being
        // left.
        if (CMakeL6Results::QuillAccess().quit)
            CMakeL6Results::QuillAccess().quit();
    }
};

} // namespace

CMakeL6Results::CMakeL6Results() : CMakeL6Results(GetCurrentHarloProject()) {}

CMakeL6Results::CMakeL6Results(CHarloProject* project) : m_pProject(project) {}

CMakeL6Results::~CMakeL6Results() = default;

L6QuillAccess& CMakeL6Results::QuillAccess()
{
    // One set of hooks serves all objects of this class, so setting open or quit changes it for
    // every caller in the process.
    static L6QuillAccess access;
    return access;
}

void CMakeL6Results::SetModel(int slot, int modelIndex, CHarloSystem* system)
{
    CHarloModelData* model = modelIndex >= 0 && m_pProject ? m_pProject->GetModel(modelIndex) : nullptr;
    m_pair.Set(slot, model, system);
}

CHarloModelData* CMakeL6Results::GetModel(int slot) const
{
    return m_pair.GetModel(slot);
}

CHarloSystem* CMakeL6Results::GetSystem(int slot) const
{
    return m_pair.GetSystem(slot);
}

int CMakeL6Results::GetModelIndex(int slot) const
{
    return m_pair.GetModelIndex(m_pProject, slot);
}

bool CMakeL6Results::HasLostData() const
{
    return m_pair.HasLostData();
}

void CMakeL6Results::SetGoneNotice(std::function<void()> gone)
{
    m_pair.SetGoneNotice(gone);
}

QString CMakeL6Results::GetQuillProjectPath(int slot) const
{
    // The leading :: picks the free function; without it the name would find this member, which
    // takes a slot and not a model.
    return ::GetQuillProjectPath(GetModel(slot));
}

int CMakeL6Results::MakeOutputParts()
{
    m_parts.clear();
    QStringList a[2], b[2];
    // With false, parts whose ratio is 0 are left out.
    AddPartEtlFuncs(a, b, false);
    AddSheetOutputParts(m_parts, a, kPartNames);
    // The second call gets the parts of the first and merges the source side into them; sorting
    // has to wait until both sides are in.
    AddSheetOutputParts(m_parts, b, kPartNames);
    SortByDisplayOrder(m_parts);
    return int(m_parts.size());
}

const CMElement* CMakeL6Results::ExceptLeaks(int slot) const
{
    const CHarloSystem* system = GetSystem(slot);
    const CMirelData* mirel = system ? system->GetMirelData() : nullptr;
    const CMElement* whole = mirel ? mirel->FindOneChild(kWholeSystem) : nullptr;
    // Each step down the tree may be missing, as in a SYSTEM without results, and then the answer
    // is null.
    return whole ? whole->FindOneChild(kExceptLeaks) : nullptr;
}

void CMakeL6Results::AddPartEtlFuncs(QStringList a[2], QStringList b[2], bool includeAll) const
{
    for (int slot = 0; slot < 2; ++slot) {
        const CMElement* except = ExceptLeaks(slot);
        if (!except)
            continue;
        AddPartNames(a[slot], except, kIlTargetWhole, includeAll);
        AddPartNames(a[slot], except, kAlphaTargetWhole, includeAll);
        AddPartNames(b[slot], except, kIlSourceWhole, includeAll);
        AddPartNames(b[slot], except, kAlphaSourceWhole, includeAll);
    }
}

void CMakeL6Results::AddPartNames(QStringList& list, const CMElement* exceptLeaks, int group, bool includeAll)
{
    const CMElement* holder = exceptLeaks->FindOneChild(group);
    if (!holder)
        return;
    for (const CMElement* child : holder->GetChildren()) {
        const auto* part = dynamic_cast<const CMirelData*>(child);
        // The filter needs the ratio, so without includeAll a child that is no CMirelData is
        // dropped too; with includeAll every child is named.
        if (!includeAll && (!part || part->m_ratio == 0.0))
            continue;
        const QString name = UntaggedName(child->GetName());
        // A part usually has both an IL and an absorption result, and the list is passed in for
        // each group, so the name is added only once.
        if (!list.contains(name))
            list << name;
    }
}

void CMakeL6Results::AddSheetOutputParts(std::vector<TAG_OUTPUTPART>& parts, const QStringList lists[2], int kind) const
{
    // The shared merging function works on CModelOutputPart, which holds an index per model. The
    // parts found so far are converted and handed in, and the outcome replaces them.
    std::vector<CModelOutputPart> merged;
    merged.reserve(parts.size());
    for (const TAG_OUTPUTPART& part : parts)
        merged.push_back({part.row, part.name, {part.index[0], part.index[1]}});
    ::AddModelOutputParts(merged, m_pProject, {lists[0], lists[1]}, kind, {GetModelIndex(0), GetModelIndex(1)});
    parts.clear();
    for (const CModelOutputPart& part : merged) {
        TAG_OUTPUTPART& added = parts.emplace_back();
        added.row = part.row;
        added.name = part.name;
        // The bound on the index list keeps an entry with fewer than two indices from being read
        // past its end.
        for (size_t slot = 0; slot < 2 && slot < part.index.size(); ++slot)
            added.index[slot] = part.index[slot];
    }
}

void CMakeL6Results::AddModelOutputParts(std::vector<TAG_OUTPUTPART2>& parts, const std::vector<QStringList>& lists,
                                         int kind, const std::vector<int>& models) const
{
    ::AddModelOutputParts(parts, m_pProject, lists, kind, models);
}

int CMakeL6Results::GetDisplayOrder(const QString& name) const
{
    // The order is read from model 1 of the project, whatever models the two slots hold.
    CHarloModelData* model = m_pProject ? m_pProject->GetModel(1) : nullptr;
    if (!model)
        return 0;
    const TagEtlPartsList& list = model->GetEtlPartsList(0);
    const CZoArray<int>& orders = model->GetEtlPartFlags();
    for (int i = 0; i < list.GetSize(); ++i) {
        // The order stands at the same position as the name in the parts list. The first entry
        // with the name decides; if the order list is too short for it, the part counts as
        // unordered.
        if (list[i] && list[i]->strText2 == name)
            return i < orders.GetSize() ? orders[i] : 0;
    }
    return 0;
}

void CMakeL6Results::SortByDisplayOrder(std::vector<TAG_OUTPUTPART>& parts) const
{
    // Unordered parts keep their row order behind every ordered one, also behind an order
    // larger than the number of parts.
    const auto key = [&](const TAG_OUTPUTPART& part) {
        const int order = GetDisplayOrder(part.name);
        return order <= 0 ? std::numeric_limits<int>::max() : order;
    };
    // Parts A, B and C with orders 0, 2 and 1 get the keys maximum, 2 and 1 and come out as C, B,
    // A. A sort that is not stable could mix the unordered parts, which all share one key.
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const TAG_OUTPUTPART& a, const TAG_OUTPUTPART& b) { return key(a) < key(b); });
}

QString CMakeL6Results::GetModelPartName(int slot, int row) const
{
    const CHarloModelData* model = GetModel(slot);
    const CZoStringList* own = model ? model->GetNameList(kPartNames) : nullptr;
    const QString name = own && row >= 0 && row < own->GetCount() ? own->GetAt(row) : QString();
    // An empty name is reported to the user here, so callers need no message of their own. Code
    // that has to stay quiet reads the name list itself, as GetMainWorksheetPart does.
    if (name.isEmpty()) {
        const CZoStringList* display = m_pProject ? m_pProject->GetNameList(kPartNames, 1) : nullptr;
        const QString shown = display && row >= 0 && row < display->GetCount() ? display->GetAt(row) : QString();
        HarloUser().ShowMessage(kPartNotInSystem.arg(shown, model ? model->GetName() : QString()));
    }
    return name;
}

CMirelData* CMakeL6Results::GetPartResult(int slot, int row) const
{
    // This may show a message; a missing SYSTEM or a missing result gives null without one.
    const QString name = GetModelPartName(slot, row);
    const CHarloSystem* system = GetSystem(slot);
    if (name.isEmpty() || !system)
        return nullptr;
    CMElement* part = system->GetMirelPartFunc(name, kTrimsTarget);
    if (!part)
        part = system->GetMirelPartFunc(name, kTrimsSource);
    return dynamic_cast<CMirelData*>(part);
}

double CMakeL6Results::GetWorksheetPartArea(int slot, const QString& partName, const QString& candidate) const
{
    const CHarloModelData* model = GetModel(slot);
    const CHarloSystem* system = GetSystem(slot);
    const CMirelData* mirel = system ? system->GetMirelData() : nullptr;
    if (!model || !mirel)
        return 0.0;
    // The candidates are the part numbers of the trim database's groups (list 0), else of
    // the SYSTEM definitions (list 2); a group may also be named by them.
    int list = 0, index = -1;
    // Within a list the number is tried before the name, and list 2 is searched only if list 0 has
    // neither, so a match in the trim database's groups wins.
    for (int l : {0, 2}) {
        index = model->FindPartsGroupByNumber(candidate, l);
        if (index < 0)
            index = model->FindPartsGroupByName(candidate, l);
        if (index >= 0) {
            list = l;
            break;
        }
    }
    if (index < 0)
        return 0.0;
    const TAG_PARTSGROUP* group = model->GetPartsGroupList(list)[index];
    const TagSubsystemList& plates = model->GetSubsystemList(1);
    double area = 0.0;
    for (int plate : group->plates) {
        // The group stores plates as positions in the subsystem list; a position outside it or an
        // empty entry is passed over and adds no area.
        if (plate < 0 || plate >= plates.GetSize() || !plates[plate])
            continue;
        const CMElement* panel = mirel->FindOne(plates[plate]->strName);
        const CMElement* except = panel ? panel->FindOneChild(kExceptLeaks) : nullptr;
        if (!except)
            continue;
        const CMElement* result = nullptr;
        // Only one side counts per plate: the source side is read when the target side lacks the
        // part. Plates with areas 0.4 and 0.3 give 0.7 for the group.
        for (int type : {kTrimsTarget, kTrimsSource}) {
            const CMElement* holder = except->FindOneChild(type);
            result = holder ? FindChildByUntaggedName(holder, partName) : nullptr;
            if (result)
                break;
        }
        if (const auto* m = dynamic_cast<const CMirelData*>(result))
            area += m->m_area;
    }
    return area;
}

QString CMakeL6Results::GetMainWorksheetPart(int slot, int row) const
{
    const CHarloModelData* model = GetModel(slot);
    const CZoStringList* own = model ? model->GetNameList(kPartNames) : nullptr;
    const QString partName = own && row >= 0 && row < own->GetCount() ? own->GetAt(row) : QString();
    if (partName.isEmpty() || !GetSystem(slot))
        return {};
    QStringList candidates;
    CProjectManager::GetSystemPartNames(model, GetSystem(slot), candidates);
    QString best;
    double largest = 0.0;
    for (const QString& candidate : candidates) {
        const double area = GetWorksheetPartArea(slot, partName, candidate);
        // Areas of 0.2, 0.5 and 0.5 choose the second candidate: a tie keeps the earlier one. A
        // candidate with area 0 is not chosen, so the result is empty when the part lies on none
        // of them.
        if (area > largest) {
            largest = area;
            best = candidate;
        }
    }
    return best;
}

CMirelData* CMakeL6Results::MakeFlatSample(int slot, int row)
{
    // The checks that need only loaded data come first, each with its message, so that the import
    // is not started for a part that cannot be scanned. The pointer returned at the end is this
    // same result, not a new object for the caller to delete.
    CMirelData* part = GetPartResult(slot, row);
    if (!part)
        return nullptr;
    const CHarloModelData* model = GetModel(slot);
    if (GetQuillProjectPath(slot).isEmpty()) {
        HarloUser().ShowMessage(kNoQuillProject.arg(model ? model->GetName() : QString()));
        return nullptr;
    }
    const QString worksheet = GetMainWorksheetPart(slot, row);
    if (worksheet.isEmpty()) {
        const CZoStringList* own = model ? model->GetNameList(kPartNames) : nullptr;
        // The row needs no test for negative values here, because GetPartResult has already found
        // a name at it.
        HarloUser().ShowMessage(kPartNotInSystem.arg(own && row < own->GetCount() ? own->GetAt(row) : QString(),
                                                     model ? model->GetName() : QString()));
        return nullptr;
    }
    if (!ImportPartMaterials(slot))
        return nullptr;
    // A flat sample with layers is reused; otherwise one is scanned from the worksheets.
    QStringList systemParts;
    CProjectManager::GetSystemPartNames(model, GetSystem(slot), systemParts);
    const CHarloSystem* system = GetSystem(slot);
    CFlatSampleCalc calc;
    if (!calc.SetupData(part, worksheet, GetQuillProjectPath(slot), systemParts, model ? model->GetName() : QString(),
                        system ? system->GetName() : QString()))
        return nullptr;
    return part;
}

bool CMakeL6Results::ImportPartMaterials(int slot)
{
    CHarloSystem* system = GetSystem(slot);
    if (!system)
        return false;
    // An existing group means that the import was done before; the post-processor is then not
    // opened at all.
    if (system->GetPartsGroup())
        return true;
    QStringList names;
    CProjectManager::GetSystemPartNames(GetModel(slot), system, names);
    // The group is hooked into the SYSTEM before it is filled. That is why each failure below has
    // to take it out again: a half-filled group would pass the test above as a finished import.
    CTakPartsGroup* group = system->GetOrAddPartsGroup();
    bool cancelled = false;
    try {
        if (!QuillAccess().open)
            throw CHarloUserException();
        CQuillWrapper& quill = QuillAccess().open(GetQuillProjectPath(slot));
        ReadQuillWorksheets(quill, *group, names);
        // Sorting waits until all worksheets are read, since each of them can still add materials
        // to any part.
        for (CMElement* child : group->GetChildren())
            if (auto* part = dynamic_cast<CTakPart*>(child))
                part->SortChildrenById();
        // ImportCancelled has no base class, so the handler for std::exception would not catch it;
        // it needs its own.
        return true;
    } catch (const ImportCancelled&) {
        cancelled = true; // the progress window said so
    } catch (const std::exception&) {
    }
    CloseProgressDlg();
    // Without the group the next request imports again.
    CMElementList& groups = system->GetPartsGroups();
    // The group leaves the SYSTEM's list before it is deleted, otherwise the list would keep a
    // pointer to freed memory.
    const int at = groups.IndexOf(group);
    if (at >= 0)
        groups.RemoveAt(at);
    delete group;
    if (!cancelled)
        HarloUser().ShowMessage(kImportFailed);
    return false;
}

// Walks the layers of each named worksheet and collects them by part and material. A part or
// material is created when first met and found again later, so a material used in three layers
// becomes one entry with three layer records. Failure and cancel leave by exception, and the
// caller discards the group.
void CMakeL6Results::ReadQuillWorksheets(CQuillWrapper& quill, CTakPartsGroup& group, const QStringList& names)
{
    CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressRange(progress, 0, int(names.size()), 1);
    SetProgressMessage(progress, kImporting, false);
    SetProgressSubMessage(progress, quill.GetProjectPath(), true);
    // Maps the name of a layer database to its number, which gives each new material its type
    // index below.
    CNameIntMap kinds;
    quill.GetDefaultLayerDatabases(&kinds);
    for (const QString& name : names) {
        // Between worksheets the window draws and its Cancel is heard.
        if (CheckProgressCanceled(progress))
            throw ImportCancelled();
        const long sheetIndex = quill.FindWorksheet(name);
        // A name without a worksheet is skipped, but a worksheet that exists and cannot be read
        // ends the whole import.
        if (sheetIndex < 0)
            continue;
        CQuillWorksheet sheet;
        if (!quill.GetWorksheet(sheetIndex, sheet))
            throw CHarloUserException();
        SetProgressStatus(progress, quill.GetWorksheetPartName(sheetIndex), true);
        for (long i = 0; i < sheet.GetLayerCount(); ++i) {
            const QString partNo = sheet.GetLayerPartNo(i);
            const QString materialNo = sheet.GetLayerMaterialNo(i);
            // A layer without a part or material number cannot be matched to any record, so it is
            // left out.
            if (partNo.isEmpty() || materialNo.isEmpty())
                continue;
            CTakPart* part = group.FindPart(partNo);
            if (!part) {
                part = new CTakPart(&group);
                part->SetPart(partNo, quill.GetDatabasePartName(partNo));
                // CL6PartsInfoDoc treats a lock number above 0 as locked and then hides the
                // material names.
                part->SetLockNumber(int(quill.GetDatabaseLockNo(partNo)));
            }
            auto* material = dynamic_cast<CTakPartMaterial*>(part->FindChildById(materialNo));
            if (!material) {
                CQuillLayerMaterial record;
                // Without a database record the layer is left out, though its part stays in the
                // group.
                if (!quill.GetLayerMaterial(partNo, materialNo, &record))
                    continue;
                material = new CTakPartMaterial(part);
                material->SetInt2(1);
                material->SetLabels(record.items[0], record.items[1], record.items[2]);
                material->SetTypeName(record.items[3]);
                material->SetTypeIndex(kinds.Lookup(record.items[3]));
                // Items 4 to 14 fill properties 0 to 10, so the density (property 0) comes from
                // item 4 and the area density (property 6) from item 10. Each number is kept
                // beside its equation text.
                for (int p = 0; p < 11; ++p) {
                    material->GetProperty(p) = CQuillWorksheet::LeadingNumber(record.items[size_t(4 + p)]);
                    material->GetPropertyText(p) = record.itemEquations[size_t(4 + p)];
                }
                // Property 11 is left unset here. The offset drops to 3 to make up for the gap:
                // property 12 takes item 15, the one right after the last item used above, and
                // property 14 takes item 17.
                for (int p = 12; p < 15; ++p) {
                    material->GetProperty(p) = CQuillWorksheet::LeadingNumber(record.items[size_t(3 + p)]);
                    material->GetPropertyText(p) = record.itemEquations[size_t(3 + p)];
                }
            }
            // Runs for known materials as well as new ones, so each use is recorded with its
            // worksheet, position, side, thickness and area.
            material->AddLayer(int(sheetIndex), int(i), sheet.IsLayerBackSide(i) ? 1 : 0, sheet.GetLayerThickness(i),
                               sheet.GetLayerArea(i));
        }
        StepProgress(progress);
    }
    scope.Close();
}

QString CMakeL6Results::TdistFilePath(const QString& workFolder, const QString& quillProject,
                                      const QString& worksheetPart)
{
    // With the folder C:/w and the cleaned names door and floor the path is C:/w/door_floor.txt.
    // Both names go through SafeFolderName because they become part of a file name.
    return workFolder + QLatin1Char('/') + CFlatSampleData::SafeFolderName(GetPathTitle(quillProject)) +
           QLatin1Char('_') + CFlatSampleData::SafeFolderName(worksheetPart) + QStringLiteral(".txt");
}

QString CMakeL6Results::GetTdistFile(int slot, int row)
{
    const CHarloModelData* model = GetModel(slot);
    const QString project = GetQuillProjectPath(slot);
    if (project.isEmpty()) {
        HarloUser().ShowMessage(kNoQuillProject.arg(model ? model->GetName() : QString()));
        return {};
    }
    // The name is fetched only as a test; GetModelPartName has already told the user when it is
    // empty.
    if (GetModelPartName(slot, row).isEmpty())
        return {};
    return ExportTdistFile(slot, project, row);
}

QString CMakeL6Results::ExportTdistFile(int slot, const QString& projectPath, int row)
{
    const CHarloModelData* model = GetModel(slot);
    const CHarloSystem* system = GetSystem(slot);
    const QString modelName = model ? model->GetName() : QString();
    if (!system || !system->GetMirelData()) {
        HarloUser().ShowMessage(kNotCalculated.arg(system ? system->GetName() : QString(), modelName));
        return {};
    }
    const QString worksheetPart = GetMainWorksheetPart(slot, row);
    if (worksheetPart.isEmpty()) {
        HarloUser().ShowMessage(kPartNotInSystem.arg(GetModelPartName(slot, row), modelName));
        return {};
    }
    QString path;
    try {
        path = TdistFilePath(GetWorkFolder(0), projectPath, worksheetPart);
    } catch (const CHarloUserException&) {
        // Without a work folder there is no path to name in a message, so the result is just
        // empty.
        return {};
    }
    // A file older than the post-processor project would show thicknesses that are gone.
    const QFileInfo file(path);
    const QFileInfo source(projectPath);
    // An existing file is reused unless the project file is there and was changed later. Equal
    // times count as up to date, and a project file that is gone leaves the old export in use.
    if (file.isFile() && !(source.exists() && source.lastModified() > file.lastModified()))
        return path;
    // Declared only after the reuse test, so returning an existing file does not quit the
    // post-processor. From here on every return quits it, on failure after the message has been
    // shown.
    QuitQuillOnExit quit;
    try {
        if (!QuillAccess().open)
            throw CHarloUserException();
        CQuillWrapper& quill = QuillAccess().open(projectPath);
        const long sheet = quill.FindWorksheet(worksheetPart);
        // A reported success is not enough: the file must also be on disk, because the caller will
        // read it from the returned path.
        if (sheet >= 0 && quill.ExportTDist(path, sheet) && QFileInfo::exists(path))
            return path;
    } catch (const std::exception&) {
    }
    // Reached by a missing worksheet, a failed export and a caught exception alike, so all of them
    // end in one message and an empty path.
    HarloUser().ShowMessage(kExportFailed.arg(path));
    return {};
}
