// Waits until a name on the session bus has an owner, told by the bus's NameOwnerChanged signal.
// A client that starts a server waits for the name the server claims; asking the bus again and
// again costs a round trip each time on a bus every process of a calculation shares, and still
// finds the name only at the next question. The signal is taken on a thread and a connection of
// its own, so the waiting thread needs no event loop and handles no other events while it waits.
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class CBusNameWait {
public:
    enum class Outcome {
        Owned,    ///< the name has an owner
        Gone,     ///< `alive` said the awaited owner will never come
        TimedOut, ///< the deadline passed first
        Refused,  ///< not a well-known bus name, or no session bus
    };

    /// Watches `name` from now on; asks the bus once whether it has an owner already (after the
    /// watch is in place, so that no claim falls between the two).
    explicit CBusNameWait(const QString& name);
    ~CBusNameWait();
    CBusNameWait(const CBusNameWait&) = delete;
    CBusNameWait& operator=(const CBusNameWait&) = delete;

    /// Blocks until the name has an owner (its unique name in `owner`), `alive` returns false
    /// (asked about every `aliveCheck`; null: never) or `deadline` passes.
    Outcome Wait(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& alive,
                 QString* owner, std::chrono::milliseconds aliveCheck = std::chrono::milliseconds(20));

    /// Questions this wait put to the bus (its signal aside): one, however long it waited, where
    /// the process has an application object; one per few milliseconds where it has none.
    int BusQuestions() const { return m_questions; }

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    class QDBusServiceWatcher* m_watcher = nullptr;
    QString m_name;
    bool m_valid = false;
    bool m_polling = false; ///< no signal thread: Wait asks the bus every few milliseconds
    int m_questions = 0;
};
