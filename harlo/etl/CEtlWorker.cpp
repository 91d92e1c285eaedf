#include "etl/CEtlWorker.h"

#include "automation/CAutoThreadBus.h"
#include "core/IHarloUserInteraction.h"
#include "framework/CZoMessageSink.h"

namespace {

/// The worker's messages go to the engine; its questions get the cautious answer, since nobody
/// can answer a window opened off the user-interface thread.
class CWorkerInteraction : public IHarloUserInteraction {
public:
    explicit CWorkerInteraction(const CEtlWorker::Reporter& reporter) : m_reporter(reporter) {}
    void ShowMessage(const QString& text) override
    {
        if (m_reporter)
            m_reporter(text);
    }
    Answer AskYesNo(const QString& text) override
    {
        ShowMessage(text);
        return Answer::No;
    }

private:
    const CEtlWorker::Reporter& m_reporter;
};

} // namespace

CEtlWorker::CEtlWorker(Body body, Reporter reporter, Signal finished, Signal canceller)
    : m_body(std::move(body))
    , m_reporter(std::move(reporter))
    , m_finished(std::move(finished))
    , m_canceller(std::move(canceller))
    , m_thread([this] { Main(); })
{
}

CEtlWorker::~CEtlWorker()
{
    Wait();
}

void CEtlWorker::Main()
{
    {
        CWorkerInteraction interaction(m_reporter);
        IHarloUserInteraction* previousUi = SetThreadHarloUserInteraction(&interaction);
        const CZoMessageSink::Handler sink = [this](const QString& text) {
            if (m_reporter)
                m_reporter(text);
        };
        const CZoMessageSink::Handler* previousSink = CZoMessageSink::SetThreadHandler(&sink);
        {
            // The bus goes after everything the body made on it.
            CAutoThreadBus bus;
            try {
                m_body();
            } catch (const std::exception& e) {
                // The body reports its own failures; this one escaped it.
                if (m_reporter)
                    m_reporter(QString::fromLocal8Bit(e.what()));
            }
        }
        CZoMessageSink::SetThreadHandler(previousSink);
        SetThreadHarloUserInteraction(previousUi);
    }
    m_running.store(false);
    if (m_finished)
        m_finished();
}

void CEtlWorker::RequestCancel()
{
    if (m_canceller)
        m_canceller();
}

void CEtlWorker::Wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}
