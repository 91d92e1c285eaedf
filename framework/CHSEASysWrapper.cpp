#include "framework/CHSEASysWrapper.h"

#include "automation/CDispParams.h"
#include "automation/COleException.h"

const QString CHSEASysWrapper::kClassName = QStringLiteral("Corvel.Application");

CHSEASysWrapper::~CHSEASysWrapper()
{
    m_modelProject.ReleaseDispatch();
}

bool CHSEASysWrapper::Connect()
{
    if (HasApplication())
        return true;
    if (!CreateApp(kClassName))
        return false;
    m_project = FetchAppProjectFile();
    if (HasProject())
        m_modelProject = m_project.GetDispatch(QStringLiteral("Project"));
    return true;
}

void CHSEASysWrapper::SetVisible(bool show)
{
    CheckApp();
    CDispParams params(1);
    params.SetBool(0, show);
    m_app.InvokeMethodByName(QStringLiteral("Visible"), &params);
}

bool CHSEASysWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CHSEASysWrapper::OpenProjectFile(const QString& path)
{
    CheckApp();
    CDispParams params(1);
    params.SetString(0, path);
    m_project = m_app.CallDispatch(QStringLiteral("OpenProjectFile"), &params);
    if (!HasProject()) {
        m_modelProject.ReleaseDispatch();
        return false;
    }
    m_modelProject = GetProjectDispatch().GetDispatch(QStringLiteral("Project"));
    return HasModelProject();
}

bool CHSEASysWrapper::Save()
{
    return SaveProjectObject();
}

CDispatch CHSEASysWrapper::GetProjectFile()
{
    return GetAppProjectFileProperty();
}

QString CHSEASysWrapper::GetProjectPath()
{
    return GetProjectDispatch().GetString(QStringLiteral("Path"));
}

void CHSEASysWrapper::Quit()
{
    AskOwnedAppToQuit(QStringLiteral("Quit"));
    // Everything is let go first, so no "Close" reaches an application that is ending.
    ReleaseAll();
    CloseProject();
}

void CHSEASysWrapper::CloseProject()
{
    if (HasProject())
        m_project.InvokeMethodByName(QStringLiteral("Close"));
    m_modelProject.ReleaseDispatch();
    m_project.ReleaseDispatch();
}

void CHSEASysWrapper::ReleaseAll()
{
    m_modelProject.ReleaseDispatch();
    m_project.ReleaseDispatch();
    m_app.ReleaseDispatch();
}

CDispatch CHSEASysWrapper::GetModelProject() const
{
    return RequireModelProject();
}

const CDispatch& CHSEASysWrapper::RequireModelProject() const
{
    if (!HasModelProject())
        throw COleDispatchException(kProjectNotAvailable,
                                    QStringLiteral("HSEA_COM:Model Project not available"));
    return m_modelProject;
}
