/*
 * Gives automation clients one open document. A table maps member names to methods, which check
 * their arguments, find a model project by index, leave the work to the document, a project or an
 * importer, and hand elements back as wrapper objects. The wrappers sit in one map keyed by
 * element address, and the element's life id tells a current wrapper from one whose address was
 * reused. Members for the 3D view and the colour bar go through the main window and give a quiet
 * answer without one. The airgap, septum and permission values belong to the process, not to a
 * document.
 */
#include "automation/CRevoDocAuto.h"

#include "shell/CRevoApp.h"
#include "shell/IRevo3DFrame.h"

#include "shell/CModelExportGuard.h"
#include "shell/IRevoDocHost.h"
#include "automation/CRevoAutoArgs.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoElementAuto.h"
#include "automation/CRevoModelProjectAuto.h"
#include "automation/CRevoSubsystemTableAuto.h"
#include "shell/CRevoDocImportTarget.h"
#include "shell/CRevoProject.h"
#include "exchange/CModelImporter.h"
#include "exchange/CVAOneXmlImporter.h"
#include "exchange/CQuill2Importer.h"
#include "exchange/IModelImporterUi.h"

#include "automation/CAutoFilePath.h"
#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "element/CMElement.h"
#include "element/CZoUnfixVecFunc.h"
#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CModelProjectRefs.h"
#include "modeldb/CModelData.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Element id of input power sets: searches ask for it, new sets are built with it, and an imported
// file is refused unless its element carries it.
constexpr int kTypeInputPower = 60;
constexpr int kTypeResult = 51;
// Command ids are a base plus the index of the result: index 3 gives 9903 here and 9503 with the
// base below. The two ranges stay apart for up to 400 results, as 9500 + 399 is 9899.
constexpr int kIcMenuBase = 9900;
constexpr int kPcMenuBase = 9500;

// Shared by the document objects of the process, so a value set through one is seen through the
// others. For this value and the next, -1 is both the start value and what ResetForceDefaults goes
// back to.
int g_forceDefaultAirgap = -1;
int g_forceDefaultSeptum = -1;
int g_trimPermissionCode = 0;

// Walks the subtree depth first and compares addresses only. `element` is not dereferenced, so a
// pointer to an element already deleted may be asked about; `root` has to be live.
bool ContainsElement(const CMElement* root, const CMElement* element)
{
    if (root == element)
        return true;
    for (const CMElement* child : root->GetChildren())
        if (ContainsElement(child, element))
            return true;
    return false;
}

} // namespace

// Only entry 12 of the camera array is converted with these two: the frame has it in degrees, the
// client in radians. 90 degrees goes out as about 1.5708 and comes back as 90.
const float CRevoDocAuto::kDegToRad = 3.1415927f * (1.0f / 180.0f);
const float CRevoDocAuto::kRadToDeg = 180.0f / 3.1415927f;

// The table is built on the first call and then shared by all document objects; the static local
// makes that first build happen once even with several threads.
const CAutoClass& CRevoDocAuto::AutoClass()
{
    using D = CRevoDocAuto;
    static const CAutoClass cls = [] {
        CAutoClass c(QStringLiteral("Revo.Document"));
        // The numbers behind the entries follow the order of the chain, with WritesWhen adding
        // none, so an entry put in the middle would shift those after it. That is also why
        // CopyColorbar and Copy3Dmodel stand here twice. InitialCavityIDlfData is a getter that
        // can change the model, hence the predicate that tells when reading it counts as writing.
        c.Get(QStringLiteral("FilePathName"), &D::FilePathName)                          // 1
            .Get(QStringLiteral("AppVersion"), &D::AppVersion)                           // 2
            .Get(QStringLiteral("ModelProjectCount"), &D::ModelProjectCount)             // 3
            .Get(QStringLiteral("BaseModelProject"), &D::BaseModelProject)               // 4
            .Get(QStringLiteral("InputSubsystemTable"), &D::InputSubsystemTable)         // 5
            .ReadMethod(QStringLiteral("IsInputSubsystem"), &D::IsInputSubsystem)        // 6
            .WriteMethod(QStringLiteral("CopyModelProject"), &D::CopyModelProject)       // 7
            .WriteMethod(QStringLiteral("Save"), &D::Save)                               // 8
            .WriteMethod(QStringLiteral("SaveAs"), &D::SaveAs)                           // 9
            .Get(QStringLiteral("ModelProject"), &D::ModelProject)                       // 10
            .WriteMethod(QStringLiteral("RemoveModelProject"), &D::RemoveModelProject)   // 11
            .WriteMethod(QStringLiteral("ImportInputPowerFile"), &D::ImportInputPowerFile)    // 12
            .ReadMethod(QStringLiteral("GetDefaultTargetSubsystem"), &D::GetDefaultTargetSubsystem) // 13
            .ReadMethod(QStringLiteral("GetInputPowerData"), &D::GetInputPowerData)      // 14
            .WriteMethod(QStringLiteral("ImportQuillFromFile"), &D::ImportQuillFromFile) // 15
            .WriteMethod(QStringLiteral("ImportQuillFromFile2"), &D::ImportQuillFromFile2)    // 16
            .WriteMethod(QStringLiteral("ImportQuillFromIDispatch"), &D::ImportQuillFromIDispatch)   // 17
            .WriteMethod(QStringLiteral("ImportQuillFromIDispatch2"), &D::ImportQuillFromIDispatch2) // 18
            .WriteMethod(QStringLiteral("ImportQuillFromIDispatch3"), &D::ImportQuillFromIDispatch3) // 19
            .WriteMethod(QStringLiteral("ImportQuillOutputExcelFile"), &D::ImportQuillOutputExcelFile) // 20
            .WriteMethod(QStringLiteral("ImportQuillOutputFromExcelWorkbook"), &D::ImportQuillOutputFromExcelWorkbook) // 21
            .WriteMethod(QStringLiteral("UpdateModelProject"), &D::UpdateModelProject)   // 22
            .WriteMethod(QStringLiteral("UpdateASEAData"), &D::UpdateASEAData)           // 23
            .WriteMethod(QStringLiteral("UpdateHSEAData"), &D::UpdateHSEAData)           // 24
            .WriteMethod(QStringLiteral("AddRealInputPowerData"), &D::AddRealInputPowerData)  // 25
            .WriteMethod(QStringLiteral("Add1WInputPowerData"), &D::Add1WInputPowerData) // 26
            .WriteMethod(QStringLiteral("UpdateSelfAdjustingParams"), &D::UpdateSelfAdjustingParams) // 27
            .WriteMethod(QStringLiteral("ExportASEAModel"), &D::ExportASEAModel)         // 28
            .Get(QStringLiteral("ModelFileType"), &D::ModelFileType)                     // 29
            .WriteMethod(QStringLiteral("NewProject1"), &D::NewProject1)                 // 30
            .WriteMethod(QStringLiteral("NewProject2"), &D::NewProject2)                 // 31
            .WriteMethod(QStringLiteral("NewProject4"), &D::NewProject4)                 // 32
            .WriteMethod(QStringLiteral("ImportHSEAModel"), &D::ImportHSEAModel)         // 33
            .GetPut(QStringLiteral("ForceDefaultAirgap"), &D::GetForceDefaultAirgap, &D::SetForceDefaultAirgap) // 34
            .GetPut(QStringLiteral("ForceDefaultSeptum"), &D::GetForceDefaultSeptum, &D::SetForceDefaultSeptum) // 35
            .Get(QStringLiteral("CavityTDlfLeftoverData"), &D::CavityTDlfLeftoverData)   // 36
            .Get(QStringLiteral("InitialCavityIDlfData"), &D::InitialCavityIDlfData)     // 37
            .WritesWhen(&D::MakesInitialCavityIDlfData, QStringLiteral("when the base model has none (it makes it)"))
            .Get(QStringLiteral("ResultMenuCount"), &D::ResultMenuCount)                 // 38
            .Get(QStringLiteral("ResultMenuName"), &D::ResultMenuName)                   // 39
            .Get(QStringLiteral("ResltCalcIcMenuId"), &D::ResltCalcIcMenuId)             // 40
            .Get(QStringLiteral("ResltCalcPcMenuId"), &D::ResltCalcPcMenuId)             // 41
            .WriteMethod(QStringLiteral("Show3DWindow"), &D::Show3DWindow)               // 42
            .WriteMethod(QStringLiteral("ShowAllCavities"), &D::ShowAllCavities)         // 43
            .WriteMethod(QStringLiteral("ShowAllShells"), &D::ShowAllShells)             // 44
            .WriteMethod(QStringLiteral("CopyColorbar"), &D::CopyColorbar)               // 45
            .WriteMethod(QStringLiteral("Copy3Dmodel"), &D::Copy3Dmodel)                 // 46
            .WriteMethod(QStringLiteral("CameraType"), &D::CameraType)                   // 47
            .WriteMethod(QStringLiteral("ViewPoint"), &D::ViewPoint)                     // 48
            .WriteMethod(QStringLiteral("ClickShowTrim"), &D::ClickShowTrim)             // 49
            .WriteMethod(QStringLiteral("SelectFreq"), &D::SelectFreq)                   // 50
            .WriteMethod(QStringLiteral("SetCompositionPolicy"), &D::SetCompositionPolicy)    // 51
            .WriteMethod(QStringLiteral("ResetCompositionPolicy"), &D::ResetCompositionPolicy) // 52
            .WriteMethod(QStringLiteral("SetActiveTab"), &D::SetActiveTab)               // 53
            .WriteMethod(QStringLiteral("ClickResltMenu"), &D::ClickResltMenu)           // 54
            .WriteMethod(QStringLiteral("CopyColorbar"), &D::CopyColorbar)               // 55, by id only
            .WriteMethod(QStringLiteral("Copy3Dmodel"), &D::Copy3Dmodel)                 // 56, by id only
            .WriteMethod(QStringLiteral("SpinMoveXY"), &D::SpinMoveXY)                   // 57
            .WriteMethod(QStringLiteral("MoveXY"), &D::MoveXY)                           // 58
            .WriteMethod(QStringLiteral("MoveZ"), &D::MoveZ)                             // 59
            .WriteMethod(QStringLiteral("Click3DmodelMenu"), &D::Click3DmodelMenu)       // 60
            .WriteMethod(QStringLiteral("SetTrimInfoPermissionCode"), &D::SetTrimInfoPermissionCode) // 61
            .WriteMethod(QStringLiteral("ExportJunctionAdjustment"), &D::ExportJunctionAdjustment) // 62
            .WriteMethod(QStringLiteral("ImportJunctionAdjustment"), &D::ImportJunctionAdjustment) // 63
            .WriteMethod(QStringLiteral("ShowColorBar"), &D::ShowColorBar)               // 64
            .WriteMethod(QStringLiteral("DesktopCornerColorBar"), &D::DesktopCornerColorBar)  // 65
            .ReadMethod(QStringLiteral("GetCameraInfo"), &D::GetCameraInfo)              // 66
            .WriteMethod(QStringLiteral("SetCameraViewpoint"), &D::SetCameraViewpoint)   // 67
            .GetPut(QStringLiteral("OrthoCameraWidth"), &D::GetOrthoCameraWidth, &D::SetOrthoCameraWidth)    // 68
            .GetPut(QStringLiteral("OrthoCameraHeight"), &D::GetOrthoCameraHeight, &D::SetOrthoCameraHeight) // 69
            .WriteMethod(QStringLiteral("ExportHSEAModel"), &D::ExportHSEAModel)         // 70
            .WriteMethod(QStringLiteral("ReplaceHSEAModel"), &D::ReplaceHSEAModel)       // 71
            .WriteMethod(QStringLiteral("ReplaceHSEASrcGClfs"), &D::ReplaceHSEASrcGClfs) // 72
            .WriteMethod(QStringLiteral("UpdateExpTDLFData"), &D::UpdateExpTDLFData)     // 73
            .WriteMethod(QStringLiteral("CopyModelProjectRng"), &D::CopyModelProjectRng) // 74
            .WriteMethod(QStringLiteral("UpdateHSEADataRng"), &D::UpdateHSEADataRng)     // 75
            .WriteMethod(QStringLiteral("ImportQuillFromIDispatchRng"), &D::ImportQuillFromIDispatchRng) // 76
            .WriteMethod(QStringLiteral("UpdateSelfAdjustingParamsRng"), &D::UpdateSelfAdjustingParamsRng) // 77
            .WriteMethod(QStringLiteral("UpdateASEADataRng"), &D::UpdateASEADataRng)     // 78
            .WriteMethod(QStringLiteral("NewProject1Rng"), &D::NewProject1Rng)           // 79
            .WriteMethod(QStringLiteral("CopyModelProjectData"), &D::CopyModelProjectData);   // 80
        return c;
    }();
    return cls;
}

