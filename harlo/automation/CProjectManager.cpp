/*
 * Fills a design project's models from the running model program or from Fennic, and keeps target
 * cavity, source cavity and SYSTEM data in step across those models. An import reads the subsystem
 * lists first, because cavity faces, parts groups and part lists store positions in them; the
 * parts groups need the faces as well. From one model to another a cavity is carried by its mapped
 * name, as the same position may mean a different cavity there. Errors raised by the other
 * programs during an import are shown to the user here and turned into a false result. System
 * definition files, input power files and name mapping are handed to helper classes.
 */
#include "automation/CProjectManager.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/CInputPowerFile.h"
#include "automation/CNameMapping.h"
#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "automation/CRevoSEAData.h"
#include "automation/CSystemDefFile.h"
#include "automation/CZoCOM_Leak.h"
#include "automation/CZoCOM_Trim.h"
#include "automation/CZoCOM_TrimDB.h"
#include "automation/CZoCOM_TrimFace.h"
#include "automation/CZoCOM_TrimLayer.h"
#include "automation/CZoCOM_Trims.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocumentContext.h"
#include "core/IHarloUserInteraction.h"
#include "element/CMElementGuard.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "element/CZoSubsystemTable.h"
#include "framework/CFennicWrapper.h"
#include "gfx/CGfxCalc.h"
#include "gfx/CNumberText.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

const QString CProjectManager::kFennicDialogTitle = QStringLiteral("Select a Fennic project file");
const QString CProjectManager::kFennicFilter = QStringLiteral("Fennic project file (*.fnpj)|*.fnpj||");

namespace {

// The texts this class shows (string ids of the design program where it has them).
namespace Str {
const char* const ImportingHsea = "Importing HSEA Model Data [%1]...";
const char* const ImportingParts = "Importing Model Parts Data...";
const char* const ErrSubsystemInfo = "ERR:updateSubsystemInfo\n%1";
const char* const ErrCavityFaceInfo = "ERR:updateCavityFaceInfo\n%1";
const char* const NoExpData2179 = "The following subsystems  have no experimental energy data to the target cavity.\n"
                                  "Would you like to remove them from the input subsystems list?";
const char* const NoInputs2230 = "There are not any input subsystems.";
const char* const SelectFennicModel2162 = "Select a model on Fennic, and then click [OK] button.";
const char* const ImportFennicModel2163 = "Would you like to import the [%1] model of Fennic?";
const char* const FennicExportFailed = "Failed to export the [%1] model!";
const char* const FileNotFound2137 = "File is not found.\n[%1]";
} // namespace Str

// The two values serve twice: as the index of a model's subsystem list and as the type number that
// UpdateSubsystemInfo compares with the answer of GetSubsystemType. Changing one would break the
// other use.
constexpr int kPlates = 1;
constexpr int kCavities = 2;
// The three part lists of a model.
constexpr int kLayerParts = 0;
constexpr int kLeakParts = 1;
constexpr int kDampingParts = 2;

// One loader shared by the whole process. Being a static inside a function it is built on first
// use, so SetPartsLoader can be called at any time during start-up. It is empty until then, and
// ImportModelParts counts an empty loader as a failed load.
CProjectManager::PartsLoader& Loader()
{
    static CProjectManager::PartsLoader loader;
    return loader;
}

// Picks one of the two lists that hold the parts of SYSTEMs: 1 for structural, 2 for acoustic.
// List 0 holds the parts groups read from the trim database and is rebuilt by UpdatePartsGroups.
int PartsListOf(int kind)
{
    return IsStructuralKind(kind) ? 1 : 2;
}

int NameListOfSystems(int kind)
{
    return IsStructuralKind(kind) ? CNameMapping::kStructuralSystems : CNameMapping::kAcousticSystems;
}

// Keeps the array free of duplicates and in the order of first appearance. The search is linear,
// which suits the short index lists of a SYSTEM.
void AddOnce(CZoArray<int>& array, int value)
{
    if (array.Find(value) < 0)
        array.Add(value);
}

// Copies the names out of the records, so the result stays usable after the list has been emptied.
// UpdateSubsystemInfo depends on this to find where an old position went.
QStringList NamesOf(const TagSubsystemList& list)
{
    QStringList names;
    for (int i = 0; i < list.GetSize(); ++i)
        names.append(list.GetAt(i)->strName);
    return names;
}

// An index of the old list, moved to the position its name has in the rebuilt list; -1 when
// the name is gone.
int Remap(int index, const QStringList& oldNames, const CHarloModelData& model, int list)
{
    // Example: with old names A, B, C and a rebuilt list C, A, index 2 stands for C and becomes 0,
    // while index 1 stands for B and becomes -1. An index outside the old names gives -1 too.
    if (index < 0 || index >= oldNames.size())
        return -1;
    return model.FindSubsystem(oldNames.at(index), list);
}

void RemapArray(CZoArray<int>& array, const QStringList& oldNames, const CHarloModelData& model, int list)
{
    // Builds the new array aside, because the old one is being walked. An index whose name is gone
    // is dropped, so the array can come out shorter but holds no -1.
    CZoArray<int> out;
    for (int index : array) {
        const int moved = Remap(index, oldNames, model, list);
        if (moved >= 0)
            out.Add(moved);
    }
    array = out;
}

// The record of `key` in a part list, made at the end when absent.
TAG_ETLPARTS* PartRecord(TagEtlPartsList& list, const QString& first, const QString& key)
{
    // The key alone decides whether a record matches. The first text is stored when the record is
    // made and is not compared or changed afterwards, so later finds with the same key join the
    // record that is there.
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list.GetAt(i)->strText2 == key)
            return list.GetAt(i);
    }
    auto* record = new TAG_ETLPARTS;
    record->strText1 = first;
    record->strText2 = key;
    list.Add(record);
    return record;
}

void AddOccurrence(TAG_ETLPARTS* record, int plate, int item, int trim, int cavity)
{
    // The arrays run in parallel: position i of the four together describes one place where the
    // part occurs. For item 0 of trim 1 on plate 4 towards cavity 2 they receive 4, 0, 1 and 2. A
    // value added to one must be matched in the others.
    record->arrays[0].Add(plate);
    record->arrays[1].Add(item);
    record->arrays[2].Add(trim);
    record->arrays[3].Add(cavity);
}

