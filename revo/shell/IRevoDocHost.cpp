/*
 * Gives the defaults used when no window stands behind the document: a shared headless
 * interaction, the process's resident memory, and one shared host object.
 */
#include "shell/IRevoDocHost.h"

#include "model/IRevoUserInteraction.h"

#include <QFile>

IRevoUserInteraction& IRevoDocHost::UserInteraction()
{
    static CHeadlessUserInteraction headless;
    return headless;
}

uint64_t IRevoDocHost::GetProcessWorkingSet() const
{
    // The resident set is what the working set meant on the original platform.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("VmRSS:")) {
            // A line "VmRSS: 5120 kB" leaves "5120" here, and times 1024 that is 5242880 bytes;
            // unreadable digits give 0.
            const QByteArray kb = line.mid(6).trimmed().split(' ').value(0);
            bool ok = false;
            const qulonglong v = kb.toULongLong(&ok);
            return ok ? uint64_t(v) * 1024 : 0;
        }
    }
    return 0;
}

IRevoDocHost& DefaultRevoDocHost()
{
    static IRevoDocHost host;
    return host;
}