// The document is not owned: the destructor leaves it alone. The members use the pointer without a
// null check, so the document has to outlive this object.
CRevoDocAuto::CRevoDocAuto(CRevoDoc* doc)
    : m_pDoc(doc)
{
}

// The shared flag is cleared first, so whoever holds a copy of the token sees that this object is
// gone before the wrappers are cut loose.
CRevoDocAuto::~CRevoDocAuto()
{
    *m_alive = false;
    // Each wrapper was made with a pointer to this object, which is about to dangle. They are
    // detached and not deleted here.
    for (auto& [element, object] : m_elementObjects)
        object->Detach();
}

// --- objects of elements ------------------------------------------------------------------------

CRevoElementAuto* CRevoDocAuto::ElementObject(CMElement* element)
{
    // Null in, null out: callers such as GetInputPowerData can pass on the result of a search that
    // found nothing.
    if (!element)
        return nullptr;
    auto it = m_elementObjects.find(element);
    if (it != m_elementObjects.end()) {
        // A matching address is not proof, since a new element can be allocated where a deleted
        // one was. With equal life ids it is the same element, and the client gets the same object
        // as the last time.
        if (it->second->LifeId() == element->GetLifeId())
            return it->second;
        // The object of an element deleted before, whose address this one took.
        it->second->Detach();
        m_elementObjects.erase(it);
    }
    // Reached when the element has no wrapper yet or its stale one was just dropped. The entry
    // added here is what makes the next request return this same object.
    auto* object = CRevoElementAuto::Make(this, element);
    m_elementObjects.emplace(element, object);
    return object;
}

// Asks the model projects in index order and stops at the first hit; null means that no project
// knows the serial number.
CSEAModelData* CRevoDocAuto::FindModelDataBySerial(int serial) const
{
    const CRevoProject& project = m_pDoc->GetProject();
    for (int i = 0; i < project.GetModelProjectCount(); ++i)
        if (CSEAModelData* data = project.GetModelProject(i)->FindModelDataBySerial(serial))
            return data;
    return nullptr;
}

// Searches the trees of all model projects for the address, so the cost grows with the whole
// document. The pointer may be stale, because ContainsElement does not read through it.
bool CRevoDocAuto::IsLiveElement(const CMElement* element) const
{
    if (!element)
        return false;
    const CRevoProject& project = m_pDoc->GetProject();
    for (int i = 0; i < project.GetModelProjectCount(); ++i)
        if (ContainsElement(project.GetModelProject(i), element))
            return true;
    return false;
}

// The stricter form: a live element at that address may be a newer one, and only the life id can
// tell. The order of the two tests must stay, as the second reads from the element.
bool CRevoDocAuto::IsLiveElement(const CMElement* element, quint64 lifeId) const
{
    // Read only once the address is known to hold a live element of the tree.
    return IsLiveElement(element) && element->GetLifeId() == lifeId;
}

// To be called while the object still knows its element address, which is the key of its entry.
void CRevoDocAuto::ForgetElementObject(CRevoElementAuto* object)
{
    auto it = m_elementObjects.find(object->RawElement());
    // The entry may by now belong to another wrapper, made for a newer element at the same
    // address. Without the comparison an old object on its way out would remove the entry of the
    // new one.
    if (it != m_elementObjects.end() && it->second == object)
        m_elementObjects.erase(it);
}

// Looks up without making anything, unlike ElementObject. When an entry exists the element's life
// id is read, so the element must be live. An entry with another life id gives null and stays in
// the map.
CRevoElementAuto* CRevoDocAuto::FindElementObject(const CMElement* element) const
{
    auto it = m_elementObjects.find(element);
    return it != m_elementObjects.end() && it->second->LifeId() == element->GetLifeId() ? it->second : nullptr;
}

namespace {
// Collects the addresses of the root and everything below it; the elements are read on the way, so
// they must all still exist.
void CollectSubtree(const CMElement* root, std::set<const CMElement*>& out)
{
    out.insert(root);
    for (const CMElement* child : root->GetChildren())
        CollectSubtree(child, out);
}
} // namespace

