// The "script" of the window campaign: automation calls to the program the campaign runs in, made
// on a thread of their own over a bus connection of their own, as a user's script in another
// process makes them. The program serves them in whatever event loop runs at that moment: its main
// loop, a modal dialog's or a long calculation's.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CScriptCaller
{
public:
    struct Reply
    {
        bool ok = false;
        QVariant value;  // the result, an object as its path text
        QString error;   // the D-Bus error's name and message
        bool busy = false; // the automation error 1: the program is busy
    };
    using Job = std::function<QString(CScriptCaller&)>;

    explicit CScriptCaller(QString service);
    ~CScriptCaller();

    // Runs the job on the caller's thread; Pending() is true until it has returned.
    void Post(Job job);
    bool Pending() const { return m_pending.load(); }
    /// How many calls of the last job were answered busy (the automation error 1).
    int BusyAnswers() const { return m_busy.load(); }

    // One call by member name. Object paths the call returns are kept and let go after the job.
    Reply Call(const QString& path, const QString& member, int flags, const QVariantList& args = {},
               int timeoutMs = 300000);
    // The path of an object result, empty where the call failed or gave no object.
    static QString PathOf(const Reply& reply);
    // What the log says of a reply: "ok <value>" or the error.
    static QString Said(const Reply& reply);

    static constexpr int kMethod = 1;
    static constexpr int kGet = 2;

private:
    void Run();
    void ReleaseHeld();

    QString m_service;
    QStringList m_held;  // object paths the current job got
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Job m_job;
    bool m_stop = false;
    std::atomic<bool> m_pending{false};
    std::atomic<int> m_busy{0};
};
