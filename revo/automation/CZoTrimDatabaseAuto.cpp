/*
 * Exposes the trim database, the trims of one shell and one face of a shell to automation clients.
 * A factory registered at static initialisation picks the wrapper class for an element, and from
 * there a client goes from database to set to face by name or index. The wrappers look their
 * element up again on each call and raise when it is gone, check indexes before touching the
 * model, and mark the document after a change. Besides the single members, the database offers a
 * bulk read as one flat list of texts and a bulk edit, which runs all its checks on simulated
 * counts before it makes the first change.
 */
#include "automation/CZoTrimDatabaseAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoSubsystemTableAuto.h"
#include "automation/CZoTrimAuto.h"

#include "element/CZoSubsystemTable.h"
#include "trim/CZoLeak.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimLayer.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <algorithm>
#include <map>

namespace {

// Tries the three element types in turn and returns null for an element of another type. The
// caller owns the question of what null means; nothing is raised here.
CRevoElementAuto* MakeTrimObject(CRevoDocAuto* owner, CMElement* element)
{
    if (auto* database = dynamic_cast<CZoTrimDatabase*>(element))
        return new CZoTrimDatabaseAuto(owner, database);
    if (auto* set = dynamic_cast<CZoTrimMapSet*>(element))
        return new CZoTrimMapSetAuto(owner, set);
    if (auto* map = dynamic_cast<CZoTrimMap*>(element))
        return new CZoTrimMapAuto(owner, map);
    return nullptr;
}
// The initialiser does the registration as a side effect, before any wrapper is asked for through
// the factory. The value itself is only named again in the database wrapper's constructor.
const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeTrimObject);

/// The type texts of base layers 1 on (the damping layers after the plate).
void OutlineDamping(const std::vector<std::unique_ptr<CZoTrimLayer>>& base, QStringList& out)
{
    // Base layer 0 is the plate, so it is neither counted nor listed: three base layers give "2"
    // and the names of layers 1 and 2. The max keeps an empty list at "0" instead of -1.
    const int count = std::max(0, int(base.size()) - 1);
    out << QString::number(count);
    for (int i = 1; i <= count; ++i)
        out << base[size_t(i)]->GetName();
}

// Appends one face to the flat outline. A reader must consume it strictly in order, since the
// counts written ahead of each run of names are the only separators.
void OutlineFace(const CZoTrimMap* face, QStringList& out)
{
    // A missing face still writes its "0", so the reader can tell face 0 from face 1 by position.
    if (!face) {
        out << QStringLiteral("0");
        return;
    }
    out << QStringLiteral("1") << face->GetCavity() << QString::number(face->GetTrimCount());
    for (int t = 0; t < face->GetTrimCount(); ++t) {
        const CZoTrim* trim = face->GetTrim(t);
        // The flag is the reverse of IsLayered: "0" for a layered trim, "1" for one that is not.
        // The layer count and names follow in both cases.
        out << QString::number(trim->IsLayered() ? 0 : 1) << QString::number(trim->GetLayerCount());
        for (const auto& layer : trim->GetLayers())
            out << layer->GetName();
        OutlineDamping(trim->GetBaseLayers(), out);
    }
}

// Builds a new table object on each call, with the names added in list order.
CAutoObject* NameTable(const QStringList& names)
{
    CZoSubsystemTable table;
    for (const QString& name : names)
        table.Add(name);
    return new CRevoSubsystemTableAuto(table);
}

} // namespace

// --- the trim database ---------------------------------------------------------------------------

const CAutoClass& CZoTrimDatabaseAuto::AutoClass()
{
    // Built once, on the first call, and shared by all objects of the class. The row order gives
    // the dispatch ids, so inserting or moving a row changes the id of each row after it; a new
    // member belongs at the end.
    static const CAutoClass cls = [] {
        using T = CZoTrimDatabaseAuto;
        CAutoClass c(QStringLiteral("Revo.TrimDatabase"), &CRevoElementAuto::AutoClass());
        c.Get(QStringLiteral("Trims"), &T::Trims)                                            // 1
            .Get(QStringLiteral("PartsGroupCount"), &T::PartsGroupCount)                     // 2
            .Get(QStringLiteral("PartsGroupNo"), &T::PartsGroupNo)                           // 3
            .Get(QStringLiteral("PartsGroupName"), &T::PartsGroupName)                       // 4
            .Get(QStringLiteral("PartsGroupPlateList"), &T::PartsGroupPlateList)             // 5
            .Get(QStringLiteral("PartsGroupFrontCavityList"), &T::PartsGroupFrontCavityList) // 6
            .ReadMethod(QStringLiteral("GetTrimOutline"), &T::GetTrimOutline)              // 7
            .WriteMethod(QStringLiteral("EditTrims"), &T::EditTrims);                      // 8
        return c;
    }();
    return cls;
}