// Drops the wrappers of an element and its descendants. It has to run before the subtree is
// deleted, since it follows the child lists; null is ignored.
void CRevoDocAuto::ForgetSubtree(const CMElement* root)
{
    if (!root)
        return;
    // Only live elements are walked: the map may hold addresses of elements deleted before.
    std::set<const CMElement*> gone;
    // With the addresses gathered first, the loop over the map only compares keys and does not
    // read through any of them.
    CollectSubtree(root, gone);
    // The iterator is advanced in one of two ways, by erase or by the increment in the else
    // branch. A common increment in the loop head would use an iterator that erase has made
    // invalid.
    for (auto it = m_elementObjects.begin(); it != m_elementObjects.end();) {
        if (gone.count(it->first)) {
            it->second->Detach();
            it = m_elementObjects.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes an object created elsewhere the wrapper of its element, so that ElementObject finds it
// from then on. Adopting the same object twice changes nothing: its entry is taken out and put
// back, without a Detach.
void CRevoDocAuto::AdoptElementObject(CRevoElementAuto* object)
{
    auto it = m_elementObjects.find(object->RawElement());
    if (it != m_elementObjects.end()) {
        // An object left from an element that had this address before.
        if (it->second != object)
            it->second->Detach();
        m_elementObjects.erase(it);
    }
    // emplace does not overwrite an existing key, which is why an old entry had to be erased
    // above.
    m_elementObjects.emplace(object->RawElement(), object);
}

// --- process-wide values ------------------------------------------------------------------------

int CRevoDocAuto::ForceDefaultAirgapValue() { return g_forceDefaultAirgap; }
int CRevoDocAuto::ForceDefaultSeptumValue() { return g_forceDefaultSeptum; }
// Takes back both presets for the whole process; the permission code keeps its value.
void CRevoDocAuto::ResetForceDefaults()
{
    g_forceDefaultAirgap = -1;
    g_forceDefaultSeptum = -1;
}
int CRevoDocAuto::TrimInfoPermissionCode() { return g_trimPermissionCode; }

// --- helpers ------------------------------------------------------------------------------------

int CRevoDocAuto::Count() const
{
    return m_pDoc->GetProject().GetModelProjectCount();
}

// Hands the index on without a check of its own. Callers either check it against Count() first or
// test the result for null.
CHSEAProject* CRevoDocAuto::Project(int index) const
{
    return m_pDoc->GetProject().GetModelProject(index);
}

bool CRevoDocAuto::IsSafeOutputPath(const QString& path) const
{
    return CRevoAutoArgs::IsOutputPath(path);
}

// The export members call this before they fetch any data or write a file, and pass their own name
// along for the error.
void CRevoDocAuto::CheckNotLocked(CHSEAProject* project, const QString& member) const
{
    CRevoAutoArgs::CheckExportAllowed(project, member);
}

// --- 1 to 14 ------------------------------------------------------------------------------------

QString CRevoDocAuto::FilePathName() const
{
    return m_pDoc->GetPathName();
}

QString CRevoDocAuto::AppVersion() const
{
    return m_pDoc->GetKeyedData().GetString(CRevoDoc::kItemAppFileVersion);
}

int CRevoDocAuto::ModelProjectCount() const
{
    return Count();
}

// The base model is project 0. Going through ModelProject means that an empty document meets the
// index check there and does not answer with null.
CRevoElementAuto* CRevoDocAuto::BaseModelProject()
{
    return ModelProject(0);
}

// Each read makes a new object, and it is not entered in the element map. It is given the address
// of the project's own list of input subsystems, not a copy.
CAutoObject* CRevoDocAuto::InputSubsystemTable()
{
    return new CRevoSubsystemTableAuto(this, &m_pDoc->GetProject().GetInputSubsystems());
}

bool CRevoDocAuto::IsInputSubsystem(const QString& name)
{
    return m_pDoc->GetProject().IsInputSubsystem(name);
}

CRevoElementAuto* CRevoDocAuto::CopyModelProject(int index, const QString& name, bool rebuild)
{
    // The index is checked before the name, so a call with both wrong reports argument 1.
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    // A model project without a name cannot be told from the others in either program.
    if (name.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    // From here on a null copy is a failure, reported as an error, so the caller gets an object or
    // an exception but no null.
    CHSEAProject* copy = m_pDoc->CopyModelProject(index, name, rebuild);
    if (!copy)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return ElementObject(copy);
}

QVariantList CRevoDocAuto::CopyModelProjectData(int index, const QString& name, bool rebuild)
{
    // The design program checks the index against the count first and sends nothing outside.
    if (index < 0 || index >= Count())
        return {};
    // Only a bad index gives the quiet empty list. An empty name or a failed copy still raises
    // from inside this call.
    CRevoElementAuto* copy = CopyModelProject(index, name, rebuild);
    QList<int> ids;
    // These are the ids of the source project's children, in child order, and not those of the
    // copy.
    for (const CMElement* child : Project(index)->GetChildren())
        ids << child->GetID();
    // Stays an invalid variant when the wrapper of the copy is not a model project object; the
    // list still has its four entries.
    QVariant outline;
    if (auto* model = dynamic_cast<CRevoModelProjectAuto*>(copy))
        outline = model->GetTrimOutline();
    // Count() is asked after the copy, so its last index is meant for the copy: with 3 projects
    // before and 4 now, the client gets 3.
    return {QVariant::fromValue<CAutoObject*>(copy), Count() - 1, QVariant::fromValue(ids), outline};
}

// Two ways of not saving: a document without a name answers false, while a failed write raises.
bool CRevoDocAuto::Save()
{
    // A document without a file name has nowhere to go until SaveAs names one.
    if (m_pDoc->GetPathName().isEmpty())
        return false;
    // Messages of earlier calls are dropped before the work starts, so that an error raised below
    // does not carry them. The other members that can fail this way do the same.
    CRevoAutoArgs::ForgetMessages();
    if (!m_pDoc->DoSave(m_pDoc->GetPathName(), true))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("Save"), m_pDoc->GetLastError(), QStringLiteral("not saved"));
    return true;
}

// A refused path answers false without touching the document; a write that fails raises, with the
// document's last error and the path.
bool CRevoDocAuto::SaveAs(const QString& path)
{
    if (!IsSafeOutputPath(path))
        return false;
    CRevoAutoArgs::ForgetMessages();
    if (!m_pDoc->DoSave(path, true))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("SaveAs"), m_pDoc->GetLastError(), path + QStringLiteral(": not saved"));
    return true;
}

CRevoElementAuto* CRevoDocAuto::ModelProject(int index)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    return ElementObject(Project(index));
}

void CRevoDocAuto::RemoveModelProject(int index)
{
    m_pDoc->RemoveModelProject(index, false);
}

// Removes the input power sets named `name` from one project, duplicates included. `keep` spares a
// set that is already in the tree; null spares none.
void CRevoDocAuto::DeleteInputPowerSets(int projectIndex, CHSEAProject* project, const QString& name,
                                        CMElement* keep)
{
    CMElementList sets;
    // The sets are collected into a list of their own before the first is deleted, so deleting
    // does not disturb the walk over the tree.
    project->Find(kTypeInputPower, sets, true);
    for (int i = 0; i < sets.GetSize(); ++i) {
        CMElement* set = sets.GetAt(i);
        // The names are compared exactly, with case. An element with the right id but of another
        // class is left alone.
        if (set == keep || set->GetName() != name || !DynamicDowncast<CHSEAGeneralData>(set))
            continue;
        // The notice goes out while the set is still alive and in its place, so a receiver can
        // still read it; after DeleteChild it would be too late.
        m_pDoc->NotifyElementRemoving(projectIndex, set);
        if (CMElement* parent = set->GetParent())
            parent->DeleteChild(set, true);
    }
}

// Reads a file of input powers into a project, replaces the sets of the same name and returns the
// name of the new one. Without an index it goes into the base project, and without the third
// argument nothing is recalculated.
QString CRevoDocAuto::ImportInputPowerFile(const QString& path, const QVariant& indexArg, const QVariant& updateArg)
{
    CRevoAutoArgs::RequireText(path, 1);
    const int index = CRevoAutoArgs::OptionalInt(indexArg, 0, 2);
    const bool update = CRevoAutoArgs::OptionalBool(updateArg, false, 3);
    // The set is named after the file, with only the last suffix cut: "run.a.txt" gives "run.a".
    // The sets to be replaced are looked up by this name.
    const QString name = QFileInfo(path).completeBaseName();
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);

    // The new data set is read first; the old one of that name goes only once the new one is
    // good, so a file that cannot be read costs nothing.
    const QString member = QStringLiteral("ImportInputPowerFile");
    CRevoAutoArgs::ForgetMessages();
    CMElement* element = project->ImportDataFile(path, false);
    if (!element)
        CRevoAutoArgs::ThrowFailure(member, QString(), CRevoAutoArgs::FormatText(RevoAutoStr::NotMade));
    auto* data = DynamicDowncast<CHSEAGeneralData>(element);
    // Both tests are needed: another kind of general data has the class but not the id.
    if (!data || element->GetID() != kTypeInputPower) {
        // An element already placed in the tree must leave through its parent, or the parent would
        // keep a dangling child; a loose one is deleted directly.
        if (CMElement* parent = element->GetParent())
            parent->DeleteChild(element, true);
        else
            delete element;
        CRevoAutoArgs::ThrowFailure(member, path + QStringLiteral(": the file holds no input powers"), QString());
    }
    // The new set may already sit in the project under the same name, so it is passed as the one
    // to keep. Without that it could be deleted together with the old ones.
    DeleteInputPowerSets(index, project, name, data);
    // Renamed after the old sets are gone, whatever name the import gave it.
    data->SetName(name);
    // Runs before the notice below, so that the set is listed with its data already updated.
    if (update)
        data->UpdateAllData(nullptr, 0, project->GetHSEAData());
    // Listed where the set it replaces was, as a set added by a script is.
    m_pDoc->NotifyElementAdded(index, data);
    m_pDoc->SetModifiedFlag(true);
    // Asked from the set again, so the client gets the name it really carries.
    return data->GetName();
}

