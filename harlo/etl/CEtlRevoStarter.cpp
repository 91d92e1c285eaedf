/*
 * Brings a model program up on a worker thread and keeps it until Take moves the driver out or the
 * destructor quits it. Both constructors hand their steps to Start; the deferred one connects
 * first, then blocks in WaitForDocument until Release, the one gate behind OpenDocument, Take and
 * the destructor, lets it go on. The outcome reaches the caller through m_ok, a plain bool that
 * Take reads only after waiting for the worker, while m_done can be polled meanwhile.
 */
#include "etl/CEtlRevoStarter.h"

#include "etl/CEtlCalcSystem.h"
#include "etl/CEtlWorker.h"

#include <system_error>
#include <thread>

CEtlRevoStarter::CEtlRevoStarter(CRevoProject* link, int sourceType, const QString& document,
                                 std::function<void()> done, int serverThreads)
    : m_revo(CEtlCalcSystem::MakeRevo())
    , m_onDone(std::move(done))
{
    m_revo->SetServerThreads(serverThreads);
    // The same steps as the item's own start, in the same order.
    Start([this, link, sourceType, document] { OpenIn(link, sourceType, document); });
}

CEtlRevoStarter::CEtlRevoStarter(CRevoProject* link, int sourceType, std::function<void()> done, int serverThreads)
    : m_revo(CEtlCalcSystem::MakeRevo())
    , m_deferred(true)
    , m_link(link)
    , m_sourceType(sourceType)
    , m_onDone(std::move(done))
{
    m_revo->SetServerThreads(serverThreads);
    Start([this] {
        // The process starts now; what it opens is saved meanwhile.
        m_revo->Connect();
        QString document;
        CRevoProject* link = nullptr;
        int sourceType = 0;
        if (WaitForDocument(&document, &link, &sourceType))
            OpenIn(link, sourceType, document);
    });
}

void CEtlRevoStarter::OpenIn(CRevoProject* link, int sourceType, const QString& document)
{
    m_revo->AttachModelData(link, sourceType);
    if (!document.isEmpty())
        m_revo->SetProjectFilePath(document);
    m_revo->Open();
}

void CEtlRevoStarter::Start(std::function<void()> steps)
{
    m_worker = std::make_unique<CEtlWorker>(
        [this, steps = std::move(steps)] {
            try {
                steps();
                // Steps that return normally count as success, so a deferred start released
                // without a document ends here too: Take then gives a connected program with
                // nothing opened.
                m_ok = true;
            } catch (...) {
                m_ok = false;
            }
            if (!m_ok) {
                try {
                    m_revo->Quit();
                } catch (...) {
                    // Nothing was started.
                }
            }
        },
        // The item's own start says what is wrong, once, where the user reads it.
        [](const QString&) {},
        [this] {
            // Set before the callback, so that a callback asking IsDone already gets true.
            m_done.store(true);
            if (m_onDone)
                m_onDone();
        });
}

bool CEtlRevoStarter::WaitForDocument(QString* document, CRevoProject** link, int* sourceType)
{
    std::unique_lock lock(m_mutex);
    // The predicate makes a Release that came before this wait count, and sends a spurious wake-up
    // back to waiting.
    m_released.wait(lock, [this] { return m_releasedState; });
    *document = m_document;
    *link = m_link;
    *sourceType = m_sourceType;
    return m_open;
}

void CEtlRevoStarter::Release(bool open, const QString& document, CRevoProject* link, int sourceType, bool newLink)
{
    {
        std::lock_guard lock(m_mutex);
        // The first release wins: after OpenDocument, the Release calls in Take and the destructor
        // return here and cannot turn the ordered open into none.
        if (!m_deferred || m_releasedState)
            return;
        m_releasedState = true;
        m_open = open;
        m_document = document;
        if (newLink) {
            m_link = link;
            m_sourceType = sourceType;
        }
    }
    m_released.notify_all();
}

bool CEtlRevoStarter::IsWaitingForDocument() const
{
    std::lock_guard lock(m_mutex);
    return m_deferred && !m_releasedState;
}

void CEtlRevoStarter::OpenDocument(const QString& document)
{
    Release(true, document, nullptr, 0, false);
}

void CEtlRevoStarter::OpenDocument(CRevoProject* link, int sourceType, const QString& document)
{
    Release(true, document, link, sourceType, true);
}

CEtlRevoStarter::~CEtlRevoStarter()
{
    // A deferred worker may still be blocked on m_released. It has to be let go first, or the wait
    // for it on the next line would never end.
    Release(false, QString(), nullptr, 0, false);
    m_worker.reset();
    // Null once Take has moved the driver out; the program then belongs to the taker.
    if (m_revo) {
        try {
            m_revo->Quit();
        } catch (...) {
            // The process has ended already.
        }
    }
}

void CEtlRevoStarter::EndAll(std::vector<std::shared_ptr<CEtlRevoStarter>> starters)
{
    std::vector<std::thread> enders;
    for (std::shared_ptr<CEtlRevoStarter>& starter : starters) {
        if (!starter)
            continue;
        try {
            // The pointer moves into the lambda, so the destructor with its wait runs on the new
            // thread; a starter that someone else also holds is only let go.
            enders.emplace_back([s = std::move(starter)]() mutable { s.reset(); });
        } catch (const std::system_error&) {
            starter.reset(); // no thread to be had: this one ends here
        }
    }
    for (std::thread& t : enders)
        t.join();
}

std::unique_ptr<IEtlRevo> CEtlRevoStarter::Take()
{
    // A deferred start nobody told its document gives its program as it is.
    Release(false, QString(), nullptr, 0, false);
    if (m_worker)
        m_worker->Wait();
    if (!m_ok)
        return nullptr;
    m_ok = false;
    return std::move(m_revo);
}