// A layer counts when its type text has a first and a second token: (type, key).
bool LayerKey(const CZoCOM_TrimLayer& layer, QString& first, QString& key)
{
    QString t3, t4, t5;
    // Five tokens are asked for and the last three are dropped. A layer lacking either of the
    // first two is passed over by AddLayerOccurrence without a message.
    layer.GetTypeTokens(&first, &key, &t3, &t4, &t5);
    return !first.isEmpty() && !key.isEmpty();
}

void AddLayerOccurrence(TagEtlPartsList& list, const CZoCOM_TrimLayer& layer, int plate, int item,
                        int trim, int cavity)
{
    QString first, key;
    if (LayerKey(layer, first, key))
        AddOccurrence(PartRecord(list, first, key), plate, item, trim, cavity);
}

// The subsystem table of a remote SEA data set, read once so the per-name lookups stay local.
void ReadDataSetTable(const CZoCOMObject& data, CZoSubsystemTable& table)
{
    // Cleared before the checks, so a data set that gives no table leaves an empty one instead of
    // names from an earlier read. Names are added in the order of the remote collection, and
    // nTableIndex of a subsystem is later looked up in that order.
    table.Clear();
    if (!data.HasDispatch())
        return;
    CDispatch list = data.GetDispatch().GetDispatch(QStringLiteral("SubsystemTable"));
    if (!list.GetIDispatch())
        return;
    const long n = list.GetLong(QStringLiteral("Count"));
    CDispParams at(1);
    for (long i = 0; i < n; ++i) {
        at.SetLong(0, i);
        table.Add(list.GetString(QStringLiteral("Item"), &at));
    }
}

// The names of the columns of a remote vector function.
QStringList ReadFunctionSubsystems(const CDispatch& func)
{
    QStringList names;
    CDispatch f = func;
    const long n = f.GetLong(QStringLiteral("GetSubsystemCount"));
    CDispParams at(1);
    for (long i = 0; i < n; ++i) {
        at.SetLong(0, i);
        names.append(f.CallString(QStringLiteral("GetSubsystem"), &at));
    }
    return names;
}

// Domain type, first and last band centre of a remote SEA data set (an array of three
// numbers); false when the model program gave no usable answer.
bool ReadFreqInfo(const CZoCOMObject& data, int& domain, double& first, double& last)
{
    if (!data.HasDispatch())
        return false;
    // The answer can arrive as an array of doubles, which is read as a whole, or as a list of
    // variants, which is converted one by one. One entry that is no number makes the whole answer
    // unusable.
    const QVariant info = data.GetDispatch().CallVariant(QStringLiteral("GetFreqInfo"));
    QList<double> values;
    if (CAutoVariant::VarTypeOf(info) == VARTYPE(VT_ARRAY | VT_R8)) {
        values = info.value<QList<double>>();
    } else {
        for (const QVariant& v : info.toList()) {
            bool ok = false;
            values.append(v.toDouble(&ok));
            if (!ok)
                return false;
        }
    }
    // The range test on the first value is written as a negated "inside" test so that NaN fails it
    // too; it also keeps the conversion to int within range. The two band centres must be finite,
    // positive and in rising or equal order. An answer of 1, 100, 8000 passes, while 1, 8000, 100
    // does not. The output arguments may already be set when false is returned, so the caller must
    // look at the result first.
    if (values.size() < 3 || !(values.at(0) >= 0.0 && values.at(0) < 100.0) || !std::isfinite(values.at(1))
        || !std::isfinite(values.at(2)))
        return false;
    domain = int(values.at(0));
    first = values.at(1);
    last = values.at(2);
    return domain >= 0 && first > 0.0 && last >= first;
}

bool HasInput(const TagSubsystemList& list)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list.GetAt(i)->nInput)
            return true;
    }
    return false;
}

// Byte order of the names, as the parts groups are kept sorted.
bool SortsAfter(const QString& a, const QString& b)
{
    // Comparing the encoded bytes makes the order independent of the language settings: "B" comes
    // before "a", since capital letters have the lower codes.
    return a.toUtf8() > b.toUtf8();
}

} // namespace

// Hands back the loader that was in place, so a caller who installs one for a while can restore it
// with a second call.
CProjectManager::PartsLoader CProjectManager::SetPartsLoader(PartsLoader loader)
{
    PartsLoader old = std::move(Loader());
    Loader() = std::move(loader);
    return old;
}

// Takes whatever document is current at this moment; a later change of the current document does
// not reach this object. Without a document the project is null, and Model() then gives null for
// any index.
CProjectManager::CProjectManager()
    : m_pDocument(GetCurrentHarloDocument()), m_pProject(m_pDocument ? m_pDocument->GetProject() : nullptr)
{
}

CProjectManager::CProjectManager(CHarloProject* project, IHarloDocumentContext* document)
    : m_pDocument(document), m_pProject(project)
{
}

// The wait cursor of the original ends here; a headless design has none to end.
CProjectManager::~CProjectManager() = default;

CHarloModelData* CProjectManager::Model(int i) const
{
    return m_pProject ? m_pProject->GetModel(i) : nullptr;
}

// ---------------------------------------------------------------- import from the model program

bool CProjectManager::ImportHSEAModelData(int model, CRevoManager& manager)
{
    CHarloModelData* data = Model(model);
    if (!data)
        return false;
    const CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressMessage(progress, QString::fromLatin1(Str::ImportingHsea).arg(data->GetName()), true);
    try {
        manager.GetRevoWrapper(true, false);

        // The bands are replaced before anything else is read, and they stay replaced if a later
        // step fails.
        CRevoASEAData asea;
        manager.GetASEAData(&asea);
        int domain = 0;
        double first = 0.0, last = 0.0;
        // Without an answer the model keeps the bands it has rather than a table of nothing.
        if (ReadFreqInfo(asea, domain, first, last)) {
            data->CreateOctaveManager(domain, first, last);
            // The project borrows model 1's table: it must not keep the one just replaced,
            // whatever comes of the rest of the import.
            m_pProject->RefreshFreqBands();
        }

        QStringList lacking;
        // The order of these four steps is fixed. UpdateSubsystemInfo gives plates and cavities
        // their positions, UpdateCavityFaceInfo records which cavities a plate lies between,
        // UpdatePartsGroups uses both to find the cavity behind a plate, and ImportPartLists
        // stores plate and cavity positions. The first false ends the import.
        if (!UpdateSubsystemInfo(*data, manager, &lacking))
            return false;
        if (!UpdateCavityFaceInfo(*data, manager))
            return false;
        if (!UpdatePartsGroups(*data, manager))
            return false;
        if (!ImportPartLists(*data, manager))
            return false;

        // Both SYSTEM groups get the addresses of the model's own two lists. The lists are emptied
        // and refilled in place during an import, not exchanged for new ones.
        for (int kind : {kHarloKindStructural, kHarloKindAcoustic}) {
            if (CHarloSystemGroup* group = data->GetSystemGroup(kind)) {
                group->SetSubsystemList(kPlates, &data->GetSubsystemList(kPlates));
                group->SetSubsystemList(kCavities, &data->GetSubsystemList(kCavities));
            }
        }

        CRevoModelProject project;
        if (CRevoProject* link = data->GetLink(); link && manager.GetModelProject(&project))
            link->SetModelProjectName(project.GetName());

        // The question about inputs comes last, when the lists are complete, so that the user's
        // answer changes the flags of the new records.
        return ConfirmInputSubsystems(*data, lacking);
    } catch (const CHarloUserException&) {
        return false; // the user has been told
    } catch (const COleDispatchException& e) {
        HarloUser().ShowMessage(e.m_strDescription);
        return false;
    } catch (const COleException& e) {
        // The model program ended or stopped answering: nothing of it may pass for data.
        HarloUser().ShowMessage(e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText);
        return false;
    }
}

