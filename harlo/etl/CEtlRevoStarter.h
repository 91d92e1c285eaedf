// A model program started ahead for one calculation item: up, with the item's document open,
// on a worker of its own (and so a bus connection of its own, which the driver keeps). The
// item's start only takes it over, so the time an item counts as starting, which holds the
// admission of every other item, is short. A start may also begin before its document exists
// (deferred): the process starts while the target-SPL pass runs, and opens the document that
// pass saved once the engine names it. A start that fails leaves nothing behind: the item then
// starts its program itself and reports what goes wrong there.
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <vector>

class CEtlWorker;
class CRevoProject;
class IEtlRevo;

class CEtlRevoStarter {
public:
    /// Starts at once: a driver from the installed maker, attached to `link`, on `document`
    /// (empty: the link's own), its project opened; `done` is called (from the start's own
    /// thread) once the start has ended. `serverThreads`: see IEtlRevo::SetServerThreads.
    CEtlRevoStarter(CRevoProject* link, int sourceType, const QString& document,
                    std::function<void()> done = {}, int serverThreads = 0);
    /// Starts the program at once, before its document exists (while the target-SPL pass that
    /// saves it runs): it attaches and opens only once OpenDocument says which document; Take
    /// without that gives the program with nothing attached or opened.
    CEtlRevoStarter(CRevoProject* link, int sourceType, std::function<void()> done, int serverThreads);
    /// Waits for the start; ends a program nobody took.
    ~CEtlRevoStarter();
    CEtlRevoStarter(const CEtlRevoStarter&) = delete;
    CEtlRevoStarter& operator=(const CEtlRevoStarter&) = delete;

    /// True once the start has ended (up, or failed).
    bool IsDone() const { return m_done.load(); }
    /// Whether the start waits for OpenDocument.
    bool IsWaitingForDocument() const;
    /// A deferred start goes on: attached to its link, on `document` (empty: the link's own),
    /// its project opened. Nothing for a start that was not deferred or was told already.
    void OpenDocument(const QString& document);
    /// The same for a start whose link was not known when it began (the program of a model's
    /// target-SPL run): attached to `link` with `sourceType`. A program that ended meanwhile
    /// fails this open, so Take gives null and the taker starts a program of its own.
    void OpenDocument(CRevoProject* link, int sourceType, const QString& document);
    /// Waits for the start; the driver with its project open (a deferred start not yet told its
    /// document: with nothing attached or opened), or null when it failed (or was taken already).
    std::unique_ptr<IEtlRevo> Take();
    /// Lets the starters go side by side: each waits for its start and ends a program nobody
    /// took, so the waits of many (a cancel, the end of a run) do not add up.
    static void EndAll(std::vector<std::shared_ptr<CEtlRevoStarter>> starters);

private:
    /// Runs `steps` on the starter's worker; a failure ends the program it started.
    void Start(std::function<void()> steps);
    void OpenIn(CRevoProject* link, int sourceType, const QString& document);
    /// The deferred start's wait for OpenDocument (or for Take or the end, which open nothing).
    bool WaitForDocument(QString* document, CRevoProject** link, int* sourceType);
    void Release(bool open, const QString& document, CRevoProject* link, int sourceType, bool newLink);

    std::unique_ptr<IEtlRevo> m_revo;
    bool m_ok = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_deferred = false; ///< guarded by m_mutex, with the two below
    bool m_releasedState = false;
    bool m_open = false;
    QString m_document;
    CRevoProject* m_link = nullptr;
    int m_sourceType = 0;
    std::atomic<bool> m_done{false};
    std::function<void()> m_onDone;
    std::unique_ptr<CEtlWorker> m_worker; // last: its body uses the members above
};
