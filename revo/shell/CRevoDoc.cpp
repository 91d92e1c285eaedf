/*
 * Implements the model document: it owns the project with its list of models and the keyed data,
 * reads and writes both as one file, and acts as the global project context while it lives.
 * Opening reads into separate objects and adopts them only on success, then runs load fixups, open
 * steps and, with an interactive host, the version checks. Commands that change a model mostly end
 * in SetModelModified or SetModifiedFlag, and dialogs, tabs and messages go through the host.
 * Index 0 is the base model; hybrid data of the models above it is rebuilt here after changes. An
 * element must leave the tree before it is deleted.
 */
#include "shell/CRevoDoc.h"

#include "shell/CRevoElementWatch.h"
#include "shell/CModuleInfo.h"
#include "shell/CRevoProject.h"
#include "shell/IRevoDocHost.h"
#include "shell/RevoShellStringIds.h"

#include "framework/CLanguageLibrary.h"
#include "framework/CVerRes.h"

#include "model/CASEAModelData.h"
#include "model/CHSEAModelData.h"
#include "model/CHSEAOptions.h"
#include "model/CHSEAProject.h"
#include "model/CHSEAResultData.h"
#include "model/CLockPassword.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"
#include "model/IRevoUserInteraction.h"
#include "model/RevoReadWhileHandlingEvents.h"
#include "model/RevoStringIds.h"

#include "archive/CArchive.h"
#include "archive/CArchiveStream.h"
#include "archive/CAtomicFile.h"
#include "gfx/CGfxUtil.h"
#include "element/CZoData.h"
#include "element/CZoUnfixVecFunc.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelJunction.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoSheetMetal.h"
#include "trim/CZoTrim.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMap.h"
#include "trim/CZoTrimMapSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unordered_set>

namespace {

// These ids pick out elements when a model project or its children are searched, and MakeBaseModel
// compares them directly with GetID(). They therefore have to equal the ids the element classes
// report; a mismatch would not fail, the search would just find nothing.
constexpr int kTypeAnalytical = 1;
constexpr int kTypeResult = 51;
constexpr int kTypeUserClfs = 58;
constexpr int kTypeUserTDlfs = 59;
constexpr int kTypeInputPower = 60;
constexpr int kTypeJunction = 32;
constexpr int kCavityKind = 6;
constexpr int kHistoryNoteItem = 36;
/// File dialog flags of the save dialog of MakeBaseModel: hide read-only, overwrite prompt.
constexpr unsigned kSaveDialogFlags = 0x4 | 0x2;

using UI = IRevoUserInteraction;

/// The documents alive now: a document restores the context it replaced only while that one lives.
std::unordered_set<const void*>& LiveDocuments()
{
    // A function-local static is created on first use, so the set exists even for a document built
    // during static initialisation. It holds addresses only and owns nothing; the constructor
    // inserts and the destructor erases.
    static std::unordered_set<const void*> docs;
    return docs;
}

// True when at least one user CLF or user TDLF set exists in the model project. The pointer is not
// tested here, so callers check it for null first.
bool HasUserDataSets(const CHSEAProject* p)
{
    return p->FindOne(kTypeUserClfs, true) != nullptr || p->FindOne(kTypeUserTDlfs, true) != nullptr;
}

// Looks only at the project's own children and yields null for a null project, for no such child
// and for a child of another class, so callers need a single null test.
CASEAModelData* DirectASEAData(const CHSEAProject* p)
{
    return p ? DynamicDowncast<CASEAModelData>(p->FindOneChild(kTypeAnalytical)) : nullptr;
}

/// A new lock with the password `record` over every trim set of the model that carries no lock
/// yet; the lock number (0 without a trim database).
int LockAllPanels(CHSEAProject* p, const QString& record)
{
    CPanelProtection* protection = p->GetPanelProtection();
    return protection ? protection->LockPanelsByRecord(record, nullptr) : 0;
}

// Returns 0 both for a model without a history and for a version that parses to 0; the optional
// flag tells the two apart. Callers compare the result with a build limit, so a missing history
// counts as an old model.
int HistoryBuild(const CHSEAProject* p, bool* hasHistory = nullptr)
{
    const CProjectHistory* history = p->GetProjectHistory();
    if (hasHistory)
        *hasHistory = history != nullptr;
    return history ? ParseBuildNumber(history->GetAppVersion()) : 0;
}

} // namespace

// --- life cycle --------------------------------------------------------------------------------------

CRevoDoc::CRevoDoc(IRevoDocHost* host)
    : m_pHost(host ? host : &DefaultRevoDocHost()), m_pProject(std::make_unique<CRevoProject>())
{
    // The project needs its back pointer before anything can report through the document. The same
    // step is repeated for each project that replaces this one, in OnNewDocument and AdoptRead.
    m_pProject->SetDocument(this);
    m_keyedData.SetInt(kItemHybridBuildMode, 0);
    // The order matters from here on: the current context is remembered, and looked up among the
    // live documents, before this document registers itself and takes the context over. Done
    // later, the document would remember itself as its own predecessor.
    m_pPreviousContext = &RevoContext();
    m_bPreviousIsDocument = LiveDocuments().count(m_pPreviousContext) > 0;
    LiveDocuments().insert(this);
    SetRevoProjectContext(this);
}

// Dialogs close first, while the project they may show still exists. The context is handed back
// before the data is destroyed, so the global context does not point at a half-destroyed document.
CRevoDoc::~CRevoDoc()
{
    for (ERevoModeless d : {ERevoModeless::Shell, ERevoModeless::Trim, ERevoModeless::LeakClf, ERevoModeless::ClfMag,
                            ERevoModeless::QuillLauncher, ERevoModeless::TrimOptimisation})
        if (m_pHost->IsModelessOpen(d))
            m_pHost->CloseModeless(d);
    LiveDocuments().erase(this);
    // Only the document that currently holds the context gives it back. Example: A is opened, then
    // B. If A closes first, B stays the context; when B closes later, its predecessor A is no
    // longer in the live set, so null is set instead of a dangling pointer. A predecessor that was
    // not a document is restored without this check.
    if (&RevoContext() == this) {
        // A document closed before this one cannot take the context back.
        const bool previousGone = m_bPreviousIsDocument && LiveDocuments().count(m_pPreviousContext) == 0;
        SetRevoProjectContext(previousGone ? nullptr : m_pPreviousContext);
    }
    m_keyedData.DeleteAll();
    m_pProject.reset();
}