CZoTrimDatabaseAuto::CZoTrimDatabaseAuto(CRevoDocAuto* owner, CZoTrimDatabase* database)
    : CRevoElementAuto(owner, database)
{
    (void)g_registered;
}

// Callers use the result without a null test, so they rely on Throw not returning when the element
// is gone or is of another type.
CZoTrimDatabase* CZoTrimDatabaseAuto::Database() const
{
    auto* database = dynamic_cast<CZoTrimDatabase*>(Element());
    if (!database)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return database;
}

CRevoElementAuto* CZoTrimDatabaseAuto::Trims(const QString& shell)
{
    // An unknown shell name is not an error here: the client gets an empty object. The bulk edit
    // raises for the same name instead.
    CZoTrimMapSet* set = Database()->GetTrimSet(shell);
    return set && Owner() ? Owner()->ElementObject(set) : nullptr;
}

int CZoTrimDatabaseAuto::PartsGroupCount() const
{
    return Database()->GetSheetMetalCount();
}

QString CZoTrimDatabaseAuto::PartsGroupNo(int group) const
{
    const CZoTrimDatabase* database = Database();
    // Groups count from 0, so with three groups 0 to 2 pass. The last argument is the position of
    // the refused argument, which the error text names.
    CRevoAutoArgs::CheckIndex(group, database->GetSheetMetalCount(), 1);
    return QString::number(database->GetSheetMetal(group)->GetPartNo());
}

QString CZoTrimDatabaseAuto::PartsGroupName(int group) const
{
    const CZoTrimDatabase* database = Database();
    CRevoAutoArgs::CheckIndex(group, database->GetSheetMetalCount(), 1);
    return database->GetSheetMetal(group)->GetPartName();
}

CAutoObject* CZoTrimDatabaseAuto::PartsGroupPlateList(int group) const
{
    const CZoTrimDatabase* database = Database();
    CRevoAutoArgs::CheckIndex(group, database->GetSheetMetalCount(), 1);
    return NameTable(database->GetSheetMetal(group)->GetPlateList());
}

CAutoObject* CZoTrimDatabaseAuto::PartsGroupFrontCavityList(int group) const
{
    const CZoTrimDatabase* database = Database();
    CRevoAutoArgs::CheckIndex(group, database->GetSheetMetalCount(), 1);
    // The cavities the part's surfaces face: the part lies in front of them.
    return NameTable(database->GetSheetMetal(group)->GetSurfaceCavityList());
}

QStringList CZoTrimDatabaseAuto::GetTrimOutline() const
{
    // Every child in order, as Trims finds them (the first of a name wins, and a child that is
    // no trim set gives nothing); each set with what the per-item members would answer.
    const CZoTrimDatabase* database = Database();
    // For example, a set "Dash" with one leak "L1", a plate with one damping layer "Felt", no face
    // 0 and a face 1 towards "Cabin" without trims gives: Dash, 1, 1, L1, 1, Felt, 0, 1, Cabin, 0.
    QStringList out;
    for (int i = 0; i < database->GetChildCount(); ++i) {
        const CMElement* child = database->GetChild(i);
        const auto* set = DynamicDowncast<CZoTrimMapSet>(child);
        // A child that is no trim set leaves just its name and "0", and the next text is already
        // the following child's name.
        out << child->GetName() << QString::number(set ? 1 : 0);
        if (!set)
            continue;
        out << QString::number(set->GetLeakCount());
        for (int l = 0; l < set->GetLeakCount(); ++l)
            out << set->GetLeak(l)->GetName();
        OutlineDamping(set->GetBaseLayers(), out);
        // Both faces are written for each set, 0 before 1, whether they exist or not.
        for (int face = 0; face < 2; ++face)
            OutlineFace(set->GetTrimMap(face), out);
    }
    return out;
}