bool CProjectManager::UpdateSubsystemInfo(CHarloModelData& model, CRevoManager& manager, QStringList* lacking)
{
    try {
        CRevoModelProject base;
        if (!manager.GetModelProject(&base, 0))
            return false;
        CRevoHSEAData baseHsea;
        base.GetHSEAData(&baseHsea);

        // One pass over the collection, one type request per name.
        QStringList all;
        base.GetSubsystemList(0, &all);
        QStringList plates, cavities;
        // Names are sorted into two lists by type; a subsystem of another type is left out of the
        // model. The order of the model program is kept within each list, and that order becomes
        // the position other data refers to.
        for (const QString& name : all) {
            const long type = base.GetSubsystemType(name);
            if (type == kPlates)
                plates.append(name);
            else if (type == kCavities)
                cavities.append(name);
        }

        CRevoASEAData asea;
        manager.GetASEAData(&asea);
        CZoSubsystemTable table;
        ReadDataSetTable(asea, table);

        // The old names must be saved before the lists are emptied below. They are the sole link
        // from stored positions to the subsystems they stood for.
        const QStringList oldPlates = NamesOf(model.GetSubsystemList(kPlates));
        const QStringList oldCavities = NamesOf(model.GetSubsystemList(kCavities));
        TagSubsystemList& plateList = model.GetSubsystemList(kPlates);
        TagSubsystemList& cavityList = model.GetSubsystemList(kCavities);
        plateList.RemoveAll();
        cavityList.RemoveAll();
        // Each record joins its list before the model program is asked about it, so a call
        // that throws leaves nothing unowned.
        for (const QString& name : plates) {
            auto* s = new TAG_SUBSYSTEM;
            plateList.Add(s);
            s->strName = name;
            // The data set's table names a plate with "-F" at the end and a cavity with "-". A
            // plate "Door" is looked up as "Door-F", a cavity "Cabin" as "Cabin-", so a plate and
            // a cavity of the same name stay apart.
            s->nTableIndex = table.GetIndex(name + QStringLiteral("-F"));
            s->dMassOrVolume = base.GetPlateMass(name);
            s->dArea = base.GetPlateArea(name);
        }
        for (const QString& name : cavities) {
            auto* s = new TAG_SUBSYSTEM;
            cavityList.Add(s);
            s->strName = name;
            s->nTableIndex = table.GetIndex(name + QStringLiteral("-"));
            s->dMassOrVolume = base.GetCavityVolume(name);
            s->dArea = base.GetCavitySurfaceArea(name);
        }

        const CRevoProject* link = model.GetLink();
        const QString target = link ? link->GetMainTargetCavity() : QString();
        CRevoWrapper& wrapper = manager.GetRevoWrapper(true, false);
        // Runs after both lists are filled. The input flag is taken afresh from the model program,
        // so an input the user removed in an earlier import is set again if the program still
        // counts it as one. For inputs, the names without usable measured ratios to the target are
        // gathered for ConfirmInputSubsystems.
        for (TagSubsystemList* list : {&plateList, &cavityList}) {
            for (int i = 0; i < list->GetSize(); ++i) {
                TAG_SUBSYSTEM* s = list->GetAt(i);
                s->nInput = wrapper.IsInputSubsystem(s->strName) ? 1 : 0;
                if (!s->nInput || !lacking)
                    continue;
                QList<double> ratios;
                bool read = false;
                // This inner handler keeps one refused request from reaching the handler of the
                // whole method, which would end the update with an error message. A refusal just
                // puts the subsystem on the lacking list.
                try {
                    read = baseHsea.HasDispatch() && baseHsea.GetExpErArray(s->strName, target, &ratios);
                } catch (const COleDispatchException&) {
                    read = false; // refused by the model program: no ratios to the target
                }
                // A single band with a ratio of exactly 0.0 is enough to put the subsystem on the
                // list, even if the other bands have values.
                if (!read || ratios.contains(0.0))
                    lacking->append(s->strName);
            }
        }

        // Parts the user made keep their subsystems by name, not by a position that may now
        // belong to another subsystem; so do the target and source cavity.
        for (int kind : {1, 2}) {
            // Lists 1 and 2 hold the parts of SYSTEMs and survive the import, so their indices
            // must be moved. List 0 is left alone here because UpdatePartsGroups rebuilds it.
            TagPartsGroupList& parts = model.GetPartsGroupList(kind);
            for (int p = 0; p < parts.GetSize(); ++p) {
                TAG_PARTSGROUP* part = parts.GetAt(p);
                // With no old names there is nothing to translate from: Remap would give -1 for
                // each index and RemapArray would empty the array. The stored indices are
                // therefore left as they are.
                if (!oldPlates.isEmpty())
                    RemapArray(part->plates, oldPlates, model, kPlates);
                if (!oldCavities.isEmpty()) {
                    RemapArray(part->cavities1, oldCavities, model, kCavities);
                    RemapArray(part->cavities2, oldCavities, model, kCavities);
                }
            }
        }
        if (!oldCavities.isEmpty()) {
            // A negative value means that no cavity is chosen and stays so. A chosen cavity whose
            // name is gone becomes -1 through Remap.
            if (model.GetTargetCavity() >= 0)
                model.SetTargetCavity(Remap(model.GetTargetCavity(), oldCavities, model, kCavities));
            if (model.GetSourceCavity() >= 0)
                model.SetSourceCavity(Remap(model.GetSourceCavity(), oldCavities, model, kCavities));
        }
        return true;
    } catch (const COleDispatchException& e) {
        HarloUser().ShowMessage(QString::fromLatin1(Str::ErrSubsystemInfo).arg(e.m_strDescription));
        return false;
    }
}

