#include "modify/CSolveWorker.h"

#include "model/CHSEAResultData.h"
#include "model/CSEAModelData.h"
#include "model/CSolver.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoSubsystemTable.h"
#include "element/CZoVecFunc.h"

#include "framework/CZoModalLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// The worker's side of the progress: every call is queued and replayed on the calling thread.
/// Questions are answered the cautious way; nothing here touches a window.
class CQueuedProgress : public IRevoUserInteraction {
public:
    int ShowMessage(const QString& text, unsigned flags) override
    {
        Push({EKind::Message, 0, 0, text});
        const unsigned buttons = flags & 0xF;
        return buttons == kOk ? kIdOk : (buttons == kYesNo ? kIdNo : kIdCancel);
    }
    bool ChooseReplacementSubsystem(const CZoSubsystemTable&, const QString&, const QString&, QString& chosen) override
    {
        chosen.clear();
        return false;
    }
    void SetProgressRange(int low, int high) override { Push({EKind::Range, low, high, {}}); }
    void BeginProgress() override { Push({EKind::Begin, 0, 0, {}}); }
    void SetStatusText(const QString& text) override { Push({EKind::Text, 0, 0, text}); }
    void StepProgress() override { Push({EKind::Step, 0, 0, {}}); }
    void EndProgress() override { Push({EKind::End, 0, 0, {}}); }
    void PumpMessages() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    /// Hands what came since the last call to `ui`; the messages' texts go to `messages`.
    void Replay(IRevoUserInteraction& ui, QStringList& messages)
    {
        std::vector<Event> events;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            events.swap(m_events);
        }
        for (const Event& e : events) {
            switch (e.kind) {
            case EKind::Message:
                messages << e.text;
                break;
            case EKind::Range:
                ui.SetProgressRange(e.a, e.b);
                break;
            case EKind::Begin:
                ++m_open;
                ui.BeginProgress();
                break;
            case EKind::Text:
                ui.SetStatusText(e.text);
                break;
            case EKind::Step:
                ui.StepProgress();
                break;
            case EKind::End:
                if (m_open > 0) {
                    --m_open;
                    ui.EndProgress();
                }
                break;
            }
        }
    }
    /// Ends a progress display the worker left open.
    void Close(IRevoUserInteraction& ui)
    {
        for (; m_open > 0; --m_open)
            ui.EndProgress();
    }

private:
    enum class EKind { Message, Range, Begin, Text, Step, End };
    struct Event {
        EKind kind;
        int a;
        int b;
        QString text;
    };
    void Push(Event e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::move(e));
    }

    std::mutex m_mutex;
    std::vector<Event> m_events;
    int m_open = 0; // calling thread only
};

/// The set-up's steps on the program's thread: between two of them the waiting events are
/// handled now and then (the running window's input, its Cancel); elsewhere they only look at
/// the cancel flag.
class CSetUpSteps {
public:
    CSetUpSteps(bool pump, const std::atomic<bool>* cancel) : m_pump(pump), m_cancel(cancel) { m_since.start(); }
    /// Handles the waiting events at once.
    void Pump()
    {
        if (!m_pump)
            return;
        // As the run's loop: automation calls arriving by socket wait.
        CZoModalLoop::Pump(CZoModalLoop::RunningWindow(), QEventLoop::ExcludeSocketNotifiers);
        m_since.restart();
    }
    /// Handles the waiting events when a while has passed since the last time; whether the user
    /// has cancelled.
    bool Cancelled()
    {
        if (m_since.elapsed() >= CSolveWorker::kPollMilliseconds)
            Pump();
        return m_cancel && m_cancel->load();
    }

private:
    bool m_pump;
    const std::atomic<bool>* m_cancel;
    QElapsedTimer m_since;
};

} // namespace

CSolveWorker::CSolveWorker(CSEAModelData& model, CZoData& inputSet)
    : m_model(model), m_inputSet(inputSet)
{
}

