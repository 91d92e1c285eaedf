// Test side of the sibling stand-ins: a private folder with the scripts and call logs, the
// settings that make every sibling class start the fake, and a copy of a fake started "by the
// user" (running object, not a child of the code under test).
#pragma once

#include "automation/CDispatch.h"
#include "ipc/CChildProcess.h"
#include "settings/CSettingsStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <sys/types.h>

/// The test's side of a script's "hold": the first call that reaches it writes its process id to
/// `<path>.held` and answers once `<path>` exists.
struct CFakeHold {
    QString path;
    bool Held() const { return QFile::exists(path + QStringLiteral(".held")); }
    pid_t HeldPid() const
    {
        QFile f(path + QStringLiteral(".held"));
        return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().toLong()) : 0;
    }
    void Release() const
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
};

class CFakeSiblings {
public:
    /// Every class the fake stands in for.
    static QStringList Classes()
    {
        return {QStringLiteral("Quill2.Application"), QStringLiteral("Corvel.Application"),
                QStringLiteral("Bex2.Application"), QStringLiteral("Jolt.Application"),
                QStringLiteral("Fennic.Application")};
    }

    CFakeSiblings()
    {
        qputenv("SEA_FAKE_DIR", m_dir.path().toUtf8());
        CSettingsStore::SetRootPath(m_dir.path() + QStringLiteral("/settings"));
        CSettingsStore programs(CDispatch::kProgramsKey);
        for (const QString& c : Classes())
            programs.WriteString(c, QStringLiteral(SEA_FAKE_SIBLING));
    }

    QString Dir() const { return m_dir.path(); }

    /// Makes one more class start the fake, e.g. an object tree of the model program's kind
    /// for tests of its clients' call sequences.
    void ServeClass(const QString& className) const
    {
        CSettingsStore(CDispatch::kProgramsKey).WriteString(className, QStringLiteral(SEA_FAKE_SIBLING));
    }

    /// Writes the script the next fake of `className` reads at start.
    void Script(const QString& className, const QByteArray& json) const
    {
        QFile f(Path(className, ".json"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(json);
    }

    /// The calls logged by fakes of `className`, in order (start and exit lines left out).
    QStringList Calls(const QString& className) const
    {
        QStringList out;
        for (const QString& line : Lines(className))
            if (!line.startsWith(QLatin1Char('#')))
                out.append(line);
        return out;
    }
    /// How many fakes of `className` started.
    int Starts(const QString& className) const
    {
        int n = 0;
        for (const QString& line : Lines(className))
            n += line.startsWith(QStringLiteral("#start ")) ? 1 : 0;
        return n;
    }
    /// The pids of the fakes of `className` that started, in order.
    QList<pid_t> Pids(const QString& className) const
    {
        QList<pid_t> out;
        for (const QString& line : Lines(className))
            if (line.startsWith(QStringLiteral("#start ")))
                out.append(pid_t(line.mid(7).toLong()));
        return out;
    }
    void ClearLog(const QString& className) const { QFile::remove(Path(className, ".log")); }

    /// Starts a fake of `className` as the running object, as if the user had started it.
    /// Null when it does not come up.
    std::unique_ptr<CChildProcess> StartUserCopy(const QString& className) const
    {
        auto child = std::make_unique<CChildProcess>();
        if (!child->Start(QStringLiteral(SEA_FAKE_SIBLING),
                          {QStringLiteral("--automation-class=") + className,
                           QStringLiteral("--register-active")}))
            return nullptr;
        const QString name = AutoWire::ActiveName(className);
        if (!WaitUntil([&] { return NameOnBus(name); }))
            return nullptr;
        return child;
    }

    static bool NameOnBus(const QString& name)
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
    }
    static bool ProcessGone(pid_t pid)
    {
        return pid <= 0 || !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
    }
    /// Waits for something another process brings about; the limit only stops a broken run.
    static bool WaitUntil(const std::function<bool()>& done, int limitMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    QString Path(const QString& className, const char* ext) const
    {
        return m_dir.path() + QLatin1Char('/') + className + QLatin1String(ext);
    }
    QStringList Lines(const QString& className) const
    {
        QFile f(Path(className, ".log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};
