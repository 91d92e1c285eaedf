/*
 * Forwards the calls of the shared wrapper interface to the "Bex2.Application" server through the
 * helpers of CZoCOMWrapper. Connect comes first; after that, calls about the open model go through
 * the project dispatch, and calls about the program itself go through the application dispatch.
 */
#include "framework/CBexWrapper.h"

#include "automation/CDispParams.h"

const QString CBexWrapper::kClassName = QStringLiteral("Bex2.Application");

bool CBexWrapper::Connect()
{
    return ConnectAndFetchProject(kClassName);
}

void CBexWrapper::SetVisible(bool show)
{
    SetAppVisible(show);
}

bool CBexWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CBexWrapper::OpenProjectFile(const QString& path)
{
    // The count given here must match the positions filled below, which start at 0.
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

bool CBexWrapper::ExportModelNtf(const QString& path, long option)
{
    // Fetched anew for each export, so the call goes to the project that is current now.
    CDispatch project = GetProjectDispatch(); // code 2 before any call without a project
    CDispParams params(2);
    params.SetString(0, path);
    params.SetLong(1, option);
    return project.CallBool(QStringLiteral("ExportModelNtf"), &params);
}

QString CBexWrapper::GetVersion()
{
    return GetAppDispatch().GetString(QStringLiteral("Version"));
}

long CBexWrapper::GetProcessID()
{
    return GetAppDispatch().CallLong(QStringLiteral("GetProcessID"));
}
