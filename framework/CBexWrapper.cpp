#include "framework/CBexWrapper.h"

#include "automation/CDispParams.h"

const QString CBexWrapper::kClassName = QStringLiteral("Bex2.Application");

bool CBexWrapper::Connect()
{
    if (HasApplication())
        return true;
    if (!CreateApp(kClassName))
        return false;
    m_project = FetchAppProjectFile();
    return true;
}

void CBexWrapper::SetVisible(bool show)
{
    CheckApp();
    CDispParams params(1);
    params.SetBool(0, show);
    m_app.InvokeMethodByName(QStringLiteral("SetVisible"), &params);
}

bool CBexWrapper::IsVisible()
{
    CheckApp();
    return m_app.GetBool(QStringLiteral("IsVisible"));
}

bool CBexWrapper::OpenProjectFile(const QString& path)
{
    CDispParams params(1);
    params.SetString(0, path);
    return OpenProjectAndFetch(params);
}

bool CBexWrapper::Save()
{
    return SaveProjectObject();
}

CDispatch CBexWrapper::GetProjectFile()
{
    return GetAppProjectFileProperty();
}

QString CBexWrapper::GetProjectPath()
{
    return GetProjectDispatch().GetString(QStringLiteral("FilePathName"));
}

void CBexWrapper::Quit()
{
    EndApplication(QStringLiteral("Quit"));
}

QString CBexWrapper::GetVersion()
{
    return GetAppDispatch().GetString(QStringLiteral("Version"));
}

long CBexWrapper::GetProcessID()
{
    return GetAppDispatch().CallLong(QStringLiteral("GetProcessID"));
}
