/*
 * Drives the model program: starts it, opens, saves and closes project files, and copies, removes
 * and updates the model projects in them. m_project holds the current document, and model objects
 * already fetched are kept in m_models by index, valid only for the project in m_modelsOf. Where
 * bulk writes are on and the server knows the combined members, opening, reopening and copying
 * take one call; otherwise the same work is done in steps. Connect comes first, and Terminate ends
 * the session by closing the project and letting the driver go.
 */
#include "automation/CRevoWrapper.h"

#include "automation/CAutoVariant.h"
#include "automation/CDispParams.h"
#include "automation/COleException.h"
#include "automation/CRevoManager.h"
#include "automation/CRevoModelProject.h"
#include "framework/CZoMessageSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Milliseconds that Connect sleeps after a failed attempt. It is atomic because the setting is
// shared by all wrappers in the process and may be changed while another thread connects.
std::atomic<int> g_connectRetryWait{5000};
} // namespace

const QString CRevoWrapper::kClassName = QStringLiteral("Revo.Application");

// Negative waits are stored as 0, so -1 means no pause.
void CRevoWrapper::SetConnectRetryWait(int ms)
{
    g_connectRetryWait = ms < 0 ? 0 : ms;
}

int CRevoWrapper::ConnectRetryWait()
{
    return g_connectRetryWait.load();
}

// Makes a single attempt. On failure it blocks the calling thread for the retry wait and then
// returns false, so a caller can loop on it without adding its own pause.
bool CRevoWrapper::Connect()
{
    if (TryConnect())
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(ConnectRetryWait()));
    return false;
}

bool CRevoWrapper::TryConnect()
{
    if (HasApplication())
        return true;
    if (!CreateApp(kClassName))
        return false;
    // A newly created application has not been told to hide yet, so a flag left from an earlier
    // one must not survive.
    m_bHiddenSent = false;
    m_project = FetchAppProjectFile();
    return true;
}

// The flag is cleared before the call and set only after it, so if SetAppVisible throws, the
// wrapper doesn't believe that the program was hidden.
void CRevoWrapper::SetVisible(bool show)
{
    m_bHiddenSent = false;
    SetAppVisible(show);
    m_bHiddenSent = !show;
}

bool CRevoWrapper::IsVisible()
{
    return GetAppDispatch().GetBool(QStringLiteral("IsVisible"));
}

bool CRevoWrapper::OpenProjectFile(const QString& path)
{
    CDispParams params(1);
    params.SetString(0, path);
    CheckApp();
    // The document's object comes with the open, where the model program has the member.
    if (!CRevoManager::BulkWrites() || m_app.GetIDOfName(QStringLiteral("OpenProjectDocument")) == DISPID_UNKNOWN)
        return OpenProjectAndFetch(params);
    CDispatch document = m_app.CallDispatch(QStringLiteral("OpenProjectDocument"), &params);
    // m_project is replaced only once a document has come back; after a refused open it still
    // holds what it held before.
    if (!document.GetIDispatch())
        return false;
    m_project = std::move(document);
    return true;
}

// Tells whether ReopenProjectFile can skip the separate close. The member is looked up by name, so
// servers without it take the stepwise way.
bool CRevoWrapper::ReopensInOneCall()
{
    CheckApp();
    return CRevoManager::BulkWrites() && m_app.GetIDOfName(QStringLiteral("ReopenProjectDocument")) != DISPID_UNKNOWN;
}

