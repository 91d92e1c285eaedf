/*
 * Gives automation clients one model project: its data sets, solves, CLF, TL, IL and absorption
 * functions, trims, and data files. A call typically fetches the project through the checked cast
 * in Project(), tests its arguments, picks the hybrid or the analytical data by a kind number,
 * lets the model classes calculate and returns the element through Wrap, which decides by the
 * element's parent who owns it. Solve, GetResultData and the contribution windows meet through the
 * name ResultName builds: a result is found again by that name. The document is reached through
 * Owner(), which may be null; notices and the modified flag are then skipped.
 */
#include "automation/CRevoModelProjectAuto.h"

#include "automation/CProjectHistoryAuto.h"
#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoBandViewAuto.h"
#include "automation/CRevoCavIcViewAuto.h"
#include "automation/CRevoCavPcPartViewAuto.h"
#include "automation/CRevoCavPcViewAuto.h"
#include "shell/CRevoDoc.h"
#include "automation/CRevoDocAuto.h"
#include "automation/CRevoFuncAuto.h"
#include "shell/CRevoProject.h"
#include "automation/CRevoResultAuto.h"
#include "automation/CRevoSubsystemTableAuto.h"
#include "automation/CSEAModelDataAuto.h"
#include "automation/CZoTrimDatabaseAuto.h"

#include "automation/CAutoVariant.h"
#include "automation/COleException.h"
#include "element/CZoCavity2Func.h"
#include "element/CZoMatFunc.h"
#include "element/CZoClfFunc.h"
#include "element/CZoVecFunc.h"
#include "element/CZoFunc.h"
#include "element/ElementTypes.h"
#include "gfx/CGfxUtil.h"
#include "model/CASEAModelData.h"
#include "model/CGClfData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CIPCorrector.h"
#include "model/CModelProjectRefs.h"
#include "model/IRevoProjectContext.h"
#include "model/RevoStringIds.h"
#include "modify/CCalcModelCavFunc.h"
#include "modify/CTLCalc.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelShell.h"
#include "trim/CZoTrimDatabase.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr HRESULT kNotSupported = HRESULT(0x80004001u); // the framework's "not supported"

// Any element that is not a CHSEAProject gives null instead of an object.
CRevoElementAuto* MakeProjectObject(CRevoDocAuto* owner, CMElement* element)
{
    auto* project = DynamicDowncast<CHSEAProject>(element);
    return project ? new CRevoModelProjectAuto(owner, project) : nullptr;
}
// Registration happens as a side effect of initialising this constant, before a project object can
// be asked for through the factory.
const bool g_registered = CRevoElementAuto::RegisterFactory(&MakeProjectObject);

[[noreturn]] void ThrowNotSupported()
{
    throw COleException(kNotSupported);
}

/// kind: 16-bit, 0 or 1; otherwise 5/11904 with the position.
int KindArg(const QVariant& v, int position)
{
    // An omitted kind becomes 0, the hybrid data. A number outside the range, such as 2, raises
    // the same error as a wrong type, so code that gets its kind from here can treat "not 1" as
    // hybrid.
    const int kind = CRevoAutoArgs::OptionalInt(v, 0, position, 5, RevoAutoStr::ArgBadType);
    if (kind < 0 || kind > 1)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, position);
    return kind;
}

bool BoolArg(const QVariant& v, bool def, int position)
{
    return CRevoAutoArgs::OptionalBool(v, def, position, 5, RevoAutoStr::ArgBadType);
}

/// A completed subsystem name; an empty completion raises 10/8098 with the name as given.
QString Completed(const QString& name, unsigned helpContext = 0)
{
    const QString completed = CompleteSubsystemName(name);
    if (completed.isEmpty())
        CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name, helpContext);
    return completed;
}

// The name is taken by value because RemoveWaveSign edits its argument in place; the caller's
// string stays as it was.
QString Stripped(QString name)
{
    CGfxUtil::RemoveWaveSign(name);
    return name;
}

// Walks the tree depth first and lists a match before anything below it. The starting element
// itself is not compared. DeleteItems depends on this order, and FindGeneralAnywhere takes the
// first fitting entry of it.
void CollectNamed(CMElement* element, const QString& name, CMElementList& out)
{
    for (CMElement* child : element->GetChildren()) {
        if (child->GetName() == name)
            out.Add(child);
        // The search also goes on below a child that matched, so the list can hold an element
        // together with its own descendants.
        CollectNamed(child, name, out);
    }
}

CHSEAGeneralData* FindGeneralAnywhere(const CHSEAProject* project, const QString& name)
{
    CMElementList found;
    // The list stores non-const pointers, hence the cast; the search itself changes nothing in the
    // project.
    CollectNamed(const_cast<CHSEAProject*>(project), name, found);
    // Elements of other classes may bear the same name, so the first match that really is general
    // data wins, not simply the first match.
    for (CMElement* e : found)
        if (auto* data = dynamic_cast<CHSEAGeneralData*>(e))
            return data;
    return nullptr;
}

QString NoModelDataText(int kind)
{
    return QStringLiteral("Model data not found.\n[Type=%1]").arg(kind);
}

/// The pairs of every CLF function below `element`, at any depth.
void CollectClfPairKeys(const CMElement* element, QSet<QString>* keys)
{
    for (const CMElement* child : element->GetChildren()) {
        if (const auto* f = dynamic_cast<const CZoClfFunc*>(child)) {
            const QString a = f->GetSubsystem(0);
            const QString b = f->GetSubsystem(1);
            // A function with neither name set has no pair to record. One name is enough for a
            // key. The key ignores the order, so functions for (A, B) and (B, A) leave a single
            // entry.
            if (!a.isEmpty() || !b.isEmpty())
                keys->insert(CGfxUtil::UnorderedPairKey(a, b));
        }
        CollectClfPairKeys(child, keys);
    }
}

} // namespace

