// One worker thread of the ETL calculation. It runs its body with a session-bus connection of
// its own (the model-program process it starts belongs to that connection) and with the
// thread's messages and questions routed to the engine instead of a window, which the
// user-interface thread shows or reports later. It is never killed: a stop request reaches the
// body through the run's abort flag, and the destructor waits for the body to return.
#pragma once

#include "core/IHarloCalcThread.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class CEtlWorker : public IHarloCalcThread {
public:
    using Body = std::function<void()>;
    /// Receives every message the body shows (from the worker's thread).
    using Reporter = std::function<void(const QString& text)>;
    /// Called by RequestCancel (the run's abort), and once the thread has ended.
    using Signal = std::function<void()>;

    /// Starts the thread at once.
    CEtlWorker(Body body, Reporter reporter, Signal finished = {}, Signal canceller = {});
    /// Waits for the body to end.
    ~CEtlWorker() override;
    CEtlWorker(const CEtlWorker&) = delete;
    CEtlWorker& operator=(const CEtlWorker&) = delete;

    bool IsRunning() const override { return m_running.load(); }
    void RequestCancel() override;
    void Wait() override;

private:
    void Main();

    Body m_body;
    Reporter m_reporter;
    Signal m_finished;
    Signal m_canceller;
    std::atomic<bool> m_running{true};
    std::thread m_thread; // last: starts after the members it uses
};