// A dry run of the edit list: it walks the same branches as EditTrims but only lowers counts kept
// in a local map. A new kind of edit, or a changed order of checks, has to go into both methods,
// or an edit could pass here and be refused halfway through the real run.
void CZoTrimDatabaseAuto::CheckEdits(const QStringList& shells, const QList<int>& edits) const
{
    // EditTrims' checks in its order, on counts that follow the edits before: the first edit it
    // would refuse raises here, before anything is changed.
    if (edits.size() != shells.size() * kEditStride)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
    // The size test above has to come first, because the loop reads five numbers per shell through
    // a raw pointer: two shells need exactly ten numbers.
    const CZoTrimDatabase* database = Database();
    struct Counts {
        int first = 0;  // leaks of a shell, layers of a trim
        int second = 0; // damping layers bonded to the shell's or the trim's plate
    };
    // Keyed by the address of the set or trim, so two edits that name the same shell share one
    // entry. The addresses stay valid because nothing in the model changes during the check.
    std::map<const void*, Counts> counts;
    // try_emplace stores the model's counts only the first time an item is seen; later calls
    // ignore the counts passed in and return the entry as earlier edits left it.
    const auto of = [&counts](const void* item, int first, int baseLayers) -> Counts& {
        return counts.try_emplace(item, Counts{first, std::max(0, baseLayers - 1)}).first->second;
    };
    for (qsizetype e = 0; e < shells.size(); ++e) {
        const int* edit = edits.constData() + e * kEditStride;
        const int kind = edit[0], face = edit[1], trim = edit[2], index = edit[3];
        const CZoTrimMapSet* set = database->GetTrimSet(shells[e]);
        if (!set)
            CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 1);
        Counts& shell = of(set, set->GetLeakCount(), set->GetBaseLayerCount());
        switch (kind) {
        case kDeleteAllLeaks:
            // A later DeleteLeak on this shell in the same list is then refused at any index, as
            // it would be after the real deletion.
            shell.first = 0;
            continue;
        case kDeleteLeak:
            // The index is tested against the count before this edit, and the count drops
            // afterwards. With two leaks, deleting index 1 passes and leaves one; deleting index 1
            // again is refused, while index 0 passes.
            CRevoAutoArgs::CheckIndex(index, shell.first--, 1);
            continue;
        case kDeleteShellDamping:
            CRevoAutoArgs::CheckIndex(index, shell.second--, 1);
            continue;
        case kSetShellModified:
            CRevoAutoArgs::CheckIndex(face, 2, 1);
            continue;
        default:
            break;
        }
        // The remaining kinds all address a face, so face is tested before the kind is known to be
        // valid: an unknown kind with face 5 is refused for its face, with an existing face 0 for
        // its kind.
        CRevoAutoArgs::CheckIndex(face, 2, 1);
        const CZoTrimMap* m = set->GetTrimMap(face);
        if (!m)
            CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
        if (kind == kSetFaceModified)
            continue;
        if (kind != kDeleteLayer && kind != kDeleteTrimDamping)
            CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
        CRevoAutoArgs::CheckIndex(trim, m->GetTrimCount(), 2);
        const CZoTrim* t = m->GetTrim(trim);
        // For a trim, first holds its layers and second the damping layers on its plate, so the
        // two delete kinds lower separate counts.
        Counts& item = of(t, t->GetLayerCount(), t->GetBaseLayerCount());
        if (kind == kDeleteLayer)
            CRevoAutoArgs::CheckIndex(index, item.first--, 1);
        else
            CRevoAutoArgs::CheckIndex(index, item.second--, 1);
    }
}