// Kind 1 asks the document with 5 and kind 2 with 8. Any other kind, or a target that is not set,
// gives an empty text and no error.
QString CRevoDocAuto::GetDefaultTargetSubsystem(int kind)
{
    QString name;
    if (kind == 1 && m_pDoc->GetDefaultTarget(5, name))
        return name;
    if (kind == 2 && m_pDoc->GetDefaultTarget(8, name))
        return name;
    return QString(QLatin1String(""));
}

// A project that does not exist raises, but a name that is not found gives a null object, so
// clients can use this to test for a set.
CRevoElementAuto* CRevoDocAuto::GetInputPowerData(const QString& name, const QVariant& indexArg)
{
    const int index = CRevoAutoArgs::OptionalInt(indexArg, 0, 2);
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return ElementObject(project->FindGeneralData(name));
}

// --- 15 to 21: post-processor imports -------------------------------------------------------------

void CRevoDocAuto::CheckQuillImport(const QString& member, bool hasSource, int index, int listPosition,
                                    const QVariant* worksheets, const QString& noAseaText)
{
    // The checks run in a fixed order: source, index, worksheet list, ASEA data. A call with
    // several mistakes reports the first of them, and nothing has been changed by then.
    if (!hasSource)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgNotFound, 1);
    if (index < 0 || index >= Count())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgNotFound, 2);
    // The converted list is thrown away; the call is made for the error it raises on a bad list. A
    // null pointer means that the member has no such argument, and an empty one is let through as
    // missing.
    if (worksheets && !CAutoVariant::IsEmpty(*worksheets))
        CRevoAutoArgs::IntArray(*worksheets, listPosition);
    CHSEAProject* project = Project(index);
    // The importers are handed this data later, so its absence has to end the call here. With an
    // empty `noAseaText` the error is number 10, otherwise the given text.
    if (!project->GetASEAData(false)) {
        if (noAseaText.isEmpty())
            CRevoAutoArgs::Throw(10, RevoAutoStr::ArrayUnreadable);
        CRevoAutoArgs::ThrowText(noAseaText);
    }
    Q_UNUSED(member);
}

namespace {

/// The post-processor's application object an automation client passed: an object of another
/// server, reached on our connection.
CDispatch QuillApplication(const QVariant& app)
{
    // An object that already arrived as a dispatch is used as it is; a reference is first attached
    // through its service and path on the default connection.
    if (app.userType() == qMetaTypeId<CDispatch>())
        return app.value<CDispatch>();
    if (app.userType() == qMetaTypeId<CAutoObjectRef>()) {
        const CAutoObjectRef ref = app.value<CAutoObjectRef>();
        if (!ref.service.isEmpty())
            return CDispatch::Attach(CDispatch::DefaultConnection(), ref.service, ref.path, false);
    }
    // Also reached by a reference without a service name. The function has no return after this
    // line and relies on Throw not coming back.
    CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
}

/// Worksheets of an optional list argument: missing means all.
void SetQuillWorksheets(CQuill2Importer& importer, const QVariant& worksheets, int position)
{
    // Exactly one of the two settings is made: all worksheets for a missing list, or the listed
    // ones.
    if (CAutoVariant::IsEmpty(worksheets)) {
        importer.SetAllWorksheets(true);
        return;
    }
    const QList<int> list = CRevoAutoArgs::IntArray(worksheets, position);
    importer.SetWorksheets(std::vector<int>(list.begin(), list.end()));
}

} // namespace

// Common end of the post-processor imports. Only 1 counts as success; on any other result the
// option and the modified flag below stay untouched.
bool CRevoDocAuto::FinishQuillImport(const QString& member, const QString& source, int result)
{
    if (result != 1)
        CRevoAutoArgs::ThrowImportFailure(member, source, QStringLiteral("the post-processor's data could not be imported"));
    m_pDoc->GetProject().GetOptions().SetSymmetricCopy(0);
    m_pDoc->SetModifiedFlag(true);
    return true;
}