const CAutoClass& CRevoModelProjectAuto::AutoClass()
{
    // Built once, on the first call, and shared by every object of the class; the initialisation
    // of a local static is thread-safe in C++11 and later.
    static const CAutoClass cls = [] {
        using M = CRevoModelProjectAuto;
        CAutoClass c(QStringLiteral("Revo.ModelProject"), &CRevoElementAuto::AutoClass());
        // The trailing numbers are the places in this table, counted from 1, so new members belong
        // at the end if the others are to keep theirs. ReadMethod and WriteMethod follow what a
        // member does to the document, not how it is named: several Get members create or store
        // functions and are therefore writes.
        c.Get(QStringLiteral("ASEAData"), &M::ASEAData)                                      // 1
            .Get(QStringLiteral("HSEAData"), &M::HSEAData)                                   // 2
            .Get(QStringLiteral("ModelData"), &M::ModelData)                                 // 3
            .Get(QStringLiteral("TrimDatabase"), &M::TrimDatabase)                           // 4
            .Get(QStringLiteral("Subsystems"), &M::Subsystems)                               // 5
            .Get(QStringLiteral("ProjectHistory"), &M::ProjectHistory)                       // 6
            .Get(QStringLiteral("CalculationVersion"), &M::CalculationVersion)               // 7
            .ReadMethod(QStringLiteral("GetSubsystemType"), &M::GetSubsystemType)            // 8
            .WriteMethod(QStringLiteral("Solve"), &M::Solve)                                 // 9
            .ReadMethod(QStringLiteral("GetResultData"), &M::GetResultData)                  // 10
            .ReadMethod(QStringLiteral("GetPlateMass"), &M::GetPlateMass)                    // 11
            .ReadMethod(QStringLiteral("GetPlateArea"), &M::GetPlateArea)                    // 12
            .ReadMethod(QStringLiteral("GetCavityVolume"), &M::GetCavityVolume)              // 13
            .ReadMethod(QStringLiteral("GetCavitySurfaceArea"), &M::GetCavitySurfaceArea)    // 14
            .WriteMethod(QStringLiteral("UpdateASEAData"), &M::UpdateASEAData)               // 15
            .WriteMethod(QStringLiteral("UpdateHSEAData"), &M::UpdateHSEAData)               // 16
            // Both make the function of the pair when it is missing, and the leak one deletes it when the
            // cavities have no leaks left: writes, whatever the name says.
            .WriteMethod(QStringLiteral("GetMassLawCLFData"), &M::GetMassLawCLFData)         // 17
            .WriteMethod(QStringLiteral("GetLeakCLFData"), &M::GetLeakCLFData)               // 18
            // The TL, IL and absorption members keep what they calculate in the document.
            .WriteMethod(QStringLiteral("GetCavityACData"), &M::GetCavityACData)             // 19
            .WriteMethod(QStringLiteral("GetCavityILData"), &M::GetCavityILData)             // 20
            .WriteMethod(QStringLiteral("GetCavityTLData"), &M::GetCavityTLData)             // 21
            .WriteMethod(QStringLiteral("DeleteItems"), &M::DeleteItems)                     // 22
            .WriteMethod(QStringLiteral("AddUserDefinedCLFData"), &M::AddUserDefinedCLFData) // 23
            .WriteMethod(QStringLiteral("AddUserDefinedTDLFData"), &M::AddUserDefinedTDLFData)    // 24
            .WriteMethod(QStringLiteral("ApplyUserDefinedData"), &M::ApplyUserDefinedData)   // 25
            .ReadMethod(QStringLiteral("GetPlatesConnectingWithCavity2"), &M::GetPlatesConnectingWithCavity2) // 26
            .ReadMethod(QStringLiteral("GetPlatesConnectingWithCavity1"), &M::GetPlatesConnectingWithCavity1) // 27
            .WriteMethod(QStringLiteral("SolveBy1W"), &M::SolveBy1W)                         // 28
            .WriteMethod(QStringLiteral("GetPlateTLData"), &M::GetPlateTLData)               // 29
            .WriteMethod(QStringLiteral("GetLeakTLData"), &M::GetLeakTLData)                 // 30
            .WriteMethod(QStringLiteral("Update3ElementsClfs"), &M::Update3ElementsClfs)     // 31
            .WriteMethod(QStringLiteral("ExportSubsystemTrimData"), &M::ExportSubsystemTrimData)  // 32
            .WriteMethod(QStringLiteral("ImportSubsystemTrimData"), &M::ImportSubsystemTrimData)  // 33
            .WriteMethod(QStringLiteral("RecalcASEAData"), &M::RecalcASEAData)               // 34
            .WriteMethod(QStringLiteral("ReplaceHSEASrcGClfs"), &M::ReplaceHSEASrcGClfs)     // 35
            .WriteMethod(QStringLiteral("GetPlateACData"), &M::GetPlateACData)               // 36
            .WriteMethod(QStringLiteral("ShowOutputContributionWindow"), &M::ShowOutputContributionWindow) // 37
            .WriteMethod(QStringLiteral("ShowInputContributionWindow"), &M::ShowInputContributionWindow)   // 38
            .WriteMethod(QStringLiteral("ImportData"), &M::ImportData)                       // 39
            .WriteMethod(QStringLiteral("ExportData"), &M::ExportData)                       // 40
            .WriteMethod(QStringLiteral("UpdateHSEADataRng"), &M::UpdateHSEADataRng)         // 41
            .WriteMethod(QStringLiteral("UpdateASEADataRng"), &M::UpdateASEADataRng)         // 42
            .WriteMethod(QStringLiteral("SolveRng"), &M::SolveRng)                           // 43
            .WriteMethod(QStringLiteral("UpdateModelData"), &M::UpdateModelData)             // 44
            .WriteMethod(QStringLiteral("SolveBy1WData"), &M::SolveBy1WData)                // 45
            .WriteMethod(QStringLiteral("IsolatePairs"), &M::IsolatePairs)                   // 46
            .ReadMethod(QStringLiteral("GetTrimOutline"), &M::GetTrimOutline)                // 47
            .WriteMethod(QStringLiteral("EditTrims"), &M::EditTrims)                         // 48
            .WriteMethod(QStringLiteral("EditTrimsAndUpdate"), &M::EditTrimsAndUpdate);      // 49
        return c;
    }();
    return cls;
}

CRevoModelProjectAuto::CRevoModelProjectAuto(CRevoDocAuto* owner, CHSEAProject* project)
    : CRevoElementAuto(owner, project)
{
    (void)g_registered;
}

CHSEAProject* CRevoModelProjectAuto::Project() const
{
    // A checked cast: the element is reached through its address, which the tree may reuse.
    auto* project = dynamic_cast<CHSEAProject*>(Element());
    // Throw does not come back, so callers may use the pointer without testing it.
    if (!project)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return project;
}

int CRevoModelProjectAuto::ProjectIndex() const
{
    // Without an owner the answer is -1 and Project() is not evaluated at all. Members that need
    // only the index therefore call Project() themselves first, to have a vanished element
    // reported.
    return Owner() ? Owner()->GetDocument()->GetProject().IndexOfModelProject(Project()) : -1;
}

QString CRevoModelProjectAuto::ResultName(const QString& input, int kind)
{
    // Kind 0 takes the hybrid pattern and any other kind the analytical one, so the two solutions
    // of one input set have different names and can stand side by side in the project.
    return RevoContext().FormatString(kind == 0 ? RevoStr::HybridResultName : RevoStr::AnalyticalResultName,
                                      {input});
}

CHSEAResultData* CRevoModelProjectAuto::FindResult(const CHSEAProject* project, const QString& name)
{
    CMElementList found;
    project->Find(ElementType::ResultData, found, true);
    // The name must match exactly and the class is checked as well, since the type number alone
    // does not prove the C++ class. The first hit counts.
    for (CMElement* e : found)
        if (e->GetName() == name)
            if (auto* result = dynamic_cast<CHSEAResultData*>(e))
                return result;
    return nullptr;
}

CSEAModelData* CRevoModelProjectAuto::ModelDataOfKind(const CHSEAProject* project, int kind)
{
    // The two getters return different classes, so both branches are cast to the common base to
    // give the conditional one type. The answer is null when the project lacks that data, and
    // callers have to test it.
    return kind == 1 ? static_cast<CSEAModelData*>(project->GetASEAData(false))
                     : static_cast<CSEAModelData*>(project->GetHSEAData());
}

