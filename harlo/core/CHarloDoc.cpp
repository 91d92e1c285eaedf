/*
 * Holds one project and runs the operations on it: new, open, save, model imports and the steps
 * that move the progress level. Reading builds a complete project before it replaces the held one,
 * and writing fills a memory buffer before the target is touched. An import goes from ImportModel
 * through a dialog to LoadModelFromLink, which first copies the model's files into the project and
 * then imports from the copies. A project lock decides whether a path may be written. Dialogs and
 * windows are reached through m_pHost, which may be null.
 */
#include "core/CHarloDoc.h"

#include "core/CHarloModelData.h"
#include "core/CHarloProject.h"
#include "core/CHarloSystemGroup.h"
#include "core/CProgressState.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSchemaByte.h"
#include "core/HarloSharedFunctions.h"
#include "core/IHarloDocHost.h"
#include "core/IHarloUserInteraction.h"
#include "archive/CAtomicFile.h"
#include "element/CZoStringList.h"
#include "framework/CVerRes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

QString FileNameOfPath(const QString& path)
{
    // Both separators count, whatever the platform: "C:\a/b.txt" gives "b.txt". Without any
    // separator the whole text is the name.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash >= 0 ? path.mid(slash + 1) : path;
}

QString CleanPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool SameFile(const QString& a, const QString& b)
{
    // Compares the absolute, cleaned path texts, case included. The files need not exist, and
    // symbolic links are not followed.
    return CleanPath(a) == CleanPath(b);
}

/// Byte-for-byte equal contents.
bool SameFileContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // A file that cannot be opened counts as different. Comparing the sizes first saves reading
    // and lets the loop below watch the end of one file only.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

/// Copies through a temporary file, replacing `target` only when the copy is complete.
bool CopyFileReplacing(const QString& source, const QString& target)
{
    // CAtomicFile::Copy returns the reason of a failure, so an empty text means success.
    return CAtomicFile::Copy(source, target).isEmpty();
}

} // namespace

// --- life cycle -------------------------------------------------------------------------------

CHarloDoc::CHarloDoc(IHarloDocHost* host) : m_pHost(host), m_pProject(std::make_unique<CHarloProject>(true))
{
    m_pPreviousDocument = SetCurrentHarloDocument(this);
}

CHarloDoc::~CHarloDoc()
{
    // Done in the body because m_pProject is destroyed after it: the dialog closes while the
    // models still exist.
    if (m_pHost)
        m_pHost->CloseDeleteModelsDialog();
    // Another document may have registered itself since, and its entry must stay.
    if (GetCurrentHarloDocument() == this)
        SetCurrentHarloDocument(nullptr);
}

bool CHarloDoc::OnNewDocument()
{
    // File New starts from an empty project; when it does not come about, the document keeps
    // what it held.
    std::unique_ptr<CHarloProject> previous = std::move(m_pProject);
    const QString previousPath = m_strPathName;
    const bool previousModified = m_bModified;
    // NewProject and the imports work on m_pProject, so the empty project has to be in place
    // before the call. The old one waits in `previous`.
    m_pProject = std::make_unique<CHarloProject>(true);
    m_strPathName.clear();
    m_bModified = false;
    if (NewProject())
        return true;
    // Reached after a cancelled dialog, a failed import or a failed save alike. Path and modified
    // flag go back with the project, or the old content would be saved under the wrong name.
    m_pProject = std::move(previous);
    m_strPathName = previousPath;
    m_bModified = previousModified;
    return false;
}

bool CHarloDoc::OnOpenDocument(const QString& path)
{
    // Held before it is read: no other program writes it, nor is half way through a commit of
    // it, once it is open here. One that holds it now lets this program read it, not write it.
    CProjectLock lock;
    QString holder;
    const bool held = lock.TryHold(path, &holder);
    QString error, version;
    int schema = kSchema;
    std::unique_ptr<CHarloProject> project = ReadProjectFile(path, &error, &schema, &version);
    // Nothing of this document has changed yet: the project, path and lock it had stay in force
    // when the read fails.
    if (!project) {
        HarloUser().ShowMessage(error);
        return false;
    }
    m_pProject = std::move(project);
    m_strFileVersion = version;
    m_strPathName = path;
    m_bModified = false;
    // Only now does the new hold replace the one on the former file.
    m_lock = std::move(lock);
    // Empty when the lock was gained. Otherwise it keeps the holder's name, which RefusalToWrite
    // puts in its message.
    m_strReadOnlyHolder = held ? QString() : holder;
    if (!held)
        HarloUser().ShowMessage(QStringLiteral("%1 is being calculated or saved by %2.\nIt is opened read-only: it "
                                               "cannot be saved or calculated under its name. Use Save As, or open it "
                                               "again when that program has ended.")
                                    .arg(QDir::toNativeSeparators(path), holder));
    // Projects stored with a schema below 4 are raised to level 80 on loading; Serialize does the
    // same. It has to follow the assignment of m_pProject, as does RestoreTarget.
    if (schema < 4)
        RaiseProgressLevel(m_pProject.get(), 80);
    RestoreTarget();
    if (m_pHost)
        m_pHost->NotifyMainWindow();
    return true;
}

