// Memory figures of processes and of the machine, read from /proc (the working-set and
// free-memory checks before large models and copies).
#pragma once

#include <QByteArray>

#include <sys/types.h>

class CProcessInfo {
public:
    /// Peak resident size (VmHWM) in bytes of `pid` (this process when 0); -1 when unreadable.
    static long long PeakMemory(pid_t pid = 0);
    /// Current resident size (VmRSS) in bytes; -1 when unreadable.
    static long long WorkingSet(pid_t pid = 0);
    /// Memory available to new work (MemAvailable of /proc/meminfo) in bytes; -1 when unreadable.
    static long long AvailableMemory();

    /// The value of a "Name:   1234 kB" line of a /proc text in bytes; -1 when absent or bad.
    static long long ParseKbField(const QByteArray& text, const QByteArray& field);
};
