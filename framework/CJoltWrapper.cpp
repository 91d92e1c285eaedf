/*
 * Connects to the sibling application, opens a project in it and keeps both the project and its
 * input data group. OpenProjectFile sets the two together or, when the sibling refuses the path,
 * drops them together. Connect must come before opening, saving or reading the path.
 */
#include "framework/CJoltWrapper.h"

#include "automation/CDispParams.h"

const QString CJoltWrapper::kClassName = QStringLiteral("Jolt.Application");

CJoltWrapper::~CJoltWrapper()
{
    m_inputDataGroup.ReleaseDispatch();
}

bool CJoltWrapper::Connect()
{
    if (HasApplication())
        return true;
    return CreateApp(kClassName);
}

void CJoltWrapper::SetVisible(bool show)
{
    SetAppVisible(show);
}

bool CJoltWrapper::IsVisible()
{
    return IsAppVisible();
}

bool CJoltWrapper::OpenProjectFile(const QString& path)
{
    CheckApp();
    CDispParams params(1);
    params.SetString(0, path);
    if (!m_app.CallBool(QStringLiteral("OpenProjectFile"), &params)) {
        // A refused path also ends the hold on the earlier project, the group first and then its
        // parent.
        m_inputDataGroup.ReleaseDispatch();
        m_project.ReleaseDispatch();
        return false;
    }
    m_project = m_app.CallDispatch(QStringLiteral("Project"));
    // Read through GetProjectDispatch, not m_project, so that an absent project throws before the
    // group is asked for.
    m_inputDataGroup = GetProjectDispatch().GetDispatch(QStringLiteral("InputDataGroup"));
    return true;
}

bool CJoltWrapper::Save()
{
    CheckApp();
    return m_app.CallBool(QStringLiteral("Save"));
}

CDispatch CJoltWrapper::GetProjectFile()
{
    return m_project;
}

QString CJoltWrapper::GetProjectPath()
{
    CheckApp();
    // In this sibling "ProjectFile" is the path text; the project object is "Project".
    return m_app.CallString(QStringLiteral("ProjectFile"));
}

void CJoltWrapper::Quit()
{
    // The group is a reference on the sibling too; the process ends only when all are let go.
    m_inputDataGroup.ReleaseDispatch();
    EndApplication(QStringLiteral("Quit"));
}

QString CJoltWrapper::GetModuleFileName()
{
    return m_app.GetString(QStringLiteral("ModuleFileName"));
}
