// The document's commands that move one model project's data between the program and files: the
// model database, user data sets, the geometry model and the CLF magnification. Every export of a
// model project that holds a user lock is refused.
#include "CRevoDoc.h"

#include "CModelExportGuard.h"
#include "CRevoProject.h"
#include "IRevoDocHost.h"
#include "RevoShellStringIds.h"

#include "model/CASEAModelData.h"
#include "model/CClfMagData.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/IRevoUserInteraction.h"

#include "modeldb/CModelData.h"

namespace {
using UI = IRevoUserInteraction;
namespace S = RevoShellStr;

// File dialog flags: hide read-only plus overwrite prompt; multi-selection; explorer style.
constexpr unsigned kDialogFlags = 6;
// Combined with kDialogFlags by bitwise or, so 0x200 with 6 gives 0x206; only the command that
// takes several files at once sets it.
constexpr unsigned kMultiSelect = 0x200;
constexpr unsigned kExplorer = 0x80000;
constexpr unsigned kHideReadOnly = 0x4;

/// Element types of imported data: an input-power set, and the functions that make it hold data.
constexpr int kInputPowerDataType = 60;
constexpr int kFunctionTypes[] = {5, 64, 66};

// The filter alternates a label with its patterns, separated by bars, and a double bar ends the
// list. Patterns within one entry are separated by semicolons.
const QString kImportFilter = QStringLiteral("Import File (*.xlsx;*.xls;*.txt;*.dat)|*.xlsx;*.xls;*.txt;*.dat||");
const QString kExportFilter = QStringLiteral(
    "Export Excel File (*.xlsx;*.xls;)|*.xlsx;*.xls|Export Text File (*.txt;*.dat)|*.txt;*.dat||");
const QString kExportModelFailed = QStringLiteral("Faild to Export the Model [%1].");
const QString kImportDatabaseFailed = QStringLiteral("Faild to import the database.");
const QString kExportDatabaseFailed = QStringLiteral("Faild to export the database.");

// Looks at the direct children only and stops at the first one whose type is in kFunctionTypes;
// functions nested deeper do not count. The element must not be null.
bool HoldsFunctions(const CMElement* e)
{
    for (const CMElement* child : e->GetChildren())
        for (int type : kFunctionTypes)
            if (child->GetID() == type)
                return true;
    return false;
}
} // namespace

// Virtual, so a derived document can supply another reader to the import commands. A null project
// gives null, the same answer callers handle when no element was read.
CMElement* CRevoDoc::ReadDataFile(CHSEAProject* project, const QString& path)
{
    return project ? project->ImportDataFile(path, false) : nullptr;
}

// Turns the library's numeric result into a bool, with any nonzero value counting as written. A
// null project gives false without reaching the library.
bool CRevoDoc::WriteDataFile(CHSEAProject* project, const QString& path, CMElement* element)
{
    return project && project->ExportDataFile(path, element, false) != 0;
}

// --- model database ----------------------------------------------------------------------------------

void CRevoDoc::ImportModelDatabase(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    if (!project)
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".rvd");
    request.flags = kDialogFlags;
    request.filter = LoadString(S::FilterModelDatabase);
    request.title = LoadString(S::TitleImportModelDatabase);
    const QString path = m_pHost->AskOpenFile(request);
    if (path.isEmpty())
        return;
    // A failed import leaves here, before the rebuild, the host's notice and the modified flag,
    // which belong to a successful import only.
    if (!project->ImportModelDatabase(path)) {
        UserInteraction().ShowMessage(kImportDatabaseFailed, UI::kOk | UI::kIconWarning);
        return;
    }
    // Model project 0 is left out of the rebuild; the others need it only when they hold hybrid
    // data, which would otherwise still reflect the model as it was before the import.
    if (index > 0 && project->GetHSEAData())
        RebuildHybridData(index);
    // Fetched after the import, so the host is told of the data the project holds now and not of a
    // pointer taken earlier.
    if (CASEAModelData* data = project->GetASEAData())
        m_pHost->ElementAdded(index, data);
    SetModifiedFlag();
}

void CRevoDoc::ExportModelDatabase(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    // The null test must come first because the guard is handed the project. The guard runs before
    // the dialog, so a refused user is never asked for a path.
    if (!project || !CModelExportGuard::CheckExport(project, *this))
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".rvd");
    request.flags = kDialogFlags;
    request.filter = LoadString(S::FilterModelDatabase);
    request.title = LoadString(S::TitleExportModelDatabase);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    if (!project->ExportModelDatabase(path))
        UserInteraction().ShowMessage(kExportDatabaseFailed, UI::kOk | UI::kIconWarning);
}

// --- user data ---------------------------------------------------------------------------------------