bool CHarloDoc::OnSaveDocument(const QString& path)
{
    // A refusal and a write error share one text, so the write is skipped after a refusal and the
    // user sees a single message. The modified flag is cleared only after a successful write.
    m_strLastSaveError = RefusalToWrite(path);
    if (m_strLastSaveError.isEmpty())
        m_strLastSaveError = WriteProjectFile(path, *m_pProject);
    if (!m_strLastSaveError.isEmpty()) {
        HarloUser().ShowMessage(m_strLastSaveError);
        return false;
    }
    m_bModified = false;
    return true;
}

bool CHarloDoc::DoSave(const QString& path, bool replace)
{
    m_strLastSaveError.clear();
    QString target = path;
    // Only an empty path leads to the question. With no host, or when the user cancels, the save
    // fails without a message and without an error text.
    if (target.isEmpty()) {
        if (!m_pHost || !m_pHost->AskSavePath(target) || target.isEmpty())
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    // With `replace` false, a save under another name is just a copy: the document keeps its path
    // and its lock.
    if (replace && !SameFile(target, m_strPathName)) {
        // The document goes on in its new file, which it now holds.
        m_strPathName = target;
        m_strReadOnlyHolder.clear();
        m_lock.TryHold(target, nullptr);
    }
    return true;
}

QString CHarloDoc::WriteRefusal()
{
    // A document without a path has no file that could be refused.
    return m_strPathName.isEmpty() ? QString() : RefusalToWrite(m_strPathName);
}

QString CHarloDoc::RefusalToWrite(const QString& path)
{
    QString holder;
    const bool own = SameFile(path, m_strPathName);
    // Tested before the locks, so a document opened read-only stays so even when the other program
    // has let go of the file since.
    if (own && IsReadOnly())
        return QStringLiteral("%1 was opened read-only, while %2 held it: it is not written under its name. Use Save "
                              "As, or open it again.")
            .arg(QDir::toNativeSeparators(path), m_strReadOnlyHolder);
    // The document's own lock covers this path already; no second attempt is made.
    if (!m_lock.Project().isEmpty() && SameFile(path, m_lock.Project()))
        return {};
    // The document's path without a hold: a successful attempt stays in m_lock after the return,
    // so later writes take the branch above.
    if (own)
        return m_lock.TryHold(path, &holder) ? QString() : CProjectLock::HeldText(path, holder);
    // Another file: held for this one write.
    CProjectLock lock;
    return lock.TryHold(path, &holder) ? QString() : CProjectLock::HeldText(path, holder);
}

void CHarloDoc::OnCloseDocument()
{
    // Closing gives the file free for other programs and shuts the windows. The project object
    // itself stays until the document is destroyed or reads another.
    m_lock.Release();
    if (m_pHost)
        m_pHost->CloseResultWindows();
    if (GetCurrentHarloDocument() == this)
        SetCurrentHarloDocument(nullptr);
    if (m_pHost)
        m_pHost->NotifyMainWindow();
}

bool CHarloDoc::AutoSave()
{
    // A save started from within a running one, for example through a message or dialog, reports
    // success and does nothing.
    if (m_nAutoSaveGuard)
        return true;
    ++m_nAutoSaveGuard;
    bool ok = false;
    try {
        // The document's own path is passed, so a document without one asks the user for it
        // through DoSave.
        ok = DoSave(m_strPathName, false);
    } catch (...) {
        // The counter must also go down after an exception; left raised, each later AutoSave would
        // return true without saving.
        --m_nAutoSaveGuard;
        throw;
    }
    --m_nAutoSaveGuard;
    return ok;
}

// --- file -------------------------------------------------------------------------------------

QString CHarloDoc::GetProgramVersionText()
{
    // applicationFilePath needs an application object. Without one the version text is empty, and
    // the document is written all the same.
    if (!QCoreApplication::instance())
        return {};
    CVerRes res;
    res.Load(QCoreApplication::applicationFilePath());
    return res.GetFileVersionText();
}

std::unique_ptr<CHarloProject> CHarloDoc::ReadDocumentBody(CArchive& ar, int& schema, QString& version)
{
    // Schema byte, version text, project: WriteDocumentBody writes them in this order, and a
    // change to one method needs the same change in the other, with a new schema number.
    schema = ReadHarloSchemaByte(ar, kSchema, "CHarloDoc");
    ar >> version;
    // The allow list names CHarloProject as the one class accepted for the top object. The
    // unique_ptr owns it from here, so a later exception frees it.
    std::unique_ptr<CHarloProject> project(ar.ReadObjectAs<CHarloProject>(CClassAllowList{RUNTIME_CLASS(CHarloProject)}));
    if (!project)
        ar.Fail(QStringLiteral("the document holds no project"));
    return project;
}

void CHarloDoc::WriteDocumentBody(CArchive& ar, const CHarloProject& project)
{
    ar << kSchema << GetProgramVersionText();
    ar.WriteObject(&project);
}

void CHarloDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteDocumentBody(ar, *m_pProject);
        return;
    }
    int schema = kSchema;
    QString version;
    // Read into a local first: an exception leaves m_pProject and the version text as they were.
    std::unique_ptr<CHarloProject> project = ReadDocumentBody(ar, schema, version);
    m_pProject = std::move(project);
    m_strFileVersion = version;
    if (schema < 4)
        RaiseProgressLevel(m_pProject.get(), 80);
    RestoreTarget();
}

