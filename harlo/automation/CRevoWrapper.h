// The design program's handle on one model-program process ("Revo.Application"): its document
// (the project here) and the model projects in it. Each successful Connect starts a new process
// that belongs to this wrapper alone; it ends only through Terminate, which ends the process this
// wrapper started and never one named by a reply.
#pragma once

#include "framework/CZoCOMWrapper.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class CRevoModelProject;

class CRevoWrapper : public CZoCOMWrapper {
public:
    static const QString kClassName;

    /// Element ids of the user-defined CLF and TDLF data of a model project.
    static constexpr long kUserClfDataId = 58;
    static constexpr long kUserTDlfDataId = 59;
    /// A model project's child of user-defined loss-factor data (CLFs or total DLFs).
    static bool IsUserDataId(long id) { return id == kUserClfDataId || id == kUserTDlfDataId; }

    /// Starts a model-program process; after a failed start waits ConnectRetryWait and gives false.
    bool Connect() override;
    /// One start without the wait after a failure: for a caller that does not retry, such as the
    /// version check at start, which must not hold the window.
    bool TryConnect();
    void SetVisible(bool show) override;
    /// True when this wrapper last told its process to hide (nothing shown it since).
    bool IsHiddenSent() const { return m_bHiddenSent; }
    bool IsVisible() override;
    /// True when the file was opened and a project came back.
    bool OpenProjectFile(const QString& path) override;
    /// What a one-call reopen or copy brings of a model project besides its object.
    struct ModelReadAhead {
        bool outlineGiven = false; // its trim outline came
        QStringList outline;
        bool hybridGiven = false; // its HSEAData came (empty: it has none)
        CDispatch hybrid;
    };
    /// CloseProject, then OpenProjectFile(path): in one call where the model program has it.
    /// With `index` >= 0 and the model program's member for it, the reopened document's model
    /// project `index` comes in the same call (kept as GetModelProjectDispatch keeps it), with
    /// its trim outline and hybrid data in `ahead`.
    bool ReopenProjectFile(const QString& path, long index = -1, ModelReadAhead* ahead = nullptr);
    /// True when ReopenProjectFile goes in one call.
    bool ReopensInOneCall();
    bool Save() override;
    CDispatch GetProjectFile() override;
    QString GetProjectPath() override;
    void CloseProject() override;
    void ReleaseAll() override;
    virtual void CloseWindows();

    QString GetVersion();
    long GetProcessID();
    /// A new document becomes the project; false (project unchanged) when none came back.
    bool NewDocument();
    /// Ends the model-program process this wrapper started: asks it to close its windows (which
    /// ends it), lets it go and waits for it, ending it by force after the bounded wait. `pid` is
    /// only compared with our own child: a number from elsewhere never decides what is ended.
    void Terminate(long pid = 0);

    long GetModelProjectCount();
    /// Code 2 "Revo_COM:GetModelProject" when no object came back.
    CDispatch GetModelProjectDispatch(long index);
    /// Shows the server's error text and gives false when the model program refuses.
    bool GetModelProject(long index, CRevoModelProject* proxy);
    QString GetModelProjectName(long index);
    void SetModelProjectName(long index, const QString& name);
    /// Never the base model (index 0); false and nothing sent outside 0 < index < count.
    bool RemoveModelProject(long index);
    /// The copy becomes the last model project (its index in `copyIndex` when given); user-defined
    /// CLF/TDLF data is copied when asked and applied to the copy's hybrid data when `flag` is set.
    /// Where the model program copies in one call, the copy's trim outline comes in `ahead`.
    bool CopyModelProject(long index, const QString& name, bool flag, bool copyUserData, long* copyIndex = nullptr,
                          ModelReadAhead* ahead = nullptr);
    bool CopyUserDefinedData(long source, long target);
    bool ApplyUserDefinedData(long index, long kind);
    /// The data name of the imported input power; empty (after showing the server's text) when
    /// the model program refused it.
    QString ImportInputPowerFile(const QString& path, long index, int flag = 1);
    QString GetDefaultTargetSubsystem(long index);
    /// Without part numbers every part is imported.
    bool ImportQuillFromFile(long index, const QString& path, const QList<int>* partNumbers = nullptr);
    bool IsInputSubsystem(const QString& name);
    bool ExportHSEAModel(long index, const QString& path);
    bool UpdateExpTDLFData(long index);
    /// False without a project.
    bool SaveAs(const QString& path);
    bool NewProject2(const QString& path, long number, const QString& text1 = QString(),
                     const QString& text2 = QString());

    /// The wait after a failed start (5000 ms; tests shorten it).
    static void SetConnectRetryWait(int ms);
    static int ConnectRetryWait();

private:
    bool m_bHiddenSent = false;
    // Model projects keep their places while the document stays open (only RemoveModelProject
    // moves them), so each is fetched once per document: the document they were fetched from
    // (held, so that a new document cannot take its place unnoticed) and the objects by index.
    CDispatch m_modelsOf;
    std::map<long, CDispatch> m_models;
    void ForgetModelProjects();
    /// CopyModelProject through the model program's one-call copy.
    bool CopyModelProjectInOneCall(CDispatch& project, long index, const QString& name, bool flag,
                                   bool copyUserData, long* copyIndex, ModelReadAhead* ahead);
    /// The user-defined CLF/TDLF children of `from` duplicated into `to`; `ids` the children's
    /// type ids when known (else each child is asked).
    bool CopyUserChildren(const CRevoModelProject& from, const CRevoModelProject& to, const QList<int>* ids);
};