// The checks come before the importer is made, which lets the lines after them use the project and
// its ASEA data without further tests.
bool CRevoDocAuto::ImportQuillFromFile(const QString& path, int index, const QVariant& worksheets)
{
    CheckQuillImport(QStringLiteral("ImportQuillFromFile"), !path.isNull(), index, 3, &worksheets, QString());
    CQuill2Importer importer;
    importer.SetOverRangeAnswer(7);
    SetQuillWorksheets(importer, worksheets, 3);
    CRevoAutoArgs::ForgetMessages();
    // The importer is also told whether it fills the base model, which is project 0. The other
    // import members pass the same flag.
    const int result = importer.ImportFromFile(path, Project(index)->GetASEAData(false), index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillFromFile"), path, result);
}

// Differs from ImportQuillFromFile in that the worksheet list must be given.
bool CRevoDocAuto::ImportQuillFromFile2(const QString& path, int index, const QVariant& worksheets)
{
    // Tested ahead of CheckQuillImport, which would accept a missing list, but only when the first
    // two arguments are good. A bad path or index is therefore still reported first, and a missing
    // list before missing ASEA data.
    if (!path.isNull() && index >= 0 && index < Count() && CAutoVariant::IsEmpty(worksheets))
        CRevoAutoArgs::Throw(11, RevoAutoStr::ArgMissing, 3);
    CheckQuillImport(QStringLiteral("ImportQuillFromFile2"), !path.isNull(), index, 3, &worksheets, QString());
    CQuill2Importer importer;
    importer.SetOverRangeAnswer(7);
    SetQuillWorksheets(importer, worksheets, 3);
    CRevoAutoArgs::ForgetMessages();
    const int result = importer.ImportFromFile(path, Project(index)->GetASEAData(false), index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillFromFile2"), path, result);
}

bool CRevoDocAuto::ImportQuillFromIDispatch(const QVariant& app, int index, const QVariant& worksheets)
{
    CheckQuillImport(QStringLiteral("ImportQuillFromIDispatch"), !CAutoVariant::IsEmpty(app), index, 3,
                     &worksheets, QStringLiteral("_ImportQuillFromIDispatch:ASEA Not Found"));
    // Resolved once the other arguments are known to be good, since it may have to attach to an
    // object of another server.
    const CDispatch application = QuillApplication(app);
    CQuill2Importer importer;
    importer.SetOverRangeAnswer(7);
    SetQuillWorksheets(importer, worksheets, 3);
    CRevoAutoArgs::ForgetMessages();
    const int result = importer.ImportFromDispatch(application, Project(index)->GetASEAData(false), index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillFromIDispatch"), QString(), result);
}

bool CRevoDocAuto::ImportQuillFromIDispatch2(const QVariant& app, int index, const QString& cavity)
{
    // Position 0 and the null pointer go together: this member takes a cavity and has no worksheet
    // list to check.
    CheckQuillImport(QStringLiteral("ImportQuillFromIDispatch2"), !CAutoVariant::IsEmpty(app), index, 0,
                     nullptr, QStringLiteral("_ImportQuillFromIDispatch2:ASEA Not Found"));
    const CDispatch application = QuillApplication(app);
    CASEAModelData* data = Project(index)->GetASEAData(false);
    // A cavity the model does not have would import nothing and call it a success.
    const std::unique_ptr<CZoSubsystemTable> faces = data->GetCavityFaceTable(data->GetModelData(), cavity);
    // The table is owned here and declared before the importer, so it lives longer than the
    // importer it is handed to.
    if (!faces)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgNotFound, 3);
    CQuill2Importer importer;
    importer.SetOverRangeAnswer(7);
    // All worksheets are read and the choice is made by the subsystem table instead, which holds
    // the faces of the one cavity.
    importer.SetAllWorksheets(true);
    importer.SetSubsystemTable(*faces);
    CRevoAutoArgs::ForgetMessages();
    const int result = importer.ImportFromDispatch(application, data, index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillFromIDispatch2"), QString(), result);
}

bool CRevoDocAuto::ImportQuillFromIDispatch3(const QVariant& app, int index, const QVariant& mirror,
                                             const QVariant& worksheets)
{
    const bool hasApp = !CAutoVariant::IsEmpty(app);
    bool intoMirrors = false;
    // The flag is argument 3, so it is converted only if arguments 1 and 2 are good. With an empty
    // `app` and an unusable `mirror`, CheckQuillImport then reports argument 1 and not 3. The
    // list, argument 4, is checked after it.
    if (hasApp && index >= 0 && index < Count())
        intoMirrors = CRevoAutoArgs::OptionalBool(mirror, false, 3);
    CheckQuillImport(QStringLiteral("ImportQuillFromIDispatch3"), hasApp, index, 4, &worksheets,
                     QStringLiteral("_ImportQuillFromIDispatch3:ASEA Not Found"));
    const CDispatch application = QuillApplication(app);
    CQuill2Importer importer;
    importer.SetOverRangeAnswer(7);
    importer.SetMirror(intoMirrors);
    SetQuillWorksheets(importer, worksheets, 4);
    CRevoAutoArgs::ForgetMessages();
    const int result = importer.ImportFromDispatch(application, Project(index)->GetASEAData(false), index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillFromIDispatch3"), QString(), result);
}

bool CRevoDocAuto::ImportQuillOutputExcelFile(const QString& path, int index)
{
    CheckQuillImport(QStringLiteral("ImportQuillOutputExcelFile"), !path.isNull(), index, 0, nullptr,
                     QStringLiteral("_ImportQuillOutputExcelFile:ASEA Not Found"));
    // Uses another importer class than the members above and has no choice of worksheets, but
    // shares their checks and their common end.
    CImportQuillDatabase importer;
    importer.SetOverRangeAnswer(7);
    CRevoAutoArgs::ForgetMessages();
    const int result = importer.ImportFromFile(path, Project(index)->GetASEAData(false), index == 0, false);
    return FinishQuillImport(QStringLiteral("ImportQuillOutputExcelFile"), path, result);
}

bool CRevoDocAuto::ImportQuillOutputFromExcelWorkbook(const QVariant& workbook, int index)
{
    // The usual checks still run, so a missing workbook, a bad index or missing ASEA data is
    // reported as such before the answer that the member is not available.
    CheckQuillImport(QStringLiteral("ImportQuillOutputFromExcelWorkbook"), !CAutoVariant::IsEmpty(workbook),
                     index, 0, nullptr, QStringLiteral("_ImportQuillOutputExcelFile:ASEA Not Found"));
    // There is no running Excel here to hand a workbook over: ImportQuillOutputExcelFile takes its path.
    CRevoAutoArgs::ThrowNotAvailable(QStringLiteral("ImportQuillOutputFromExcelWorkbook"));
}

// --- 22 to 29 -----------------------------------------------------------------------------------

void CRevoDocAuto::UpdateModelProject(int index, const QVariant& resetArg)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    // Left out, the flag counts as true, the opposite of the other optional flags in the imports.
    const bool reset = CRevoAutoArgs::OptionalBool(resetArg, true, 2);
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateModelProject: Model Project Not Found"));
    // The data is fetched only to make sure it exists; without it the document is not told of a
    // change.
    if (!project->GetASEAData(true))
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateModelProject: ASEA Data Not Found"));
    m_pDoc->ConfirmModelModified(index, false, reset, true);
}

void CRevoDocAuto::UpdateASEAData(int index)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEAData: Model Project Not Found"));
    CASEAModelData* data = project->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEAData: ASEA Data Not Found"));
    // A failed recalculation raises before the modified flag is set.
    if (!data->Recalculate(true))
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEAData: Recalculation Failed"));
    m_pDoc->SetModifiedFlag(true);
}

void CRevoDocAuto::UpdateHSEAData(int index, bool flag)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    if (!Project(index))
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateHSEAData: Model Project Not Found"));
    // No hybrid model built means no notice and no error, so a client cannot tell that case from
    // this call.
    if (CHSEAModelData* data = m_pDoc->GetProject().BuildHybridModelAt(index, flag))
        m_pDoc->NotifyElementAdded(index, data);
}

// Does the work for both kinds of input power set. A null `source` makes a set for real input
// powers; otherwise a 1 W set is made for that subsystem.
CRevoElementAuto* CRevoDocAuto::AddInputPowerData(const QString& name, const QString* source)
{
    // Tested before the arguments, so a document without a base model answers null even to an
    // empty name.
    CHSEAProject* base = Project(0);
    if (!base)
        return nullptr;
    CRevoAutoArgs::RequireText(name, 1);
    QString completed;
    // The source name is completed to a subsystem name first. An empty completion means that it
    // cannot be used and is reported as argument 2, before anything is made or deleted.
    if (source) {
        CRevoAutoArgs::RequireText(*source, 2);
        completed = CompleteSubsystemName(*source);
        if (completed.isEmpty())
            CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    }
    // The new set takes domain and frequency limits from the base model, so that it fits the data
    // it stands beside.
    int domain = -1;
    double first = 0, last = 0;
    base->GetFreqInfo(domain, first, last);

    // Made complete before the old set of that name goes.
    std::unique_ptr<CHSEAGeneralData> set;
    if (source) {
        // Built without a parent and owned by the smart pointer. If the power function cannot be
        // made, the exception frees the set and the model is as it was.
        auto oneWatt = std::make_unique<C1WInputPowerData>(name, nullptr, kTypeInputPower, domain, first, last);
        oneWatt->SetKind(CHSEAGeneralData::kInputPowers);
        CZoPowerFunc* func = oneWatt->CreateInputPowerFunc(completed, CHSEAGeneralData::kInputPower);
        if (!func)
            CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
        oneWatt->SetSourceName(completed);
        set = std::move(oneWatt);
    } else {
        set = std::make_unique<CHSEAGeneralData>(name, nullptr, kTypeInputPower, domain, first, last);
        set->SetKind(CHSEAGeneralData::kInputPowers);
    }
    // The new set is not in the tree yet, so there is none to keep.
    DeleteInputPowerSets(0, base, name, nullptr);
    // Ownership passes from the smart pointer to the project with AddChild. The notice and the
    // wrapper come after that, when the set has its place in the tree.
    CHSEAGeneralData* added = set.release();
    base->AddChild(added);
    m_pDoc->NotifyElementAdded(0, added);
    m_pDoc->SetModifiedFlag(true);
    return ElementObject(added);
}

CRevoElementAuto* CRevoDocAuto::AddRealInputPowerData(const QString& name)
{
    return AddInputPowerData(name, nullptr);
}

CRevoElementAuto* CRevoDocAuto::Add1WInputPowerData(const QString& name, const QString& source)
{
    return AddInputPowerData(name, &source);
}

// Works on the base model only. Without a base model or hybrid data it does nothing and raises
// nothing; UpdateSelfAdjustingParamsRng answers 0 in the same case.
void CRevoDocAuto::UpdateSelfAdjustingParams()
{
    CHSEAProject* base = Project(0);
    CHSEAModelData* hybrid = base ? base->GetHSEAData() : nullptr;
    if (!hybrid)
        return;
    hybrid->CalcSelfAdjustingParameters();
}

bool CRevoDocAuto::ExportASEAModel(int index, const QString& path)
{
    CHSEAProject* project = Project(index);
    if (!project)
        return false;
    // Comes before the data is fetched, so a project that may not be exported is reported even
    // when it has no ASEA data.
    CheckNotLocked(project, QStringLiteral("ExportASEAModel"));
    CASEAModelData* data = project->GetASEAData(true);
    const QString file = CAutoFilePath::Normalised(path);
    // Missing data or a path that normalises to nothing answers false; only an export that was
    // started and failed raises.
    if (!data || file.isEmpty())
        return false;
    CRevoAutoArgs::ForgetMessages();
    // The suffix picks the format, without regard to case: "model.XML" passes true, "model.dat"
    // passes false.
    if (!data->ExportDatFile(file, file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ExportASEAModel"), data->GetLastError(),
                                    file + QStringLiteral(": not written"));
    return true;
}

// -1 stands for each missing link: no project, no ASEA data or no model behind it. Nothing is
// raised.
int CRevoDocAuto::ModelFileType(int index)
{
    CHSEAProject* project = Project(index);
    if (!project)
        return -1;
    CASEAModelData* data = project->GetASEAData(true);
    if (!data)
        return -1;
    CModelData* model = data->GetModelData(false);
    return model ? model->GetFileType() : -1;
}

// --- 30 to 37 -----------------------------------------------------------------------------------

CRevoElementAuto* CRevoDocAuto::NewProject1(const QString& file, const QVariant& text1, const QVariant& text2)
{
    // Makes a model project from a file, with two optional further texts handed to the importer.
    // The arguments are checked in order before the importer exists.
    CRevoAutoArgs::RequireText(file, 1);
    const QString quill = CRevoAutoArgs::OptionalText(text1, 2);
    const QString clfMag = CRevoAutoArgs::OptionalText(text2, 3);
    // The target lets the importer work on this document, and the plain user interface object
    // stands in for dialogs. The importer is given both, so they are declared before it and
    // destroyed after it.
    CRevoDocImportTarget target(*m_pDoc);
    IModelImporterUi noWindows;
    CModelImporter importer(target, noWindows);
    CRevoAutoArgs::ForgetMessages();
    CHSEAProject* project = importer.NewProject1(file, quill, clfMag);
    if (!project)
        CRevoAutoArgs::ThrowImportFailure(QStringLiteral("NewProject1"), file, QStringLiteral("no model project was made"));
    return ElementObject(project);
}

CRevoElementAuto* CRevoDocAuto::NewProject2(const QString& file, const QVariant& model, const QVariant& text1,
                                            const QVariant& text2)
{
    CRevoAutoArgs::RequireText(file, 1);
    // A missing model number becomes -1, which also changes how a failure is told: a null object
    // for a negative number, an exception for a chosen model.
    const int index = CRevoAutoArgs::OptionalInt(model, -1, 2);
    const QString quill = CRevoAutoArgs::OptionalText(text1, 3);
    const QString clfMag = CRevoAutoArgs::OptionalText(text2, 4);
    CRevoDocImportTarget target(*m_pDoc);
    IModelImporterUi noWindows;
    CModelImporter importer(target, noWindows);
    CRevoAutoArgs::ForgetMessages();
    CHSEAProject* project = importer.NewProject2(file, index, quill, clfMag);
    if (!project) {
        if (index < 0)
            return nullptr; // -1 leaves the choice to the model dialog, which no client sees
        CRevoAutoArgs::ThrowImportFailure(QStringLiteral("NewProject2"), file, QStringLiteral("no model project was made"));
    }
    return ElementObject(project);
}

CRevoElementAuto* CRevoDocAuto::NewProject4(const QString& file, const QVariant& text1, const QVariant& text2)
{
    CRevoAutoArgs::RequireText(file, 1);
    const QString vaOne = CRevoAutoArgs::OptionalText(text1, 2);
    const QString data = CRevoAutoArgs::OptionalText(text2, 3);
    CRevoDocImportTarget target(*m_pDoc);
    IModelImporterUi noWindows; // no trim dialog: a server has no user to wait for
    CModelImporter importer(target, noWindows);
    // The client's preset answers stand for the default-layer questions, for this call only.
    struct Presets {
        // The importer reads its presets from static members, so they are set for the length of
        // this call. The destructor puts -1 back on each way out, also when the failure below
        // raises, and a later import does not meet old answers.
        Presets()
        {
            CVAOneXmlImporter::s_airGapPreset = g_forceDefaultAirgap;
            CVAOneXmlImporter::s_septumPreset = g_forceDefaultSeptum;
        }
        ~Presets() { CVAOneXmlImporter::s_airGapPreset = CVAOneXmlImporter::s_septumPreset = -1; }
    } presets;
    CRevoAutoArgs::ForgetMessages();
    CHSEAProject* project = importer.NewProject4(file, vaOne, data);
    if (!project)
        CRevoAutoArgs::ThrowImportFailure(QStringLiteral("NewProject4"), file, QStringLiteral("no model project was made"));
    return ElementObject(project);
}

bool CRevoDocAuto::ImportHSEAModel(const QString& file, const QVariant& model)
{
    CRevoAutoArgs::RequireText(file, 1);
    const int index = CRevoAutoArgs::OptionalInt(model, -1, 2);
    CRevoDocImportTarget target(*m_pDoc);
    IModelImporterUi noWindows;
    CModelImporter importer(target, noWindows);
    // The hybrid model goes into project 0, so without a base model there is nothing to import
    // into, and this is said before the file is opened.
    if (!Project(0))
        CRevoAutoArgs::ThrowText(QStringLiteral("_ImportHSEAModel: the document has no base model to take the hybrid model"));
    CRevoAutoArgs::ForgetMessages();
    // The model's hybrid and result data give way to the imported hybrid model; a failed import
    // keeps them.
    if (!m_pDoc->ReplaceHybridData([&] { return importer.ImportHSEAModelByIndex(file, index); })) {
        // A negative number covers both a left-out argument and an explicit -1. In that case the
        // client gets false; with a chosen model the failure raises.
        if (index < 0)
            return false; // left to the model dialog, which no client sees
        CRevoAutoArgs::ThrowImportFailure(QStringLiteral("ImportHSEAModel"), file,
                                          QStringLiteral("the SEA modeller gave no hybrid model to import"));
    }
    // Announced only after the replacement has gone through, with the data that is in the base
    // model now.
    if (CHSEAModelData* h = Project(0)->GetHSEAData())
        m_pDoc->NotifyElementAdded(0, h);
    m_pDoc->SetModifiedFlag(true);
    return true;
}

int CRevoDocAuto::GetForceDefaultAirgap() const { return g_forceDefaultAirgap; }
void CRevoDocAuto::SetForceDefaultAirgap(int value) { g_forceDefaultAirgap = value; }
int CRevoDocAuto::GetForceDefaultSeptum() const { return g_forceDefaultSeptum; }
void CRevoDocAuto::SetForceDefaultSeptum(int value) { g_forceDefaultSeptum = value; }

// Each step may be missing, be it the base model, its ASEA data or the leftover data itself, and
// each such case gives a null object.
CRevoElementAuto* CRevoDocAuto::CavityTDlfLeftoverData()
{
    CHSEAProject* base = Project(0);
    CASEAModelData* data = base ? base->GetASEAData(true) : nullptr;
    return data ? ElementObject(data->FindCavityTDlfLeftoverData()) : nullptr;
}

// Tells whether the next read of InitialCavityIDlfData will make the data. It has to follow the
// same path as that getter: project 0, the same request for ASEA data, the same search. A change
// to one needs the same change to the other.
bool CRevoDocAuto::MakesInitialCavityIDlfData() const
{
    CHSEAProject* base = Project(0);
    const CASEAModelData* data = base ? base->GetASEAData(false) : nullptr;
    return data && !data->FindInitialCavityIDlfData();
}

CRevoElementAuto* CRevoDocAuto::InitialCavityIDlfData()
{
    CHSEAProject* base = Project(0);
    CASEAModelData* data = base ? base->GetASEAData(false) : nullptr;
    if (!data)
        return nullptr;
    // Searches first and makes the data only when there is none, so a second read gives the object
    // of the first.
    CMElement* found = data->FindInitialCavityIDlfData();
    if (!found)
        found = data->GetInitialCavityIDlfData();
    return ElementObject(found);
}

// --- 38 to 41: result menus ---------------------------------------------------------------------

int CRevoDocAuto::ResultMenuCount() const
{
    // The count is taken anew from the tree on each call. An index is therefore good only until
    // results are added or removed.
    CHSEAProject* base = Project(0);
    if (!base)
        return 0;
    CMElementList results;
    return base->Find(kTypeResult, results, true);
}

QString CRevoDocAuto::ResultMenuName(int i) const
{
    CMElementList results;
    if (CHSEAProject* base = Project(0))
        base->Find(kTypeResult, results, true);
    // Without a base model the list is empty, and the check then turns down each index; that is
    // why no null test is needed above.
    CRevoAutoArgs::CheckIndex(i, results.GetSize(), 1);
    return results.GetAt(i)->GetName();
}

// Gives the command id for result `i`, which a client can pass to ClickResltMenu. The index is
// checked against the present results: with 4 of them, 0 to 3 give 9900 to 9903.
int CRevoDocAuto::ResltCalcIcMenuId(int i) const
{
    CRevoAutoArgs::CheckIndex(i, ResultMenuCount(), 1);
    return kIcMenuBase + i;
}

int CRevoDocAuto::ResltCalcPcMenuId(int i) const
{
    CRevoAutoArgs::CheckIndex(i, ResultMenuCount(), 1);
    return kPcMenuBase + i;
}

// --- 42 to 69: windows --------------------------------------------------------------------------
// The windows live in the program's main window; the automation server started by a client has
// none, and each member then gives the answer it gives when its window is missing, after its
// argument checks.

namespace {

// Null both without an application and without a main window, so callers have one pointer to test.
IRevoMainWindow* MainWindow()
{
    CRevoApp* app = CRevoApp::Current();
    return app ? app->GetMainWindow() : nullptr;
}

IRevo3DFrame* Active3DFrame()
{
    IRevoMainWindow* window = MainWindow();
    return window ? window->GetActive3DFrame() : nullptr;
}

RevoCameraInfo ToRevoCamera(const tagCAMERAINFO& c)
{
    RevoCameraInfo info;
    // The camera block has 17 real values and a type. The index order is kept as it is, because
    // CameraToArray and CameraFromArray rely on the positions.
    for (int i = 0; i < 17; ++i)
        info.values[size_t(i)] = c.Real(i);
    info.type = c.type;
    return info;
}

// The way back of ToRevoCamera: the same 17 positions and the type. Units are not converted here.
tagCAMERAINFO ToCameraBlock(const RevoCameraInfo& info)
{
    tagCAMERAINFO c;
    for (int i = 0; i < 17; ++i)
        c.SetReal(i, info.values[size_t(i)]);
    c.type = info.type;
    return c;
}

} // namespace

bool CRevoDocAuto::Show3DWindow(int show)
{
    IRevoMainWindow* window = MainWindow();
    // Missing window and refused command both come out as false. The members below that return a
    // bool from a window or frame call follow this pattern.
    return window && window->ShowActiveChild(show);
}

bool CRevoDocAuto::ShowAllCavities(bool show)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->ShowAllCavities(show);
}

bool CRevoDocAuto::ShowAllShells(bool show)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->ShowAllShells(show);
}