std::unique_ptr<CHarloProject> CHarloDoc::ReadProjectFile(const QString& path, QString* error, int* docSchema,
                                                          QString* versionText)
{
    // Gives every failure the same shape: a null project and, if the caller wants it, a text with
    // path and reason.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot read the project file %1:\n%2").arg(QDir::toNativeSeparators(path), why);
        return std::unique_ptr<CHarloProject>();
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QByteArray buffer;
    try {
        buffer = file.readAll();
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("the file is too large"));
    }
    // readAll has no error result of its own; a read that broke off shows only here, before the
    // partial bytes are parsed.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    try {
        CArchive ar(CArchive::load, &buffer);
        ar.ReadHeader(kDocumentKind);
        int schema = kSchema;
        QString version;
        std::unique_ptr<CHarloProject> project = ReadDocumentBody(ar, schema, version);
        // The outputs are set after the whole body has been read, so on failure the caller's
        // values are untouched.
        if (docSchema)
            *docSchema = schema;
        if (versionText)
            *versionText = version;
        return project;
    } catch (const CArchiveException& e) {
        // Exceptions of the read end here as an error text, so OnOpenDocument has to test only for
        // null.
        return fail(QString::fromStdString(e.what()));
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("the file is damaged (out of memory while reading)"));
    } catch (const CHarloUserException&) {
        return fail(QStringLiteral("the read was ended"));
    }
}

QString CHarloDoc::WriteProjectFile(const QString& path, const CHarloProject& project)
{
    // The project is serialized into memory first. An exception on the way leaves the file on disk
    // as it was.
    QByteArray buffer;
    try {
        CArchive ar(CArchive::store, &buffer);
        ar.WriteHeader(kDocumentKind);
        WriteDocumentBody(ar, project);
    } catch (const std::exception& e) {
        return QStringLiteral("Cannot write the project file %1:\n%2")
            .arg(QDir::toNativeSeparators(path), QString::fromStdString(e.what()));
    }
    if (const QString why = CAtomicFile::Write(path, buffer); !why.isEmpty())
        return QStringLiteral("Cannot write the project file %1:\n%2").arg(QDir::toNativeSeparators(path), why);
    return {};
}

// --- project operations -----------------------------------------------------------------------

bool CHarloDoc::NewProject()
{
    // The save comes before the dialog and the import, because the import copies files into the
    // project's folder.
    if (!DoFileSave())
        return false;
    int kind = 0;
    if (!m_pHost || !m_pHost->RunNewProjectDialog(kind))
        return false;
    // Index 1 is the default model; the target model at index 0 is filled by SetTargetModel.
    if (!ImportModel(kind, 1))
        return false;
    RaiseProgressLevel(m_pProject.get(), 20);
    return DoFileSave();
}