void CRevoDoc::ImportDataFiles(int index)
{
    // Reads each chosen file, keeps the input-power sets and discards everything else, then offers
    // once to apply all the kept sets together to the hybrid data.
    CHSEAProject* project = m_pProject->GetModelProject(index);
    if (!project)
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".xlsx");
    request.flags = kMultiSelect | kDialogFlags;
    request.filter = kImportFilter;
    request.title = LoadString(S::TitleImportDataFiles);
    // With an empty list the loop below does nothing, holdsFunctions stays false and the command
    // ends without a question.
    const QStringList paths = m_pHost->AskOpenFiles(request);

    CMElementList kept;
    bool holdsFunctions = false;
    for (const QString& path : paths) {
        CMElement* e = ReadDataFile(project, path);
        if (e && e->GetID() == kInputPowerDataType) {
            kept.Add(e);
            NotifyElementAdded(index, e);
            // One set with functions is enough for the whole batch. Once the flag is true, the
            // short circuit skips searching later sets. With three files of which only the second
            // holds functions, the flag goes false, true, true.
            holdsFunctions = holdsFunctions || HoldsFunctions(e);
            continue;
        }
        // An element that already has a parent is deleted through it, so the parent does not keep
        // a pointer to freed memory. A file that gave no element also comes here: deleting null
        // does nothing, and the message below still names the file.
        if (e && e->GetParent())
            e->GetParent()->DeleteChild(e);
        else
            delete e;
        Message(S::MsgNotInputPowerData, {path}, UI::kOk | UI::kIconWarning);
    }

    CHSEAModelData* hybrid = project->GetHSEAData();
    if (!holdsFunctions || !hybrid)
        return;
    // Declining only skips the applying: the sets kept above stay in the project and have already
    // been announced.
    if (Message(S::AskApplyImportedData, {}, UI::kOkCancel | UI::kIconQuestion) != UI::kIdOk)
        return;
    bool applied = false;
    {
        // The inner block ends the wait cursor before the result message opens.
        CRevoWaitCursor wait(UserInteraction());
        applied = m_pProject->ApplyUserDataSets(kept, hybrid);
    }
    SetModifiedFlag();
    if (applied)
        Message(S::MsgDone, {}, UI::kOk | UI::kIconInformation);
    else
        Message(S::MsgFailed, {}, UI::kOk | UI::kIconWarning);
}

void CRevoDoc::ImportDataFile(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    if (!project)
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".xlsx");
    request.flags = kDialogFlags;
    request.filter = kImportFilter;
    request.title = LoadString(S::TitleImportDataFile);
    const QString path = m_pHost->AskOpenFile(request);
    if (path.isEmpty())
        return;
    // Unlike the command for several files, this one accepts whatever element type the reader
    // returns and does not offer to apply it.
    if (CMElement* e = ReadDataFile(project, path))
        NotifyElementAdded(index, e);
}

void CRevoDoc::AddUserDataGroup(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    if (!project)
        return;
    QString name;
    int typeId = 0;
    if (!m_pHost->SelectUserDataGroup(project, name, typeId))
        return;
    // Both answers are checked before anything is created: an empty name or a type without a kind
    // ends the command with the project untouched.
    if (name.isEmpty() || CHSEAGeneralData::KindOfType(typeId) == CHSEAGeneralData::kNone)
        return;
    // A name the model project already uses gets a number.
    if (project->FindOneChild(name))
        name = project->MakeUniqueChildName(name);
    // These starting values are passed on as they are when neither the project nor its analytical
    // data supplies a frequency range.
    int domain = -1;
    double start = 0.0;
    double end = 0.0;
    // Bands of the geometry model; a project read without its model has those of its data.
    if (!project->GetFreqInfo(domain, start, end)) {
        if (const CASEAModelData* analytical = project->GetASEAData()) {
            domain = analytical->GetFreqDomainType();
            start = analytical->GetStartFreq();
            end = analytical->GetEndFreq();
        }
    }
    // The project goes in as a constructor argument and nothing here frees the object. The host is
    // notified only after the kind and the connection info are set, so it sees a finished element.
    auto* data = new CHSEAGeneralData(name, project, typeId, domain, start, end);
    data->SetKind(CHSEAGeneralData::KindOfType(typeId));
    data->CreateConnectionInfo(project->GetSubsystemTable());
    NotifyElementAdded(index, data);
    m_pHost->ActivateProjectTab(index);
}

void CRevoDoc::ExportUserData(CMElement* element)
{
    // Works only for a general data set whose direct parent is a model project; other elements are
    // ignored silently. Taking the project from the parent means the export guard checks the
    // project that really holds the data, with no index to get wrong.
    auto* data = DynamicDowncast<CHSEAGeneralData>(element);
    auto* project = data ? DynamicDowncast<CHSEAProject>(data->GetParent()) : nullptr;
    if (!project || !CModelExportGuard::CheckExport(project, *this))
        return;
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".xlsx");
    request.defaultName = data->GetName();
    request.flags = kDialogFlags;
    request.filter = kExportFilter;
    request.title = LoadString(S::TitleExportDataFile);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    // A failed export is said: the user must not believe the file was written.
    if (!WriteDataFile(project, path, data))
        Message(S::MsgDataFileNotWritten, {path}, UI::kOk | UI::kIconWarning);
}