bool CRevoWrapper::ReopenProjectFile(const QString& path, long index, ModelReadAhead* ahead)
{
    // Cleared first, so that on each route, including the early returns, the caller finds either
    // data of this reopen or none.
    if (ahead)
        *ahead = ModelReadAhead();
    if (!ReopensInOneCall()) {
        CloseProject();
        return OpenProjectFile(path);
    }
    // The objects of the open document are let go whatever the open gives: the server closes it
    // once the file is read, and a refused reopen fails the caller.
    ForgetModelProjects();
    m_project.ReleaseDispatch();
    // A negative index means no model project is wanted, and the plain reopen below is used
    // instead.
    if (index >= 0 && m_app.GetIDOfName(QStringLiteral("ReopenModelProject")) != DISPID_UNKNOWN) {
        CDispParams params(2);
        params.SetString(0, path);
        params.SetLong(1, index);
        const QVariantList parts = m_app.CallVariant(QStringLiteral("ReopenModelProject"), &params).toList();
        // The answer is a list: document, model project, outline, hybrid data. value() gives an
        // empty variant past the end, so a short or empty list ends as a null document and false.
        CDispatch document = parts.value(0).value<CDispatch>();
        if (!document.GetIDispatch())
            return false;
        m_project = std::move(document);
        const CDispatch model = parts.value(1).value<CDispatch>();
        // The document did open, so this is still a success. The model is simply not cached, and
        // GetModelProjectDispatch asks for it when needed.
        if (!model.GetIDispatch())
            return true;
        // The owner must be recorded together with the entry. Otherwise GetModelProjectDispatch
        // would see a different project and throw the cached model away.
        m_modelsOf = m_project;
        m_models[index] = model;
        if (ahead) {
            if (CAutoVariant::VarTypeOf(parts.value(2)) == VARTYPE(VT_ARRAY | VT_BSTR)) {
                ahead->outline = parts[2].toStringList();
                ahead->outlineGiven = true;
            }
            // hybridGiven says that the server answered, not that there is an object: a fourth
            // part holding none still sets it, with a null hybrid.
            if (parts.size() >= 4) {
                ahead->hybrid = parts[3].value<CDispatch>();
                ahead->hybridGiven = true;
            }
        }
        return true;
    }
    CDispParams params(1);
    params.SetString(0, path);
    CDispatch document = m_app.CallDispatch(QStringLiteral("ReopenProjectDocument"), &params);
    if (!document.GetIDispatch())
        return false;
    m_project = std::move(document);
    return true;
}

bool CRevoWrapper::Save()
{
    return SaveProjectObject();
}

CDispatch CRevoWrapper::GetProjectFile()
{
    return GetAppProjectFileProperty();
}

QString CRevoWrapper::GetProjectPath()
{
    return GetProjectDispatch().GetString(QStringLiteral("FilePathName"));
}

// The model objects go before the close and the document after it. If the close call throws,
// m_project is still held, which is why Terminate releases it in its handlers.
void CRevoWrapper::CloseProject()
{
    ForgetModelProjects();
    if (HasApplication())
        m_app.InvokeMethodByName(QStringLiteral("CloseProjectFile"));
    m_project.ReleaseDispatch();
}

void CRevoWrapper::ReleaseAll()
{
    ForgetModelProjects();
    CZoCOMWrapper::ReleaseAll();
}

// The map and its owner are cleared together, since the entries mean nothing without the project
// they were fetched from.
void CRevoWrapper::ForgetModelProjects()
{
    m_models.clear();
    m_modelsOf.ReleaseDispatch();
}

void CRevoWrapper::CloseWindows()
{
    GetAppDispatch().InvokeMethodByName(QStringLiteral("CloseWindows"));
}

QString CRevoWrapper::GetVersion()
{
    return GetAppDispatch().GetString(QStringLiteral("Version"));
}

long CRevoWrapper::GetProcessID()
{
    return GetAppDispatch().CallLong(QStringLiteral("GetProcessID"));
}

bool CRevoWrapper::NewDocument()
{
    CDispatch doc = GetAppDispatch().CallDispatch(QStringLiteral("NewDocument"));
    if (!doc.GetIDispatch())
        return false;
    // The model cache needs no clearing here: GetModelProjectDispatch compares its owner with the
    // current project and drops the entries when they differ.
    m_project = doc;
    return true;
}