// Resets every piece of per-document state to that of a new, unnamed, unmodified document. The old
// project's tabs go first, through OnCloseDocument, because they refer to model projects that the
// replacement deletes.
bool CRevoDoc::OnNewDocument()
{
    OnCloseDocument();
    auto fresh = std::make_unique<CRevoProject>();
    fresh->SetDocument(this);
    m_pProject = std::move(fresh);
    m_keyedData.DeleteAll();
    // A new document stores mode 0 explicitly. Without the item GetHybridBuildMode would answer 1,
    // which is what a file that lacks it gets.
    m_keyedData.SetInt(kItemHybridBuildMode, 0);
    m_nPendingRemerge = 0;
    m_strPathName.clear();
    m_bModified = false;
    m_strLastError.clear();
    return true;
}

void CRevoDoc::OnCloseDocument()
{
    CRevoWaitCursor wait(UserInteraction());
    // Tabs are removed before the model projects they were created for.
    m_pHost->RemoveAllProjectTabs();
    m_pProject->RemoveAllModelProjects();
}

// Works in two stages: ReadForOpen fills local objects and reports any failure, AdoptRead makes
// them the document. When the read fails, the open document, its name and its modified flag are
// unchanged.
bool CRevoDoc::OnOpenDocument(const QString& path)
{
    auto fresh = std::make_unique<CRevoProject>();
    CZoStdDataList keyed;
    if (!ReadForOpen(path, *fresh, keyed))
        return false;
    AdoptRead(path, std::move(fresh), std::move(keyed));
    return true;
}

// Reads into the caller's objects and never into the members. That matters because events are
// handled during the read, and handlers running meanwhile still find the previous project
// complete.
bool CRevoDoc::ReadForOpen(const QString& path, CRevoProject& project, CZoStdDataList& keyed)
{
    QString error;
    bool read = false;
    {
        // The inner block ends the wait cursor before the error message below is shown.
        CRevoWaitCursor wait(UserInteraction());
        // A large document takes seconds to read: the program handles its events meanwhile.
        read = RevoReadWhileHandlingEvents(UserInteraction(), [&] { return ReadDocumentFile(path, project, keyed, &error); });
    }
    if (!read) {
        // The text already names the file and the reason, since ReadDocumentFile formats it; it is
        // kept as the last error and shown unchanged.
        m_strLastError = error;
        UserInteraction().ShowMessage(error, UI::kOk | UI::kIconError);
    }
    return read;
}

// Takes over a completely read project. The sequence is tabs, project, keyed data, bookkeeping,
// then the fixups and checks, which work on the members and so need them all in place.
void CRevoDoc::AdoptRead(const QString& path, std::unique_ptr<CRevoProject> fresh, CZoStdDataList keyed)
{
    // The whole file was read: only now does the open document give way.
    m_pHost->RemoveAllProjectTabs();
    // The back pointer is set before the swap, so the member never holds a project without a
    // document. After the swap the local pointer owns the old project, and the reset deletes it at
    // once rather than at the end of the open steps.
    fresh->SetDocument(this);
    m_pProject.swap(fresh);
    fresh.reset();
    m_keyedData = std::move(keyed);
    m_nPendingRemerge = 0;
    m_strPathName = path;
    // Cleared before the checks below, not after them: an accepted check changes the models and
    // sets the flag again, and that change must still be offered for saving.
    m_bModified = false;
    m_strLastError.clear();
    m_pHost->AddToRecentFileList(path);

    // Fixups come before the open steps because they can lock panels and recompute functions in
    // data that the open steps then use and show in the project window.
    ApplyLoadFixups();
    RunOpenSteps();
    if (m_pHost->IsInteractive())
        RunInteractiveOpenChecks();
}

// Writes the document under the given path and leaves the document's own name alone; adopting the
// new name is up to the caller. On failure the modified flag stays as it was and the reason is
// stored and shown.
bool CRevoDoc::OnSaveDocument(const QString& path)
{
    // The stamps go into the keyed data before it is written, so the file tells which build saved
    // it. ApplyLoadFixups reads the file version among them on the next open to decide whether old
    // results must be recomputed.
    StampProgramItems();
    const QString reason = WriteDocumentFile(path, *m_pProject, m_keyedData);
    if (!reason.isEmpty()) {
        m_strLastError = FormatString(RevoShellStr::MsgDocumentNotSaved, {path, reason});
        UserInteraction().ShowMessage(m_strLastError, UI::kOk | UI::kIconError);
        return false;
    }
    m_strLastError.clear();
    m_bModified = false;
    return true;
}

// An empty path asks the user, and a cancelled dialog returns false without writing. With replace
// false the file is written but the document keeps its name, and the recent list and the title are
// not touched.
bool CRevoDoc::DoSave(const QString& path, bool replace)
{
    QString target = path;
    if (target.isEmpty()) {
        CRevoFileDialogRequest request;
        request.defaultExt = kFileExtension;
        request.defaultName = QFileInfo(m_strPathName).fileName();
        request.filter = LoadString(RevoShellStr::FilterRevoFiles);
        request.flags = kSaveDialogFlags;
        target = m_pHost->AskSaveFile(request);
        if (target.isEmpty())
            return false;
    }
    // The histories compare the document's current name with the new one while it is written.
    if (!OnSaveDocument(target))
        return false;
    // Reached only after a successful write, so a failed save never renames the document.
    if (replace) {
        m_strPathName = target;
        m_pHost->AddToRecentFileList(target);
        m_pHost->RefreshTitle();
    }
    return true;
}

// --- the file ------------------------------------------------------------------------------------------

void CRevoDoc::Serialize(CArchive& ar)
{
    // This route only stores. Reading goes through ReadDocumentFile, which can fail without
    // touching an open document. The order schema, project, keyed data has to stay the same here,
    // in WriteDocumentFile and in ReadDocumentFile.
    if (!ar.IsStoring())
        ar.Fail(QStringLiteral("a model document is read with ReadDocumentFile"));
    ar.WriteSchema(kSchema);
    m_pProject->Serialize(ar);
    m_keyedData.Serialize(ar);
}

