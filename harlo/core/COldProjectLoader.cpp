/*
 * Reads an old project from the archive and rebuilds it as three current models in one pass. Load
 * first takes everything from the stream in file order, then creates the models, then moves links,
 * SPL functions, SYSTEMs and parts ETLs from project-level children into them. Later steps depend
 * on earlier ones: the links must stand before functions are named, since the names take their
 * cavity from the model's link, and the SYSTEMs must stand before parts ETLs can be hung under
 * them. Old groups are deleted once their last reader is done. A static initializer hands the
 * loader to CHarloProject.
 */
#include "core/COldProjectLoader.h"

#include "core/CEtlFunc.h"
#include "core/CHarloFunc.h"
#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "element/CZoFunc.h"
#include "element/CZoStringList.h"
#include "gfx/COctaveManager.h"

#include <array>
#include <vector>

namespace {

// Bounds a count read from the file, because it sizes the fixed arrays that the name list loop in
// Load indexes.
constexpr int kMaxNameLists = 6;

// Model positions the loader builds, and their columns in the old functions.
constexpr int kTarget = 0;
// Positions are not the old columns: Default is position 1 but column 0, Target is position 0 but
// column 1. Code that needs both has to translate.
constexpr int kDefault = 1;
constexpr int kCC = 2;

// Records of one side, held until the models exist. Side A goes to both Target and Default, side B
// to CC, so the records are copied out and not moved.
struct OldSide {
    TagSubsystemList plates;
    TagSubsystemList cavities;
    TagCavityFaceList faces;
    TagPartsGroupList partsGroups;
};

template <class T>
void CopyRecords(const CZoPtrArray<T>& from, CZoPtrArray<T>& to)
{
    // Both lists must be different objects, since emptying the target comes first. The copies are
    // new records, so one source list can fill several models without sharing.
    to.RemoveAll();
    for (int i = 0; i < from.GetSize(); ++i)
        to.Add(new T(*from.GetAt(i)));
}

void ReadSide(CArchive& ar, OldSide& side)
{
    // The four lists lie back to back in the stream, so this order is part of the format.
    SerializeSubsystemList(ar, side.plates);
    SerializeSubsystemList(ar, side.cavities);
    SerializeCavityFaces(ar, side.faces, false);
    SerializePartsGroupList(ar, side.partsGroups);
}

/// A name list of the old file: an int count and that many texts.
void ReadOldStringList(CArchive& ar, CZoStringList& list)
{
    const int n = ReadHarloCount(ar, 1, "name list");
    // Filled apart and assigned at the end, so a read that throws midway leaves the caller's list
    // as it was.
    CZoStringList read;
    for (int i = 0; i < n; ++i) {
        QString text;
        ar >> text;
        read.Add(text);
    }
    list = read;
}

QString FormatWithTarget(const char* format, const QString& target)
{
    // Plain text replacement, not printf formatting: percent signs in the target stay as they are,
    // and an empty target leaves just the fixed text.
    return QString::fromLatin1(format).replace(QLatin1String("%s"), target);
}

/// Column `column` of an old per-model function into a current band function.
void CopyColumn(const CZoVecFunc& from, int column, CZoFunc& to)
{
    if (column < 0 || column >= from.GetSubsystemCount())
        return;
    // Bands are matched by index, not by frequency. With 21 old and 18 new bands, 0 to 17 are
    // copied; with fewer old bands, the remaining new ones keep their values.
    const int n = std::min(from.GetDataCount(), to.GetDataCount());
    for (int k = 0; k < n; ++k)
        to.DataValue(k) = from.DataValue(k, column);
}

CZoVecFunc* FindOldFunc(const CMElement& parent, int type)
{
    // The downcast checks the class besides the type id, so callers have to test the result for
    // null.
    return DynamicDowncast<CZoVecFunc>(parent.FindOneChild(type));
}

void DeleteChildrenOfType(CMElement& parent, int type)
{
    // Runs from the last child down, because a deletion shifts the children behind it and an
    // upward loop would skip the next one.
    for (int c = parent.GetChildCount() - 1; c >= 0; --c) {
        if (parent.GetChild(c)->GetID() == type)
            parent.DeleteChild(c);
    }
}

// Other children of the group stay. Load calls this before it duplicates old SYSTEMs into a group,
// so that none already there remain beside the copies.
void RemoveAllSystems(CHarloSystemGroup& group)
{
    for (int c = group.GetChildCount() - 1; c >= 0; --c) {
        if (IsSystemElement(group.GetChild(c)))
            group.DeleteChild(c);
    }
}

/// "%s\\[Fennic]%s" of the path's folder and file name, keeping the path's own separator.
QString FennicPath(const QString& path)
{
    // A separator that is absent gives -1, so the larger index is the last separator of either
    // kind. For C:\work\a.dat it is 7, and the result is C:\work\[Fennic]a.dat.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (slash < 0)
        return QStringLiteral("[Fennic]") + path;
    return path.left(slash + 1) + QStringLiteral("[Fennic]") + path.mid(slash + 1);
}

void OnLoad(CArchive& ar, CHarloProject& project, int schema)
{
    COldProjectLoader::Load(ar, project, schema);
}

// Registered when the library loads, so every project read can meet an old file.
[[maybe_unused]] const bool g_registered = [] {
    CHarloProject::SetOldFormatLoader(&OnLoad);
    return true;
}();

} // namespace