bool CProjectManager::UpdateCavityFaceInfo(CHarloModelData& model, CRevoManager& manager)
{
    try {
        TagCavityFaceList& faces = model.GetCavityFaceList();
        faces.RemoveAll();
        CRevoASEAData asea;
        manager.GetASEAData(&asea);
        // No data set is not an error at this point: the face list is left empty and the caller
        // goes on.
        if (!asea.HasDispatch())
            return true;
        const TagSubsystemList& cavities = model.GetSubsystemList(kCavities);
        for (int i = 0; i < cavities.GetSize(); ++i) {
            CZoCOMObject func;
            if (!asea.GetCavityIDlfData(cavities.GetAt(i)->strName, &func))
                continue;
            for (const QString& name : ReadFunctionSubsystems(func.GetDispatch())) {
                const int plate = model.FindSubsystem(name, kPlates);
                if (plate < 0)
                    continue;
                // The first cavity that names a plate makes the face record, the next one fills in
                // its other side. If cavity 0 and cavity 3 both name plate 5, the record ends as
                // face 5 with cavities 0 and 3. A plate named by one cavity keeps -1 as its second
                // side, which later code reads as nothing behind it.
                if (TAG_CAVITYFACE* face = ::FindCavityFace(plate, faces)) {
                    face->nCavity2 = i;
                } else {
                    auto* f = new TAG_CAVITYFACE;
                    f->nFaceIndex = plate;
                    f->nCavity1 = i;
                    f->nCavity2 = -1;
                    f->nFlag = 0;
                    faces.Add(f);
                }
            }
        }
        return true;
    } catch (const COleDispatchException& e) {
        HarloUser().ShowMessage(QString::fromLatin1(Str::ErrCavityFaceInfo).arg(e.m_strDescription));
        return false;
    }
}

bool CProjectManager::UpdatePartsGroups(CHarloModelData& model, CRevoManager& manager)
{
    CRevoASEAData asea;
    manager.GetASEAData(&asea);
    CZoCOM_TrimDB db;
    if (!asea.HasDispatch() || !asea.GetTrimDatabase(&db))
        return false;
    // The work is in the overload that takes the database, so it can run on a database obtained in
    // another way. That overload expects the subsystem and cavity face lists of the model to be up
    // to date.
    UpdatePartsGroups(model, db);
    return true;
}

void CProjectManager::UpdatePartsGroups(CHarloModelData& model, const CZoCOM_TrimDB& db)
{
    TagPartsGroupList& groups = model.GetPartsGroupList(0);
    groups.RemoveAll();
    const TagCavityFaceList& faces = model.GetCavityFaceList();
    const long count = db.GetPartsGroupCount();
    for (long g = 0; g < count; ++g) {
        // The unique_ptr owns the record while the database is being asked, so an exception in one
        // of those calls leaks nothing. Ownership passes to the list with release() at the
        // insertion.
        auto record = std::make_unique<TAG_PARTSGROUP>();
        record->nSourceFlag = 0;
        record->strNumber = db.GetPartsGroupNo(g);
        record->strName = db.GetPartsGroupName(g);
        // Keeps the group's number in the database. It differs from the position in this list as
        // soon as sorting by name moves the group.
        record->nIndex = int(g);

        CZoSubsystemTable plates;
        db.GetPartsGroupPlateList(g, &plates);
        for (const QString& name : plates.Names()) {
            const int p = model.FindSubsystem(name, kPlates);
            if (p >= 0)
                record->plates.Add(p);
        }
        CZoSubsystemTable front;
        db.GetPartsGroupFrontCavityList(g, &front);
        // Unlike an unknown plate, a front cavity the model lacks is stored as -1. Code that reads
        // cavities1 has to skip negative entries, as the tests for the faces below and
        // GetSystemSubsystemIndices do.
        for (const QString& name : front.Names())
            record->cavities1.Add(model.FindSubsystem(name, kCavities));

        // The cavity behind each plate: the face's other cavity when one side is in front.
        for (int p : record->plates) {
            const TAG_CAVITYFACE* face = ::FindCavityFace(p, faces);
            if (!face)
                continue;
            // The test for >= 0 is needed because cavities1 may contain -1: an open side of a
            // face, also -1, would otherwise be found there and count as a front cavity.
            const bool firstInFront = face->nCavity1 >= 0 && record->cavities1.Find(face->nCavity1) >= 0;
            const bool secondInFront = face->nCavity2 >= 0 && record->cavities1.Find(face->nCavity2) >= 0;
            // Example for a face between cavities 0 and 3: with 3 in front the back is 0, with 0
            // in front it is 3, and with both in front it is the second, 3. If neither is in
            // front, or the other side is open, back stays -1 and nothing is added. Several plates
            // with the same cavity behind them add it once.
            int back = -1;
            if (!firstInFront && secondInFront)
                back = face->nCavity1;
            else if (firstInFront)
                back = face->nCavity2;
            if (back >= 0)
                AddOnce(record->cavities2, back);
        }

        // Insertion keeps the list sorted by name. The search stops at the first name that sorts
        // strictly after the new one, so groups of equal name keep their database order, and a
        // name that sorts last goes to the end.
        int at = groups.GetSize();
        for (int i = 0; i < groups.GetSize(); ++i) {
            if (SortsAfter(groups.GetAt(i)->strName, record->strName)) {
                at = i;
                break;
            }
        }
        groups.InsertAt(at, record.release());
    }
}

bool CProjectManager::ImportPartLists(CHarloModelData& model, CRevoManager& manager)
{
    // The lists are emptied before the database is requested, so when it cannot be had the model
    // shows no parts instead of those of an earlier import.
    for (int list : {kLayerParts, kLeakParts, kDampingParts})
        model.GetEtlPartsList(list).RemoveAll();
    CZoCOM_TrimDB db;
    if (!manager.GetTrimDatabase(&db))
        return false;
    ImportPartLists(model, db);
    return true;
}