// The pid only decides whether the windows are closed: 0 matches any server process, another value
// must equal the known one. With pid 300 and a server process 200 that step is skipped, but the
// project is still closed and the driver released.
void CRevoWrapper::Terminate(long pid)
{
    if (HasApplication() && m_app.ServerProcessId() > 0
        && (pid == 0 || pid == long(m_app.ServerProcessId()))) {
        // Closing the windows ends the model program; a server that hangs or is gone already
        // must not hold us beyond the bounded wait.
        CDispatch app = m_app;
        // A configured wait of zero or less is replaced by 1, so the call gets a positive timeout.
        app.SetCallTimeout(CDispatch::QuitWait() > 0 ? CDispatch::QuitWait() : 1);
        try {
            app.InvokeMethodByName(QStringLiteral("CloseWindows"));
        } catch (const COleException&) {
        } catch (const COleDispatchException&) {
        }
    }
    try {
        CloseProject();
    } catch (const COleException&) {
        // The process has ended: there is nothing left to close.
        m_project.ReleaseDispatch();
    } catch (const COleDispatchException&) {
        m_project.ReleaseDispatch();
    }
    // Letting the last driver go waits for our child to end and ends it after the bounded wait.
    m_app.ReleaseDispatch();
}

long CRevoWrapper::GetModelProjectCount()
{
    return GetProjectDispatch().GetLong(QStringLiteral("ModelProjectCount"));
}

// Returns the model project from the cache, or fetches and stores it. A missing object is thrown
// as an exception, so a null is never cached and callers can use the result without a test.
CDispatch CRevoWrapper::GetModelProjectDispatch(long index)
{
    CDispatch project = GetProjectDispatch();
    // The interface pointers tell whether the cache belongs to the current project. After another
    // document was opened they differ, and the old entries are dropped before the lookup.
    if (m_modelsOf.GetIDispatch() != project.GetIDispatch()) {
        ForgetModelProjects();
        m_modelsOf = project;
    }
    if (const auto it = m_models.find(index); it != m_models.end())
        return it->second;
    CDispParams params(1);
    params.SetLong(0, index);
    CDispatch model = project.CallDispatch(QStringLiteral("ModelProject"), &params);
    if (!model.GetIDispatch())
        throw COleDispatchException(2, QStringLiteral("Revo_COM:GetModelProject"));
    m_models.emplace(index, model);
    return model;
}

// Turns the dispatch exception of GetModelProjectDispatch into a message and false, for callers
// that want a plain result.
bool CRevoWrapper::GetModelProject(long index, CRevoModelProject* proxy)
{
    if (!proxy)
        return false;
    try {
        proxy->AttachDispatch(GetModelProjectDispatch(index));
        return true;
    } catch (const COleDispatchException& e) {
        CZoMessageSink::Show(e.m_strDescription);
        return false;
    }
}

QString CRevoWrapper::GetModelProjectName(long index)
{
    return GetModelProjectDispatch(index).GetString(QStringLiteral("Name"));
}

void CRevoWrapper::SetModelProjectName(long index, const QString& name)
{
    CDispatch model = GetModelProjectDispatch(index);
    CDispParams params(1);
    params.SetString(0, name);
    model.PutPropertyByName(QStringLiteral("Name"), &params);
}

bool CRevoWrapper::RemoveModelProject(long index)
{
    CDispatch project = GetProjectDispatch();
    // Index 0 is refused as well: with three model projects only 1 and 2 can be removed.
    if (index <= 0 || index >= GetModelProjectCount())
        return false;
    CDispParams params(1);
    params.SetLong(0, index);
    // The cache is keyed by index, and a removal can change which model an index stands for, so
    // all entries go. Doing it before the call covers a call that throws.
    ForgetModelProjects();
    project.InvokeMethodByName(QStringLiteral("RemoveModelProject"), &params);
    return true;
}