bool CRevoDocAuto::CopyColorbar(const QVariant& wait)
{
    // Read before the window is looked up, so an argument of the wrong type raises on a server
    // without windows too. Left out, it is 200.
    const int steps = CRevoAutoArgs::OptionalInt(wait, 200, 1);
    IRevoMainWindow* window = MainWindow();
    return window && window->CopyColorBarImage(steps);
}

bool CRevoDocAuto::Copy3Dmodel(const QVariant& byFrame, const QVariant& wait)
{
    const bool frame = CRevoAutoArgs::OptionalBool(byFrame, true, 1);
    const int steps = CRevoAutoArgs::OptionalInt(wait, 200, 2);
    IRevoMainWindow* window = MainWindow();
    return window && window->CopyChildImage(frame, steps);
}

bool CRevoDocAuto::CameraType(int type)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->SetCameraType(type);
}

bool CRevoDocAuto::ViewPoint(int view)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->SetViewPoint(view);
}

bool CRevoDocAuto::ClickShowTrim()
{
    IRevoMainWindow* window = MainWindow();
    return window && window->ClickColorBarShowTrim();
}

bool CRevoDocAuto::SelectFreq(int band)
{
    IRevoMainWindow* window = MainWindow();
    // -1 stands for no window. A negative count returns at once, so `window` is known to be set in
    // the lines after the test.
    const int count = window ? window->ColorBarBandCount() : -1;
    if (count < 0)
        return false;
    // With a colour bar of 5 bands, 0 to 4 are accepted. Here a bad index raises, while a missing
    // window answered false above.
    CRevoAutoArgs::CheckIndex(band, count, 1);
    return window->SelectColorBarBand(band);
}