CRevoElementAuto* CRevoModelProjectAuto::Wrap(CMElement* element) const
{
    // Null passes straight through, which lets callers wrap the answer of a search or calculation
    // without testing it.
    if (!element)
        return nullptr;
    // An element without parent belongs to no tree, so the new object takes it over and will free
    // it. Never pass a parentless element that something else still owns: it would be deleted
    // twice. The project goes along as the place the element came from.
    if (!element->GetParent())
        return CRevoElementAuto::MakeOwned(std::unique_ptr<CMElement>(element), Project());
    // An element in the tree stays the tree's property; the document's object hands out the
    // automation object for it. Without an owner the client gets null.
    return Owner() ? Owner()->ElementObject(element) : nullptr;
}

void CRevoModelProjectAuto::Announce(CMElement* element) const
{
    // To be called after the element has been added to the tree, as Solve and AddUserData do.
    if (Owner())
        Owner()->GetDocument()->NotifyElementAdded(ProjectIndex(), element);
}

void CRevoModelProjectAuto::Remove(CMElement* element) const
{
    // The notice comes first because its receivers get the element's pointer, which is dangling as
    // soon as the deletion below has run.
    if (Owner())
        Owner()->GetDocument()->NotifyElementRemoving(ProjectIndex(), element);
    // Passing true makes the parent delete the child as well as unlink it; SolveBy1W passes false
    // to keep its result alive. An element without parent is deleted directly. Either way the
    // pointer must not be used after this call.
    if (CMElement* parent = element->GetParent())
        parent->DeleteChild(element, true);
    else
        delete element;
}

CZoData* CRevoModelProjectAuto::FindInputSet(const QString& name) const
{
    // The project's own set comes first and hides one of the same name in the base project.
    if (CHSEAGeneralData* set = Project()->FindGeneralData(name))
        return set;
    if (Owner()) {
        CRevoProject& project = Owner()->GetDocument()->GetProject();
        // The fallback is the document's first model project, index 0, so a derived project can be
        // solved with an input set that only the base holds. The count is tested first because a
        // document may have no model project.
        if (project.GetModelProjectCount() > 0)
            if (CHSEAProject* base = project.GetModelProject(0))
                return base->FindGeneralData(name);
    }
    return nullptr;
}

// --- 1 to 8 ---------------------------------------------------------------------------------------

CRevoElementAuto* CRevoModelProjectAuto::ASEAData() { return Wrap(Project()->GetASEAData(false)); }
CRevoElementAuto* CRevoModelProjectAuto::HSEAData() { return Wrap(Project()->GetHSEAData()); }
CRevoElementAuto* CRevoModelProjectAuto::ModelData() { return Wrap(Project()->GetModelData(false)); }

CRevoElementAuto* CRevoModelProjectAuto::TrimDatabase()
{
    CASEAModelData* data = Project()->GetASEAData(false);
    // Null without analytical data, and also when that data has no trim database, as Wrap passes
    // null on.
    return data ? Wrap(data->GetTrimDatabase()) : nullptr;
}

CAutoObject* CRevoModelProjectAuto::Subsystems()
{
    return new CRevoSubsystemTableAuto(Project()->GetSubsystemTable());
}

CAutoObject* CRevoModelProjectAuto::ProjectHistory()
{
    CHSEAProject* project = Project();
    // The history is only tested for existence here; the new object is given the project, not the
    // history pointer.
    return project->GetProjectHistory() ? new CProjectHistoryAuto(Owner(), project) : nullptr;
}

QString CRevoModelProjectAuto::CalculationVersion() const { return Project()->GetCalculationVersion(); }

int CRevoModelProjectAuto::GetSubsystemType(const QString& name)
{
    const int wave = Project()->GetWaveType(Stripped(name));
    // Turns the wave type into three classes: -1, an unknown name, gives 0; 0 to 4 give 1; 5 and
    // above give 2. The plate lists below keep only names of class 1.
    if (wave == -1)
        return 0;
    return wave > 4 ? 2 : 1;
}

// --- solving --------------------------------------------------------------------------------------

CRevoElementAuto* CRevoModelProjectAuto::Solve(const QString& input, const QVariant& kindArg,
                                               const QVariant& netPowerArg, const QVariant& correctArg,
                                               const QVariant& clearWorkArg)
{
    CHSEAProject* project = Project();
    // All optional arguments are read before anything is changed, so a badly typed one raises with
    // the project untouched. The numbers are positions in the client's call, where the input name
    // is 1.
    const int kind = KindArg(kindArg, 2);
    const bool netPower = BoolArg(netPowerArg, true, 3);
    const bool correct = BoolArg(correctArg, false, 4);
    const bool clearWork = BoolArg(clearWorkArg, true, 5);

    if (correct) {
        CIPCorrector corrector;
        // On this path the corrector gets the clearing request and looks up the input by name
        // itself; the reuse and rollback further down do not apply to it.
        if (!corrector.AttachModelData(project, kind, clearWork))
            CRevoAutoArgs::ThrowText(NoModelDataText(kind));
        // Has to be set before Run, which does the solving.
        corrector.m_netPowerFlag = netPower;
        if (!corrector.Run(input) || !corrector.GetResult())
            CRevoAutoArgs::ThrowText(QStringLiteral("_Solve: the input powers of [%1] could not be corrected: the data "
                                                    "set is missing or one of its solves failed.")
                                         .arg(input));
        return Wrap(corrector.GetResult());
    }

    CZoData* inputSet = FindInputSet(input);
    // A missing input set or model raises before the work folder is cleared or a result is made,
    // so those two failures leave everything as it was.
    if (!inputSet)
        CRevoAutoArgs::ThrowText(RevoContext().FormatString(RevoStr::MsgNoMatch, {input}));
    CSEAModelData* model = ModelDataOfKind(project, kind);
    if (!model)
        CRevoAutoArgs::ThrowText(NoModelDataText(kind));
    if (clearWork)
        model->ClearWorkFolder();

    // Uses the name of the set that was found rather than the text passed in. SolveRng builds its
    // name the same way and so counts on the same result.
    const QString name = ResultName(inputSet->GetName(), kind);
    CHSEAResultData* result = FindResult(project, name);
    // Remembered now because the pointer is set in both cases later, and a failure is undone
    // differently: a reused result is restored, a new one removed.
    const bool reused = result != nullptr;
    // A failed solve must not cost the client the result it had: what the solve changes in a
    // reused result is kept and put back on failure (the solver leaves the energies alone then).
    std::unique_ptr<CZoVecFunc> oldPower;
    QString oldInputName;
    int oldNetFlag = 1;
    if (reused) {
        // A full copy, not a pointer, since SetInputPower may write into this very function. A
        // result without input power leaves oldPower null, and the restore step then skips it.
        if (CZoVecFunc* power = result->GetInputPowerData(0)) {
            oldPower = std::make_unique<CZoVecFunc>();
            *oldPower = *power;
        }
        oldInputName = result->GetInputName();
        oldNetFlag = result->GetGcNetPowerUpdateFlag();
    } else {
        // Data sets keep plain band tables here, so the result takes every band of the model.
        result = new CHSEAResultData(model, name, nullptr, nullptr);
        // The result joins the tree before it is solved because the solver reaches the project's
        // connections through the result's parent.
        project->AddChild(result);
        Announce(result);
    }

    bool solved = result->SetInputPower(inputSet, 0);
    if (solved) {
        // Set between the input power and the solve: Update reads the state of the result, and a
        // refused input set leaves the flag alone.
        result->SetGcNetPowerUpdateFlag(netPower);
        solved = result->Update(model, 1, 0, 0) != 0;
    }
    if (solved) {
        // Marked only after a successful solve; the failure branch below puts things back and does
        // not touch the flag.
        if (Owner())
            Owner()->GetDocument()->SetModifiedFlag(true);
        return Wrap(result);
    }
    // The client learns why: an empty answer would look like a solve without result.
    const QString reason = result->GetSolveError();
    // The reason was copied out beforehand because Remove deletes a new result together with its
    // error text.
    if (reused) {
        // The function is fetched again, as the failed solve may have put another object in its
        // place. Values are copied back into whatever stands there now.
        if (CZoVecFunc* power = result->GetInputPowerData(0); power && oldPower)
            *power = *oldPower;
        result->SetInputName(oldInputName);
        result->SetGcNetPowerUpdateFlag(oldNetFlag);
    } else {
        // Remove also tells the document, which balances the Announce made when this result was
        // added.
        Remove(result);
    }
    CRevoAutoArgs::ThrowText(QStringLiteral("_Solve: ")
                             + (reason.isEmpty() ? QStringLiteral("the model could not be solved.") : reason));
}

