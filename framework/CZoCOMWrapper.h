// The design program's handle on one running instance of a suite application: the application
// object and the application's open project, and a fixed table of operations (connect, show,
// open, save, quit) that each application's subclass maps onto the member names it serves.
//
// Process ownership: an application this wrapper started (Connect creates a new server process
// as our own child) is asked to quit and, when it has not ended after a bounded wait, ended by
// the pid we spawned; never by a pid the application reports. An application the wrapper did
// not start (a copy the user runs) is only let go.
#pragma once

#include "automation/CDispatch.h"

#include <QString>

class CZoCOMWrapper {
public:
    CZoCOMWrapper() = default;
    /// Releases the project, then the application; the application is not asked to quit.
    virtual ~CZoCOMWrapper();
    CZoCOMWrapper(const CZoCOMWrapper&) = delete;
    CZoCOMWrapper& operator=(const CZoCOMWrapper&) = delete;

    /// Attaches to a new instance of the application; true at once when already connected.
    virtual bool Connect() = 0;
    virtual void SetVisible(bool show) = 0;
    virtual bool IsVisible() = 0;
    virtual bool OpenProjectFile(const QString& path);
    virtual bool Save();
    /// The application's project object; a null driver when there is none.
    virtual CDispatch GetProjectFile();
    virtual QString GetProjectPath();
    /// Closes the project and lets the application go (ending it when this wrapper started it).
    virtual void Quit();
    virtual void CloseProject();
    virtual void ReleaseAll();

    /// A new driver on the application; code 1 "ZO_COM:Application not available" without one.
    CDispatch GetAppDispatch() const;
    /// A new driver on the project; code 2 "ZO_COM:Project not available" without one.
    CDispatch GetProjectDispatch() const;

    /// At most this many threads for the parallel work of an application this wrapper starts
    /// from now on (0: the application's own choice).
    void SetServerThreads(int threads) { m_serverThreads = threads > 0 ? threads : 0; }

    /// Why the last start of an application failed (empty when it did not fail).
    const QString& GetStartError() const { return m_startError; }

    /// True while an application object is held.
    bool HasApplication() const { return m_app.GetIDispatch() != nullptr; }
    bool HasProject() const { return m_project.GetIDispatch() != nullptr; }

    static constexpr int kAppNotAvailable = 1;
    static constexpr int kProjectNotAvailable = 2;
    /// Throws COleDispatchException code 1 "ZO_COM:Application not available".
    [[noreturn]] static void ThrowAppNotAvailable();
    /// Throws COleDispatchException code 2 "ZO_COM:Project not available".
    [[noreturn]] static void ThrowProjectNotAvailable();

protected:
    /// Throws code 1 when no application is held.
    void CheckApp() const;
    /// Creates the application object of `className` (one attempt, no wait).
    bool CreateApp(const QString& className);
    /// The project the application reports as "ProjectFile" (get), null when none came back.
    CDispatch FetchAppProjectFile();
    /// Sends `quitMember` to an application this wrapper started, when it still answers. The
    /// process itself ends once the last driver on it is released (ReleaseDispatch), after the
    /// bounded wait of CDispatch::QuitWait. Nothing is sent to an application we did not start.
    void AskOwnedAppToQuit(const QString& quitMember);
    /// The end protocol of the siblings: ask to quit, close the project, let the application go.
    void EndApplication(const QString& quitMember);

    // The usual forms of the slots, for applications that serve the common member names.
    /// Creates the application of `className` once and takes its "ProjectFile" as the project.
    bool ConnectAndFetchProject(const QString& className);
    /// "SetVisible"(show) on the application.
    void SetAppVisible(bool show);
    /// The application's "IsVisible".
    bool IsAppVisible();
    /// "OpenProjectFile" with `params` on the application, then its "ProjectFile" as the project.
    bool OpenProjectAndFetch(CDispParams& params);
    /// "Save" on the project; false without one.
    bool SaveProjectObject();
    /// The application's "ProjectFile"; a null driver without an application.
    CDispatch GetAppProjectFileProperty();

    CDispatch m_app;
    CDispatch m_project;
    int m_serverThreads = 0;
    QString m_startError;
};