bool CHarloDoc::ImportModel(int kind, int i)
{
    switch (kind) {
    case 0: return DefineModelFromRevoProject(i);
    case 1: return DefineModelFromCorvelProject(i);
    case 2: return DefineModelFromFennicProject(i);
    default: return false;
    }
}

void CHarloDoc::SetTargetModel(int kind)
{
    // The settings dialog writes the link and the import fills the model step by step: a failed
    // import gives the target model back as it was.
    QByteArray before;
    {
        // The block ends the archive before `before` is used, so the bytes are complete when
        // RestoreModel reads them.
        CArchive ar(CArchive::store, &before);
        ar.WriteObject(m_pProject.get());
    }
    if (!ImportModel(kind, 0)) {
        // The whole project was stored, but just model 0 is put back; the other models keep their
        // present objects.
        RestoreModel(before, 0);
        HarloUser().ShowMessage(kProcessFailed);
        return;
    }
    CHarloModelData* model = m_pProject->GetModel(0);
    model->SetName(QStringLiteral("Target"));
    for (int k : {kHarloKindStructural, kHarloKindAcoustic}) {
        if (CHarloSystemGroup* group = model->GetSystemGroup(k)) {
            // Counts down, since deleting a child moves the ones after it. SYSTEM elements leave
            // both groups of the target model; other children stay.
            for (int c = group->GetChildCount() - 1; c >= 0; --c) {
                if (IsSystemElement(group->GetChild(c)))
                    group->DeleteChild(c);
            }
        }
    }
    RaiseProgressLevel(m_pProject.get(), 30);
    if (m_pHost)
        m_pHost->UpdateAllDocuments();
    SetModifiedFlag();
}

void CHarloDoc::RefreshAllWindows()
{
    if (m_pHost)
        m_pHost->UpdateAllDocuments();
}

void CHarloDoc::RestoreModel(const QByteArray& projectBytes, int i)
{
    std::unique_ptr<CHarloProject> saved;
    try {
        // CArchive takes a pointer to a buffer it may change, so it gets a copy of the constant
        // bytes.
        QByteArray bytes = projectBytes;
        CArchive ar(CArchive::load, &bytes);
        saved.reset(ar.ReadObjectAs<CHarloProject>(CClassAllowList{RUNTIME_CLASS(CHarloProject)}));
    } catch (const std::exception&) {
        return; // bytes this program wrote a moment ago; nothing better to give back
    }
    CHarloModelData* model = saved ? saved->GetModel(i) : nullptr;
    CMElement* group = m_pProject->GetModelGroup();
    // All conditions are tested before anything is deleted: either the model is exchanged or the
    // project stays as it is.
    if (!model || !group || i >= group->GetChildCount())
        return;
    // The model is detached without being deleted, or `saved` would destroy it at the end of this
    // method. It then takes the place of the old one at the same index, so indexes held elsewhere
    // keep their meaning.
    saved->GetModelGroup()->DeleteChild(model, false);
    group->DeleteChild(i, true);
    group->InsertChild(i, model);
}

namespace {

/// A model just added from a project file: named as in the model program and shown after the
/// others.
void NameAndShowNewModel(CHarloProject& project, int index)
{
    CHarloModelData* model = project.GetModel(index);
    const CRevoProject* link = model ? model->GetLink() : nullptr;
    if (!model)
        return;
    // The user knows the model by its name in the model program, not by a made-up ID.
    const QString given = link ? link->GetModelProjectName().trimmed() : QString();
    // A name that differs from the automatic one is left alone. For ID 7 "Model ID#7" becomes
    // "Cabin", or "Cabin (ID#7)" if a model called Cabin exists.
    if (!given.isEmpty() && model->GetName() == QStringLiteral("Model ID#%1").arg(model->GetModelId())) {
        QString name = given;
        if (project.FindModel(name) >= 0)
            name = QStringLiteral("%1 (ID#%2)").arg(given).arg(model->GetModelId());
        model->SetName(name);
    }
    // A model without a display order is no column of the summaries: the new one comes last.
    if (model->GetDisplayOrder() == 0) {
        // With orders 1, 2 and 5 in use the new model gets 6; with none above 2 it gets 3.
        int last = 2; // 1 and 2 belong to the target and the default model
        for (int j = 0; j < project.GetModelCount(); ++j) {
            if (j != index)
                last = std::max(last, project.GetModel(j)->GetDisplayOrder());
        }
        model->SetDisplayOrder(last + 1);
    }
}

} // namespace

