/*
 * Holds a driver on a remote application and one on its open project, and supplies the connect,
 * show, open, save and end steps that derived wrappers can build on. CreateApp obtains the
 * application; the project is then fetched from its "ProjectFile" member. The paths that let both
 * go release the project before the application. Some steps report a missing object as false or a
 * null driver, others throw, so callers must handle both.
 */
#include "framework/CZoCOMWrapper.h"

#include "automation/COleException.h"

CZoCOMWrapper::~CZoCOMWrapper()
{
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

void CZoCOMWrapper::ThrowAppNotAvailable()
{
    throw COleDispatchException(kAppNotAvailable, QStringLiteral("ZO_COM:Application not available"));
}

void CZoCOMWrapper::ThrowProjectNotAvailable()
{
    throw COleDispatchException(kProjectNotAvailable, QStringLiteral("ZO_COM:Project not available"));
}

void CZoCOMWrapper::CheckApp() const
{
    if (!HasApplication())
        ThrowAppNotAvailable();
}

CDispatch CZoCOMWrapper::GetAppDispatch() const
{
    CheckApp();
    return m_app;
}

CDispatch CZoCOMWrapper::GetProjectDispatch() const
{
    if (!HasProject())
        ThrowProjectNotAvailable();
    return m_project;
}

bool CZoCOMWrapper::OpenProjectFile(const QString&)
{
    return false;
}

bool CZoCOMWrapper::Save()
{
    return false;
}

CDispatch CZoCOMWrapper::GetProjectFile()
{
    return CDispatch();
}

QString CZoCOMWrapper::GetProjectPath()
{
    return QString();
}

void CZoCOMWrapper::Quit()
{
    // This call is virtual: a derived CloseProject runs while the application is still held and
    // can still send it a request.
    CloseProject();
    m_app.ReleaseDispatch();
}

void CZoCOMWrapper::CloseProject()
{
    m_project.ReleaseDispatch();
}

void CZoCOMWrapper::ReleaseAll()
{
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

bool CZoCOMWrapper::CreateApp(const QString& className)
{
    // Filled locally first, so a failed start leaves m_app as it was and the reason in
    // m_startError.
    CDispatch app;
    m_startError.clear();
    if (!app.CreateDispatch(className, CDispatch::DefaultConnection(), &m_startError, m_serverThreads))
        return false;
    m_app = app;
    return true;
}

bool CZoCOMWrapper::ConnectAndFetchProject(const QString& className)
{
    // An existing connection returns here without asking for the project again.
    if (HasApplication())
        return true;
    if (!CreateApp(className))
        return false;
    // The project may come back null; the result is still true, because it tells only that the
    // application was started.
    m_project = FetchAppProjectFile();
    return true;
}

void CZoCOMWrapper::SetAppVisible(bool show)
{
    CheckApp();
    CDispParams params(1);
    params.SetBool(0, show);
    m_app.InvokeMethodByName(QStringLiteral("SetVisible"), &params);
}

bool CZoCOMWrapper::IsAppVisible()
{
    CheckApp();
    return m_app.GetBool(QStringLiteral("IsVisible"));
}

bool CZoCOMWrapper::OpenProjectAndFetch(CDispParams& params)
{
    CheckApp();
    if (!m_app.CallBool(QStringLiteral("OpenProjectFile"), &params))
        return false;
    // Reached only after the application accepted the file, so a refused open keeps the earlier
    // project. An exception from this request passes to the caller, unlike in FetchAppProjectFile.
    m_project = m_app.GetDispatch(QStringLiteral("ProjectFile"));
    return HasProject();
}

bool CZoCOMWrapper::SaveProjectObject()
{
    if (!HasProject())
        return false;
    return m_project.CallBool(QStringLiteral("Save"));
}

CDispatch CZoCOMWrapper::GetAppProjectFileProperty()
{
    if (!HasApplication())
        return CDispatch();
    return m_app.GetDispatch(QStringLiteral("ProjectFile"));
}

CDispatch CZoCOMWrapper::FetchAppProjectFile()
{
    try {
        return m_app.GetDispatch(QStringLiteral("ProjectFile"));
    } catch (const COleDispatchException&) {
        // An application without an open project may refuse the question: no project then.
        return CDispatch();
    }
}

void CZoCOMWrapper::AskOwnedAppToQuit(const QString& quitMember)
{
    if (!HasApplication() || m_app.ServerProcessId() <= 0)
        return;
    // A sibling that hangs must not hold us for the long default wait of a call.
    CDispatch app = m_app;
    // A configured wait of 0 or less becomes 1, so the limit set here is positive.
    app.SetCallTimeout(CDispatch::QuitWait() > 0 ? CDispatch::QuitWait() : 1);
    // Both kinds of exception end here, so that EndApplication goes on to let the project and the
    // application go.
    try {
        app.InvokeMethodByName(quitMember);
    } catch (const COleDispatchException&) {
        // The application refused; it is ended all the same once we let it go.
    } catch (const COleException&) {
        // Already gone or not answering: nothing to ask any more.
    }
}

void CZoCOMWrapper::EndApplication(const QString& quitMember)
{
    // The request has to come first, since it needs the application driver that the last step
    // releases.
    AskOwnedAppToQuit(quitMember);
    CloseProject();
    m_app.ReleaseDispatch();
}