// There is no desktop compositor switch to turn: nothing changes.
bool CRevoDocAuto::SetCompositionPolicy() { return false; }
void CRevoDocAuto::ResetCompositionPolicy() {}

void CRevoDocAuto::SetActiveTab(int index)
{
    // The host of the document switches the tab, not the main window looked up by the neighbouring
    // members.
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    GetDocument()->GetHost().ActivateProjectTab(index);
}

void CRevoDocAuto::ClickResltMenu(int id, const QString& targets)
{
    // The result commands choose their subsystems in the project window: without the windows
    // there is nothing to run, and the options stay as they are.
    IRevoMainWindow* window = MainWindow();
    if (!window)
        return;
    // The targets go into the options before the command is run, so that it finds them there. They
    // are not put back afterwards and stay the default targets of the project.
    CHSEAOptions& options = m_pDoc->GetProject().GetOptions();
    options.m_useDefaultTarget = 1;
    options.SetDefaultTargets(targets);
    window->RunCommand(id);
}

bool CRevoDocAuto::SpinMoveXY(int x, int y)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->SpinMoveXY(x, y);
}

bool CRevoDocAuto::MoveXY(int x, int y)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->MoveXY(x, y);
}

bool CRevoDocAuto::MoveZ(int z)
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame && frame->MoveZ(z);
}

void CRevoDocAuto::Click3DmodelMenu()
{
    if (IRevoMainWindow* window = MainWindow())
        window->Open3DModelFrame();
}

// Kept for the whole process and read through TrimInfoPermissionCode; setting it on one document
// changes it for the others.
void CRevoDocAuto::SetTrimInfoPermissionCode(int code)
{
    g_trimPermissionCode = code;
}

bool CRevoDocAuto::ExportJunctionAdjustment(int index, const QString& path)
{
    // The project is used without a null test below, so an index out of range has to end here.
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CHSEAProject* project = Project(index);
    CheckNotLocked(project, QStringLiteral("ExportJunctionAdjustment"));
    CASEAModelData* data = project->GetASEAData(true);
    // Three quiet refusals: no ASEA data, no magnifications to write, or a path that is not
    // accepted. Only a write that was tried and failed raises.
    if (!data || data->GetClfMagData().GetCount() == 0 || !IsSafeOutputPath(path))
        return false;
    if (!data->ExportClfMagXml(path))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ExportJunctionAdjustment"), data->GetClfMagData().GetLastError(),
                                    path + QStringLiteral(": not written"));
    return true;
}

bool CRevoDocAuto::ImportJunctionAdjustment(int index, const QString& path)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CASEAModelData* data = Project(index)->GetASEAData(true);
    if (!data)
        return false;
    if (!data->ImportClfMagXml(path))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ImportJunctionAdjustment"), data->GetClfMagData().GetLastError(),
                                    path + QStringLiteral(": not imported"));
    // The factors are recalculated after the import, so that they follow the magnifications just
    // read. Neither this nor the modified flag is reached when the import fails.
    data->UpdateClfs(0);
    m_pDoc->SetModifiedFlag(true);
    return true;
}

void CRevoDocAuto::ShowColorBar(int show)
{
    if (IRevoMainWindow* window = MainWindow())
        window->ShowColorBar(show);
}

bool CRevoDocAuto::DesktopCornerColorBar(int corner)
{
    IRevoMainWindow* window = MainWindow();
    // Nothing to move counts as done, so the answer is true here, where the other window members
    // answer false.
    if (!window || !window->HasColorBar())
        return true;
    return window->MoveColorBarToCorner(corner);
}

// Gives an invalid variant when there is no 3D frame or it has no camera to tell, otherwise a list
// of 18 numbers that SetCameraViewpoint takes back.
QVariant CRevoDocAuto::GetCameraInfo()
{
    IRevo3DFrame* frame = Active3DFrame();
    tagCAMERAINFO camera;
    if (!frame || !frame->GetCameraInfo(camera))
        return QVariant();
    return QVariant::fromValue(CameraToArray(ToRevoCamera(camera)));
}

void CRevoDocAuto::SetCameraViewpoint(const QVariant& camera)
{
    // The array is read and converted even without a 3D frame, so a bad one raises in either case.
    const RevoCameraInfo info = CameraFromArray(CRevoAutoArgs::RealArray(camera, 18, 1));
    if (IRevo3DFrame* frame = Active3DFrame())
        frame->SetCameraInfo(ToCameraBlock(info));
}

float CRevoDocAuto::GetOrthoCameraWidth() const
{
    IRevo3DFrame* frame = Active3DFrame();
    // 0 means that there is no 3D frame to ask; the setter below does nothing in that case. The
    // height works the same way.
    return frame ? frame->GetOrthoWidth() : 0.0f;
}

void CRevoDocAuto::SetOrthoCameraWidth(float value)
{
    if (IRevo3DFrame* frame = Active3DFrame())
        frame->SetOrthoWidth(value);
}

float CRevoDocAuto::GetOrthoCameraHeight() const
{
    IRevo3DFrame* frame = Active3DFrame();
    return frame ? frame->GetOrthoHeight() : 0.0f;
}

