/*
 * Decides whether one more worker may start, from the count of running threads and the memory left
 * on the machine. DecideNow reads the memory afresh and hands it to Decide, which compares free
 * with required KB and builds the status text even when it refuses. No state is kept between
 * calls, so the caller passes in the last refusal count and the largest peak.
 */
#include "etl/CEtlAdmission.h"

#include <QFile>
#include <QList>

#include <thread>

#include <sched.h>

EtlAdmissionDecision CEtlAdmission::DecideNow(int running, int processors, int lastLimit, uint64_t maxPeakBytes)
{
    // Pending stays 0 here, so a caller must wait out starting entries itself before asking.
    EtlAdmissionInput in;
    in.running = running;
    in.processors = processors;
    in.lastLimit = lastLimit;
    in.maxPeakBytes = maxPeakBytes;
    in.memory = ReadMemory();
    return Decide(in);
}

EtlAdmissionDecision CEtlAdmission::Decide(const EtlAdmissionInput& in)
{
    EtlAdmissionDecision d;
    if (in.pending > 0)
        return d; // the previous thread is still starting its process: one at a time
    d.showStatus = true;
    if (in.memory.known) {
        const uint64_t reserve = uint64_t(kReserveShare * double(in.memory.totalKb));
        // Comparing first keeps the unsigned subtraction from wrapping. With 16,000,000 KB in
        // total the reserve is 3,200,000, so 5,000,000 available leaves 1,800,000 free.
        d.freeKb = in.memory.availableKb > reserve ? in.memory.availableKb - reserve : 0;
        d.requiredKb = (in.maxPeakBytes >> 10) + kMarginKb;
    }
    d.status = StatusLine(in.running, in.lastLimit, in.memory, d.freeKb, d.requiredKb);
    // The comparison is strict: required equal to free refuses. Unknown memory leaves the
    // processor limit as the sole test.
    const bool memoryOk = !in.memory.known || d.requiredKb < d.freeKb;
    d.admit = memoryOk && in.running < in.processors;
    return d;
}

QString CEtlAdmission::StatusLine(int running, int lastLimit, const EtlMemoryStatus& memory, uint64_t freeKb,
                                  uint64_t requiredKb)
{
    const QString limit = lastLimit < 0 ? QStringLiteral("---") : QString::number(lastLimit);
    if (!memory.known)
        return QStringLiteral("Threads: %1/%2 (Memory - unknown)").arg(running).arg(limit);
    return QStringLiteral("Threads: %1/%2 (Memory - Free: %3K Required: %4K)")
        .arg(running)
        .arg(limit)
        .arg(freeKb)
        .arg(requiredKb);
}

EtlMemoryStatus CEtlAdmission::ParseMemInfo(const QByteArray& text)
{
    EtlMemoryStatus s;
    bool haveTotal = false, haveAvailable = false;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon (-1) or nothing before it (0).
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong value = parts.value(0).toULongLong(&ok);
        if (!ok)
            continue;
        if (key == "MemTotal") {
            s.totalKb = value;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            s.availableKb = value;
            haveAvailable = true;
        }
    }
    s.known = haveTotal && haveAvailable && s.totalKb > 0;
    // A partial reading is reset whole, so no lone total or available figure gets out.
    if (!s.known)
        s = EtlMemoryStatus{};
    return s;
}

EtlMemoryStatus CEtlAdmission::ReadMemory()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseMemInfo(file.readAll());
}

uint64_t CEtlAdmission::PeakMemoryOf(int64_t pid)
{
    if (pid <= 0)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:"))
            continue;
        bool ok = false;
        const qulonglong kb = line.mid(6).simplified().split(' ').value(0).toULongLong(&ok);
        // VmHWM is in kB: 500,000 gives 1,024,000,000 bytes, which Decide shifts back to 1,000,000
        // KB.
        return ok ? 2 * uint64_t(kb) * 1024 : 0;
    }
    return 0;
}

int CEtlAdmission::ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can hold fewer processors than the machine has. If the call fails, the
    // hardware count is used, which may itself be 0.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}