// Works on a SYSTEM already duplicated for one model. Each old function found is deleted after its
// column is copied, and also when the column is absent or no new function could be made, so a copy
// can be converted for one column and not again for another.
void COldProjectLoader::ConvertSystemFunctions(CHarloSystem& system, int column, const CHarloModelData& model)
{
    // The current names need a target cavity, and none is set while a file is read: the
    // functions are named after the cavity the model's link calls its target, which is the
    // one the document restores after reading.
    const CRevoProject* link = model.GetLink();
    const QString target = link ? link->GetMainTargetCavity() : QString();
    const COctaveManager* bands = model.GetOctaveManager();

    CZoFunc* flanking = GetOrAddEtlFunc(FormatWithTarget(EtlName::FlankingEtl, target), HarloType::EtlFunc, &system, bands);
    if (CZoVecFunc* old = FindOldFunc(system, kOldFlankingEtlType)) {
        if (flanking)
            CopyColumn(*old, column, *flanking);
        system.DeleteChild(old);
    }
    CZoFunc* etl = GetOrAddEtlFunc(FormatWithTarget(EtlName::SystemEtl, target), HarloType::EtlFunc, &system, bands);
    if (CZoVecFunc* old = FindOldFunc(system, kOldSystemEtlType)) {
        if (etl)
            CopyColumn(*old, column, *etl);
        system.DeleteChild(old);
    }
    // The component functions hang under the SYSTEM's ETL, not under the SYSTEM itself, and their
    // names are used without a target.
    struct Component {
        int oldType;
        const char* name;
        int type;
    };
    const Component components[] = {
        {kOldAbsorptionTargetType, EtlName::AbsorptionTarget, HarloType::EtlAbsorptionTarget},
        {kOldAbsorptionSourceType, EtlName::AbsorptionSource, HarloType::EtlAbsorptionSource},
        {kOldInsulationType, EtlName::Insulation, HarloType::EtlInsulation},
    };
    for (const Component& c : components) {
        // Without the parent ETL there is no place for a component, but its old function is still
        // removed below.
        CZoFunc* func = etl ? GetOrAddEtlFunc(QString::fromLatin1(c.name), c.type, etl, bands) : nullptr;
        if (CZoVecFunc* old = FindOldFunc(system, c.oldType)) {
            if (func)
                CopyColumn(*old, column, *func);
            system.DeleteChild(old);
        }
    }
    DeleteChildrenOfType(system, kOldDroppedType2);
    DeleteChildrenOfType(system, kOldDroppedType1);
}