void CHarloDoc::AddNewModel(int kind)
{
    CHarloModelData* model = m_pProject->GetOrAddModel(QString());
    int index = -1;
    // The import needs the position, but GetOrAddModel returns the object, so the index is looked
    // up by pointer.
    for (int j = 0; j < m_pProject->GetModelCount(); ++j) {
        if (m_pProject->GetModel(j) == model)
            index = j;
    }
    if (index < 0 || !ImportModel(kind, index)) {
        // Models 0 and 1 are the target and the default; they stay even when their import fails.
        if (index > 1)
            m_pProject->DeleteModel(index);
        HarloUser().ShowMessage(kProcessFailed);
        return;
    }
    // Has to precede UpdateProgressLevel, which skips models whose display order is still 0.
    NameAndShowNewModel(*m_pProject, index);
    UpdateProgressLevel();
    if (GetProgressLevel(model) < 70)
        HarloUser().ShowMessage(QStringLiteral("The model \"%1\" was added. It takes part in the calculation and the "
                                               "summary once its SYSTEMs are defined (\"Define SYSTEM\").")
                                    .arg(model->GetName()));
    if (m_pHost)
        m_pHost->UpdateAllDocuments();
    SetModifiedFlag();
}

void CHarloDoc::ImportDesignModels()
{
    std::vector<std::unique_ptr<CHarloModelData>> chosen;
    if (!m_pHost || !m_pHost->RunImportHarloModelDialog(chosen))
        return;
    int firstNew = -1;
    for (auto& copy : chosen) {
        if (!copy)
            continue;
        const QString oldName = copy->GetName();
        // From here the project owns the model; the emptied pointer in `chosen` deletes nothing.
        CHarloModelData* model = copy.release();
        const int index = m_pProject->AddModel(model);
        if (firstNew < 0)
            firstNew = index;
        model->SetName(QStringLiteral("%1 (imported)").arg(oldName));
        model->ClearNameLists();
        // Order 0 keeps the imported model out of the summaries, and UpdateProgressLevel does not
        // count it either.
        model->SetDisplayOrder(0);
    }
    const int target = m_pProject->GetTargetModel();
    // Without a target, or when each entry was null, there is nothing to carry over. The name
    // mapping is updated first, so that it knows the new models.
    if (target != -1 && firstNew >= 0) {
        m_pHost->UpdateNameMapping();
        m_pHost->CarryTarget(target, firstNew);
    }
    UpdateProgressLevel();
    m_pHost->UpdateAllViews();
    SetModifiedFlag();
}

void CHarloDoc::ShowDeleteModels()
{
    if (m_pHost)
        m_pHost->ShowDeleteModelsDialog();
}

bool CHarloDoc::IsReplacedModel(const CHarloModelData* model) const
{
    return model->GetID() == HarloType::ReplacedModelAc || model->GetID() == HarloType::ReplacedModelSt;
}

bool CHarloDoc::IsLinkedModel(const CHarloModelData* model) const
{
    const CRevoProject* link = model ? model->GetLink() : nullptr;
    // A link counts only with a project file and at least one input-power file.
    return link && !link->GetProjectFile().isEmpty() && link->GetInputPowerFileCount() > 0;
}

void CHarloDoc::EditModelInfo(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    if (!model || !m_pHost)
        return;
    // Asked before the link is fetched, so a replaced model opens its settings even if it has no
    // link.
    if (IsReplacedModel(model)) {
        m_pHost->OpenReplacedModelSettings(i);
        return;
    }
    CRevoProject* link = model->GetLink();
    if (!link)
        return;
    if (model->GetSourceType() == 1) {
        CorvelProjectChoice choice;
        choice.corvelProjectFile = model->GetCorvelProjectFile();
        choice.hseaModel = model->GetCorvelHseaModel();
        choice.exteriorEnv = model->GetCorvelExteriorEnv();
        choice.quillProjectFile = model->GetQuillProjectFile();
        // The dialog works on the link itself, while the other values travel in `choice`. Of these
        // only the Quill project is written back; the rest is there to be shown.
        if (m_pHost->RunSetCorvelProjectDialog(*link, false, choice))
            model->SetQuillProjectFile(choice.quillProjectFile);
        return;
    }
    QString quill = model->GetQuillProjectFile();
    if (m_pHost->RunSetRevoProjectDialog(*link, false, quill))
        model->SetQuillProjectFile(quill);
}