void CProjectManager::ImportPartLists(CHarloModelData& model, const CZoCOM_TrimDB& db)
{
    TagEtlPartsList& layers = model.GetEtlPartsList(kLayerParts);
    TagEtlPartsList& leaks = model.GetEtlPartsList(kLeakParts);
    TagEtlPartsList& damping = model.GetEtlPartsList(kDampingParts);
    // Repeated here because this overload can be called on its own; PartRecord adds to what it
    // finds, and old occurrences would otherwise be counted again.
    layers.RemoveAll();
    leaks.RemoveAll();
    damping.RemoveAll();

    const TagSubsystemList& plates = model.GetSubsystemList(kPlates);
    for (int p = 0; p < plates.GetSize(); ++p) {
        CZoCOM_Trims trims;
        if (!db.GetTrims(plates.GetAt(p)->strName, &trims))
            continue;

        const long leakCount = trims.GetLeakCount();
        for (long i = 0; i < leakCount; ++i) {
            CZoCOM_Leak leak;
            if (!trims.GetLeak(i, &leak))
                continue;
            // The leak's name is the key, so leaks of one name on several plates share a record
            // with one occurrence for each. The first text stays empty, as a leak has no type.
            TAG_ETLPARTS* record = PartRecord(leaks, QString(), leak.GetName());
            // A leak belongs to the shell: no trim entry.
            record->arrays[0].Add(p);
            record->arrays[1].Add(int(i));
            record->arrays[3].Add(-1);
        }

        const long shellDamping = trims.GetDampingLayerCount();
        for (long i = 0; i < shellDamping; ++i) {
            CZoCOM_TrimLayer layer;
            // Damping on the shell itself has no trim and no cavity; both are stored as -1. This
            // keeps the four arrays of a damping record equally long, whether the layer came from
            // the shell or from a trim.
            if (trims.GetDampingLayer(i, &layer))
                AddLayerOccurrence(damping, layer, p, int(i), -1, -1);
        }

        // Each face towards a cavity of the model, with its trims.
        struct Face {
            CZoCOM_TrimFace proxy;
            int cavity = -1;
        };
        Face faces[2];
        // A side without a trim face, or one towards a cavity the model does not know, keeps
        // cavity at -1 and is skipped when the layers are collected.
        for (long f = 0; f < 2; ++f) {
            if (trims.GetTrimFace(f, &faces[f].proxy))
                faces[f].cavity = model.FindSubsystem(faces[f].proxy.GetCavity(), kCavities);
        }
        // Damping layers of both faces first, then the other layers.
        const auto collect = [&](auto& target, long (CZoCOM_Trim::*count)() const,
                                 bool (CZoCOM_Trim::*get)(long, CZoCOM_TrimLayer*) const) {
            // Walks both faces, their trims and the layers of each trim. The two member pointers
            // choose which kind of layer is counted and fetched, so one walk serves both calls
            // below. Position numbers of trims and layers are those of the database, and an entry
            // that cannot be fetched leaves a gap without shifting the rest.
            for (const Face& face : faces) {
                if (face.cavity < 0)
                    continue;
                const long trimCount = face.proxy.GetTrimCount();
                for (long t = 0; t < trimCount; ++t) {
                    CZoCOM_Trim trim;
                    if (!face.proxy.GetTrim(t, &trim))
                        continue;
                    const long n = (trim.*count)();
                    for (long i = 0; i < n; ++i) {
                        CZoCOM_TrimLayer layer;
                        if ((trim.*get)(i, &layer))
                            AddLayerOccurrence(target, layer, p, int(i), int(t), face.cavity);
                    }
                }
            }
        };
        collect(damping, &CZoCOM_Trim::GetDampingLayerCount, &CZoCOM_Trim::GetDampingLayer);
        collect(layers, &CZoCOM_Trim::GetLayerCount, &CZoCOM_Trim::GetLayer);
    }
}

bool CProjectManager::ConfirmInputSubsystems(CHarloModelData& model, const QStringList& lacking)
{
    // Without lacking names there is nothing to ask, and the import succeeds even when the model
    // has no input at all.
    if (lacking.isEmpty())
        return true;
    QString text = QString::fromLatin1(Str::NoExpData2179);
    for (const QString& name : lacking)
        text += QStringLiteral("\n[%1]").arg(name);
    // Any answer but Yes keeps the inputs as they are and lets the import succeed.
    if (HarloUser().AskYesNo(text) != IHarloUserInteraction::Answer::Yes)
        return true;
    for (const QString& name : lacking) {
        // Plates are searched before cavities, and the search ends at the first hit, so a name
        // found in both lists loses its flag on the plate.
        for (int list : {kPlates, kCavities}) {
            if (TAG_SUBSYSTEM* s = model.GetSubsystemList(list).GetAt(model.FindSubsystem(name, list))) {
                s->nInput = 0;
                break;
            }
        }
    }
    // One remaining input in either list is enough. If the removal left none, the user is told and
    // the false result makes ImportHSEAModelData report failure.
    if (HasInput(model.GetSubsystemList(kPlates)) || HasInput(model.GetSubsystemList(kCavities)))
        return true;
    HarloUser().ShowMessage(QString::fromLatin1(Str::NoInputs2230));
    return false;
}

void CProjectManager::ImportModelParts(int model, bool force)
{
    CHarloModelData* data = Model(model);
    if (!data)
        return;
    CHarloSystemGroup* groups[2] = {data->GetSystemGroup(kHarloKindStructural),
                                    data->GetSystemGroup(kHarloKindAcoustic)};
    // The progress range is the number of enabled SYSTEMs of both kinds, counted once at the
    // start. A missing group counts as zero.
    int total = 0;
    for (CHarloSystemGroup* g : groups)
        total += g ? g->GetEnabledSystemCount() : 0;
    const CProgressDlgScope scope;
    CProgressState* progress = scope.Get();
    SetProgressMessage(progress, QString::fromLatin1(Str::ImportingParts), true);
    SetProgressRange(progress, 0, total, 1);
    // A copy is used, so replacing the loader while a load pumps events does not change the one
    // this import works with.
    const PartsLoader loader = Loader();
    // A load may pump events: the model held by guard ends the import when its project goes.
    const CMElementPtr<CHarloModelData> alive(data);
    for (int k = 0; k < 2 && alive.Get(); ++k) {
        CHarloSystemGroup* group = groups[k];
        if (!group)
            continue;
        const int kind = k == 0 ? kHarloKindStructural : kHarloKindAcoustic;
        // The count is read again in each round instead of being kept, since a load that pumps
        // events could change the group.
        for (int i = 0; i < group->GetEnabledSystemCount(); ++i) {
            CHarloSystem* system = group->GetEnabledSystem(i);
            if (!system)
                continue;
            SetProgressStatus(progress, system->GetName(), true);
            bool ok = false;
            try {
                // The loader does the actual reading; an empty one gives false. Exceptions are
                // turned into false as well, after a message, except for CHarloUserException,
                // whose text the user has already seen.
                ok = loader && loader(model, *data, *system, kind, force);
            } catch (const CHarloUserException&) {
                ok = false;
            } catch (const COleDispatchException& e) {
                HarloUser().ShowMessage(e.m_strDescription);
                ok = false;
            } catch (const COleException& e) {
                HarloUser().ShowMessage(e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText);
                ok = false;
            }
            // Must come before anything else touches the group or the SYSTEM, as they may have
            // gone with the model. The outer loop tests the same guard and ends too.
            if (!alive.Get())
                break;
            StepProgress(progress);
            // A failed load ends the rest of this kind; the SYSTEMs of the other kind are still
            // tried.
            if (!ok)
                break;
        }
    }
}