// Copies a model project, and on request its user-defined children too. A false result can come
// after the copy was made, when the children could not be copied or reapplied; copyIndex is then
// already set. Only the one-call route fills ahead.
bool CRevoWrapper::CopyModelProject(long index, const QString& name, bool flag, bool copyUserData, long* copyIndex,
                                    ModelReadAhead* ahead)
{
    if (ahead)
        *ahead = ModelReadAhead();
    CDispatch project = GetProjectDispatch();
    if (CRevoManager::BulkWrites() && project.GetIDOfName(QStringLiteral("CopyModelProjectData")) != DISPID_UNKNOWN)
        return CopyModelProjectInOneCall(project, index, name, flag, copyUserData, copyIndex, ahead);
    if (index < 0 || index >= GetModelProjectCount())
        return false;
    CDispParams params(3);
    params.SetLong(0, index);
    params.SetString(1, name);
    params.SetBool(2, flag);
    if (!project.CallDispatch(QStringLiteral("CopyModelProject"), &params).GetIDispatch())
        return false;
    if (!copyUserData && !copyIndex)
        return true;
    // The copy is taken to be the last model project: with three before and four after, its index
    // is 3. The count is asked again because the earlier one is out of date.
    const long copy = GetModelProjectCount() - 1;
    if (copyIndex)
        *copyIndex = copy;
    if (!copyUserData)
        return true;
    if (!CopyUserDefinedData(index, copy))
        return false;
    return !flag || ApplyUserDefinedData(copy, 0);
}

bool CRevoWrapper::CopyModelProjectInOneCall(CDispatch& project, long index, const QString& name, bool flag,
                                             bool copyUserData, long* copyIndex, ModelReadAhead* ahead)
{
    CDispParams params(3);
    params.SetLong(0, index);
    params.SetString(1, name);
    params.SetBool(2, flag);
    // Empty outside the model projects, where the count check sent nothing.
    const QVariantList parts = project.CallVariant(QStringLiteral("CopyModelProjectData"), &params).toList();
    // The parts are the copy's object, its index and the kinds of its children, with an optional
    // outline fourth. The first three are indexed directly below, hence the size test.
    if (parts.size() < 3)
        return false;
    const CDispatch model = parts[0].value<CDispatch>();
    if (!model.GetIDispatch())
        return false;
    const long copy = long(parts[1].toLongLong());
    // The copy's object serves later questions of its index.
    if (m_modelsOf.GetIDispatch() != project.GetIDispatch()) {
        // Entries of another project must not be mixed with the new one, so the cache changes
        // owner before the copy is stored.
        ForgetModelProjects();
        m_modelsOf = project;
    }
    m_models[copy] = model;
    if (copyIndex)
        *copyIndex = copy;
    if (ahead && CAutoVariant::VarTypeOf(parts.value(3)) == VARTYPE(VT_ARRAY | VT_BSTR)) {
        ahead->outline = parts[3].toStringList();
        ahead->outlineGiven = true;
    }
    if (!copyUserData)
        return true;
    // An answer that isn't an array of integers means the kinds are unknown, which differs from a
    // known list without user data. Unknown makes CopyUserChildren look at each child; a known
    // list without a user data id saves fetching both model projects.
    const bool known = CAutoVariant::VarTypeOf(parts[2]) == VARTYPE(VT_ARRAY | VT_I4);
    const QList<int> ids = known ? parts[2].value<QList<int>>() : QList<int>();
    const bool any = std::any_of(ids.begin(), ids.end(),
                                 [](int id) { return IsUserDataId(id); });
    if (!known || any) {
        CRevoModelProject from;
        CRevoModelProject to;
        if (!GetModelProject(index, &from) || !GetModelProject(copy, &to))
            return false;
        if (!CopyUserChildren(from, to, known ? &ids : nullptr))
            return false;
    }
    return !flag || ApplyUserDefinedData(copy, 0);
}

bool CRevoWrapper::CopyUserDefinedData(long source, long target)
{
    CRevoModelProject from;
    CRevoModelProject to;
    if (!GetModelProject(source, &from) || !GetModelProject(target, &to))
        return false;
    // The children's kinds in one call where the model program gives them.
    QList<int> ids;
    // from.GetChildIDs is reached only with bulk writes on. If it fails, the null list makes
    // CopyUserChildren ask each child for its kind.
    const bool known = CRevoManager::BulkWrites() && from.GetChildIDs(&ids);
    return CopyUserChildren(from, to, known ? &ids : nullptr);
}