void CHarloDoc::SwitchToDefaultModel(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    // Index 1 is already the default. Unlinked and replaced models cannot take its place.
    if (i == 1 || !model || !IsLinkedModel(model) || IsReplacedModel(model))
        return;
    if (HarloUser().AskYesNo(QString::fromLatin1(kAskSwitchDefault).arg(model->GetName()))
        != IHarloUserInteraction::Answer::Yes)
        return;
    // An exchange, not a move: the former default model goes to index i.
    m_pProject->SwapModels(i, 1);
    if (m_pHost) {
        m_pHost->SortNameMapping();
        m_pHost->UpdateAllDocuments();
    }
    SetModifiedFlag();
}

void CHarloDoc::MakeCorvelProject(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    if (!model || !IsLinkedModel(model) || model->GetSourceType() != 1 || !m_pHost)
        return;
    if (HarloUser().AskYesNo(QString::fromLatin1(kAskMakeCorvel).arg(model->GetName()))
        != IHarloUserInteraction::Answer::Yes)
        return;
    const CProgressDlgScope progress;
    bool ok = false;
    try {
        ok = m_pHost->MakeCorvelProject(i);
    } catch (const CHarloUserException&) {
        ok = false; // the manager has said why
    }
    HarloUser().ShowMessage(ok ? kProcessComplete : kProcessFailed);
}

void CHarloDoc::DefineSystem(int model, int kind)
{
    if (!m_pHost)
        return;
    if (m_pHost->RunDefineSystemDialog(model, kind))
        UpdateProgressLevel();
    // The dialog deletes SYSTEMs and clears results as it goes, also when it ends by Cancel: the
    // open windows read again (and those showing what went close).
    m_pHost->UpdateAllDocuments();
}

void CHarloDoc::EditInputSubsystems(int model, int kind)
{
    if (m_pHost && m_pHost->RunEditInputSubsystemsDialog(model, kind)) {
        SetModifiedFlag();
        // A change of inputs clears the model's ETLs: the open summary and sheets read again.
        m_pHost->UpdateAllDocuments();
    }
}

void CHarloDoc::SelectParts(int model)
{
    if (!m_pHost)
        return;
    // The parts are imported first, so the dialog has them to list.
    m_pHost->ImportModelParts(model, 0);
    if (m_pHost->RunSelectPartsDialog(model))
        SetModifiedFlag();
}

void CHarloDoc::DefineRefArea(int model)
{
    if (!m_pHost)
        return;
    m_pHost->ImportModelParts(model, 0);
    m_pHost->RunDefineRefAreaDialog(model);
}

void CHarloDoc::OnNameMapping()
{
    if (!m_pHost)
        return;
    m_pHost->UpdateNameMapping();
    if (!m_pHost->RunNameMappingDialog())
        return;
    const int target = m_pProject->GetTargetModel();
    // Sets the same target again, now with the changed mapping. -1 stands for no target.
    if (target != -1)
        m_pHost->SetTarget(target);
    // The document counts as modified here only if the level really rose.
    if (RaiseProgressLevel(m_pProject.get(), 80)) {
        m_pHost->NotifyMainWindow();
        SetModifiedFlag();
    }
}

bool CHarloDoc::OnUpdateNameMapping() const
{
    // 70 is the level UpdateProgressLevel gives the project once each displayed model has reached
    // it.
    return GetProgressLevel(m_pProject.get()) >= 70;
}

void CHarloDoc::ShowSummary(int kind)
{
    // Checks the default model, index 1: without an enabled SYSTEM there, no summary opens.
    const CHarloSystemGroup* group = m_pProject->GetSystemGroup(kind, 1);
    if (!group || group->GetEnabledSystemCount() < 1) {
        HarloUser().ShowMessage(kNoDefaultSystem);
        return;
    }
    if (!m_pHost)
        return;
    m_pHost->UpdateNameMapping();
    m_pHost->OpenSummary(kind);
}

void CHarloDoc::RestoreTarget()
{
    int target = m_pProject->GetTargetModel();
    // With no stored target the main target cavity named in the default model's link is looked up.
    // If the link or the cavity is missing, the project stays without a target.
    if (target == -1) {
        const CHarloModelData* model = m_pProject->GetModel(1);
        const CRevoProject* link = model ? model->GetLink() : nullptr;
        if (!link)
            return;
        target = model->FindSubsystem(link->GetMainTargetCavity(), 2);
        if (target < 0)
            return;
    }
    if (m_pHost)
        m_pHost->SetTarget(target);
    m_pProject->SetTargetModel(target);
}