// Static in effect: all results go to the parameters, and only once the whole file has been read.
// On failure both keep their content, error (which may be null) receives the formatted text, and
// false is returned.
bool CRevoDoc::ReadDocumentFile(const QString& path, CRevoProject& project, CZoStdDataList& keyed, QString* error)
{
    // Every failure leaves through this helper, so each gets the same text with path and reason.
    auto failed = [&](const QString& reason) {
        if (error) {
            // Read without a document open, the context may not know the shell's texts.
            QString format = RevoContext().LoadString(RevoShellStr::MsgDocumentNotRead);
            if (format.isEmpty())
                format = RevoShellStringText(RevoShellStr::MsgDocumentNotRead);
            *error = RevoFormatText(format, {path, reason});
        }
        return false;
    };
    // Read through the archive's window rather than whole: the document's bytes are not held in
    // memory a second time beside the objects made from them.
    QFile file(path);
    // Unbuffered, because the archive reads through a window of its own and a second buffer in
    // QFile would only copy the bytes once more.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    // A pipe has no size to check counts against: it is read whole first.
    QByteArray whole;
    if (file.isSequential()) {
        // The array is declared outside this block since the archive keeps using it by pointer; it
        // has to live as long as the reader does.
        whole = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failed(file.errorString());
    }

    // Locals take the data first. If anything throws halfway, they are destroyed with what was
    // read so far and the caller's project has not been changed.
    CRevoProject fresh;
    CZoStdDataList freshKeyed;
    // A refused file leaves the numbering of data sets as it was.
    CZoData::CCreationScope scope;
    try {
        std::unique_ptr<CArchive> reader = file.isSequential() ? std::make_unique<CArchive>(CArchive::load, &whole)
                                                               : std::make_unique<CArchive>(&file);
        CArchive& ar = *reader;
        ar.SetFilePath(path);
        // The document kind is checked before any content is interpreted, so a file of another
        // kind is refused at its header.
        ar.ReadHeader(kDocumentKind);
        const uint16_t schema = ar.ReadSchema(kSchema, "CRevoDoc");
        fresh.Serialize(ar);
        // Layout 1 ended after the input subsystems; such a document opens with no keyed data.
        if (schema >= 2)
            freshKeyed.Serialize(ar);
        if (ar.Remaining() != 0)
            ar.Fail(QStringLiteral("unexpected data after the end of the document"));
    } catch (const CArchiveException& e) {
        // A device that failed says why better than the end of data it caused.
        if (file.error() != QFileDevice::NoError)
            return failed(file.errorString());
        // Covers both damaged content and the failure raised above for leftover bytes, as long as
        // the device itself reports no error.
        return failed(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        // Caught separately because running out of memory on a huge or damaged document should end
        // as a refused file, not as an exception leaving the open.
        return failed(QStringLiteral("the document is too large to be read"));
    }
    // Passwords of the old form stay as read: hashing costs a fraction of a second each, so the
    // open never pays for them; the save hashes them, once per distinct password.
    scope.Commit();
    // From here on nothing is refused: the numbering is committed and both results are handed over
    // together, so the caller never sees a project from one file with keyed data from another.
    project.Swap(fresh);
    keyed = std::move(freshKeyed);
    return true;
}

// Returns an empty string on success and otherwise the reason. The callback reports failure by
// returning text, so no standard exception from serialising passes through CAtomicFile.
QString CRevoDoc::WriteDocumentFile(const QString& path, const CRevoProject& project, const CZoStdDataList& keyed)
{
    // Streamed into the temporary: a large document is not held a second time in memory, and a
    // failure anywhere leaves the old file as it was.
    QString contentError;
    // The callback's own text is also kept in contentError, and the end of the function prefers it
    // to what WriteStream returns, so a content problem reaches the user in its own words.
    const QString reason = CAtomicFile::WriteStream(path, [&](QIODevice& device) -> QString {
        try {
            CArchiveStream stream(&device);
            CArchive ar(CArchive::store, &stream.Buffer());
            ar.SetFilePath(path);
            ar.WriteHeader(kDocumentKind);
            ar.WriteSchema(kSchema);
            // Hashed across the whole document, so one password on many locks costs one hash.
            const_cast<CRevoProject&>(project).ConvertLegacyPasswords();
            // The cast is needed because one Serialize serves both directions and so is not const.
            const_cast<CRevoProject&>(project).Serialize(ar); // storing does not change the list
            const_cast<CZoStdDataList&>(keyed).Serialize(ar);
            // Finishing is inside the try block: a failure while the last buffered bytes are
            // written out is then reported like any other write error.
            stream.Finish();
        } catch (const std::exception& e) {
            // Content that cannot be stored is reported as it stands; a failed write by the file.
            if (auto* file = qobject_cast<QFileDevice*>(&device); file && file->error() != QFileDevice::NoError)
                return file->errorString();
            contentError = QString::fromStdString(e.what());
            return contentError;
        }
        return {};
    });
    return contentError.isEmpty() ? reason : contentError;
}

// Overwrites the same items on each save, so the file describes the program that wrote it last,
// not the one that created the document.
void CRevoDoc::StampProgramItems()
{
    const CModuleInfo module;
    m_keyedData.SetString(kItemAppName, GetApplicationName());
    m_keyedData.SetString(kItemAppFileName, module.GetFileName());
    m_keyedData.SetLong(kItemAppFileTime, module.GetFileTime());
    m_keyedData.SetString(kItemAppFileVersion, module.GetFileVersion());
    m_keyedData.SetString(kItemAppProductVersion, module.GetProductVersion());
}

// Repairs data from older files in two independent parts: the old form of the panel lock, then
// cavity functions computed by old builds. The second part returns early for recent files, so a
// new fixup for all files has to go before that return.
void CRevoDoc::ApplyLoadFixups()
{
    // Old panel lock: item 357 held its password while item 356 marked the file.
    if (const int at356 = m_keyedData.Find(kItemOldPanelLock); at356 >= 0) {
        // Both items are removed once handled, so the conversion runs only once. This also frees
        // item 357, which otherwise means the hybrid build mode; after the removal
        // GetHybridBuildMode answers its default of 1 until a mode is set.
        m_keyedData.DeleteAt(at356);
        if (const int at357 = m_keyedData.Find(kItemHybridBuildMode); at357 >= 0) {
            const CZoStdData* item = m_keyedData.GetAt(at357);
            QString password;
            // The password may have been stored as text or as a number. A number is turned into
            // its decimal digits, so 1234 becomes the text "1234" before it is hashed.
            if (item->GetType() == CZoStdData::typeString)
                password = static_cast<const CZoStdStringData*>(item)->GetValue();
            else if (item->GetType() == CZoStdData::typeInt)
                password = QString::number(static_cast<const CZoStdIntData*>(item)->GetValue());
            m_keyedData.DeleteAt(at357);
            // One record for every model: hashing is slow, and the password is the same.
            const QString record = CLockPassword::MakeRecord(password);
            // LockAllPanels skips trim sets that already carry a lock, so those keep their own
            // password.
            for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i)
                LockAllPanels(m_pProject->GetModelProject(i), record);
        }
    }

    // Old builds computed cavity functions of models with line junctions differently.
    const int build = ParseBuildNumber(m_keyedData.GetString(kItemAppFileVersion));
    if (build >= kOldJunctionBuild)
        return;
    CRevoWaitCursor wait(UserInteraction());
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
        CHSEAProject* p = m_pProject->GetModelProject(i);
        CModelData* model = p->GetModelData();
        // The set is searched for a line junction first; models without one were not affected and
        // skip the costly recomputation below.
        CMElement* junctions = model ? static_cast<CMElement*>(model->GetJunctionSet()) : nullptr;
        if (!junctions || !junctions->FindOne(kTypeJunction, true))
            continue;
        CASEAModelData* data = p->GetASEAData();
        if (!data)
            continue;
        // The folder is emptied before the two updates, so functions from the old computation do
        // not remain beside the new ones.
        if (CMElement* folder = data->FindOneChild(LoadString(RevoStr::CavityFuncFolder)))
            folder->RemoveAll();
        data->SetFixupFlag(1);
        data->UpdateDlfs();
        data->UpdateCavityClfs();
        // Results themselves are kept. Only the children derived from them go, as they were made
        // from the functions that have just been replaced.
        CMElementList results;
        p->Find(kTypeResult, results, true);
        for (CMElement* e : results)
            if (auto* result = DynamicDowncast<CHSEAResultData>(e))
                result->DeleteDerivedChildren();
    }
}

