/*
 * Runs CTrimOpt::Run on a second thread while the calling thread turns a modal event loop.
 * Document calls, and the context calls that change something, are handed back to the calling
 * thread and block the worker until they return, so that loop must be turning for the run to
 * advance. For the length of the run CRunContext stands in for the program's context and keeps the
 * worker's messages. After the join the messages are shown, EndRun settles the outcome on the
 * calling thread, and the status is read from its answer and the cancel flag.
 */
#include "modify/CTrimOptWorker.h"

#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoSubsystemTable.h"
#include "framework/CZoModalLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Runs `call` on the thread of `owner` and waits for it (at once when already there).
void CallOn(QObject* owner, const std::function<void()>& call)
{
    // The direct call is needed: a blocking queued call made to its own thread would wait for
    // itself forever. From another thread the owner's event loop has to be running. Because the
    // caller is blocked until the call has finished, the lambdas in this file may capture locals
    // by reference and write results into them.
    if (!owner || QThread::currentThread() == owner->thread())
        call();
    else
        QMetaObject::invokeMethod(owner, call, Qt::BlockingQueuedConnection);
}

/// The worker's user: messages are kept for the calling thread, questions answered the cautious
/// way, progress and cursors left to the dialog.
class CKeptMessages : public CHeadlessUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.emplace_back(text, flags);
        }
        // The low four bits of the flags name the button set. OK alone answers OK, yes/no answers
        // No, and other sets answer Cancel, so the worker goes on at once without a user's reply.
        const unsigned buttons = flags & 0xF;
        return buttons == kOk ? kIdOk : (buttons == kYesNo ? kIdNo : kIdCancel);
    }
    std::vector<std::pair<QString, unsigned>> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The exchange leaves the member empty, so a second Take does not hand out the same
        // messages again.
        return std::exchange(m_messages, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<QString, unsigned>> m_messages;
};

/// The program's context while a run works: the worker reads through it as before, and what
/// reaches the windows is done on the calling thread.
class CRunContext : public IRevoProjectContext {
public:
    // Both are held without ownership and must outlive this context; Run declares its owner object
    // before it for that reason.
    CRunContext(IRevoProjectContext& inner, QObject* owner) : m_inner(inner), m_owner(owner) {}

    // The plain getters are forwarded on whichever thread asks, without a hop, so the worker reads
    // the inner context directly while the calling thread handles events.
    CHSEAProject* GetModelProject(int index) const override { return m_inner.GetModelProject(index); }
    int IndexOfModelProject(const CHSEAProject* project) const override { return m_inner.IndexOfModelProject(project); }
    CHSEAOptions* GetActiveOptions() const override { return m_inner.GetActiveOptions(); }
    bool IsInputSubsystem(const QString& name) const override { return m_inner.IsInputSubsystem(name); }
    CZoSubsystemTable GetInputSubsystemTable() const override { return m_inner.GetInputSubsystemTable(); }
    QString GetDocumentPath() const override { return m_inner.GetDocumentPath(); }
    bool IsSingleWaveModel(bool warn) const override
    {
        bool single = false;
        CallOn(m_owner, [&] { single = m_inner.IsSingleWaveModel(warn); });
        return single;
    }
    QString LoadString(int id) const override { return m_inner.LoadString(id); }
    QString GetApplicationName() const override { return m_inner.GetApplicationName(); }
    QString GetFileVersion() const override { return m_inner.GetFileVersion(); }
    QString GetVersionStamp() const override { return m_inner.GetVersionStamp(); }
    QString GetRegistryKey() const override { return m_inner.GetRegistryKey(); }
    IRevoUserInteraction& UserInteraction() const override
    {
        // A document call handed over to the owner thread may itself want to show something; it
        // then reaches the real user at once. Asked from the worker, the same method gives the
        // keeper, whose messages wait for the end of the run.
        if (QThread::currentThread() == m_owner->thread())
            return m_inner.UserInteraction();
        return m_kept;
    }
    void NotifyElementRemoving(int projectIndex, CMElement* element) override
    {
        CallOn(m_owner, [&] { m_inner.NotifyElementRemoving(projectIndex, element); });
    }
    void NotifyElementAdded(int projectIndex, CMElement* element) override
    {
        CallOn(m_owner, [&] { m_inner.NotifyElementAdded(projectIndex, element); });
    }
    bool IsDocumentModified() const override
    {
        bool modified = false;
        CallOn(m_owner, [&] { modified = m_inner.IsDocumentModified(); });
        return modified;
    }
    void RestoreDocumentModified(bool modified) override
    {
        CallOn(m_owner, [&] { m_inner.RestoreDocumentModified(modified); });
    }
    void SetModelModified(int index, bool recalc) override
    {
        CallOn(m_owner, [&] { m_inner.SetModelModified(index, recalc); });
    }
    int OfferRemerge(int index) override
    {
        int merged = 0;
        CallOn(m_owner, [&] { merged = m_inner.OfferRemerge(index); });
        return merged;
    }
    void CheckRemergeNeeded() override
    {
        CallOn(m_owner, [&] { m_inner.CheckRemergeNeeded(); });
    }
    int GetHybridBuildMode() const override { return m_inner.GetHybridBuildMode(); }
    void SetHybridBuildMode(int mode) override
    {
        CallOn(m_owner, [&] { m_inner.SetHybridBuildMode(mode); });
    }