void CHarloDoc::UpdateProgressLevel()
{
    // Starts at 1, so the target model does not count. One displayed model below 70 is enough to
    // set the project to 40: levels 70 and 60 give 40, while 70 and 70 raise it to 70.
    for (int i = 1; i < m_pProject->GetModelCount(); ++i) {
        const CHarloModelData* model = m_pProject->GetModel(i);
        if (model && model->GetDisplayOrder() != 0 && GetProgressLevel(model) < 70) {
            SetProgressLevel(m_pProject.get(), 40);
            if (m_pHost)
                m_pHost->NotifyMainWindow();
            SetModifiedFlag();
            return;
        }
    }
    if (RaiseProgressLevel(m_pProject.get(), 70))
        SetModifiedFlag();
}

// --- defining a model from a project ----------------------------------------------------------

bool CHarloDoc::DefineModelFromRevoProject(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    CRevoProject* link = model ? model->GetLink() : nullptr;
    if (!link || !m_pHost)
        return false;
    QString quill = model->GetQuillProjectFile();
    // `quill` goes in with the present path and comes back with the chosen one; it is stored only
    // when the dialog is accepted.
    if (!m_pHost->RunSetRevoProjectDialog(*link, true, quill))
        return false;
    model->SetQuillProjectFile(quill);
    return LoadModelFromLink(i);
}

bool CHarloDoc::DefineModelFromCorvelProject(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    CRevoProject* link = model ? model->GetLink() : nullptr;
    if (!link || !m_pHost)
        return false;
    CorvelProjectChoice choice;
    if (!m_pHost->RunSetCorvelProjectDialog(*link, true, choice))
        return false;
    // Stored before the import because LoadModelFromLink reads the source type from the model.
    model->SetSourceType(1);
    model->SetCorvelProjectFile(choice.corvelProjectFile);
    model->SetCorvelHseaModel(choice.hseaModel);
    model->SetCorvelExteriorEnv(choice.exteriorEnv);
    model->SetQuillProjectFile(choice.quillProjectFile);
    // The dialog made its project in a folder of its own under Work; once the import has copied
    // it (or failed) neither the file nor the folder is needed.
    const QString made = link->GetProjectFile();
    const bool ok = LoadModelFromLink(i);
    if (IsProgramWorkFile(made) && !SameFile(made, link->GetProjectFile())) {
        QFile::remove(made);
        const QString folder = QFileInfo(made).absolutePath();
        // Work itself does not pass this test, as it does not begin with its own path plus a
        // slash, so only folders below it can go.
        if (IsProgramWorkFile(folder))
            QDir().rmdir(folder); // only when empty
    }
    return ok;
}

bool CHarloDoc::DefineModelFromFennicProject(int i)
{
    if (!m_pProject->GetModel(i) || !m_pHost)
        return false;
    if (!m_pHost->ImportFromFennic(i))
        return false;
    return LoadModelFromLink(i);
}

bool CHarloDoc::IsProgramWorkFile(const QString& path) const
{
    const QString folder = GetProjectFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The closing slash matters: without it "P/Workbench/a" would count as lying in "P/Work".
    // Cleaning both paths also resolves any "..".
    const QString work = CleanPath(folder + QStringLiteral("/Work")) + u'/';
    return CleanPath(path).startsWith(work);
}

bool CHarloDoc::LoadModelFromLink(int i)
{
    CHarloModelData* model = m_pProject->GetModel(i);
    CRevoProject* link = model ? model->GetLink() : nullptr;
    if (!link || !m_pHost)
        return false;
    // These are read before the copy step, which replaces the link's paths by those of the copies.
    const int sourceType = model->GetSourceType();
    const QString projectFile = link->GetProjectFile();
    CZoStringList files;
    link->GetInputPowerFiles(files);

    // The copies come first: the link then names them, and the import below reads from the
    // project's own files.
    if (!CopyModelFilesIntoProject(*link, projectFile, files, sourceType))
        return false;
    bool imported = false;
    try {
        imported = m_pHost->ImportModelData(i, *link);
    } catch (const CHarloUserException&) {
        imported = false; // the manager has said why and quit the model program
    }
    if (!imported)
        return false;
    // The project made from a sibling's project was a temporary one of this operation; a file
    // outside the project's Work folder is the user's and stays.
    if ((sourceType == 1 || sourceType == 2) && IsProgramWorkFile(projectFile) && !SameFile(projectFile, link->GetProjectFile()))
        QFile::remove(projectFile);

    // The default model refreshes the project's bands and brings back the target. For any other
    // model the frequency range is synchronized for both kinds.
    if (i == 1) {
        m_pProject->RefreshFreqBands();
        RestoreTarget();
        m_pHost->NotifyMainWindow();
    } else {
        m_pProject->SyncFreqRange(kHarloKindStructural);
        m_pProject->SyncFreqRange(kHarloKindAcoustic);
    }
    // Cleared after the import and before the mapping update, so that no names of the former
    // content are used.
    model->ClearNameLists();
    m_pHost->UpdateNameMapping();
    model->SetPairLevel(-1);
    return true;
}

