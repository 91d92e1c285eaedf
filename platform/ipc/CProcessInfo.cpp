/*
 * Reads a /proc text whole, finds one named line in it and turns its kB figure into bytes. An
 * unreadable file becomes an empty text, which holds no field and so ends as -1 like a malformed
 * line does.
 */
#include "ipc/CProcessInfo.h"

#include <QFile>

#include <charconv>

namespace {

QByteArray ReadProcFile(const QString& path)
{
    QFile f(path);
    // /proc files report size 0; read until the end.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString StatusPath(pid_t pid)
{
    return pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status");
}

} // namespace

long long CProcessInfo::ParseKbField(const QByteArray& text, const QByteArray& field)
{
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        // The whole name must match, so "Vm" does not find "VmHWM".
        if (colon < 0 || line.left(colon) != field)
            continue;
        const QByteArray rest = line.mid(colon + 1).simplified();
        const QList<QByteArray> parts = rest.split(' ');
        if (parts.isEmpty())
            return -1;
        long long kb = 0;
        const QByteArray& num = parts.front();
        const auto [ptr, ec] = std::from_chars(num.constData(), num.constData() + num.size(), kb);
        // The number must fill its part completely: "12x", a negative or an overflowing figure
        // gives -1.
        if (ec != std::errc() || ptr != num.constData() + num.size() || kb < 0)
            return -1;
        if (parts.size() > 1 && parts.back() != "kB")
            return -1;
        // "VmRSS:\t 1024 kB" is simplified to "1024 kB" and returns 1024 * 1024 = 1048576.
        return kb * 1024;
    }
    return -1;
}

long long CProcessInfo::PeakMemory(pid_t pid)
{
    return ParseKbField(ReadProcFile(StatusPath(pid)), "VmHWM");
}

long long CProcessInfo::WorkingSet(pid_t pid)
{
    return ParseKbField(ReadProcFile(StatusPath(pid)), "VmRSS");
}

long long CProcessInfo::AvailableMemory()
{
    return ParseKbField(ReadProcFile(QStringLiteral("/proc/meminfo")), "MemAvailable");
}