CRevoElementAuto* CRevoModelProjectAuto::GetResultData(const QString& input, const QVariant& kindArg)
{
    const int kind = KindArg(kindArg, 2);
    // Only looks up: nothing is solved here, and the client gets null if no result of that name
    // exists.
    return Wrap(FindResult(Project(), ResultName(input, kind)));
}

// --- geometry values --------------------------------------------------------------------------------

double CRevoModelProjectAuto::GetPlateMass(const QString& plate)
{
    // An unknown name and a subsystem of another class both end as a null cast, so the client
    // reads 0.0 and no error. The other three geometry members follow the same rule.
    auto* shell = dynamic_cast<CModelShell*>(Project()->GetSubsystem(plate));
    return shell ? shell->GetMass() : 0.0;
}

double CRevoModelProjectAuto::GetPlateArea(const QString& plate)
{
    auto* shell = dynamic_cast<CModelShell*>(Project()->GetSubsystem(plate));
    return shell ? shell->GetArea() : 0.0;
}

double CRevoModelProjectAuto::GetCavityVolume(const QString& cavity)
{
    auto* c = dynamic_cast<CModelCavity*>(Project()->GetSubsystem(cavity));
    return c ? c->GetVolume() : 0.0;
}

double CRevoModelProjectAuto::GetCavitySurfaceArea(const QString& cavity)
{
    auto* c = dynamic_cast<CModelCavity*>(Project()->GetSubsystem(cavity));
    return c ? c->GetSurfaceArea() : 0.0;
}

// --- updates ----------------------------------------------------------------------------------------

void CRevoModelProjectAuto::UpdateASEAData()
{
    CASEAModelData* data = Project()->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEAData: ASEA Data Not Found"));
    // Recalculate tells whether it did anything; only then does the document count as modified.
    if (data->Recalculate(false) && Owner())
        Owner()->GetDocument()->SetModifiedFlag(true);
}

void CRevoModelProjectAuto::UpdateHSEAData(bool flag)
{
    CHSEAProject* project = Project();
    // The hybrid model is built by the document's project, so without an owner nothing can be done
    // and the call returns quietly. The project has still been checked by then.
    if (!Owner())
        return;
    // Announced only when data comes back; a null answer leaves the window without notice.
    if (CHSEAModelData* data = Owner()->GetDocument()->GetProject().BuildHybridModel(project, flag))
        Announce(data);
}

CRevoElementAuto* CRevoModelProjectAuto::UpdateModelData()
{
    // The steps build on each other: trim masses go to the shells first, then the analytical data
    // is recalculated, then the hybrid data is built. If analytical data is missing,
    // UpdateASEAData raises and the hybrid step does not run.
    if (CASEAModelData* data = Project()->GetASEAData(false))
        if (CModelData* model = data->GetModelData(false))
            data->CopyTrimMassToShells(model);
    UpdateASEAData();
    UpdateHSEAData(false);
    // Asked for after the build, so the client gets the data that is in the project now and not an
    // object for a set the build may have replaced.
    return HSEAData();
}

CZoTrimDatabase* CRevoModelProjectAuto::TrimDatabaseOf() const
{
    CASEAModelData* data = Project()->GetASEAData(false);
    return data ? data->GetTrimDatabase() : nullptr;
}

QVariant CRevoModelProjectAuto::GetTrimOutline()
{
    // Empty, as TrimDatabase is, for a model project without trim database. An object of our
    // own for the call: the database's shared object would stay for nobody.
    CZoTrimDatabase* found = TrimDatabaseOf();
    if (!found)
        return QVariant();
    const CZoTrimDatabaseAuto database(Owner(), found);
    return database.GetTrimOutline();
}

void CRevoModelProjectAuto::EditTrims(const QStringList& shells, const QList<int>& edits)
{
    CZoTrimDatabase* found = TrimDatabaseOf();
    // Editing without a trim database is an error, while GetTrimOutline answers the same situation
    // with an empty value.
    if (!found)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    CZoTrimDatabaseAuto database(Owner(), found);
    database.EditTrims(shells, edits);
}

CRevoElementAuto* CRevoModelProjectAuto::EditTrimsAndUpdate(const QStringList& shells, const QList<int>& edits)
{
    // If the edits raise, the update is not reached and the model data keeps its old state.
    EditTrims(shells, edits);
    return UpdateModelData();
}

// --- functions of the data sets ---------------------------------------------------------------------

CRevoElementAuto* CRevoModelProjectAuto::ClfFunction(const QString& a, const QString& b, short kind, bool leak)
{
    CHSEAProject* project = Project();
    CSEAModelData* data = nullptr;
    // Kind 0 takes the hybrid data and 1 the analytical data. Any other number leaves the pointer
    // null and ends in the same "not found" error as missing data.
    if (kind == 0)
        data = project->GetHSEAData();
    else if (kind == 1)
        data = project->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(leak ? QStringLiteral("_GetLeakCLFData: SEA Data Not Found")
                                      : QStringLiteral("_GetMassLawCLFData: SEA Data Not Found"));
    if (leak) {
        // Called for its effect, with the answer dropped: it makes, refreshes or deletes the
        // function. The search afterwards returns what really stands in the data, so a pair whose
        // function was deleted gives null instead of a stale pointer.
        data->GetLeakClfData(a, b);
        return Wrap(data->FindLeakClfData(a, b));
    }
    data->GetMassLawClfData(a, b);
    return Wrap(data->FindMassLawClfData(a, b));
}

CRevoElementAuto* CRevoModelProjectAuto::GetMassLawCLFData(const QString& a, const QString& b, short kind)
{
    return ClfFunction(a, b, kind, false);
}

CRevoElementAuto* CRevoModelProjectAuto::GetLeakCLFData(const QString& a, const QString& b, short kind)
{
    return ClfFunction(a, b, kind, true);
}