QString CHarloDoc::CopyWithoutClobbering(const QString& source, const QString& target, bool overwriteOwn, int modelId,
                                         const CRevoProject* ownLink)
{
    // Nothing to copy when both are one file; it still counts as a failure if that file does not
    // exist.
    if (SameFile(source, target))
        return QFileInfo::exists(target) ? target : QString();
    auto usedByOtherModel = [&](const QString& path) {
        for (int m = 0; m < m_pProject->GetModelCount(); ++m) {
            const CHarloModelData* other = m_pProject->GetModel(m);
            const CRevoProject* link = other ? other->GetLink() : nullptr;
            // The caller's own link is left out, so a model may replace the copy it made earlier.
            if (!link || link == ownLink)
                continue;
            if (!link->GetProjectFile().isEmpty() && SameFile(link->GetProjectFile(), path))
                return true;
            for (int f = 0; f < link->GetInputPowerFileCount(); ++f) {
                if (SameFile(link->GetInputPowerFile(f), path))
                    return true;
            }
        }
        return false;
    };
    // A name fits if it is free, if its file already has the same content, or if overwriting is
    // allowed and no other model uses it.
    auto fits = [&](const QString& path) {
        if (!QFileInfo::exists(path))
            return true;
        if (SameFileContent(source, path))
            return true;
        return overwriteOwn && !usedByOtherModel(path);
    };
    QString path = target;
    // The wanted name is tried first. For model ID 7 the suffixes are then "7", "7-2", "7-3" and
    // so on, each tested by the same rule.
    for (int n = 1; !fits(path); ++n) {
        const QString suffix = n == 1 ? QString::number(modelId) : QStringLiteral("%1-%2").arg(modelId).arg(n);
        path = InsertFileSuffix(target, suffix);
        if (n > 10000)
            return QString();
    }
    // An identical file is used as it is, without writing it again, so models can share one copy.
    if (QFileInfo::exists(path) && SameFileContent(source, path))
        return path;
    return CopyFileReplacing(source, path) ? path : QString();
}

bool CHarloDoc::CopyModelFilesIntoProject(CRevoProject& link, const QString& projectFile,
                                          const CZoStringList& inputPowerFiles, int sourceType)
{
    const auto* owner = DynamicDowncast<CHarloModelData>(link.GetParent());
    // A link that no model owns gets 0, which then serves as the suffix.
    const int modelId = owner ? owner->GetModelId() : 0;
    QString target;
    try {
        target = MakeProjectFilePath(QStringLiteral("[HLO]") + FileNameOfPath(projectFile), sourceType, 0);
    } catch (const CHarloUserException&) {
        return false; // the folder could not be made; the user has been told
    }
    // Overwriting is allowed for the project file, so importing the same model again renews its
    // copy instead of adding one with a suffix.
    const QString copiedProject = CopyWithoutClobbering(projectFile, target, true, modelId, &link);
    if (copiedProject.isEmpty()) {
        HarloUser().ShowMessage(QString::fromLatin1(kCopyFailed).arg(projectFile, target));
        return false;
    }

    const QString folder = GetProjectFolder();
    CZoStringList targets;
    for (int f = 0; f < inputPowerFiles.GetCount(); ++f) {
        const QString source = inputPowerFiles.GetAt(f);
        const QString wanted = folder + u'/' + FileNameOfPath(source);
        // An input-power file of that name already in the project is kept; a different one
        // makes this copy take another name.
        const QString copied = CopyWithoutClobbering(source, wanted, false, modelId, &link);
        if (copied.isEmpty()) {
            HarloUser().ShowMessage(QString::fromLatin1(kCopyFailed).arg(source, wanted));
            return false;
        }
        targets.Add(copied);
    }
    // The link changes after all copies have succeeded. After a failure it still names the user's
    // original files, and copies already made stay in the folder.
    link.SetProjectFile(copiedProject);
    link.SetInputPowerFiles(targets);
    return true;
}