CSolveWorker::EStatus CSolveWorker::Run(const std::atomic<bool>* cancel, IRevoUserInteraction& ui)
{
    m_error.clear();
    QCoreApplication* app = QCoreApplication::instance();
    const bool ownLoop = app && QThread::currentThread() == app->thread();
    // The set-up changes the tree, so it stays on this thread; on the program's thread it is a
    // part of the run all the same: the user's input is read as it comes (only the running
    // window takes it) and a Cancel stops it.
    CSetUpSteps steps(ownLoop, cancel);
    // Named in the status bar, its bar at the start: the solve's own steps fill it later.
    ui.SetProgressRange(0, 1);
    ui.BeginProgress();
    ui.SetStatusText(QStringLiteral("Preparing the solve of [%1]...").arg(m_inputSet.GetName()));
    auto endSetUp = qScopeGuard([&ui] { ui.EndProgress(); });
    steps.Pump();

    // A result of its own, outside the project, tells the solver the sources and their powers.
    CHSEAResultData probe(&m_model, QStringLiteral("probe"), nullptr, nullptr);
    probe.SetDetachedBase(&m_model);
    if (!probe.SetInputPower(&m_inputSet, 0)) {
        m_error = QStringLiteral("The input powers of [%1] could not be set.").arg(m_inputSet.GetName());
        return EStatus::Failed;
    }
    probe.SetGcNetPowerUpdateFlag(0); // the flows are the final result's business
    if (steps.Cancelled())
        return EStatus::Cancelled;

    // The cache vectors the worker fills are made here; the sources already cached are reused.
    CZoSubsystemTable sources;
    probe.GetSourceSubsystems(sources, 0);
    // Here, not on the worker: stale solutions leave the tree on the thread that owns it.
    m_model.DropStaleWorkFuncs();
    if (steps.Cancelled())
        return EStatus::Cancelled;
    CMElement* folder = m_model.GetWorkFolder();
    // The folder's vectors by name, looked up once: a search of the tree per source took
    // seconds on a model of a thousand sources.
    QSet<QString> cached;
    for (const CMElement* child : folder->GetChildren())
        if (DynamicDowncast<CZoVecFunc>(child))
            cached.insert(child->GetName());
    std::vector<CZoVecFunc*> made;
    auto dropMade = [&made] {
        for (CZoVecFunc* v : made) {
            if (CMElement* parent = v->GetParent())
                parent->DeleteChild(v, true);
        }
    };
    for (int i = 0; i < sources.GetCount(); ++i) {
        const QString name = sources.GetAt(i);
        if (!cached.contains(name)) {
            made.push_back(m_model.MakeWorkFunc(name, folder));
            cached.insert(name);
        }
        if (steps.Cancelled()) {
            dropMade();
            return EStatus::Cancelled;
        }
    }
    // Sources met for the first time are solved afresh (with the others of this input set).
    probe.SetUpdate1WModalEnergyFlag(made.empty() ? 0 : 1);
    endSetUp.dismiss();
    ui.EndProgress();

    CQueuedProgress queued;
    std::atomic<bool> done{false};
    int solved = 0;
    QString error;
    std::thread worker([&] {
        CSolver solver;
        solver.SetModelData(&m_model);
        solver.SetResultData(&probe);
        solver.SetCancelFlag(cancel);
        solver.SetUserInteraction(&queued);
        solver.SetShowProgress(1);
        solved = solver.Solve(0);
        error = solver.GetErrorText();
        done = true;
    });

    QStringList messages;
    if (ownLoop) {
        // The calling thread's own events go on (the running dialog's Cancel stays live); automation calls
        // arriving by socket wait, as they do during every long operation of the program.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        bool replaying = false;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (replaying)
                return;
            replaying = true;
            queued.Replay(ui, messages);
            replaying = false;
            if (done)
                loop.quit();
        });
        poll.start();
        CZoModalLoop::Run(loop, CZoModalLoop::RunningWindow(), CZoModalLoop::Kind::Work,
                          QEventLoop::ExcludeSocketNotifiers);
    } else {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
            queued.Replay(ui, messages);
        }
    }
    worker.join();
    queued.Replay(ui, messages);
    queued.Close(ui);

    if (solved)
        return EStatus::Solved;
    // The cache must not keep vectors that never got their solution (none was shown anywhere).
    dropMade();
    if (cancel && cancel->load())
        return EStatus::Cancelled;
    m_error = error;
    if (!messages.isEmpty())
        m_error = messages.join(QLatin1Char('\n')) + (m_error.isEmpty() ? QString() : QLatin1Char('\n') + m_error);
    if (m_error.isEmpty())
        m_error = QStringLiteral("The solve failed.");
    return EStatus::Failed;
}
