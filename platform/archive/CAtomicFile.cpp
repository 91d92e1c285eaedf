#include "archive/CAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_settingsMutex;
QString g_markerFolder;
std::function<void()> g_beforeRename;

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // EPERM: it exists but belongs to someone else, which still means it is alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

/// Where a write to `path` really goes: a link is followed, so that the link stays a link.
QString ResolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

/// The writer's marker: created before the temporary, removed after the rename.
class CMarker {
public:
    CMarker(const QString& temporary, const QString& token)
    {
        const QString folder = CAtomicFile::MarkerFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return; // without a marker only the clean-up after a crash is lost
        m_path = QStringLiteral("%1/%2-%3").arg(folder).arg(qint64(::getpid())).arg(token);
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(temporary.toUtf8()) < 0)
            m_path.clear();
    }
    ~CMarker()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

private:
    QString m_path;
};

/// Writes the temporary through `fill` (which writes to the descriptor) and renames it over the
/// target. Empty on success.
QString WriteThrough(const QString& path, const std::function<QString(int fd)>& fill)
{
    const QString target = ResolvedTarget(path);
    // A token of its own for each write: a later process may get the number of one that died.
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString temporary = CAtomicFile::TemporaryPath(target, qint64(::getpid()), token);
    const CMarker marker(temporary, token);
    const QByteArray tempName = QFile::encodeName(temporary);
    const QByteArray targetName = QFile::encodeName(target);

    struct stat old {};
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return QStringLiteral("Cannot write %1: %2").arg(path, ErrnoText());
    auto failed = [&](const QString& reason) {
        ::close(fd);
        ::unlink(tempName.constData());
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    };
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    if (const QString reason = fill(fd); !reason.isEmpty())
        return failed(reason);
    if (::fsync(fd) != 0)
        return failed(ErrnoText());
    if (::close(fd) != 0) {
        const QString reason = ErrnoText();
        ::unlink(tempName.constData());
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    {
        QMutexLocker lock(&g_settingsMutex);
        if (g_beforeRename)
            g_beforeRename();
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const QString reason = ErrnoText();
        ::unlink(tempName.constData());
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    // The rename itself is on disk only once the folder is.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace

QString CAtomicFile::TemporaryPath(const QString& path, qint64 pid, const QString& token)
{
    const QFileInfo info(path);
    return QStringLiteral("%1/.%2.~%3-%4.tmp").arg(info.absolutePath(), info.fileName()).arg(pid).arg(token);
}

bool CAtomicFile::IsTemporaryName(const QString& fileName, qint64 pid, const QString& token)
{
    const QString tail = QStringLiteral(".~%1-%2.tmp").arg(pid).arg(token);
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(tail) && fileName.size() > tail.size() + 1;
}

QString CAtomicFile::MarkerFolder()
{
    QMutexLocker lock(&g_settingsMutex);
    if (!g_markerFolder.isEmpty())
        return g_markerFolder;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/vornhal-works/unfinished-saves");
}

void CAtomicFile::SetMarkerFolder(const QString& folder)
{
    QMutexLocker lock(&g_settingsMutex);
    g_markerFolder = folder;
}

void CAtomicFile::SetBeforeRenameHook(std::function<void()> hook)
{
    QMutexLocker lock(&g_settingsMutex);
    g_beforeRename = std::move(hook);
}

QString CAtomicFile::Write(const QString& path, const QByteArray& bytes)
{
    return WriteThrough(path, [&](int fd) {
        return WriteAll(fd, bytes.constData(), bytes.size()) ? QString() : ErrnoText();
    });
}

QString CAtomicFile::WriteStream(const QString& path, const std::function<QString(QIODevice& device)>& write)
{
    return WriteThrough(path, [&](int fd) {
        // The writer buffers its own chunks; the descriptor stays ours to sync and close.
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return file.errorString();
        QString reason = write(file);
        if (reason.isEmpty() && file.error() != QFileDevice::NoError)
            reason = file.errorString();
        return reason;
    });
}

QString CAtomicFile::Copy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(source, in.errorString());
    return WriteThrough(target, [&](int fd) {
        constexpr qint64 kChunk = 1 << 16;
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                return QStringLiteral("reading %1: %2").arg(source, in.errorString());
            if (!WriteAll(fd, chunk.constData(), chunk.size()))
                return ErrnoText();
        }
        return QString();
    });
}

int CAtomicFile::RemoveStaleTemporaries()
{
    const QString folder = MarkerFolder();
    if (folder.isEmpty())
        return 0;
    static const QRegularExpression kMarkerName(QStringLiteral("^(\\d+)-([0-9a-f]+)$"));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = kMarkerName.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        const QString token = m.captured(2);
        if (ProcessAlive(pid))
            continue; // still writing, or its number belongs to another process now
        QFile marker(dir.filePath(name));
        QString temporary;
        if (marker.open(QIODevice::ReadOnly))
            temporary = QString::fromUtf8(marker.read(4096));
        marker.close();
        // Only a file of our own naming, by that writer, is ever removed.
        if (!temporary.isEmpty() && QFileInfo(temporary).isAbsolute()
            && IsTemporaryName(QFileInfo(temporary).fileName(), pid, token) && QFile::remove(temporary))
            ++removed;
        QFile::remove(dir.filePath(name));
    }
    return removed;
}
