/*
 * Fills one shared window with two versions and tells whether the project's is the older. Open
 * creates the window hidden and records it in s_versionWindow; Check or CheckStamp on it then
 * parses both versions, sets the labels and returns the comparison, and the caller decides whether
 * to show it. Close and reject both clear s_versionWindow before the window goes, so a later Open
 * builds a new one.
 */
#include "ui/CDlgProjVerCheck.h"

#include "framework/CZoModalLoop.h"

#include "shell/CModuleInfo.h"

#include "model/CHSEAProject.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {
CDlgProjVerCheck* s_versionWindow = nullptr;
}

CDlgProjVerCheck::CDlgProjVerCheck(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProjectVersionWindow"));
    setWindowTitle(QStringLiteral("Project Version"));
    setModal(false);
    m_programText = new QLabel(this);
    m_programText->setObjectName(QStringLiteral("1072"));
    m_projectText = new QLabel(this);
    m_projectText->setObjectName(QStringLiteral("4783"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Program version:"), m_programText);
    layout->addRow(QStringLiteral("Project version:"), m_projectText);
}

CDlgProjVerCheck::~CDlgProjVerCheck()
{
    // After reject a new window may already be open when this one is finally deleted; the test
    // keeps that newer pointer from being cleared.
    if (s_versionWindow == this)
        s_versionWindow = nullptr;
}

CDlgProjVerCheck* CDlgProjVerCheck::Open(QWidget* parent)
{
    if (!s_versionWindow)
        s_versionWindow = new CDlgProjVerCheck(parent); // hidden until its caller shows it
    return s_versionWindow;
}

CDlgProjVerCheck* CDlgProjVerCheck::Instance()
{
    return s_versionWindow;
}

void CDlgProjVerCheck::Close()
{
    CDlgProjVerCheck* window = s_versionWindow;
    s_versionWindow = nullptr;
    CZoModalLoop::Dispose(window);
}

bool CDlgProjVerCheck::Check(const CHSEAProject* project)
{
    // Without a project both labels and the stored versions keep what they last held.
    if (!project)
        return false;
    return CheckStamp(project->GetCalculationVersion());
}

bool CDlgProjVerCheck::CheckStamp(const QString& projectStamp)
{
    m_program = CProjectVersion::Parse(CModuleInfo().GetFileVersion());
    m_project = CProjectVersion::Parse(projectStamp);
    m_programText->setText(m_program.ToDisplayText());
    m_projectText->setText(m_project.ToDisplayText());
    return IsProjectVersionOlder(m_project, m_program);
}

QString CDlgProjVerCheck::GetProgramText() const
{
    return m_programText->text();
}

QString CDlgProjVerCheck::GetProjectText() const
{
    return m_projectText->text();
}

void CDlgProjVerCheck::reject()
{
    hide();
    if (s_versionWindow == this)
        s_versionWindow = nullptr;
    // Deletion waits for the event loop because reject may run inside one of the window's own
    // event handlers.
    deleteLater();
}

void CDlgProjVerCheck::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own handler would call reject on Escape, which here destroys the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Escape does not close the window
        return;
    }
    QDialog::keyPressEvent(event);
}
