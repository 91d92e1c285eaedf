/*
 * Gives a client read-only access to the history of a model project. The object stores plain
 * pointers to the owner, project and history, taken when it is made, so each property goes through
 * History, which checks them again before reading.
 */
#include "automation/CProjectHistoryAuto.h"

#include "automation/CRevoAutoArgs.h"
#include "automation/CRevoDocAuto.h"
#include "shell/CModuleInfo.h"

#include "model/CHSEAProject.h"
#include "model/CProjectHistory.h"

const CAutoClass& CProjectHistoryAuto::AutoClass()
{
    static const CAutoClass cls = [] {
        using H = CProjectHistoryAuto;
        CAutoClass c(QStringLiteral("Revo.ProjectHistory"));
        c.Get(QStringLiteral("PathName"), &H::PathName)              // 1
            .Get(QStringLiteral("FileName"), &H::FileName)           // 2
            .Get(QStringLiteral("CreationDate"), &H::CreationDate)   // 3
            .Get(QStringLiteral("ModifiedDate"), &H::ModifiedDate)   // 4
            .Get(QStringLiteral("AppName"), &H::AppName)             // 5
            .Get(QStringLiteral("AppVersion"), &H::AppVersion)       // 6
            .Get(QStringLiteral("RevoModelName"), &H::RevoModelName) // 7
            .Get(QStringLiteral("Note"), &H::Note);                  // 8
        return c;
    }();
    return cls;
}

// A null owner or project is accepted here. The object is then made with empty fields, and its
// properties raise when they are read.
CProjectHistoryAuto::CProjectHistoryAuto(CRevoDocAuto* owner, CHSEAProject* project)
    : m_alive(owner ? owner->AliveToken() : nullptr), m_pOwner(owner), m_pProject(project),
      m_projectLife(project ? project->GetLifeId() : 0), m_pHistory(project ? project->GetProjectHistory() : nullptr)
{
    SetClientOwned(true);
}

const CProjectHistory& CProjectHistoryAuto::History() const
{
    // The order matters. The flag must be tested before m_pOwner is used, since the owner may be
    // gone. The owner must then confirm the project by address and life id before m_pProject is
    // used. The last test catches a project that is still there but holds a new history.
    if (!m_alive || !*m_alive || !m_pHistory || !m_pOwner->IsLiveElement(m_pProject, m_projectLife)
        || m_pProject->GetProjectHistory() != m_pHistory)
        CRevoAutoArgs::Throw(4, RevoAutoStr::NotMade);
    return *m_pHistory;
}

QString CProjectHistoryAuto::PathName() const { return History().GetPathName(); }
QString CProjectHistoryAuto::FileName() const { return History().GetFileName(); }
double CProjectHistoryAuto::CreationDate() const { return CalendarTimeToDate(History().GetCreationDate()); }
double CProjectHistoryAuto::ModifiedDate() const { return CalendarTimeToDate(History().GetModifiedDate()); }
QString CProjectHistoryAuto::AppName() const { return History().GetName(); }
QString CProjectHistoryAuto::AppVersion() const { return History().GetAppVersion(); }
QString CProjectHistoryAuto::RevoModelName() const { return History().GetRevoModelName(); }
QString CProjectHistoryAuto::Note() const { return History().GetNote(); }