void CZoTrimDatabaseAuto::EditTrims(const QStringList& shells, const QList<int>& edits)
{
    // Each edit goes through the member a client would call, so it edits and marks the document
    // exactly as that call does; every edit is checked first, so a call that raises changed nothing.
    CheckEdits(shells, edits);
    // The edits run in list order and each index applies to what the earlier edits left, not to
    // the outline the client read at the start.
    CZoTrimDatabase* database = Database();
    for (qsizetype e = 0; e < shells.size(); ++e) {
        const int* edit = edits.constData() + e * kEditStride;
        const int kind = edit[0], face = edit[1], trim = edit[2], index = edit[3];
        // Any nonzero number counts as true. Only the two kinds that set a modified flag use it.
        const bool flag = edit[4] != 0;
        CZoTrimMapSet* found = database->GetTrimSet(shells[e]);
        if (!found)
            CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 1);
        // Objects of our own for the call: handing out the elements' objects would keep them.
        CZoTrimMapSetAuto set(Owner(), found);
        switch (kind) {
        case kDeleteAllLeaks:
            set.DeleteAllLeaks();
            continue;
        case kDeleteLeak:
            set.DeleteLeak(index);
            continue;
        case kDeleteShellDamping:
            set.DeleteDampingLayer(index);
            continue;
        case kSetShellModified:
            set.SetModifiedFlag(face, flag);
            continue;
        default:
            break;
        }
        // These tests repeat those of CheckEdits in the same order, now against the model as
        // already edited.
        CRevoAutoArgs::CheckIndex(face, 2, 1);
        CZoTrimMap* m = found->GetTrimMap(face);
        if (!m)
            CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
        if (kind == kSetFaceModified) {
            // A stack object as well, gone at the end of this block; the change stays in the
            // element it wraps.
            CZoTrimMapAuto map(Owner(), m);
            map.SetModifiedFlag(flag);
            continue;
        }
        if (kind != kDeleteLayer && kind != kDeleteTrimDamping)
            CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 2);
        CRevoAutoArgs::CheckIndex(trim, m->GetTrimCount(), 2);
        CZoTrimAuto item(Owner(), m, m->GetTrim(trim));
        if (kind == kDeleteLayer)
            item.DeleteLayer(index);
        else
            item.DeleteDampingLayer(index);
    }
}

// --- the trims of a shell ------------------------------------------------------------------------

const CAutoClass& CZoTrimMapSetAuto::AutoClass()
{
    // As with the database table, the order of the rows fixes the dispatch ids of the members.
    static const CAutoClass cls = [] {
        using T = CZoTrimMapSetAuto;
        CAutoClass c(QStringLiteral("Revo.Trims"), &CRevoElementAuto::AutoClass());
        c.Get(QStringLiteral("TrimFace"), &T::TrimFace)                         // 1
            .Get(QStringLiteral("ShellArea"), &T::ShellArea)                    // 2
            .Get(QStringLiteral("ShellPerimeter"), &T::ShellPerimeter)          // 3
            .WriteMethod(QStringLiteral("SetModifiedFlag"), &T::SetModifiedFlag)     // 4
            .Get(QStringLiteral("LeakCount"), &T::LeakCount)                    // 5
            .Get(QStringLiteral("Leak"), &T::Leak)                              // 6
            .WriteMethod(QStringLiteral("DeleteLeak"), &T::DeleteLeak)          // 7
            .WriteMethod(QStringLiteral("DeleteAllLeaks"), &T::DeleteAllLeaks)  // 8
            .Get(QStringLiteral("DampingLayerCount"), &T::DampingLayerCount)    // 9
            .Get(QStringLiteral("DampingLayer"), &T::DampingLayer)              // 10
            .WriteMethod(QStringLiteral("DeleteDampingLayer"), &T::DeleteDampingLayer); // 11
        return c;
    }();
    return cls;
}

CZoTrimMapSetAuto::CZoTrimMapSetAuto(CRevoDocAuto* owner, CZoTrimMapSet* set)
    : CRevoElementAuto(owner, set)
{
}

// Same lookup as for the database: it raises rather than returning null, which the members below
// depend on.
CZoTrimMapSet* CZoTrimMapSetAuto::Set() const
{
    auto* set = dynamic_cast<CZoTrimMapSet*>(Element());
    if (!set)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return set;
}

CRevoElementAuto* CZoTrimMapSetAuto::TrimFace(int face)
{
    CZoTrimMapSet* set = Set();
    // A face number other than 0 or 1 raises, whereas a valid number whose face does not exist
    // gives an empty object.
    CRevoAutoArgs::CheckIndex(face, 2, 1);
    CZoTrimMap* map = set->GetTrimMap(face);
    return map && Owner() ? Owner()->ElementObject(map) : nullptr;
}

double CZoTrimMapSetAuto::ShellArea() const
{
    return Set()->GetArea();
}

double CZoTrimMapSetAuto::ShellPerimeter() const
{
    return Set()->GetPerimeter();
}

void CZoTrimMapSetAuto::SetModifiedFlag(int face, bool flag)
{
    CZoTrimMapSet* set = Set();
    CRevoAutoArgs::CheckIndex(face, 2, 1);
    set->SetModifiedFlag(face, flag ? 1 : 0);
    // The document is marked even when the flag already had this value.
    MarkModified();
}

int CZoTrimMapSetAuto::LeakCount() const
{
    return Set()->GetLeakCount();
}