bool CProjectManager::ImportFennicModel(int model, const QString& projectPath, CFennicWrapper* fennic)
{
    CHarloModelData* data = Model(model);
    if (projectPath.isEmpty() || !data)
        return false;
    std::unique_ptr<CFennicWrapper> own;
    bool ok = false;
    try {
        // A wrapper passed in belongs to the caller and keeps running. Otherwise one is started
        // here, and it becomes the source only when both the connection and the opening of the
        // project succeed. If either fails, fennic stays null and the result is false, but the
        // started wrapper is still ended below.
        if (!fennic) {
            own = std::make_unique<CFennicWrapper>();
            if (own->Connect() && own->OpenProjectFile(projectPath))
                fennic = own.get();
        }
        ok = fennic && TakeFennicModel(*data, *fennic);
    } catch (const COleDispatchException& e) {
        HarloUser().ShowMessage(e.m_strDescription);
        ok = false;
    } catch (const COleException& e) {
        HarloUser().ShowMessage(e.m_strText.isEmpty() ? COleException::DescribeCode(e.m_sc) : e.m_strText);
        ok = false;
    }
    // A sibling started for this import does not outlive it.
    if (own)
        own->Quit();
    return ok;
}

bool CProjectManager::TakeFennicModel(CHarloModelData& data, CFennicWrapper& fennic)
{
    using Answer = IHarloUserInteraction::Answer;
    // The process is read after this box is closed, because the user selects it in Fennic while
    // the box is open. The second question then shows the number that was read, so a wrong
    // selection can be cancelled before anything is exported.
    if (HarloUser().AskOkCancel(QString::fromLatin1(Str::SelectFennicModel2162)) != Answer::Ok)
        return false;
    const long n = fennic.GetWorkingProcessId();
    if (HarloUser().AskOkCancel(QString::fromLatin1(Str::ImportFennicModel2163).arg(n)) != Answer::Ok)
        return false;
    if (!fennic.ExportProcessModel(-1)) {
        HarloUser().ShowMessage(QString::fromLatin1(Str::FennicExportFailed).arg(QString::number(n)));
        return false;
    }

    data.SetID(HarloType::FennicModel);
    SetProgressLevel(&data, 2);
    data.SetSourceType(2);

    const QFileInfo revo(fennic.GetRevoProjectFilePath(0));
    const QDir revoFolder = revo.absoluteDir();
    // The exported copy lies in the Work folder beside the Revo project, with the process number
    // in front of the file name. For process 3 and a project file "Body.x" the path ends in
    // "Work/[3]Body.x". It is this copy that the model is linked to.
    const QString work = revoFolder.filePath(QStringLiteral("Work/[%1]%2").arg(n).arg(revo.fileName()));
    if (!QFileInfo::exists(work)) {
        HarloUser().ShowMessage(QString::fromLatin1(Str::FileNotFound2137).arg(work));
        return false;
    }
    CRevoProject* link = data.GetLink();
    if (!link)
        link = new CRevoProject(&data);
    link->SetProjectFile(work);
    link->SetMainTargetCavity(fennic.GetTargetCavityName());
    // The index is stored one higher than Fennic gives it: its model 0 becomes 1 in the link.
    link->SetModelProjectIndex(int(fennic.GetRevoModelIndex(0)) + 1);
    link->SetModelProjectName(fennic.GetRevoModelName(0));

    const long inputs = fennic.GetInputPowerCount(0);
    CZoStringList files;
    for (long i = 0; i < inputs; ++i) {
        QString path = fennic.GetInputPowerFilePath(0, i);
        // A recorded path may no longer hold, for example after the project folder was moved. The
        // same file name is then tried in the folder of the Revo project, and if that fails too,
        // the message names this second path.
        if (!QFileInfo::exists(path)) {
            path = revoFolder.filePath(QFileInfo(path).fileName());
            if (!QFileInfo::exists(path)) {
                HarloUser().ShowMessage(QString::fromLatin1(Str::FileNotFound2137).arg(path));
                return false;
            }
        }
        files.Add(path);
    }
    // The list is handed over once each file has been found, so a missing file leaves the link's
    // earlier list in place. The data names follow afterwards and use the same index as the files.
    link->SetInputPowerFiles(files);
    for (long i = 0; i < inputs; ++i)
        link->SetInputPowerDataName(int(i), fennic.GetInputPowerDataName(0, i));
    return true;
}

// ---------------------------------------------------------------- target and source

int CProjectManager::MapCavity(int cavity, int m) const
{
    // Translates a cavity position of the default model into one of model m: position to name,
    // name to mapped name, mapped name to position. The result is -1 when the cavity, its mapping
    // or the mapped cavity does not exist. For the default model the position is returned as it
    // came, without a check.
    const CHarloModelData* def = Model(CNameMapping::kDefaultModel);
    const CHarloModelData* model = Model(m);
    if (!def || !model)
        return -1;
    if (m == CNameMapping::kDefaultModel)
        return cavity;
    const TAG_SUBSYSTEM* c = def->GetSubsystemList(kCavities).GetAt(cavity);
    if (!c)
        return -1;
    QString mapped;
    if (!m_pProject->MapName(mapped, m, CNameMapping::kTargetCavities, c->strName))
        return -1;
    return model->FindSubsystem(mapped, kCavities);
}