CRevoElementAuto* CRevoModelProjectAuto::CavityFunction(const QString& cavity, short kind, bool absorption)
{
    // The kind carries two choices in one number: odd values mean analytical data, and 2 and 3
    // mean by part. So 0 is hybrid, 1 analytical, 2 hybrid by part and 3 analytical by part.
    if (kind < 0 || kind > 3)
        ThrowNotSupported();
    CHSEAProject* project = Project();
    const bool analytical = kind == 1 || kind == 3;
    CSEAModelData* data = analytical ? static_cast<CSEAModelData*>(project->GetASEAData(true))
                                     : static_cast<CSEAModelData*>(project->GetHSEAData());
    if (!data)
        CRevoAutoArgs::ThrowText(absorption ? QStringLiteral("_GetCavityAC: SEA Data Not Found")
                                            : QStringLiteral("_GetCavityIL: SEA Data Not Found"));
    // Completed after the data check, so with both wrong the client hears of the missing data
    // first.
    const QString name = Completed(cavity);
    const bool byPart = kind >= 2;
    // Insertion loss needs no leftover data and is finished here; the rest of the method serves
    // absorption only.
    if (!absorption)
        return Wrap(project->MakeCavityILData(data, name, byPart));
    CMElement* leftover = nullptr;
    // For hybrid absorption the leftover damping data comes from the analytical data of the
    // document's first model project. It stays null for the analytical kinds, without an owner, or
    // when that project or its data is missing.
    if (!analytical && Owner()) {
        CRevoProject& doc = Owner()->GetDocument()->GetProject();
        CHSEAProject* base = doc.GetModelProjectCount() > 0 ? doc.GetModelProject(0) : nullptr;
        if (CASEAModelData* baseData = base ? base->GetASEAData(true) : nullptr)
            leftover = baseData->FindCavityTDlfLeftoverData();
    }
    return Wrap(project->MakeCavityACData(data, name, leftover, byPart));
}

CRevoElementAuto* CRevoModelProjectAuto::GetCavityACData(const QString& cavity, short kind)
{
    return CavityFunction(cavity, kind, true);
}

CRevoElementAuto* CRevoModelProjectAuto::GetCavityILData(const QString& cavity, short kind)
{
    return CavityFunction(cavity, kind, false);
}

CRevoElementAuto* CRevoModelProjectAuto::GetCavityTLData(const QString& cavity, short kind, short tlKind)
{
    // Only the two analytical kinds of CavityFunction make sense here, and the same numbers are
    // kept: 1 becomes part flag 0 and 3 becomes part flag 1. The hybrid numbers 0 and 2 are
    // refused.
    if (kind != 1 && kind != 3)
        ThrowNotSupported();
    CHSEAProject* project = Project();
    CASEAModelData* data = project->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_GetCavityTLData: SEA Data Not Found"));
    const QString name = Completed(cavity);
    return Wrap(project->MakeCavityTLData(data, name, kind == 3 ? 1 : 0, tlKind));
}

// --- elements -----------------------------------------------------------------------------------------

bool CRevoModelProjectAuto::DeleteItems(const QVariant& what)
{
    CHSEAProject* project = Project();
    if (CAutoVariant::IsEmpty(what))
        CRevoAutoArgs::Throw(11, RevoAutoStr::ArgMissing, 1);
    CMElementList found;
    // A string selects by name at any depth. Anything else has to convert to a number and selects
    // by element type, so the text "12" is looked up as a name and not as type 12.
    if (what.userType() == QMetaType::QString) {
        CollectNamed(project, what.toString(), found);
    } else {
        QVariant type;
        // Objects are turned away before the conversion is tried, so that they are reported as a
        // bad type.
        if (CAutoVariant::IsObject(what) || CAutoVariant::ChangeType(what, VT_I4, &type) != S_OK)
            CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 1);
        project->Find(type.toInt(), found, true);
    }
    // Tree order puts an element before its descendants: deleting from the end never reaches an
    // element that went with its ancestor.
    for (int i = found.GetSize() - 1; i >= 0; --i) {
        CMElement* e = found[i];
        // Model data is never deleted here, even if its name or type was asked for. The same two
        // casts in the ancestor test below must follow any change made to this rule.
        if (dynamic_cast<CASEAModelData*>(e) || dynamic_cast<CHSEAModelData*>(e))
            continue;
        bool insideKept = false;
        // Climbs the whole parent chain looking for an ancestor that is in the list and will
        // itself be deleted. Model data in the list does not count because it stays. Example: for
        // a list of A, its child B, and C below kept model data, C is removed, B is skipped, and A
        // is removed together with B.
        for (CMElement* up = e->GetParent(); up; up = up->GetParent())
            if (found.IndexOf(up) >= 0 && !dynamic_cast<CASEAModelData*>(up) && !dynamic_cast<CHSEAModelData*>(up))
                insideKept = true;
        if (insideKept)
            continue; // goes with its collected ancestor
        Remove(e);
    }
    if (found.GetSize() > 0 && Owner())
        Owner()->GetDocument()->SetModifiedFlag(true);
    return true;
}

CRevoElementAuto* CRevoModelProjectAuto::AddUserData(const QString& name, int typeId)
{
    CHSEAProject* project = Project();
    CRevoAutoArgs::RequireText(name, 1);
    // Replaces an earlier user set of the same name, but only one of the two user types. Other
    // general data with that name stays, and the new set is then added beside it.
    if (CHSEAGeneralData* old = FindGeneralAnywhere(project, name))
        if (old->GetID() == ElementType::UserClfData || old->GetID() == ElementType::UserTdlfData)
            Remove(old);
    // Starting values that GetFreqInfo overwrites through references; the new set gets the
    // project's frequency domain and limits.
    int domain = -1;
    double first = 0, last = 0;
    project->GetFreqInfo(domain, first, last);
    auto* data = new CHSEAGeneralData(name, nullptr, typeId, domain, first, last);
    data->SetKind(CHSEAGeneralData::KindOfType(typeId));
    // Added first and announced second, so receivers of the notice find the set in the tree.
    // Having a parent also makes Wrap treat it as the project's property.
    project->AddChild(data);
    Announce(data);
    if (Owner())
        Owner()->GetDocument()->SetModifiedFlag(true);
    return Wrap(data);
}

CRevoElementAuto* CRevoModelProjectAuto::AddUserDefinedCLFData(const QString& name)
{
    return AddUserData(name, ElementType::UserClfData);
}

CRevoElementAuto* CRevoModelProjectAuto::AddUserDefinedTDLFData(const QString& name)
{
    return AddUserData(name, ElementType::UserTdlfData);
}

bool CRevoModelProjectAuto::ApplyUserDefinedData(const QString& name, const QVariant& kindArg)
{
    CHSEAProject* project = Project();
    const int kind = KindArg(kindArg, 2);
    CHSEAGeneralData* user = FindGeneralAnywhere(project, name);
    // A missing user set or missing model data is answered with false and no error; a bad kind has
    // already raised by then.
    if (!user)
        return false;
    CSEAModelData* model = ModelDataOfKind(project, kind);
    if (!model)
        return false;
    CMElementList list;
    // The order matters to whoever reads the list: the target model comes first, the user set
    // second.
    list.Add(model);
    list.Add(user);
    return project->ApplyUserData(&list);
}