void CRevoDoc::ExportSelectedUserData(const CMElementList& selection)
{
    // Each data set goes through the full single export, with its own guard check and file dialog,
    // so cancelling one does not stop the rest.
    for (int i = 0; i < selection.GetSize(); ++i)
        if (DynamicDowncast<CHSEAGeneralData>(selection[i]))
            ExportUserData(selection[i]);
}

// --- geometry model ----------------------------------------------------------------------------------

void CRevoDoc::ExportModelGeometry(int index, int variant)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CASEAModelData* data = project ? project->GetASEAData() : nullptr;
    CModelData* model = data ? data->GetModelData(false) : nullptr;
    // A non-null model implies that project and data are non-null too, because each pointer above
    // is null when the one before it is. One test therefore covers all three.
    if (!model || !CModelExportGuard::CheckExport(project, *this))
        return;
    // Any nonzero variant forces XML; variant 0 follows the model's own file type. So variant 0
    // with file type 1 gives .xml, and variant 0 with another type gives .ntf. The same flag picks
    // the extension, the filter and the writer, which keeps them in agreement.
    const bool xml = variant != 0 || model->GetFileType() == 1;
    CRevoFileDialogRequest request;
    request.defaultExt = xml ? QStringLiteral(".xml") : QStringLiteral(".ntf");
    request.defaultName = data->GetName();
    request.flags = kDialogFlags;
    request.filter = LoadString(xml ? S::FilterXmlModel : S::FilterNtfModel);
    request.title = LoadString(S::TitleExportModel);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    bool written = false;
    {
        CRevoWaitCursor wait(UserInteraction());
        written = data->ExportDatFile(path, xml);
    }
    if (!written)
        UserInteraction().ShowMessage(kExportModelFailed.arg(path), UI::kOk | UI::kIconWarning);
}

// --- CLF magnification -------------------------------------------------------------------------------

void CRevoDoc::ExportClfMagXml(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CASEAModelData* data = project ? project->GetASEAData() : nullptr;
    // A locked model says so first: whether it holds factors is its own business.
    if (!data || !CModelExportGuard::CheckExport(project, *this))
        return;
    if (data->GetClfMagData().GetCount() == 0) {
        Message(S::MsgNoClfMag, {}, UI::kOk | UI::kIconWarning);
        return;
    }
    CRevoFileDialogRequest request;
    request.defaultExt = QStringLiteral(".xml");
    request.defaultName = LoadString(S::DefaultClfMagName);
    request.flags = kDialogFlags;
    request.filter = LoadString(S::FilterXmlModel);
    request.title = LoadString(S::TitleExportClfMag);
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return;
    // Declared outside the block so the result outlives the wait cursor, which is gone before a
    // failure message appears.
    bool written = false;
    {
        CRevoWaitCursor wait(UserInteraction());
        written = data->ExportClfMagXml(path);
    }
    if (!written)
        Message(S::MsgClfMagNotExported, {path}, UI::kOk | UI::kIconWarning);
}

void CRevoDoc::ImportClfMagXml(int index)
{
    CHSEAProject* project = m_pProject->GetModelProject(index);
    CASEAModelData* data = project ? project->GetASEAData() : nullptr;
    if (!data)
        return;
    // The question comes before the file dialog and only when there are factors to lose; an empty
    // table goes straight to choosing a file.
    if (data->GetClfMagData().GetCount() > 0
        && Message(S::AskReplaceClfMag, {}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    CRevoFileDialogRequest request;
    request.flags = kExplorer | kHideReadOnly;
    request.filter = LoadString(S::FilterXmlModel);
    request.title = LoadString(S::TitleImportClfMag);
    const QString path = m_pHost->AskOpenFile(request);
    if (path.isEmpty())
        return;
    bool read = false;
    {
        CRevoWaitCursor wait(UserInteraction());
        read = data->ImportClfMagXml(path);
    }
    if (!read) {
        // The pairs are as they were: nothing to update.
        Message(S::MsgClfMagNotImported, {path, data->GetClfMagData().GetLastError()}, UI::kOk | UI::kIconWarning);
        return;
    }
    // The order matters: the CLFs are updated from the imported pairs first, then the hybrid data
    // is rebuilt, so that the rebuild does not work from the old values. As with the database
    // import, model project 0 gets no rebuild.
    data->UpdateClfs(0);
    if (index > 0 && project->GetHSEAData())
        RebuildHybridData(index);
    SetModifiedFlag();
    Message(S::MsgDone, {}, UI::kOk | UI::kIconInformation);
}