void COldProjectLoader::Load(CArchive& ar, CHarloProject& project, int schema)
{
    // 1. What the old project object held before its element data.
    QString dropped;
    // Read to move the archive on: these texts and the int array are not used later, but leaving
    // one out would misplace the reads that follow.
    ar >> dropped >> dropped;
    CZoArray<int> droppedInts;
    SerializeIntArray(ar, droppedInts);
    // These three values define the octave manager of each model in part 2. The band centres after
    // them are read and dropped.
    int32_t domain = 0;
    double first = 0, last = 0;
    ar >> domain >> first >> last;
    const int freqCount = ReadHarloCount(ar, sizeof(double), "band centres");
    for (int i = 0; i < freqCount; ++i) {
        double f = 0;
        ar >> f;
    }
    OldSide sideA, sideB;
    ReadSide(ar, sideA);
    ReadSide(ar, sideB);
    std::array<CZoStringList, kMaxNameLists> namesA, namesB;
    int nameListCount = 0;
    // With schema 0 or 1 the count stays 0, so part 2 leaves the models' name lists untouched.
    if (schema >= 2) {
        nameListCount = ReadHarloCount(ar, 2, "name lists");
        if (nameListCount > kMaxNameLists)
            ar.Fail(QStringLiteral("%1 name lists where at most %2 can stand").arg(nameListCount).arg(kMaxNameLists));
        // The lists of both sides alternate in the stream: A0, B0, A1, B1 and so on.
        for (int i = 0; i < nameListCount; ++i) {
            ReadOldStringList(ar, namesA[size_t(i)]);
            ReadOldStringList(ar, namesB[size_t(i)]);
        }
    }
    // Keyed list and children; reading them replaces every child the project had.
    project.CMElement::Serialize(ar);
    DeleteChildrenOfType(project, HarloType::ModelGroup); // only the loader makes that group

    // 2. The three models of the old format.
    CHarloModelData* models[3] = {project.GetOrAddModel(QStringLiteral("Target")),
                                  project.GetOrAddModel(QStringLiteral("Default")),
                                  project.GetOrAddModel(QStringLiteral("CC"))};
    // The position m indexes the array and is also passed to MapName and DeleteModel, so the
    // models must be created in the order of kTarget, kDefault and kCC.
    for (int m = 0; m < 3; ++m) {
        CHarloModelData& model = *models[m];
        model.SetDisplayOrder(m + 1);
        model.CreateOctaveManager(domain, first, last);
        const OldSide& side = m == kCC ? sideB : sideA;
        CopyRecords(side.plates, model.GetSubsystemList(1));
        CopyRecords(side.cavities, model.GetSubsystemList(2));
        CopyRecords(side.faces, model.GetCavityFaceList());
        for (int f = 0; f < model.GetCavityFaceList().GetSize(); ++f)
            model.GetCavityFaceList().GetAt(f)->nFlag = 0;
        CopyRecords(side.partsGroups, model.GetPartsGroupList(2));
        // Filled before parts 4 and 5, which translate old names for each model.
        for (int i = 0; i < nameListCount; ++i)
            *model.GetNameList(i) = m == kCC ? namesB[size_t(i)] : namesA[size_t(i)];
        model.EnsureSystemGroups();
    }
    project.AttachModelGroup();

    // 3. Links.
    CMElement* oldGroup = project.FindOneChild(kOldLinkGroupType);
    const CRevoProject* oldLink = oldGroup ? DynamicDowncast<CRevoProject>(oldGroup->GetChild(0)) : nullptr;
    if (oldLink) {
        *models[kDefault]->GetLink() = *oldLink;
        *models[kTarget]->GetLink() = *oldLink;
        // Both models take the same link data but different files: Default keeps the old path,
        // Target gets the one with [Fennic] before the file name.
        models[kDefault]->GetLink()->SetProjectFile(oldLink->GetProjectFile());
        models[kTarget]->GetLink()->SetProjectFile(FennicPath(oldLink->GetProjectFile()));
    }
    if (const auto* oldCC = DynamicDowncast<CRevoProject>(project.FindOneChild(kOldCCLinkType))) {
        *models[kCC]->GetLink() = *oldCC;
        models[kCC]->GetLink()->SetProjectFile(oldCC->GetProjectFile());
    }

    // 4. SPL functions: one column per model, found by the old input-power title and seat.
    if (oldLink) {
        // Indexed by model position, so positions 0, 1, 2 give columns 1, 0, 2.
        const int columns[3] = {kColumnTarget, kColumnDefault, kColumnCC};
        for (int p = 0; p < oldLink->GetInputPowerFileCount(); ++p) {
            const QString title = oldLink->GetInputPowerName(p);
            // The two-argument arg() fills both places in one pass, so a title that itself
            // contains %2 is not taken for a placeholder.
            const QString splName = QStringLiteral("SPL[%1]-%2").arg(title, GetSeatName(*oldLink));
            const auto* old = DynamicDowncast<CHarloFunc>(project.FindOneChild(splName));
            if (!old)
                continue;
            // A title that does not map for a model, or maps to a name its link does not have,
            // just leaves that model without this SPL; the others are still tried.
            for (int m = 0; m < 3; ++m) {
                QString mapped;
                if (!project.MapName(mapped, m, 1, title))
                    continue;
                CRevoProject* link = models[m]->GetLink();
                const int index = link->FindInputPower(mapped);
                if (index < 0)
                    continue;
                CZoFunc* spl = models[m]->GetOrAddSplFunc(index);
                if (!spl)
                    continue;
                CopyColumn(*old, columns[m], *spl);
                // Named for the cavity the link calls its target (see ConvertSystemFunctions).
                const QString target = link->GetMainTargetCavity();
                // A trailing '-' marks a name whose cavity part is still empty. Testing for it
                // keeps a complete name from getting the cavity twice.
                if (!target.isEmpty() && spl->GetName().endsWith(u'-'))
                    spl->SetName(spl->GetName() + target);
            }
        }
    }
    // oldLink points into this group, so the deletion has to wait for part 4, and the pointer must
    // not be used from here on.
    DeleteChildrenOfType(project, kOldLinkGroupType);
    DeleteChildrenOfType(project, kOldCCLinkType);

    // 5. SYSTEMs of "CC": those of the old common group whose names map in CC's list 0.
    CMElement* oldSystems = project.FindOneChild(kOldSystemGroupType);
    CMElement* oldCCSystems = project.FindOneChild(kOldCCSystemGroupType);
    // Borrowed pointers into the old common group, shared by parts 5 and 6 and valid until that
    // group is deleted at the end of part 6.
    std::vector<CMElement*> systems;
    if (oldSystems) {
        for (CMElement* child : oldSystems->GetChildren()) {
            if (IsSystemElement(child))
                systems.push_back(child);
        }
    }
    if (CHarloSystemGroup* ccGroup = models[kCC]->GetSystemGroup(kHarloKindAcoustic)) {
        RemoveAllSystems(*ccGroup);
        for (CMElement* system : systems) {
            QString mapped;
            if (!project.MapName(mapped, kCC, 0, system->GetName()) || !oldCCSystems)
                continue;
            CMElement* source = oldCCSystems->FindOneChild(mapped);
            if (!source || !IsSystemElement(source))
                continue;
            // The cast relies on the IsSystemElement test above. The copy starts from CC's own
            // SYSTEM, but its children are replaced by duplicates from the common one, whose
            // functions hold the column for CC.
            auto* copy = static_cast<CHarloSystem*>(source->Duplicate(ccGroup));
            if (!copy)
                continue;
            copy->RemoveAll();
            for (CMElement* child : system->GetChildren())
                child->Duplicate(copy);
            ConvertSystemFunctions(*copy, kColumnCC, *models[kCC]);
        }
    }
    DeleteChildrenOfType(project, kOldCCSystemGroupType);

    // 6. SYSTEMs of "Default" and "Target".
    for (int m : {kDefault, kTarget}) {
        CHarloSystemGroup* group = models[m]->GetSystemGroup(kHarloKindAcoustic);
        if (!group)
            continue;
        RemoveAllSystems(*group);
        for (CMElement* system : systems) {
            // Conversion consumes the old functions, so it runs on a duplicate and the common
            // SYSTEM keeps its columns for the next model.
            auto* copy = static_cast<CHarloSystem*>(system->Duplicate(group));
            if (copy)
                ConvertSystemFunctions(*copy, m == kDefault ? kColumnDefault : kColumnTarget, *models[m]);
        }
    }
    DeleteChildrenOfType(project, kOldSystemGroupType);

    // 7. Parts ETLs: group #1 goes to "Target", #0 to "Default", #2 to "CC".
    const int groupModels[3] = {kDefault, kTarget, kCC};
    for (int g = 0; g < 3; ++g) {
        CMElement* partsGroup = project.FindOneChild(QStringLiteral("System Parts ETL Group #%1").arg(g));
        if (!partsGroup)
            continue;
        CHarloModelData* model = models[groupModels[g]];
        CHarloSystemGroup* acGroup = model->GetSystemGroup(kHarloKindAcoustic);
        const QString target = model->GetLink() ? model->GetLink()->GetMainTargetCavity() : QString();
        // Collected first, because the loop below takes functions out of the group while it runs.
        std::vector<CMElement*> funcs;
        for (CMElement* child : partsGroup->GetChildren()) {
            if (child->GetID() == HarloType::EtlFunc)
                funcs.push_back(child);
        }
        for (CMElement* func : funcs) {
            // The function still bears its SYSTEM's name here, so the search has to precede
            // SetName. One without a matching SYSTEM stays in the group and goes with it.
            CHarloSystem* system = acGroup ? acGroup->FindSystem(func->GetName()) : nullptr;
            if (!system)
                continue;
            // Detached without being destroyed, as the same object is renamed and given to the
            // SYSTEM next.
            partsGroup->DeleteChild(func, false);
            func->SetName(FormatWithTarget(EtlName::PartsEtl, target));
            system->AddChild(func);
        }
        project.DeleteChild(partsGroup);
    }

    // 8. "CC" stays only when it is linked.
    const CRevoProject* ccLink = models[kCC]->GetLink();
    if (!ccLink || ccLink->GetProjectFile().isEmpty() || ccLink->GetInputPowerFileCount() == 0)
        project.DeleteModel(kCC);
    // Goes through the project and not the models array, whose CC entry may just have been
    // deleted.
    for (int m = 0; m < project.GetModelCount(); ++m)
        project.GetModel(m)->EnsureSystemGroups();
}