CAutoObject* CRevoModelProjectAuto::GetPlatesConnectingWithCavity2(const QString& cavity1, const QString& cavity2)
{
    CModelData* model = Project()->GetModelData(false);
    if (!model)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    CZoSubsystemTable plates;
    // The model's answer may contain names that are not plates, so each one is classified and only
    // class 1 goes into the new table. No plate at all gives an empty table, not null.
    for (const QString& plate : model->GetPlatesBetweenCavities(cavity1, cavity2))
        if (GetSubsystemType(plate) == 1)
            plates.Add(plate);
    return new CRevoSubsystemTableAuto(plates);
}

CAutoObject* CRevoModelProjectAuto::GetPlatesConnectingWithCavity1(const QString& cavity)
{
    CASEAModelData* data = Project()->GetASEAData(false);
    if (!data)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    CZoSubsystemTable connected;
    // The wave sign is taken off the cavity name before the connections are asked for. The list
    // that comes back holds connected subsystems of several sorts, hence the filter below.
    data->GetConnections(Stripped(cavity), connected, 0, 255);
    CZoSubsystemTable plates;
    for (const QString& name : connected.Names())
        if (GetSubsystemType(name) == 1)
            plates.Add(name);
    return new CRevoSubsystemTableAuto(plates);
}

CRevoElementAuto* CRevoModelProjectAuto::SolveBy1W(const QString& source, const QVariant& kindArg)
{
    CHSEAProject* project = Project();
    // An unknown source raises here, whereas a failure further down, in setting the power or
    // solving, is answered with null.
    const QString completed = Completed(source);
    int kind = 0;
    if (!CAutoVariant::IsEmpty(kindArg))
        kind = KindArg(kindArg, 2);
    CSEAModelData* model = ModelDataOfKind(project, kind);
    if (!model)
        CRevoAutoArgs::ThrowText(NoModelDataText(kind));
    // Owned by the smart pointer from the start, so the early returns free it. The result bears
    // the completed source name, not one made by ResultName, and GetResultData does not look for
    // it.
    auto result = std::make_unique<CHSEAResultData>(model, completed, nullptr, nullptr);
    if (!result->SetUnitInputPower(completed))
        return nullptr;
    // The solver reads the project's connections through the result's parent: the result stands
    // in the tree, unannounced, only while it is solved.
    project->AddChild(result.get());
    const bool solved = result->Update(model, 1, 0, 0) != 0;
    // Passing false only unlinks the result. The smart pointer still owns it, and a deletion by
    // the parent would free it twice. It must leave the tree on failure too, so this stands before
    // the test of solved.
    project->DeleteChild(result.get(), false);
    if (!solved)
        return nullptr;
    // Ownership moves into the automation object; the local pointer is empty from here on.
    auto* object = new CRevoResultAuto(Owner(), std::move(result));
    // Outside the tree, the solution still carries the model's data.
    object->BindToLockedSource(project);
    return object;
}

QVariantList CRevoModelProjectAuto::SolveBy1WData(const QString& source, const QVariant& kind,
                                                 const QVariant& withDensities)
{
    // Read before the solve, so a wrong type raises at once and no work is wasted.
    const bool densitiesAsked = CRevoAutoArgs::OptionalBool(withDensities, false, 3);
    CRevoElementAuto* solved = SolveBy1W(source, kind);
    QVariant energies;
    // A failed solve gives a null pointer, for which the cast gives null as well; the energies
    // then stay empty and the call still returns its list.
    if (auto* result = dynamic_cast<CRevoResultAuto*>(solved)) {
        try {
            energies = result->GetModalEnergyData();
        } catch (const COleDispatchException&) {
            // The caller asks GetModalEnergyData itself, which raises it.
        }
    }
    // The places in the list are fixed: solved object, energies, and densities only on request. An
    // empty value keeps its place, so a client can rely on two entries without the flag and three
    // with it.
    if (!densitiesAsked)
        return {QVariant::fromValue<CAutoObject*>(solved), energies};
    // What the hybrid data's GetModalDensityData answers; empty where it would raise.
    QVariant densities;
    // Depends on the project's hybrid data alone, not on the kind solved or on the success of the
    // solve.
    if (const CHSEAModelData* hybrid = Project()->GetHSEAData())
        if (const CZoVecFunc* n = hybrid->GetModalDensity())
            densities = CRevoFuncElementAuto::FuncDataOf(*n);
    return {QVariant::fromValue<CAutoObject*>(solved), energies, densities};
}

// --- transmission and absorption of plates ---------------------------------------------------------

CRevoElementAuto* CRevoModelProjectAuto::GetPlateTLData(const QString& plate, const QString& cavity, short kind,
                                                        short tlKind)
{
    CASEAModelData* data = Project()->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_GetPlateTLData: SEA Data Not Found"));
    const QString p = Completed(plate);
    // The help context 1 tells an unknown cavity from an unknown plate, which is raised with 0;
    // otherwise both errors look alike.
    const QString c = Completed(cavity, 1);
    // Tested after the names, so an unknown name is reported before an unsupported kind.
    if (kind != 0 && kind != 1)
        ThrowNotSupported();
    CTLCalc calc(data);
    // Kind 0 calculates directly and kind 1 by template. What comes back goes through Wrap, so
    // null and parentless functions are both handled there.
    return Wrap(kind == 0 ? calc.CalcPlateTL(p, c, tlKind) : calc.CalcPlateTLByTemplate(p, c, tlKind));
}

CRevoElementAuto* CRevoModelProjectAuto::GetLeakTLData(const QString& plate, const QString& cavity,
                                                       const QString& leak, short kind)
{
    CASEAModelData* data = Project()->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_GetPlateTLData: SEA Data Not Found"));
    // Plate and cavity are completed, but the leak's name is handed on exactly as the client gave
    // it.
    const QString p = Completed(plate);
    const QString c = Completed(cavity, 1);
    if (kind != 0 && kind != 1)
        ThrowNotSupported();
    CTLCalc calc(data);
    return Wrap(kind == 0 ? calc.CalcLeakTL(p, c, leak) : calc.CalcLeakTLByTemplate(p, c, leak));
}

bool CRevoModelProjectAuto::Update3ElementsClfs(const QString& plate, const QVariant& flagArg)
{
    // Called for its check alone: ProjectIndex() below does not reach the element when there is no
    // owner.
    Project();
    const int flag = CRevoAutoArgs::OptionalInt(flagArg, 0, 2, 5, RevoAutoStr::ArgBadType);
    if (flag < 0 || flag > 1)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    // The refs object works by project index, which is looked up for each call because positions
    // shift when projects are added or removed.
    CModelProjectRefs refs(ProjectIndex());
    return refs.Update3ElementsClfs(plate, flag != 0);
}