    std::vector<std::pair<QString, unsigned>> TakeMessages() { return m_kept.Take(); }

private:
    IRevoProjectContext& m_inner;
    QObject* m_owner;
    mutable CKeptMessages m_kept;
};

// A static inside a function exists from its first use, whatever the order of static
// initialisation elsewhere. It starts empty, which Run reads as no hook.
std::function<void()>& RunReturnedHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void CTrimOptWorker::SetRunReturnedHook(std::function<void()> hook)
{
    RunReturnedHook() = std::move(hook);
}

// --- the document on its own thread --------------------------------------------------------------------

CTrimOptOwnerThreadDocument::CTrimOptOwnerThreadDocument(ITrimOptDocument& inner)
    : m_inner(inner), m_owner(std::make_unique<QObject>())
{
}

CTrimOptOwnerThreadDocument::~CTrimOptOwnerThreadDocument() = default;

// The owner object was created in the constructor, so it belongs to the thread that made this
// wrapper. Calls from that thread run directly, as when the run works without a second thread.
void CTrimOptOwnerThreadDocument::OnOwner(const std::function<void()>& call) const
{
    CallOn(m_owner.get(), call);
}

CHSEAProject* CTrimOptOwnerThreadDocument::CopyModelProject(int index, const QString& name)
{
    // The null start value is overwritten before OnOwner returns, so what the caller gets is the
    // inner document's own answer.
    CHSEAProject* copy = nullptr;
    OnOwner([&] { copy = m_inner.CopyModelProject(index, name); });
    return copy;
}

bool CTrimOptOwnerThreadDocument::RemoveModelProject(CHSEAProject* project)
{
    bool removed = false;
    OnOwner([&] { removed = m_inner.RemoveModelProject(project); });
    return removed;
}

CHSEAModelData* CTrimOptOwnerThreadDocument::BuildHybridModel(CHSEAProject* project)
{
    CHSEAModelData* built = nullptr;
    OnOwner([&] { built = m_inner.BuildHybridModel(project); });
    return built;
}

bool CTrimOptOwnerThreadDocument::GetSetting(int id, QString& value) const
{
    bool found = false;
    OnOwner([&] { found = m_inner.GetSetting(id, value); });
    return found;
}

QString CTrimOptOwnerThreadDocument::GetDocumentPath() const
{
    QString path;
    OnOwner([&] { path = m_inner.GetDocumentPath(); });
    return path;
}

void CTrimOptOwnerThreadDocument::SetModifiedFlag()
{
    OnOwner([&] { m_inner.SetModifiedFlag(); });
}

// --- the run -------------------------------------------------------------------------------------------

CTrimOptWorker::EStatus CTrimOptWorker::Run(const std::atomic<bool>* cancel,
                                            const std::function<void(const CTrimOpt::Progress&)>& progress)
{
    m_opt.SetCancelFlag(cancel);
    QCoreApplication* app = QCoreApplication::instance();
    bool ok = false;
    // Without an application object, or away from its thread, no loop is started and the run
    // blocks here. Progress is then reported just once, after it has ended.
    if (!app || QThread::currentThread() != app->thread()) {
        ok = m_opt.Run();
    } else {
        IRevoProjectContext& outer = RevoContext();
        // Made on this thread, it gives the context's handed-over calls their destination.
        QObject owner;
        CRunContext context(outer, &owner);
        std::vector<std::pair<QString, unsigned>> messages;
        {
            // Installed before the worker starts and left after it is joined, so the worker sees
            // one context throughout. The inner block ends the scope before the kept messages are
            // shown.
            CRevoContextScope scope(&context);
            std::atomic<bool> done{false};
            // The plain bool `ok` needs no lock: it is written before `done` is set and read after
            // the join.
            std::thread worker([&] {
                ok = m_opt.Run();
                done = true;
            });
            // This thread's own events go on (the running dialog's Cancel stays live, the worker's
            // calls are served);
            // automation calls arriving by socket wait, as during every long operation.
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(kPollMilliseconds);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (progress)
                    progress(m_opt.GetProgress());
                if (!done)
                    return;
                // Stopped before the hook is called: if the hook handles events, another tick
                // could otherwise enter this branch and call it again.
                poll.stop();
                if (RunReturnedHook())
                    RunReturnedHook()();
                loop.quit();
            });
            poll.start();
            CZoModalLoop::Run(loop, CZoModalLoop::RunningWindow(), CZoModalLoop::Kind::Work,
                              QEventLoop::ExcludeSocketNotifiers);
            // Setting `done` is the worker's last step, so this wait is short. It is still
            // required, since destroying a joinable std::thread terminates the program.
            worker.join();
            messages = context.TakeMessages();
        }
        // The answers are ignored here because the run was already given its replies when the
        // messages were kept.
        for (const auto& [text, flags] : messages)
            outer.UserInteraction().ShowMessage(text, flags);
    }
    // Reports what moved since the last tick.
    if (progress)
        progress(m_opt.GetProgress());
    // Settled here, where no cancel can come any more: the loop above may have read the user's
    // Cancel after the worker's last look at the flag, even after its run returned.
    ok = m_opt.EndRun(ok);
    // Cleared after EndRun, which still has to see a late cancel, and before returning, as the
    // flag belongs to the caller.
    m_opt.SetCancelFlag(nullptr);
    if (ok)
        return EStatus::Done;
    // A run that failed for its own reason also counts as Cancelled when the flag is set; with a
    // null flag it is Failed.
    return cancel && cancel->load() ? EStatus::Cancelled : EStatus::Failed;
}