// Brings each model into a usable state after reading, then adds the tabs. Tabs come last, in a
// loop of their own, so the window is given models whose trim functions and shells are already
// complete.
void CRevoDoc::RunOpenSteps()
{
    {
        CRevoWaitCursor wait(UserInteraction());
        for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
            CHSEAProject* p = m_pProject->GetModelProject(i);
            CASEAModelData* data = p->GetASEAData();
            CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
            CModelData* model = p->GetModelData();
            if (db && model) {
                // Visits each trim on both faces, 0 and 1, of every trim set. Missing sets, maps
                // and trims are skipped: the pointer tests in the loop conditions end an inner
                // loop before it dereferences null.
                for (int s = 0; s < db->GetTrimSetCount(); ++s) {
                    CZoTrimMapSet* set = db->GetTrimSet(s);
                    for (int face = 0; set && face < 2; ++face) {
                        CZoTrimMap* map = set->GetTrimMap(face);
                        for (int t = 0; map && t < map->GetTrimCount(); ++t)
                            if (CZoTrim* trim = map->GetTrim(t))
                                trim->CreateFuncs(*model);
                    }
                }
            }
            // Runs after the trim functions exist. A model with no history or one from before
            // kOldShellBuild has its shells updated from the trim sets; newer models keep the
            // shells as stored.
            bool hasHistory = false;
            const int build = HistoryBuild(p, &hasHistory);
            if (data && db && (!hasHistory || build < kOldShellBuild))
                data->UpdateShellsFromTrimSets(db);
        }
    }
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i)
        AddToProjectWindow(m_pProject->GetModelProject(i));
}

// Asks about changes of method since the model was made. All models are judged by the base model:
// its history and calculation version decide, and an accepted change is applied to each model with
// a trim database.
void CRevoDoc::RunInteractiveOpenChecks()
{
    CHSEAProject* base = m_pProject->GetModelProject(0);
    if (!base)
        return;
    // Updates all models without asking again, with trim flags reset and a full recalculation,
    // since the user has already agreed in the dialog.
    auto markAll = [this] {
        for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i)
            ConfirmModelModified(i, false, true, true);
    };

    // This check goes by the build in the project history, whereas the next one goes by the
    // calculation version. The two can differ, because SetModelModified renews only the
    // calculation version.
    bool hasHistory = false;
    const int baseBuild = HistoryBuild(base, &hasHistory);
    if ((!hasHistory || baseBuild < kOldPlateMassBuild) && m_pHost->RunOpenCheckDialog(ERevoOpenCheckDialog::PlateLossFactorMass)) {
        for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
            CASEAModelData* data = m_pProject->GetModelProject(i)->GetASEAData();
            if (CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr)
                db->setDefaultPlateLossFactorMass();
        }
        markAll();
    }

    // The order of the two checks shows here: if the first was accepted and the base model has a
    // trim database, its calculation version is already the current one when it is compared.
    int modelBuild = -1;
    if (!m_pHost->CheckProjectVersion(base->GetCalculationVersion(), modelBuild))
        return; // the model is not older: the version dialog stays hidden
    CASEAModelData* baseData = base->GetASEAData();
    CZoTrimDatabase* baseDb = baseData ? baseData->GetTrimDatabase() : nullptr;
    // Asks only if the factor really differs from kTrimFactor. Whatever the answer, the version
    // dialog is closed and not shown as well, so the user meets one question about the old model
    // instead of two.
    if (modelBuild < kOldTrimFactorBuild && baseDb && baseDb->GetCalcFactor() != kTrimFactor) {
        if (m_pHost->RunOpenCheckDialog(ERevoOpenCheckDialog::TrimFactor)) {
            for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
                CASEAModelData* data = m_pProject->GetModelProject(i)->GetASEAData();
                if (CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr)
                    db->SetCalcFactor(kTrimFactor);
            }
            markAll();
        }
        m_pHost->CloseModeless(ERevoModeless::ProjectVersion);
        return;
    }
    m_pHost->ShowModeless(ERevoModeless::ProjectVersion, 0);
}

// --- IRevoProjectContext ---------------------------------------------------------------------------------

CHSEAProject* CRevoDoc::GetModelProject(int index) const
{
    // Index -1 stands for the model selected in the host; other values are passed on as they are.
    if (index == -1)
        index = m_pHost->GetSelectedModelIndex();
    return m_pProject->GetModelProject(index);
}

int CRevoDoc::IndexOfModelProject(const CHSEAProject* project) const
{
    return m_pProject->IndexOfModelProject(project);
}

CHSEAOptions* CRevoDoc::GetActiveOptions() const
{
    return &m_pProject->GetOptions();
}

CZoSubsystemTable CRevoDoc::GetInputSubsystemTable() const
{
    return m_pProject->GetInputSubsystems();
}

bool CRevoDoc::IsInputSubsystem(const QString& name) const
{
    return m_pProject->IsInputSubsystem(name);
}

bool CRevoDoc::IsSingleWaveModel(bool warn) const
{
    return IRevoProjectContext::IsSingleWaveModel(warn);
}

QString CRevoDoc::GetFileVersion() const
{
    return CModuleInfo().GetFileVersion();
}

QString CRevoDoc::GetVersionStamp() const
{
    return CModuleInfo().GetVersionStamp();
}