bool CRevoModelProjectAuto::ExportSubsystemTrimData(const QString& file, const QVariant& names)
{
    CRevoAutoArgs::CheckExportAllowed(Project(), QStringLiteral("ExportSubsystemTrimData"));
    // A table of strings gets an error of its own, so it has to be tested before the general type
    // check, which would otherwise report it as a bad type. Only a flat list of names gets
    // through.
    if (names.userType() == qMetaTypeId<QStringMatrix>())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    if (names.userType() != QMetaType::QStringList)
        CRevoAutoArgs::Throw(5, RevoAutoStr::ArgBadType, 2);
    // An unusable path is answered with false, while a failed write further down raises.
    if (!CRevoAutoArgs::IsOutputPath(file))
        return false;
    CZoSubsystemTable table;
    for (const QString& name : names.toStringList())
        table.Add(name);
    CModelProjectRefs refs(ProjectIndex());
    CRevoAutoArgs::ForgetMessages();
    if (!refs.ExportSubsystemTrimData(file, table))
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ExportSubsystemTrimData"), QString(),
                                    file + QStringLiteral(": not written"));
    return true;
}

bool CRevoModelProjectAuto::ImportSubsystemTrimData(const QString& file)
{
    Project();
    CModelProjectRefs refs(ProjectIndex());
    return refs.ImportSubsystemTrimData(file);
}

void CRevoModelProjectAuto::RecalcASEAData()
{
    // Raises if the project element is gone; the index alone would not show it without an owner.
    Project();
    CModelProjectRefs refs(ProjectIndex());
    refs.RecalcASEAData();
}

void CRevoModelProjectAuto::ReplaceHSEASrcGClfs(int kind)
{
    Project();
    // Other kinds are ignored without an error. The project check stands before this test, so a
    // vanished project raises whatever the kind.
    if (kind != 1 && kind != 2)
        return;
    CModelProjectRefs refs(ProjectIndex());
    refs.ReplaceHSEASrcGClfs(kind);
}

CRevoElementAuto* CRevoModelProjectAuto::GetPlateACData(const QString& plate, const QString& cavity, short kind)
{
    CASEAModelData* data = Project()->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_GetPlateTLData: SEA Data Not Found"));
    const QString p = Completed(plate);
    const QString c = Completed(cavity, 1);
    // Only kind 1 is supported, unlike the TL members, which also take 0.
    if (kind != 1)
        ThrowNotSupported();
    CCalcModelCavFunc calc(data, c);
    return Wrap(calc.CalcPlateAbsorption(p, data, 0));
}

// --- contribution windows ---------------------------------------------------------------------------

CAutoObject* CRevoModelProjectAuto::ShowOutputContributionWindow(const QString& input, const QString& subsystem,
                                                                 short view, const QVariant& kindArg)
{
    const int kind = KindArg(kindArg, 4);
    // The window shows an existing result and does not solve: the client has to call Solve for
    // this input and kind first, or the call raises for argument 1.
    CHSEAResultData* result = FindResult(Project(), ResultName(input, kind));
    if (!result)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    // Completes the name directly instead of through Completed, because here an unknown subsystem
    // is reported as invalid argument 2 and not as an unknown subsystem.
    const QString name = CompleteSubsystemName(subsystem);
    if (name.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    // Views 0 and 1 are picked below and 2 falls through to the last return, so a further view
    // needs both this limit and a branch of its own.
    if (view < 0 || view > 2)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 3);
    if (view == 0)
        return CRevoCavPcViewAuto::Open(result, name, Owner());
    if (view == 1)
        return CRevoPcViewAuto::Open(result, name, Owner());
    return CRevoCavPcPartViewAuto::Open(result, name, Owner());
}

CAutoObject* CRevoModelProjectAuto::ShowInputContributionWindow(const QString& input, const QString& cavity,
                                                                short view, const QVariant& kindArg)
{
    const int kind = KindArg(kindArg, 4);
    CHSEAResultData* result = FindResult(Project(), ResultName(input, kind));
    if (!result)
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound, 1);
    const QString name = CompleteSubsystemName(cavity);
    if (name.isEmpty())
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    // One view fewer than for the output window: 2 is out of range here.
    if (view < 0 || view > 1)
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 3);
    if (view == 0)
        return CRevoCavIcViewAuto::Open(result, name, Owner());
    return CRevoIcViewAuto::Open(result, name, Owner());
}

// --- data files ---------------------------------------------------------------------------------------

CRevoElementAuto* CRevoModelProjectAuto::ImportData(const QString& file, const QVariant& archiveArg)
{
    CHSEAProject* project = Project();
    // Read before the import, so a wrong type raises with no element added yet.
    const bool archive = BoolArg(archiveArg, false, 2);
    // A refused file raises its reason: a client sees no message box.
    CRevoAutoArgs::ForgetMessages();
    CMElement* element = project->ImportDataFile(file, archive);
    // A null answer is turned into an error and the modified flag is not reached, so a refused
    // file leaves the document unmarked.
    if (!element)
        CRevoAutoArgs::ThrowImportFailure(QStringLiteral("ImportData"), file, CRevoAutoArgs::FormatText(RevoAutoStr::NotMade));
    if (Owner())
        Owner()->GetDocument()->SetModifiedFlag(true);
    return Wrap(element);
}

bool CRevoModelProjectAuto::ExportData(const QString& file, const QString& child, const QVariant& flagArg)
{
    CHSEAProject* project = Project();
    CRevoAutoArgs::CheckExportAllowed(project, QStringLiteral("ExportData"));
    // The named child must be a data set. An unknown name and an element of another class fail
    // alike, as the cast gives null for both.
    auto* data = dynamic_cast<CZoData*>(project->FindOneChild(child));
    if (!data)
        CRevoAutoArgs::Throw(2, RevoAutoStr::ArgInvalid, 2);
    const bool flag = BoolArg(flagArg, false, 3);
    if (!CRevoAutoArgs::IsOutputPath(file))
        return false;
    QString error;
    // A return of 0 means that nothing was written; the text the writer left in error goes into
    // the message together with the file name.
    if (project->ExportDataFile(file, data, flag, &error) == 0)
        CRevoAutoArgs::ThrowFailure(QStringLiteral("ExportData"), error, file + QStringLiteral(": not written"));
    return true;
}

// --- step counts ----------------------------------------------------------------------------------------

float CRevoModelProjectAuto::UpdateHSEADataRng(bool flag)
{
    CHSEAProject* project = Project();
    // Counts the steps UpdateHSEAData would take with the same flag. Without an owner that member
    // does nothing, and the count is 0 to match.
    return Owner() ? float(Owner()->GetDocument()->GetProject().CountAdjustSteps(project, flag)) : 0.0f;
}

float CRevoModelProjectAuto::UpdateASEADataRng()
{
    CASEAModelData* data = Project()->GetASEAData(true);
    if (!data)
        CRevoAutoArgs::ThrowText(QStringLiteral("_UpdateASEADataRng: ASEA Data Not Found"));
    // Only asks for the count; the recalculation itself is left to UpdateASEAData.
    return float(data->GetUpdateStepCount());
}