void CRevoDocAuto::SetOrthoCameraHeight(float value)
{
    if (IRevo3DFrame* frame = Active3DFrame())
        frame->SetOrthoHeight(value);
}

QList<double> CRevoDocAuto::CameraToArray(const RevoCameraInfo& info)
{
    QList<double> out;
    out.reserve(18);
    // Positions 0 to 16 are the real values and 17 is the type. Entry 12 is the only one
    // converted, from degrees to radians, so 60 goes out as about 1.0472.
    for (int i = 0; i < 17; ++i)
        out.append(i == 12 ? double(info.values[12] * kDegToRad) : double(info.values[size_t(i)]));
    out.append(double(info.type));
    return out;
}

RevoCameraInfo CRevoDocAuto::CameraFromArray(const QList<double>& values)
{
    RevoCameraInfo info;
    // A list that is too short is filled up with zeros and not read past its end.
    auto at = [&](int i) { return i < values.size() ? float(values[i]) : 0.0f; };
    // Entries 9 to 12 are left out because they need work: 12 is an angle in radians, and 9 to 11
    // form a direction that is brought to length 1.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16})
        info.values[size_t(i)] = at(i);
    info.values[12] = at(12) * kRadToDeg;
    const float x = at(9), y = at(10), z = at(11);
    // Three components this close to zero have no usable direction. Then entries 9 to 11 stay as a
    // new RevoCameraInfo has them, and nothing is divided.
    const auto tiny = [](float v) { return v > -1e-15f && v < 1e-15f; };
    if (!(tiny(x) && tiny(y) && tiny(z))) {
        // For (0, 3, 4) the length is 5 and the stored direction (0, 0.6, 0.8).
        const float length = std::sqrt(x * x + y * y + z * z);
        // Also false when a component is not a number, so such a vector is not stored.
        if (length > 0) {
            info.values[9] = x / length;
            info.values[10] = y / length;
            info.values[11] = z / length;
        }
    }
    // The type travels as a real number and is cut towards zero: 2.9 becomes 2. A list without an
    // 18th entry gives 0.
    info.type = int(std::trunc(values.size() > 17 ? values[17] : 0.0));
    return info;
}

// --- 70 to 79 -----------------------------------------------------------------------------------

bool CRevoDocAuto::ExportHSEAModel(int index, const QString& path)
{
    CHSEAProject* project = Project(index);
    if (!project)
        return false;
    CheckNotLocked(project, QStringLiteral("ExportHSEAModel"));
    CHSEAModelData* hybrid = project->GetHSEAData();
    // No hybrid data and a path that is not accepted both answer false; a failed write raises with
    // the document's last error.
    if (!hybrid || !IsSafeOutputPath(path))
        return false;
    if (!m_pDoc->WriteHSEAModel(hybrid, path))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ExportHSEAModel"), m_pDoc->GetLastError(),
                                    path + QStringLiteral(": not written"));
    return true;
}

// Swaps the hybrid data of a project for that in a file. The new data is read and judged first,
// and the old is deleted only after that, so a file that does not fit leaves the project as it
// was.
bool CRevoDocAuto::ReplaceHSEAModel(int index, const QString& path)
{
    CHSEAProject* project = Project(index);
    CHSEAModelData* old = project ? project->GetHSEAData() : nullptr;
    if (!old)
        return false;
    CMElementList results;
    // Collected now because the results are found through the old data, which is gone by the time
    // they are rewritten.
    project->FindResultDataOf(old, results);
    // The import reports only success or failure, so the new element has to be found by comparing
    // the children before and after.
    std::set<const CMElement*> before(project->GetChildren().begin(), project->GetChildren().end());
    if (!m_pDoc->GetProject().ImportModelDataFile(project, path))
        return false;
    CMElement* imported = nullptr;
    // Of the children that were not there before, only model data counts; if there should be
    // several, the last one is taken.
    for (CMElement* child : project->GetChildren())
        if (!before.count(child) && DynamicDowncast<CSEAModelData>(child))
            imported = child;
    auto* fresh = DynamicDowncast<CHSEAModelData>(imported);
    if (!fresh) {
        // A file of other data (an analytical model) replaces nothing and leaves nothing behind.
        if (imported)
            project->DeleteChild(imported, true);
        return false;
    }
    // The notice needs the old data alive, so it goes before the deletion.
    m_pDoc->NotifyElementRemoving(index, old);
    project->DeleteChild(old, true);
    // The results stay with the model project; they now belong to the new hybrid data.
    for (int i = 0; i < results.GetSize(); ++i)
        if (auto* result = DynamicDowncast<CHSEAResultData>(results.GetAt(i)))
            result->SetBaseSerialNumber(fresh->GetSerialNumber());
    m_pDoc->SetModifiedFlag(true);
    return true;
}

void CRevoDocAuto::ReplaceHSEASrcGClfs(int index, int kind)
{
    // Kinds other than 1 and 2, and projects that do not exist, are passed over without an error.
    if (!Project(index) || (kind != 1 && kind != 2))
        return;
    CModelProjectRefs refs(index);
    refs.ReplaceHSEASrcGClfs(kind);
}

void CRevoDocAuto::UpdateExpTDLFData(int index)
{
    // Project 0 is the source of the data and has nothing to take from itself. This return comes
    // before the index check, so 0 is accepted even in an empty document.
    if (index == 0)
        return;
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CHSEAProject* base = Project(0);
    // Without hybrid data in the base model there is nothing to hand on, and the call ends
    // quietly.
    CHSEAModelData* baseHybrid = base ? base->GetHSEAData() : nullptr;
    if (!baseHybrid)
        return;
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateExpTDlfData: Model Project Not Found"));
    if (CHSEAModelData* hybrid = project->GetHSEAData())
        hybrid->UpdateExpTDlfs(baseHybrid);
}

// Returns a number of steps and copies nothing itself. It checks the index as CopyModelProject
// does but takes no name.
int CRevoDocAuto::CopyModelProjectRng(int index, bool rebuild)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    return m_pDoc->CountCopySteps(index, rebuild);
}

int CRevoDocAuto::UpdateHSEADataRng(int index, bool flag)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateHSEADataRng: Model Project Not Found"));
    // Here a number of steps is asked for, where UpdateHSEAData with the same two arguments builds
    // the model.
    return m_pDoc->GetProject().CountAdjustSteps(project, flag);
}

int CRevoDocAuto::ImportQuillFromIDispatchRng(const QVariant& app, const QVariant& worksheets)
{
    if (CAutoVariant::IsEmpty(app))
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgNotFound, 1);
    // Runs before `app` is resolved in the last line, so a bad list is reported ahead of an `app`
    // of the wrong type.
    if (!CAutoVariant::IsEmpty(worksheets))
        CRevoAutoArgs::IntArray(worksheets, 2);
    CQuill2Importer importer;
    if (!CAutoVariant::IsEmpty(worksheets)) {
        const QList<int> list = CRevoAutoArgs::IntArray(worksheets, 2);
        importer.SetWorksheets(std::vector<int>(list.begin(), list.end()));
    }
    return importer.CountScanSteps(QuillApplication(app));
}

int CRevoDocAuto::UpdateSelfAdjustingParamsRng()
{
    CHSEAProject* base = Project(0);
    CHSEAModelData* hybrid = base ? base->GetHSEAData() : nullptr;
    // One step for each subsystem of the base model's hybrid data, and 0 when there is none.
    return hybrid ? hybrid->GetSubsystemCount() : 0;
}

int CRevoDocAuto::UpdateASEADataRng(int index)
{
    CRevoAutoArgs::CheckIndex(index, Count(), 1);
    CHSEAProject* project = Project(index);
    if (!project)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEADataRng: Model Project Not Found"));
    // Asks for the data as UpdateASEAData does and raises in the same cases, so a client meets a
    // missing project or missing data already when it asks for the count.
    CASEAModelData* data = project->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEADataRng: ASEA Data Not Found"));
    return data->GetUpdateStepCount();
}

int CRevoDocAuto::NewProject1Rng(const QString& file, const QVariant& text1, const QVariant& text2)
{
    CRevoAutoArgs::RequireText(file, 1);
    const QString quill = CRevoAutoArgs::OptionalText(text1, 2);
    const QString clfMag = CRevoAutoArgs::OptionalText(text2, 3);
    // The same set-up as in NewProject1, with the same argument checks, but the importer is only
    // asked for its count. The number is returned as it comes, without a failure test.
    CRevoDocImportTarget target(*m_pDoc);
    IModelImporterUi noWindows;
    CModelImporter importer(target, noWindows);
    return importer.NewProject1Rng(file, quill, clfMag);
}