// Tries three sources in turn and takes the first that is not empty: the language library, the
// shell's own table, then the base context, which knows the texts outside the shell.
QString CRevoDoc::LoadString(int id) const
{
    // The current language first, so that the document's texts follow a language switch.
    const QString current = CLanguageLibrary::LoadString(id);
    if (!current.isEmpty())
        return current;
    const QString own = RevoShellStringText(id);
    return own.isEmpty() ? IRevoProjectContext::LoadString(id) : own;
}

IRevoUserInteraction& CRevoDoc::UserInteraction() const
{
    return m_pHost->UserInteraction();
}

// Tells the watch first and the host second, both while the element is still alive. Nothing is
// deleted here and the modified flag is left alone; RemoveElementFromTree is the variant that also
// sets it.
void CRevoDoc::NotifyElementRemoving(int projectIndex, CMElement* element)
{
    CRevoElementWatch::Instance().ElementDeleting(element);
    m_pHost->ElementRemoving(projectIndex, element);
}

void CRevoDoc::NotifyElementAdded(int projectIndex, CMElement* element)
{
    m_pHost->ElementAdded(projectIndex, element);
    SetModifiedFlag();
}

void CRevoDoc::NotifyValuesChanged(CMElement* element)
{
    // Work copies solved on a worker thread (the trim optimisation) are in no window.
    const QCoreApplication* app = QCoreApplication::instance();
    // Calls from any other thread are dropped, which keeps the host's windows on the application's
    // thread. With no application object there is no thread to compare with, and the call goes
    // through.
    if (element && (!app || QThread::currentThread() == app->thread()))
        m_pHost->ElementValuesChanged(element);
}

// Only announces the removal; the caller still has to delete or detach the element afterwards.
// Calling it after the deletion would hand a dangling pointer to the watch and the host.
void CRevoDoc::RemoveElementFromTree(int index, CMElement* element)
{
    CRevoElementWatch::Instance().ElementDeleting(element);
    m_pHost->ElementRemoving(index, element);
    SetModifiedFlag();
}

// --- bookkeeping and options ------------------------------------------------------------------------------

void CRevoDoc::SetModelModified(int index, bool recalc)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    CASEAModelData* data = p ? p->GetASEAData() : nullptr;
    if (!data)
        return;
    CRevoWaitCursor wait(UserInteraction());
    if (recalc)
        data->Recalculate(true);
    // The base model at index 0 is left out, so its hybrid data is not replaced here. Other models
    // are rebuilt only if they have hybrid data already, and this happens even with recalc false.
    if (index > 0 && p->GetHSEAData())
        RebuildHybridData(index);
    // Stamped with the running program's version, which is what the check on opening compares.
    // Stamping before the steps above would mark the model current while they were still pending.
    p->SetCalculationVersion(GetFileVersion());
    SetModifiedFlag();
}

// Optional question, optional reset of the trim flags, then the update. When the reset is
// requested and the model has no trim database, the method ends there and SetModelModified is not
// called.
void CRevoDoc::ConfirmModelModified(int index, bool ask, bool resetTrimFlags, bool recalc)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p)
        return;
    if (ask && Message(RevoShellStr::AskUpdateModel, {p->GetName()}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    if (resetTrimFlags) {
        CASEAModelData* data = p->GetASEAData();
        CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
        if (!db)
            return;
        db->ResetModifiedFlag(1);
    }
    SetModelModified(index, recalc);
}

void CRevoDoc::UpdateAllModels(bool resetTrimFlags)
{
    if (Message(RevoShellStr::AskUpdateAllModels, {}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    // One question covers all models, so the individual one is switched off.
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i)
        ConfirmModelModified(i, false, resetTrimFlags, true);
}

// Takes the old hybrid data out of the tree before the build, because the build may delete it and
// the tree must not keep the pointer.
void CRevoDoc::RebuildHybridData(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p)
        return;
    CRevoWaitCursor wait(UserInteraction());
    if (CHSEAModelData* old = p->GetHSEAData())
        RemoveElementFromTree(index, old);
    CHSEAModelData* built = m_pProject->BuildHybridModelAt(index, true);
    // A failed build leaves the old hybrid data in place; the tree shows it again.
    if (CHSEAModelData* now = built ? built : p->GetHSEAData())
        NotifyElementAdded(index, now);
}

// The fallback of 1 applies to documents that store no mode, such as those of layout 1; new
// documents store 0.
int CRevoDoc::GetHybridBuildMode() const
{
    return m_keyedData.GetInt(kItemHybridBuildMode, 1);
}

void CRevoDoc::SetHybridBuildMode(int mode)
{
    m_keyedData.SetInt(kItemHybridBuildMode, mode);
}

// The dialog starts from the base model's values, but the result is written to every model with a
// trim database. Nothing changes unless the dialog was accepted with a modification and the
// question after it was confirmed.
void CRevoDoc::EditTrimCalcOptions()
{
    CASEAModelData* baseData = DirectASEAData(m_pProject->GetModelProject(0));
    CZoTrimDatabase* baseDb = baseData ? baseData->GetTrimDatabase() : nullptr;
    if (!baseDb)
        return;
    CRevoTrimCalcOptions options;
    options.maxFieldAngle = baseDb->GetMaxFieldAngle();
    options.fieldAngleResolution = baseDb->GetFieldAngleRes();
    options.calcMethod = baseDb->GetTrimCalcMethod();
    options.ilUnpeak = baseDb->DoILUnpeak();
    options.modifiedStiffness = baseDb->IsModifiedStiffnessEnabled();
    options.initCavityIDlf = baseDb->GetInitCavityIDlf();
    options.calcFactor = baseDb->GetCalcFactor();
    options.hybridBuildMode = GetHybridBuildMode();
    if (!m_pHost->EditTrimCalcOptions(options) || !options.modified)
        return;
    if (Message(RevoShellStr::AskApplyTrimOptions, {}, UI::kOkCancel | UI::kIconQuestion) != UI::kIdOk)
        return;
    // Example: if only the factor changed, optionsChanged is false and factorChanged true, so
    // neither the reset nor a recalculation happens. If only something outside both flags changed,
    // both are false and recalc becomes true.
    const bool resetTrimFlags = options.optionsChanged;
    // A change of the factor alone is applied without recomputing the models.
    const bool recalc = options.optionsChanged || !options.factorChanged;
    SetHybridBuildMode(options.hybridBuildMode);
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
        CASEAModelData* data = DirectASEAData(m_pProject->GetModelProject(i));
        CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
        if (!db)
            continue;
        db->SetMaxFieldAngle(options.maxFieldAngle);
        db->SetFieldAngleRes(options.fieldAngleResolution);
        db->SetTrimCalcMethod(options.calcMethod);
        // One option drives two switches, so the two stay equal in each model.
        db->DoILUnpeak(options.ilUnpeak);
        db->DoTDist(options.ilUnpeak);
        db->EnableModifiedStiffness(options.modifiedStiffness);
        db->SetInitCavityIDlf(options.initCavityIDlf);
        db->SetCalcFactor(options.calcFactor);
        if (options.setDefaultPlateLossFactorMass)
            db->setDefaultPlateLossFactorMass();
        // Called after all setters of this model, so that a recalculation sees the complete new
        // set of options.
        ConfirmModelModified(i, false, resetTrimFlags, recalc);
    }
}