CAutoObject* CZoTrimMapSetAuto::Leak(int i)
{
    CZoTrimMapSet* set = Set();
    CRevoAutoArgs::CheckIndex(i, set->GetLeakCount(), 1);
    // Each call makes a new leak object, which is given the set along with the leak.
    return new CZoLeakAuto(Owner(), set, set->GetLeak(i));
}

void CZoTrimMapSetAuto::DeleteLeak(int i)
{
    CZoTrimMapSet* set = Set();
    CRevoAutoArgs::CheckIndex(i, set->GetLeakCount(), 1);
    // The index is checked first, so a refused call neither removes a leak nor marks the document.
    set->RemoveLeak(i);
    MarkModified();
}

void CZoTrimMapSetAuto::DeleteAllLeaks()
{
    CZoTrimMapSet* set = Set();
    // With no leaks there is nothing to change, so the document is not marked.
    if (set->GetLeakCount() == 0)
        return;
    set->DeleteAllLeaks();
    MarkModified();
}

int CZoTrimMapSetAuto::DampingLayerCount() const
{
    // The plate is taken off the count; a shell without base layers answers 0 rather than -1.
    return std::max(0, Set()->GetBaseLayerCount() - 1);
}

CAutoObject* CZoTrimMapSetAuto::DampingLayer(int i)
{
    CZoTrimMapSet* set = Set();
    CRevoAutoArgs::CheckIndex(i, DampingLayerCount(), 1);
    // Client indexes skip the plate: with three base layers the count is 2, and index 1 reads base
    // layer 2.
    return new CZoTrimLayerAuto(Owner(), set, set->GetBaseLayer(i + 1));
}

void CZoTrimMapSetAuto::DeleteDampingLayer(int i)
{
    CZoTrimMapSet* set = Set();
    CRevoAutoArgs::CheckIndex(i, DampingLayerCount(), 1);
    // The same shift keeps the plate out of reach, since the lowest index, 0, removes base layer
    // 1.
    set->DeleteBaseLayer(i + 1);
    MarkModified();
}

// --- a face --------------------------------------------------------------------------------------

const CAutoClass& CZoTrimMapAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using T = CZoTrimMapAuto;
        CAutoClass c(QStringLiteral("Revo.TrimFace"), &CRevoElementAuto::AutoClass());
        // Getter and setter share this one row, and so one dispatch id; the next member is row 2.
        c.GetPut(QStringLiteral("ModifiedFlag"), &T::GetModifiedFlag, &T::SetModifiedFlag) // 1
            .Get(QStringLiteral("Cavity"), &T::Cavity)                                      // 2
            .Get(QStringLiteral("TrimCount"), &T::TrimCount)                                // 3
            .Get(QStringLiteral("Trim"), &T::Trim)                                          // 4
            .ReadMethod(QStringLiteral("GetTotalTrimArea"), &T::GetTotalTrimArea);          // 5
        return c;
    }();
    return cls;
}

CZoTrimMapAuto::CZoTrimMapAuto(CRevoDocAuto* owner, CZoTrimMap* map)
    : CRevoElementAuto(owner, map)
{
}

CZoTrimMap* CZoTrimMapAuto::Map() const
{
    auto* map = dynamic_cast<CZoTrimMap*>(Element());
    if (!map)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return map;
}

bool CZoTrimMapAuto::GetModifiedFlag() const
{
    // The element holds a number: any nonzero value reads as true, while the setter writes only 1
    // or 0.
    return Map()->IsModified() != 0;
}

void CZoTrimMapAuto::SetModifiedFlag(bool flag)
{
    Map()->SetModifiedFlag(flag ? 1 : 0);
    MarkModified();
}

QString CZoTrimMapAuto::Cavity() const
{
    return Map()->GetCavity();
}

int CZoTrimMapAuto::TrimCount() const
{
    return Map()->GetTrimCount();
}

CAutoObject* CZoTrimMapAuto::Trim(int i)
{
    CZoTrimMap* map = Map();
    CRevoAutoArgs::CheckIndex(i, map->GetTrimCount(), 1);
    // The trim object is given its face as well as the trim, the same way EditTrims builds its
    // own.
    return new CZoTrimAuto(Owner(), map, map->GetTrim(i));
}

double CZoTrimMapAuto::GetTotalTrimArea() const
{
    return Map()->GetTotalTrimArea();
}