void CProjectManager::SetTarget(int cavity)
{
    if (!m_pProject)
        return;
    m_pProject->SetTargetModel(cavity);
    CHarloModelData* def = Model(CNameMapping::kDefaultModel);
    if (!def)
        return;
    // The order matters here: the default names must exist before the other models can be mapped
    // to them, and a model's names must be mapped before MapCavity looks one up. A model without a
    // matching cavity gets -1.
    CNameMapping mapping(*m_pProject);
    mapping.BuildDefaultTargetCavityNames(); // only when the list holds no name yet
    def->SetTargetCavity(cavity);
    for (int m = 0; m < m_pProject->GetModelCount(); ++m) {
        if (m == CNameMapping::kDefaultModel)
            continue;
        mapping.MapTargetCavityNames(m);
        Model(m)->SetTargetCavity(MapCavity(cavity, m));
    }
}

void CProjectManager::SetSource(int cavity)
{
    if (!m_pProject)
        return;
    m_pProject->SetCurrentSource(cavity);
    // A negative cavity clears the source in each model and leaves the name mapping untouched.
    if (cavity < 0) {
        for (int m = 0; m < m_pProject->GetModelCount(); ++m)
            Model(m)->SetSourceCavity(-1);
        return;
    }
    CHarloModelData* def = Model(CNameMapping::kDefaultModel);
    if (!def)
        return;
    // Source cavities go through the same list of mapped names as target cavities, which is why
    // the target mapping is built and read here.
    CNameMapping mapping(*m_pProject);
    mapping.BuildDefaultTargetCavityNames();
    def->SetSourceCavity(cavity);
    for (int m = 0; m < m_pProject->GetModelCount(); ++m) {
        if (m == CNameMapping::kDefaultModel)
            continue;
        mapping.MapTargetCavityNames(m);
        Model(m)->SetSourceCavity(MapCavity(cavity, m));
    }
}

void CProjectManager::MapTargetFrom(int cavity, int firstModel)
{
    if (!m_pProject || !Model(CNameMapping::kDefaultModel))
        return;
    CNameMapping mapping(*m_pProject);
    mapping.BuildDefaultTargetCavityNames();
    // Models before firstModel keep their target; a negative firstModel starts at 0. If the
    // default model is in the range it takes the cavity itself, as MapCavity returns the position
    // unchanged for it. Unlike SetTarget, this leaves the project's own target setting alone.
    for (int m = std::max(firstModel, 0); m < m_pProject->GetModelCount(); ++m) {
        if (m != CNameMapping::kDefaultModel)
            mapping.MapTargetCavityNames(m);
        Model(m)->SetTargetCavity(MapCavity(cavity, m));
    }
}

// ---------------------------------------------------------------- SYSTEM membership

void CProjectManager::GetSystemSubsystemIndices(const CHarloModelData* model, const CHarloSystem* system,
                                                CZoArray<int>& plates, CZoArray<int>& cavities, bool excludeInput)
{
    // The outputs are emptied before the checks, so a missing model or SYSTEM gives empty arrays
    // and not the caller's old content.
    plates.RemoveAll();
    cavities.RemoveAll();
    if (!model || !system)
        return;
    const bool structural = system->IsStructural();
    const TagPartsGroupList& parts = model->GetPartsGroupList(structural ? 1 : 2);
    const TagSubsystemList& plateList = model->GetSubsystemList(kPlates);
    // Collects the plates and cavities of the SYSTEM's panels without duplicates: panels with
    // plates 1, 2 and 2, 5 give 1, 2, 5. Panels that no longer have a part are skipped. Input
    // plates are left out on request, but for a structural SYSTEM only; their cavities are still
    // taken.
    for (int index : system->GetPanels()) {
        const TAG_PARTSGROUP* part = parts.GetAt(index);
        if (!part)
            continue;
        for (int p : part->plates) {
            if (structural && excludeInput) {
                const TAG_SUBSYSTEM* s = plateList.GetAt(p);
                if (s && s->nInput)
                    continue;
            }
            if (p >= 0)
                AddOnce(plates, p);
        }
        // A front cavity the model did not know is stored as -1: not a cavity to hand on.
        for (const CZoArray<int>* list : {&part->cavities1, &part->cavities2}) {
            for (int c : *list) {
                if (c >= 0)
                    AddOnce(cavities, c);
            }
        }
    }
}

int CProjectManager::GetSystemPartNames(const CHarloModelData* model, const CHarloSystem* system, QStringList& names)
{
    names.clear();
    CZoArray<int> plates, cavities;
    // Input plates are included here, so a part that touches the SYSTEM through an input plate
    // alone is named as well.
    GetSystemSubsystemIndices(model, system, plates, cavities, false);
    if (!model)
        return 0;
    const TagPartsGroupList& groups = model->GetPartsGroupList(0);
    for (int g = 0; g < groups.GetSize(); ++g) {
        const TAG_PARTSGROUP* group = groups.GetAt(g);
        // Groups without a number, or with one starting with "#UP", are not listed.
        if (group->strNumber.isEmpty() || group->strNumber.startsWith(QStringLiteral("#UP")))
            continue;
        // One shared plate is enough for a group to belong to the SYSTEM, and leaving the loop
        // there gives one entry for each group. The entries are the groups' numbers, in the order
        // of the list, which is sorted by group name.
        for (int p : group->plates) {
            if (plates.Find(p) >= 0) {
                names.append(group->strNumber);
                break;
            }
        }
    }
    return int(names.size());
}

CHarloSystem* CProjectManager::AddPartEntry(CHarloSystemGroup* group, TagPartsGroupList& parts,
                                            const QString& number, const QString& name, int side, int kind,
                                            const CZoArray<int>& plates, const CZoArray<int>& cavities)
{
    // Checked before the parts list is touched, so a missing group leaves no part behind without a
    // SYSTEM.
    if (!group)
        return nullptr;
    // Side 0 gives "Door-L", side 1 gives "Door-R", and any other value keeps "Door". The part and
    // its SYSTEM both get this name.
    const QString finalName = side == 0   ? name + QStringLiteral("-L")
                              : side == 1 ? name + QStringLiteral("-R")
                                          : name;
    int at = -1;
    for (int i = 0; i < parts.GetSize(); ++i) {
        if (parts.GetAt(i)->strName == name) {
            at = i;
            break;
        }
    }
    if (at < 0)
        at = parts.Add(new TAG_PARTSGROUP);
    TAG_PARTSGROUP* part = parts.GetAt(at);
    // Marks the entry apart from the groups read from the trim database, which carry 0. Its nIndex
    // is its own position in this list.
    part->nSourceFlag = 1;
    part->strNumber = number;
    part->strName = finalName;
    part->nIndex = at;
    part->plates = plates;
    part->cavities1 = cavities;
    part->cavities2.RemoveAll();

    // The SYSTEM refers to its part by position through AddPanel, so positions in the parts list
    // must stay valid as long as the SYSTEM uses them.
    auto* system = dynamic_cast<CHarloSystem*>(group->AddSystem(finalName, kind));
    if (system)
        system->AddPanel(at);
    return system;
}

