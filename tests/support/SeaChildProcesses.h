// The live child processes of a process, read from /proc: tests check that every model-program
// process they caused has ended. A child that ended but was not yet reaped ("Z") counts as gone.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/types.h>

#include <vector>

/// Children of `parent` that have not ended; with a name, only those whose program is so named.
inline std::vector<pid_t> LiveChildren(pid_t parent, const QByteArray& name = {})
{
    std::vector<pid_t> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('('), close = text.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if ((name.isEmpty() || text.mid(open + 1, close - open - 1) == name) && rest.value(1).toInt() == parent
            && rest.value(0) != "Z")
            out.push_back(pid);
    }
    return out;
}