float CRevoModelProjectAuto::SolveRng(const QString& input, const QVariant& kindArg, const QVariant& correctArg)
{
    CHSEAProject* project = Project();
    const int kind = KindArg(kindArg, 2);
    const bool correct = BoolArg(correctArg, false, 3);
    if (correct) {
        CIPCorrector corrector;
        // Where Solve raises for missing model data, the count is simply 0, and so it is for a
        // missing input set below.
        if (!corrector.AttachModelData(project, kind, 1))
            return 0.0f;
        return float(corrector.GetBandCount(input));
    }
    CZoData* inputSet = FindInputSet(input);
    CSEAModelData* model = ModelDataOfKind(project, kind);
    if (!inputSet || !model)
        return 0.0f;
    // A result that already exists is counted as it stands, without giving it the input set again.
    if (CHSEAResultData* result = FindResult(project, ResultName(inputSet->GetName(), kind)))
        return float(result->CountSources(model));
    // Made for the count only, without telling the project window.
    auto* temporary = new CHSEAResultData(model, ResultName(inputSet->GetName(), kind), project, nullptr);
    // The power has to be set first because the count depends on the sources in it.
    temporary->SetInputPower(inputSet, 0);
    const int count = temporary->CountSources(model);
    // Takes the temporary result out of the tree and deletes it, so the count leaves no trace in
    // the project.
    project->DeleteChild(temporary, true);
    return float(count);
}

bool CRevoModelProjectAuto::IsolatePairs(const QList<int>& keptIds, const QStringList& sources,
                                         const QStringList& receivers, double cut, const QStringList& firsts,
                                         const QStringList& seconds)
{
    CHSEAProject* project = Project();
    CHSEAModelData* hybrid = project->GetHSEAData();
    // Global CLF data is searched only from hybrid data that stands in a tree. Without either the
    // method returns false before reading any argument, and nothing has changed.
    CGClfData* global = hybrid && hybrid->GetParent() ? hybrid->FindGlobalClfData() : nullptr;
    if (!global)
        return false;
    // The two lists are read as pairs by position, so lengths that differ would leave a source
    // without receiver. The same holds for firsts and seconds.
    if (receivers.size() != sources.size())
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 3);
    if (seconds.size() != firsts.size())
        CRevoAutoArgs::Throw(3, RevoAutoStr::ArgOutOfRange, 6);

    // Everything a write could refuse is checked first: a call that raises has changed nothing.
    if (!std::isfinite(cut))
        CRevoAutoArgs::ThrowOutOfRange(4, QStringLiteral("the cut CLF is not a finite number"));
    CZoMatFunc* M = hybrid->GetEtaMatrix();
    const CZoVecFunc* n = hybrid->GetModalDensity();
    // Matrix and modal densities are needed for cuts only. A call that merely removes or
    // disconnects may go on with both null, which is why M is tested again below.
    if (!sources.isEmpty() && (!M || !n))
        CRevoAutoArgs::Throw(4, RevoAutoStr::ArgNotFound);
    std::vector<std::pair<int, int>> cuts;
    cuts.reserve(size_t(sources.size()));
    // Names become indices before the removal starts, so a name that cannot be resolved raises
    // with the project intact. The numbers 2 and 3 name the argument at fault.
    for (qsizetype i = 0; i < sources.size(); ++i)
        cuts.emplace_back(CSEAModelDataAuto::SubsystemIndexIn(hybrid, QVariant(sources[i]), 2),
                          CSEAModelDataAuto::SubsystemIndexIn(hybrid, QVariant(receivers[i]), 3));
    QSet<QString> present;
    CollectClfPairKeys(global, &present);
    std::vector<std::pair<QString, QString>> disconnects;
    for (qsizetype i = 0; i < firsts.size(); ++i) {
        // The names are compared as given, before completion, with a key that ignores their order.
        // A pair without a function is passed over, so an unknown name in it raises nothing.
        if (!present.contains(CGfxUtil::UnorderedPairKey(firsts[i], seconds[i])))
            continue; // Disconnect would change nothing
        const QString a = CompleteSubsystemName(firsts[i]);
        const QString b = CompleteSubsystemName(seconds[i]);
        // The loop runs over pointers so that the address tells which of the two is empty; the
        // error then quotes the client's own spelling.
        for (const QString* name : {&a, &b})
            if (name->isEmpty())
                CRevoAutoArgs::Throw(10, RevoAutoStr::UnknownSubsystem, name == &a ? firsts[i] : seconds[i]);
        disconnects.emplace_back(a, b);
    }
    // The cuts and disconnects are written after the removal: the data they go to must stay.
    const auto removedHolder = [&](const CMElement* element) -> const CMElement* {
        // Climbs to the direct child of the project, because the removal works on those children
        // and takes everything below them along. Its type decides: if it is not among the kept
        // ones, that child is returned as the obstacle. Null means the data stays, or is not below
        // this project.
        while (element && element->GetParent() != project)
            element = element->GetParent();
        return element && !keptIds.contains(element->GetID()) ? element : nullptr;
    };
    // Asked only when there are cuts to make. Passing this test is what keeps M and n valid after
    // the removal, so the check must stay ahead of it.
    if (const CMElement* holder = cuts.empty() ? nullptr : removedHolder(hybrid))
        CRevoAutoArgs::ThrowOutOfRange(
            1, QStringLiteral("it leaves out type %1, which holds the hybrid data the CLFs are cut in").arg(holder->GetID()));
    if (const CMElement* holder = disconnects.empty() ? nullptr : removedHolder(global))
        CRevoAutoArgs::ThrowOutOfRange(
            1, QStringLiteral("it leaves out type %1, which holds the global CLF data the pairs are disconnected in")
                   .arg(holder->GetID()));
    // Read before the removal, which may take the hybrid data with it when nothing is cut.
    const int bands = hybrid->GetFreqCount();
    // The cut is the same in each band: with 3 bands and a cut of 0.5 the spectrum is 0.5, 0.5,
    // 0.5. A count of zero or less gives an empty list.
    const QList<double> spectrum(bands > 0 ? bands : 0, cut);
    // A buffer used again for each cut, sized by the matrix and empty when there is none.
    QList<double> total(M ? M->GetDataCount() : 0, 0.0);

    // The children the caller does not keep, last first, as Remove(n, true) takes them.
    for (int i = project->GetChildCount() - 1; i >= 0; --i)
        if (!keptIds.contains(project->GetChild(i)->GetID()))
            CRevoElementAuto::Remove(i, true);

    // Each cut as the single members make it: the source's total DLF read (GetTDlfArray), the
    // CLF written (SetClfArray), the total DLF written back (SetTDlfArray).
    for (const auto& [s, r] : cuts) {
        // Writing the CLF would shift the source's total, so the total is read first and stored
        // last. Reading it inside the loop also keeps a source right that occurs in several cuts.
        CZoData::GetTDlfSpectrum(M, n, s, total.data(), int(total.size()));
        CZoData::StoreClfSpectrum(M, n, s, r, spectrum.data(), int(spectrum.size()), true);
        CZoData::StoreTDlfSpectrum(M, n, s, total.data(), int(total.size()));
    }
    // Both directions, every band (Disconnect with band -1).
    for (const auto& [a, b] : disconnects) {
        // Each call clears one direction, so both orders are needed to part the pair. The data is
        // still there because the holder check above refused a call that would have removed it.
        global->ClearClf(a, b, -1);
        global->ClearClf(b, a, -1);
    }
    return true;
}