double CProjectManager::GetBandAverage(const CZoFunc* func, int first, int last)
{
    // Returns 0.0 when no band has a value, which a caller cannot tell from a true mean of 0.
    // Where that difference matters, FindBandAverage gives the no-data mark instead.
    const double mean = FindBandAverage(func, first, last);
    return CNumberText::HasBandValue(mean) ? mean : 0.0;
}

double CProjectManager::FindBandAverage(const CZoFunc* func, int first, int last)
{
    if (!func)
        return CGfxCalc::kNoData;
    // Callers keep the range inside the bands; a stray one reads nothing outside them.
    first = std::max(first, 0);
    last = std::min(last, func->GetDataCount() - 1);
    // -307 marks a band without a level (no measurement, nothing calculated): averaged in as a
    // number it would drag the mean down by tens of dB, so such bands are left out.
    double sum = 0.0;
    int n = 0;
    for (int i = first; i <= last; ++i) {
        const double v = func->DataValue(i);
        if (CNumberText::HasBandValue(v)) {
            sum += v;
            ++n;
        }
    }
    return n > 0 ? sum / n : CGfxCalc::kNoData;
}

// ---------------------------------------------------------------- SYSTEM lists of all models

bool CProjectManager::RenameSystem(const QString& oldName, const QString& newName, int kind)
{
    if (!m_pProject)
        return false;
    // The row is looked up in the default model's list before the loop, because the loop renames
    // that very entry. A name that is not in the list ends the call before anything is changed.
    const int listKind = NameListOfSystems(kind);
    const CZoStringList* common = m_pProject->GetNameList(listKind, CNameMapping::kDefaultModel);
    const int row = common ? common->GetIndex(oldName) : -1;
    if (row < 0)
        return false;
    for (int m = 0; m < m_pProject->GetModelCount(); ++m) {
        CHarloModelData* model = Model(m);
        if (CHarloSystemGroup* group = model->GetSystemGroup(kind == kHarloKindStructural ? kHarloKindStructural
                                                                                          : kHarloKindAcoustic)) {
            if (CHarloSystem* system = group->FindSystem(oldName))
                system->SetName(newName);
        }
        TagPartsGroupList& parts = model->GetPartsGroupList(PartsListOf(kind));
        for (int p = 0; p < parts.GetSize(); ++p) {
            if (parts.GetAt(p)->strName == oldName) {
                parts.GetAt(p)->strName = newName;
                break;
            }
        }
        if (CZoStringList* names = model->GetNameList(listKind); names && row < names->GetCount())
            names->SetAt(row, newName);
    }
    return true;
}

int CProjectManager::SetSystemEnabled(const QString& name, int kind, bool flag)
{
    return SetSystemEnabledValue(name, kind, flag ? 1 : 0);
}

int CProjectManager::SetSystemEnabledValue(const QString& name, int kind, int value)
{
    if (!m_pProject)
        return 0;
    // The name is looked up as given in each model, and a model without such a SYSTEM is passed
    // over. The result is the number of models in the project, not the number of SYSTEMs changed;
    // 0 comes back without a project.
    for (int m = 0; m < m_pProject->GetModelCount(); ++m) {
        if (CHarloSystemGroup* group = m_pProject->GetSystemGroup(kind, m)) {
            if (CHarloSystem* system = group->FindSystem(name))
                system->SetEnabled(value);
        }
    }
    return m_pProject->GetModelCount();
}

// ---------------------------------------------------------------- files

bool CProjectManager::WriteSystemDefFile(int model, int kind, const QString& path)
{
    const CHarloModelData* data = Model(model);
    // A missing model or an empty path gives false without a message; a failed write shows the
    // text that CSystemDefFile returned.
    if (!data || path.isEmpty())
        return false;
    QString error;
    if (!CSystemDefFile::Write(*data, kind, path, &error)) {
        HarloUser().ShowMessage(error);
        return false;
    }
    return true;
}

bool CProjectManager::ReadSystemDefFile(int model, int kind, const QString& path)
{
    CHarloModelData* data = Model(model);
    if (!data || path.isEmpty())
        return false;
    QString error;
    // Works on the model itself, and a failure is reported in the same way as for writing.
    if (!CSystemDefFile::Read(*data, kind, path, &error)) {
        HarloUser().ShowMessage(error);
        return false;
    }
    return true;
}

QString CProjectManager::ExportInputPowerFile(const QString& dataName, const QStringList& inputs,
                                              const COctaveManager& bands, int workKind)
{
    // Needs neither project nor model: what goes into the file comes from the arguments alone.
    return CInputPowerFile::Export(dataName, inputs, bands, workKind);
}

// ---------------------------------------------------------------- name mapping

void CProjectManager::UpdateNameMapping()
{
    // The mapping object lives for this one statement and works directly on the project, so
    // nothing has to be kept in step here. Without a project the call does nothing. The wrappers
    // below follow the same pattern.
    if (m_pProject)
        CNameMapping(*m_pProject).UpdateNameMapping();
}

void CProjectManager::PurgeNameMappingRows()
{
    if (m_pProject)
        CNameMapping(*m_pProject).PurgeNameMappingRows();
}

void CProjectManager::SortNameMappingRows()
{
    if (m_pProject)
        CNameMapping(*m_pProject).SortNameMappingRows();
}

void CProjectManager::AddMappingName(const QString& name, int kind)
{
    if (m_pProject)
        CNameMapping(*m_pProject).AddMappingName(name, kind);
}

void CProjectManager::RemoveMappingName(const QString& name, bool deleteSystems, int kind)
{
    // With deleteSystems the request can reach beyond the name list, so the flag is passed on as
    // given and not defaulted here.
    if (m_pProject)
        CNameMapping(*m_pProject).RemoveMappingName(name, deleteSystems, kind);
}

void CProjectManager::BuildDefaultTargetCavityNames()
{
    if (m_pProject)
        CNameMapping(*m_pProject).BuildDefaultTargetCavityNames();
}

void CProjectManager::MapTargetCavityNames(int model)
{
    if (m_pProject)
        CNameMapping(*m_pProject).MapTargetCavityNames(model);
}
