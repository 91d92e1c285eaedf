/*
 * Drives the sibling application by sending it member names, with packed argument lists where a
 * call needs them. Connect comes first and creates the application; OpenProjectFile then stores
 * the project object in m_project, and the project queries further down read from it. Those
 * queries go through GetProjectDispatch, which throws when no project is held, while opening,
 * saving and reading the path check for the application first.
 */
#include "framework/CFennicWrapper.h"

#include "automation/CDispParams.h"

const QString CFennicWrapper::kClassName = QStringLiteral("Fennic.Application");

bool CFennicWrapper::Connect()
{
    // A repeated call keeps the application already held instead of creating another.
    if (HasApplication())
        return true;
    return CreateApp(kClassName);
}

void CFennicWrapper::SetVisible(bool show)
{
    SetAppVisible(show);
}

bool CFennicWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CFennicWrapper::OpenProjectFile(const QString& path)
{
    CheckApp();
    CDispParams params(1);
    params.SetString(0, path);
    // The sibling's boolean answer decides: on false the method returns before m_project is
    // assigned, so that driver keeps what it held.
    if (!m_app.CallBool(QStringLiteral("OpenProjectFile"), &params))
        return false;
    m_project = m_app.CallDispatch(QStringLiteral("ProjectFile"));
    return true;
}

bool CFennicWrapper::Save()
{
    CheckApp();
    return m_app.CallBool(QStringLiteral("Save"));
}

CDispatch CFennicWrapper::GetProjectFile()
{
    return m_project;
}

QString CFennicWrapper::GetProjectPath()
{
    CheckApp();
    return m_app.CallString(QStringLiteral("ProjectFilePath"));
}

void CFennicWrapper::Quit()
{
    EndApplication(QStringLiteral("Quit"));
}

QString CFennicWrapper::GetVersion()
{
    return GetAppDispatch().GetString(QStringLiteral("Version"));
}

long CFennicWrapper::GetProcessID()
{
    return GetAppDispatch().CallLong(QStringLiteral("GetProcessID"));
}

void CFennicWrapper::SetClientHWnd(unsigned long handle)
{
    CheckApp();
    CDispParams params(1);
    params.SetULong(0, handle);
    m_app.PutPropertyByName(QStringLiteral("ClientHWnd"), &params);
}

QString CFennicWrapper::GetTargetCavityName()
{
    return GetProjectDispatch().GetString(QStringLiteral("TargetCavityName"));
}

QString CFennicWrapper::GetRevoProjectFilePath(long model)
{
    CDispParams params = CDispParams::Longs({model});
    return GetProjectDispatch().GetString(QStringLiteral("RevoProjectFilePath"), &params);
}

long CFennicWrapper::GetRevoModelIndex(long model)
{
    CDispParams params = CDispParams::Longs({model});
    return GetProjectDispatch().GetLong(QStringLiteral("RevoModelIndex"), &params);
}

QString CFennicWrapper::GetRevoModelName(long model)
{
    CDispParams params = CDispParams::Longs({model});
    return GetProjectDispatch().GetString(QStringLiteral("RevoModelName"), &params);
}

long CFennicWrapper::GetWorkingProcessId()
{
    return GetProjectDispatch().GetLong(QStringLiteral("GetWorkingProcessId"));
}

bool CFennicWrapper::ExportProcessModel(long index)
{
    // Taken before the index is looked at, so a missing project throws for negative indexes too.
    CDispatch project = GetProjectDispatch();
    // An index of -1 sends the call with no argument at all, while 0 sends the list {0}: zero
    // counts as a real index.
    if (index < 0)
        return project.CallBool(QStringLiteral("ExportProcessModel"));
    CDispParams params = CDispParams::Longs({index});
    return project.CallBool(QStringLiteral("ExportProcessModel"), &params);
}

long CFennicWrapper::GetInputPowerCount(long model)
{
    CDispParams params = CDispParams::Longs({model});
    return GetProjectDispatch().GetLong(QStringLiteral("InputPowerCount"), &params);
}

QString CFennicWrapper::GetInputPowerFilePath(long model, long input)
{
    // The model goes first and the input second, as in GetInputPowerDataName; swapped, they would
    // ask for a different pair.
    CDispParams params = CDispParams::Longs({model, input});
    return GetProjectDispatch().GetString(QStringLiteral("InputPowerFilePath"), &params);
}

QString CFennicWrapper::GetInputPowerDataName(long model, long input)
{
    CDispParams params = CDispParams::Longs({model, input});
    return GetProjectDispatch().GetString(QStringLiteral("InputPowerDataName"), &params);
}
