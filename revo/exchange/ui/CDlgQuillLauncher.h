// The post-processor launcher: a modeless window that starts the post-processor, opens one of its
// project files and hands the running application to the document, which imports from it into the
// model project the launcher was opened for. It holds that model, not its position, and closes
// when the model goes. One launcher at a time (Open/Get/CloseQuillLauncherDlg).
// A post-processor the launcher started is ended when the launcher goes, whether the import ran
// or not; while the import runs the launcher cannot be closed.
#pragma once

#include "framework/CQuillWrapper.h"

#include "element/CMElementGuard.h"

#include <QDialog>

#include <functional>

class CHSEAProject;
class QLineEdit;
class QPushButton;

class CDlgQuillLauncher : public QDialog {
    Q_OBJECT
public:
    /// Runs the import into the target model project from the running application.
    using Handover = std::function<void(CHSEAProject* project, const CDispatch& application)>;

    explicit CDlgQuillLauncher(QWidget* parent = nullptr);
    ~CDlgQuillLauncher() override;

    void SetTarget(CHSEAProject* project);
    CHSEAProject* GetTarget() const;
    /// The target's position in the document now; -1 when it is gone.
    int GetTargetIndex() const;
    void SetHandover(Handover handover) { m_handover = std::move(handover); }
    /// Where the launcher's messages go (a message box unless set).
    void SetMessageSink(std::function<void(const QString&)> sink) { m_message = std::move(sink); }

    /// Sets the path as the browse button would.
    void SetPath(const QString& path);
    /// Connects (starting a post-processor when none runs) and opens the path; shows or hides
    /// the server. False after message 8111.
    bool OpenProject(bool show);
    bool IsConnected() const { return m_server.HasApplication(); }
    bool IsHandingOver() const { return m_handingOver; }

    QLineEdit* GetPathEdit() const { return m_path; }
    QPushButton* GetOpenButton() const { return m_open; }
    QPushButton* GetOkButton() const { return m_ok; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Browse();
    void EnableButtons(bool on);
    /// The target model project is going: there is nothing left to import into.
    void LetGo();

    CQuillWrapper m_server;
    CMElementPtr<CHSEAProject> m_target;
    bool m_handingOver = false;
    Handover m_handover;
    std::function<void(const QString&)> m_message;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QPushButton* m_open;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

/// Opens the launcher with that parent; null (nothing done) when one is open.
CDlgQuillLauncher* OpenQuillLauncherDlg(QWidget* parent);
CDlgQuillLauncher* GetQuillLauncherDlg();
/// Closes and deletes the open launcher, if any.
void CloseQuillLauncherDlg();