int CRevoDoc::CountCopySteps(int index, bool rebuild)
{
    return m_pProject->CountHybridBuildSteps(index, rebuild);
}

// --- re-merge of user data sets -----------------------------------------------------------------------------

void CRevoDoc::CheckRemergeNeeded()
{
    // An offer that is already pending is kept as it is, whichever model is selected now. The note
    // is cleared by OfferRemergeOf and when a document is created or adopted.
    if (m_nPendingRemerge)
        return;
    CHSEAProject* p = m_pProject->GetModelProject(m_pHost->GetSelectedModelIndex());
    if (p && HasUserDataSets(p) && (p->GetHSEAData() || p->GetASEAData()))
        m_nPendingRemerge = 1;
}

// Returns 0 when there is nothing to merge, no data to merge into, or the user declines; otherwise
// the result of the merge order dialog.
int CRevoDoc::OfferRemerge(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p || !HasUserDataSets(p) || !(p->GetHSEAData() || p->GetASEAData()))
        return 0;
    if (Message(RevoShellStr::AskRemerge, {}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return 0;
    return EditMergeOrder(p);
}

bool CRevoDoc::OfferRemergeOf(CHSEAProject* project)
{
    // Cleared before the question, so declining also uses up the pending offer and it is not
    // repeated until CheckRemergeNeeded notes a new one.
    m_nPendingRemerge = 0;
    const int index = m_pProject->IndexOfModelProject(project);
    return index >= 0 && OfferRemerge(index) != 0;
}

int CRevoDoc::EditMergeOrder(int index)
{
    return EditMergeOrder(m_pProject->GetModelProject(index));
}

int CRevoDoc::EditMergeOrder(CHSEAProject* project)
{
    if (!project)
        return 0;
    // Hybrid data has priority; analytical data is the target only if the model has none.
    CMElement* data = project->GetHSEAData();
    if (!data)
        data = project->GetASEAData();
    if (!data)
        return 0;
    if (!m_pHost->EditMergeOrder(project, data))
        return 0;
    CRevoWaitCursor wait(UserInteraction());
    // The list is fetched after the dialog, so it carries the order just chosen. The return value
    // tells that the dialog was accepted; whether data was really changed shows only in the
    // modified flag.
    std::unique_ptr<CMElementList> list = project->GetMergeList();
    if (list && project->ApplyUserData(list.get()))
        SetModifiedFlag();
    return 1;
}

// --- model projects -----------------------------------------------------------------------------------------

void CRevoDoc::AddToProjectWindow(CHSEAProject* project)
{
    if (project)
        m_pHost->AddProjectTab(project->GetName(), project);
}

// Returns null and leaves window and flag alone if the copy could not be made. The name is set
// before the tab is added because the tab takes its title from it; an empty name keeps the one the
// copy came with.
CHSEAProject* CRevoDoc::CopyModelProject(int index, const QString& name, bool rebuild)
{
    CHSEAProject* copy = m_pProject->CopyModelProject(index, rebuild);
    if (!copy)
        return nullptr;
    if (!name.isEmpty())
        copy->SetName(name);
    AddToProjectWindow(copy);
    SetModifiedFlag();
    return copy;
}

void CRevoDoc::CopySelectedModelProject(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p)
        return;
    // The memory question comes before the copy question, and declining either stops the command
    // before anything is copied.
    const uint64_t workingSet = m_pHost->GetProcessWorkingSet();
    if (workingSet > kHighWorkingSet
        && Message(RevoShellStr::AskHighMemory, {QString::number(workingSet)}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    if (Message(RevoShellStr::AskCopyModel, {p->GetName()}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    CopyModelProject(index, QString(), true);
}

bool CRevoDoc::RemoveModelProject(int index, bool ask)
{
    // The base model is refused even without a question; ask only decides whether the user is told
    // why.
    if (index == 0) {
        if (ask)
            Message(RevoShellStr::MsgBaseModelNotRemovable, {}, UI::kOk | UI::kIconWarning);
        return false;
    }
    if (!m_pProject->GetModelProject(index))
        return false;
    if (ask && Message(RevoShellStr::AskRemoveModel, {}, UI::kOkCancel | UI::kIconQuestion) != UI::kIdOk)
        return false;
    // The tab lets go of the model project before it is deleted.
    std::unique_ptr<CHSEAProject> gone = m_pProject->DetachModelProjectAt(index);
    m_pHost->RemoveProjectTab(index);
    gone.reset();
    SetModifiedFlag();
    return true;
}

// Turns one model into the base of a document of its own: the others are removed, it gets the base
// name, its results and input power are dropped, and it is saved under a new path. Both the
// question and the file dialog come before the first change, so cancelling either leaves the
// document as it was.
bool CRevoDoc::MakeBaseModel(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p)
        return false;
    // Kept because the model is renamed below, while the history note still needs the former name.
    const QString oldName = p->GetName();
    if (Message(RevoShellStr::AskMakeBaseModel, {oldName}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return false;
    CRevoFileDialogRequest request;
    request.defaultExt = kFileExtension;
    request.defaultName = oldName + kFileExtension;
    request.filter = LoadString(RevoShellStr::FilterRevoFiles);
    request.flags = kSaveDialogFlags;
    const QString path = m_pHost->AskSaveFile(request);
    if (path.isEmpty())
        return false;

    // Runs from the back so that removals do not shift indexes still to be visited. With three
    // models and p at 1, index 2 goes, 1 is skipped, 0 goes, and p ends up at index 0, which the
    // calls below rely on.
    for (int i = m_pProject->GetModelProjectCount() - 1; i >= 0; --i) {
        if (m_pProject->GetModelProject(i) == p)
            continue;
        // The detached model lives until the end of this pass, so its tab is removed while the
        // model still exists.
        std::unique_ptr<CHSEAProject> gone = m_pProject->DetachModelProjectAt(i);
        m_pHost->RemoveProjectTab(i);
    }
    p->SetName(CRevoProject::kBaseModelName);
    m_pHost->RenameProjectTab(0, CRevoProject::kBaseModelName);
    if (CASEAModelData* data = p->GetASEAData()) {
        if (CMElement* leftover = data->FindCavityTDlfLeftoverData())
            leftover->GetParent()->DeleteChild(leftover);
        data->CreateCavityTDlfLeftoverData();
    }
    // Backwards again, as deleting a child moves the later ones down. Each child leaves the tree
    // before it is deleted.
    for (int c = p->GetChildCount() - 1; c >= 0; --c) {
        CMElement* child = p->GetChild(c);
        if (child->GetID() == kTypeResult || child->GetID() == kTypeInputPower) {
            RemoveElementFromTree(0, child);
            p->DeleteChild(child);
        }
    }
    p->StampHistory(&path);
    if (CProjectHistory* history = p->GetProjectHistory())
        history->GetZoStdDataList().SetString(kHistoryNoteItem, QStringLiteral("RV Model [%1] -> Base Model").arg(oldName));

    SetPathName(path);
    SetModifiedFlag();
    if (!OnSaveDocument(path))
        return false;
    m_pHost->AddToRecentFileList(path);
    m_pHost->RefreshTitle();
    Message(RevoShellStr::MsgDone, {}, UI::kOk | UI::kIconInformation);
    return true;
}

void CRevoDoc::EditCavityVolumes(bool updateModels)
{
    if (!m_pHost->EditCavityVolumes(*this))
        return;
    // The volumes belong to the document, so it counts as modified even if no further model is
    // updated.
    SetModifiedFlag();
    if (!updateModels || m_pProject->GetModelProjectCount() <= 1)
        return;
    bool updated = false;
    {
        CRevoWaitCursor wait(UserInteraction());
        // Starts at 1 because the base model is not among those updated. The call stands left of
        // the || on purpose: with the operands swapped, the first updated model would
        // short-circuit the rest and they would be skipped.
        for (int i = 1; i < m_pProject->GetModelProjectCount(); ++i)
            updated = m_pProject->UpdateModifiedModel(i) || updated;
    }
    if (updated)
        Message(RevoShellStr::MsgModelsUpdated, {}, UI::kOk | UI::kIconInformation);
}

void CRevoDoc::ShowProjectHistory(int index)
{
    if (CHSEAProject* p = m_pProject->GetModelProject(index))
        m_pHost->ShowProjectHistory(p);
}

void CRevoDoc::ResetProjectHistory(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (!p)
        return;
    p->ResetProjectHistory();
    SetModifiedFlag();
}

void CRevoDoc::LockModel(int index)
{
    if (CHSEAProject* p = m_pProject->GetModelProject(index))
        m_pHost->LockModel(p);
}

// Lets the host edit the sheet metal parts of one model, then gives the same parts to the others.
// Without a trim database it does nothing, and without parts it only tells the user.
void CRevoDoc::DefineTrimParts(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    CASEAModelData* data = p ? p->GetASEAData() : nullptr;
    CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
    if (!db)
        return;
    if (db->GetSheetMetalCount() == 0) {
        Message(RevoShellStr::MsgNoPartsToDefine, {}, UI::kOk | UI::kIconInformation);
        return;
    }
    if (!m_pHost->DefineTrimParts(p, db))
        return;
    // The per-part functions of the cavities depend on the parts: every model makes them again.
    DropCavityPartFuncs(p, index);
    // Handles the other models only, skipping the source index, which is why the source's own
    // functions are dropped separately just before.
    CopyTrimPartsToModels(data, index, true);
    SetModifiedFlag();
}

// With all true, the parts of every other model are replaced by copies of the source's. With all
// false, only models that have no parts yet are filled, and their cavity functions are kept.
void CRevoDoc::CopyTrimPartsToModels(CASEAModelData* source, int sourceIndex, bool all)
{
    CZoTrimDatabase* sourceDb = source ? source->GetTrimDatabase() : nullptr;
    if (!sourceDb)
        return;
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
        if (i == sourceIndex)
            continue;
        CHSEAProject* p = m_pProject->GetModelProject(i);
        CASEAModelData* data = p->GetASEAData();
        CZoTrimDatabase* db = data ? data->GetTrimDatabase() : nullptr;
        // A database shared with the source is skipped: clearing it below would delete the very
        // parts that are to be copied.
        if (!db || db == sourceDb)
            continue;
        if (!all && db->GetSheetMetalCount() > 0)
            continue;
        // Deleted from the end, so the remaining indexes stay valid.
        for (int k = db->GetSheetMetalCount() - 1; k >= 0; --k)
            db->DeleteSheetMetal(k);
        for (int k = 0; k < sourceDb->GetSheetMetalCount(); ++k) {
            const CZoSheetMetal* part = sourceDb->GetSheetMetal(k);
            if (!part)
                continue;
            // Each model gets its own duplicate rather than a shared pointer. A duplicate of an
            // unexpected class is deleted here, since no database takes it.
            CObject* copy = DuplicateSerializable(*part);
            if (auto* sheet = dynamic_cast<CZoSheetMetal*>(copy))
                db->AddSheetMetal(sheet);
            else
                delete copy;
        }
        if (all)
            DropCavityPartFuncs(p, i);
    }
}

// Finds the functions by name: the cavity's name with its wave sign is put into two text patterns,
// and each result is looked up in the analytical and the hybrid data. Names and patterns must
// therefore match those used when the functions were made.
void CRevoDoc::DropCavityPartFuncs(CHSEAProject* project, int index)
{
    CModelData* model = project ? project->GetModelData() : nullptr;
    CModelSubsystemSet* subsystems = model ? model->GetSubsystemSet() : nullptr;
    if (!subsystems)
        return;
    CMElement* sets[2] = {project->GetASEAData(), project->GetHSEAData()};
    const CMElementList cavities = subsystems->GetSubsystemsList(kCavityKind);
    for (CMElement* cavity : cavities) {
        // A copy, because AddWaveSign changes the string it is given and the cavity itself must
        // keep its name.
        QString name = cavity->GetName();
        CGfxUtil::AddWaveSign(name, CGfxUtil::kWaveCavity);
        for (int id : {RevoShellStr::CavityPartFuncB, RevoShellStr::CavityPartFuncA}) {
            const QString funcName = FormatString(id, {name});
            for (CMElement* set : sets) {
                if (!set)
                    continue;
                if (CMElement* f = set->FindOne(funcName, -1, true)) {
                    // The parent is asked for after the tree has let go but before the deletion,
                    // while the element is still valid.
                    RemoveElementFromTree(index, f);
                    f->GetParent()->DeleteChild(f);
                }
            }
        }
    }
}

// Chooses the candidates by kind (5 takes shells, 8 cavities, other values all subsystems) and
// lets the options pick the default among their names. The name is cleared first, so the early
// false returns leave it empty.
bool CRevoDoc::GetDefaultTarget(int kind, QString& name) const
{
    name.clear();
    CHSEAProject* base = m_pProject->GetModelProject(0);
    CModelData* model = base ? base->GetModelData() : nullptr;
    CModelSubsystemSet* subsystems = model ? model->GetSubsystemSet() : nullptr;
    if (!subsystems)
        return false;
    CMElementList list;
    if (kind == 5)
        list = subsystems->GetShellsList();
    else if (kind == 8)
        list = subsystems->GetSubsystemsList(kCavityKind);
    else
        list = subsystems->GetAllSubsystemsList();
    if (list.GetSize() == 0)
        return false;
    CZoSubsystemTable table;
    for (CMElement* e : list)
        table.Add(e->GetName());
    return m_pProject->GetOptions().FindDefaultTarget(table, name);
}

// --- launchers ------------------------------------------------------------------------------------------------

namespace {
// Closes an open dialog before showing it, so that it starts afresh for the given index instead of
// staying on the model it was opened for.
void Reopen(IRevoDocHost& host, ERevoModeless dialog, int index)
{
    if (host.IsModelessOpen(dialog))
        host.CloseModeless(dialog);
    host.ShowModeless(dialog, index);
}
} // namespace

void CRevoDoc::ModifyShells(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (p && p->GetASEAData())
        Reopen(*m_pHost, ERevoModeless::Shell, index);
}

void CRevoDoc::ModifyTrims(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (p && p->GetASEAData())
        Reopen(*m_pHost, ERevoModeless::Trim, index);
}

void CRevoDoc::ModifyLeaks(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (p && p->GetASEAData())
        Reopen(*m_pHost, ERevoModeless::LeakClf, index);
}

void CRevoDoc::OpenClfMagDialog(int index)
{
    if (m_pProject->GetModelProject(index))
        Reopen(*m_pHost, ERevoModeless::ClfMag, index);
}

void CRevoDoc::OpenQuillLauncher(int index)
{
    CHSEAProject* p = m_pProject->GetModelProject(index);
    if (p && p->GetASEAData())
        m_pHost->ShowModeless(ERevoModeless::QuillLauncher, index);
}

void CRevoDoc::OpenTrimOptDialog()
{
    // An open dialog is left running rather than reopened as the others are. The index passed is
    // -1, the value GetModelProject resolves to the selected model.
    if (!m_pHost->IsModelessOpen(ERevoModeless::TrimOptimisation))
        m_pHost->ShowModeless(ERevoModeless::TrimOptimisation, -1);
}

void CRevoDoc::SelectSourceSubsystems()
{
    if (m_pHost->SelectSourceSubsystems(*this))
        SetModifiedFlag();
}

void CRevoDoc::ImportNewModel()
{
    const uint64_t workingSet = m_pHost->GetProcessWorkingSet();
    if (workingSet > kHighWorkingSet
        && Message(RevoShellStr::AskHighMemory, {QString::number(workingSet)}, UI::kYesNo | UI::kIconQuestion) != UI::kIdYes)
        return;
    switch (m_pHost->ImportNewModel(*this)) {
    case ERevoImportResult::Done: Message(RevoShellStr::MsgDone, {}, UI::kOk | UI::kIconInformation); break;
    case ERevoImportResult::Failed: Message(RevoShellStr::MsgFailed, {}, UI::kOk | UI::kIconWarning); break;
    case ERevoImportResult::Cancelled: break; // the user chose to stop: nothing to tell
    }
}

// Moves hybrid data and results of all models aside, runs the import, and either drops them or
// puts them back. The import therefore meets models without hybrid data, and a false return or an
// exception restores what was there.
bool CRevoDoc::ReplaceHybridData(const std::function<bool()>& import)
{
    struct Taken {
        int project;
        int position;
        std::unique_ptr<CMElement> element;
    };
    std::vector<Taken> taken;
    for (int i = 0; i < m_pProject->GetModelProjectCount(); ++i) {
        CHSEAProject* p = m_pProject->GetModelProject(i);
        // Walking backwards keeps each recorded position equal to the child's original one,
        // because only later children have been removed by then.
        for (int c = p->GetChildCount() - 1; c >= 0; --c) {
            CMElement* child = p->GetChild(c);
            if (DynamicDowncast<CHSEAModelData>(child) || DynamicDowncast<CHSEAResultData>(child)) {
                RemoveElementFromTree(i, child);
                // The second argument false detaches the child without deleting it; ownership
                // passes to the list on the next line.
                p->DeleteChild(child, false);
                taken.push_back({i, c, std::unique_ptr<CMElement>(child)});
            }
        }
    }
    const auto putBack = [&] {
        // Reverse order restores the lowest position first. Example: children 1 and 3 are taken as
        // 3, then 1, and return as 1, then 3, each to its old place. The position is capped at the
        // child count in case the list is shorter than before.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            CHSEAProject* p = m_pProject->GetModelProject(it->project);
            CMElement* e = it->element.release();
            p->InsertChild(std::min(it->position, p->GetChildCount()), e);
            NotifyElementAdded(it->project, e);
        }
    };
    bool ok = false;
    try {
        ok = import();
    } catch (...) {
        // The exception continues after the restore, so the caller still learns of it.
        putBack();
        throw;
    }
    if (!ok)
        putBack();
    // After a successful import the old elements are still owned by the list and are deleted as it
    // goes out of scope here.
    return ok;
}

void CRevoDoc::ImportHybridModel()
{
    if (Message(RevoShellStr::WarnReplaceHybridData, {}, UI::kOkCancel | UI::kIconWarning) != UI::kIdOk)
        return;
    if (!ReplaceHybridData([&] { return m_pProject->ImportHybridModel(); }))
        return;
    // The sources are chosen anew once the import has succeeded, before the new hybrid data is
    // announced to the tree.
    SelectSourceSubsystems();
    if (CHSEAProject* base = m_pProject->GetModelProject(0))
        if (CHSEAModelData* h = base->GetHSEAData())
            NotifyElementAdded(0, h);
    SetModifiedFlag();
}

void CRevoDoc::ImportCavityExpResults()
{
    if (!m_pProject->GetModelProject(0))
        return;
    if (!m_pHost->ImportCavityExpResults(*this))
        return;
    // The models above the base are rebuilt so that their hybrid data takes in the imported
    // results; only then is the document offered for saving under a name.
    for (int i = 1; i < m_pProject->GetModelProjectCount(); ++i)
        m_pProject->BuildHybridModelAt(i, true);
    m_pHost->SaveAs(*this);
}