// Duplicates the user data children of one model project into another and stops at the first
// failure, leaving those already added in place. When given, ids must be in child order, because
// position i is used both for the kind and for GetChild.
bool CRevoWrapper::CopyUserChildren(const CRevoModelProject& from, const CRevoModelProject& to, const QList<int>* ids)
{
    const long n = ids ? long(ids->size()) : from.GetChildCount();
    for (long i = 0; i < n; ++i) {
        // With the kinds at hand, other children are skipped without a remote call.
        if (ids && !IsUserDataId((*ids)[i]))
            continue;
        CZoCOM_MElement child;
        if (!from.GetChild(i, &child))
            return false;
        const long id = ids ? (*ids)[i] : child.GetID();
        // This test does the filtering when no list was given, since the kind is known only after
        // the child has been fetched.
        if (!IsUserDataId(id))
            continue;
        CZoCOM_MElement copy;
        if (!child.Duplicate(&copy))
            return false;
        to.Add(copy);
    }
    return true;
}

bool CRevoWrapper::ApplyUserDefinedData(long index, long kind)
{
    CRevoModelProject model;
    if (!GetModelProject(index, &model))
        return false;
    return model.ReapplyUserDefinedData(kind);
}

QString CRevoWrapper::ImportInputPowerFile(const QString& path, long index, int flag)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(3);
    params.SetString(0, path);
    params.SetLong(1, index);
    // Only the value 1 sends true; 2 or -1 is sent as false.
    params.SetBool(2, flag == 1);
    try {
        return project.CallString(QStringLiteral("ImportInputPowerFile"), &params);
    } catch (const COleDispatchException& e) {
        CZoMessageSink::Show(e.m_strDescription);
        // A refused import is shown to the user and gives an empty string instead of an exception.
        return QString();
    }
}

QString CRevoWrapper::GetDefaultTargetSubsystem(long index)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(1);
    params.SetLong(0, index);
    return project.CallString(QStringLiteral("GetDefaultTargetSubsystem"), &params);
}

bool CRevoWrapper::ImportQuillFromFile(long index, const QString& path, const QList<int>* partNumbers)
{
    CDispatch project = GetProjectDispatch();
    // The number of arguments depends on the pointer, not on the list's content: null sends two,
    // while an empty list is still sent as a third.
    CDispParams params(partNumbers ? 3 : 2);
    params.SetString(0, path);
    params.SetLong(1, index);
    if (partNumbers)
        params.SetLongArray(2, *partNumbers);
    return project.CallBool(QStringLiteral("ImportQuillFromFile"), &params);
}

bool CRevoWrapper::IsInputSubsystem(const QString& name)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(1);
    params.SetString(0, name);
    return project.CallBool(QStringLiteral("IsInputSubsystem"), &params);
}

// The index goes first and the path second, the reverse of ImportQuillFromFile.
bool CRevoWrapper::ExportHSEAModel(long index, const QString& path)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(2);
    params.SetLong(0, index);
    params.SetString(1, path);
    return project.CallBool(QStringLiteral("ExportHSEAModel"), &params);
}

bool CRevoWrapper::UpdateExpTDLFData(long index)
{
    CDispatch project = GetProjectDispatch();
    // As with removal, index 0 and indexes from the count upward are refused without sending the
    // update.
    if (index <= 0 || index >= GetModelProjectCount())
        return false;
    CDispParams params(1);
    params.SetLong(0, index);
    project.InvokeMethodByName(QStringLiteral("UpdateExpTDLFData"), &params);
    return true;
}

bool CRevoWrapper::SaveAs(const QString& path)
{
    // Without a project the answer is false and nothing is sent; m_project can then be used
    // directly.
    if (!HasProject())
        return false;
    CDispParams params(1);
    params.SetString(0, path);
    return m_project.CallBool(QStringLiteral("SaveAs"), &params);
}

bool CRevoWrapper::NewProject2(const QString& path, long number, const QString& text1,
                               const QString& text2)
{
    CDispatch project = GetProjectDispatch();
    CDispParams params(4);
    params.SetString(0, path);
    params.SetLong(1, number);
    params.SetString(2, text1);
    params.SetString(3, text2);
    // The returned object serves only as the sign of success; it is not stored in m_project here.
    return project.CallDispatch(QStringLiteral("NewProject2"), &params).GetIDispatch() != nullptr;
}
