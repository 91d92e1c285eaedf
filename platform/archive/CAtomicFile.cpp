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

QString MarkerPath(qint64 pid, const QString& token)
{
    const QString folder = CAtomicFile::MarkerFolder();
    return folder.isEmpty() ? QString() : QStringLiteral("%1/%2-%3").arg(folder).arg(pid).arg(token);
}

/// Enters `temporary` in the markers; the marker's path, empty when none could be written.
QString WriteMarker(const QString& temporary, const QString& token)
{
    const QString path = MarkerPath(qint64(::getpid()), token);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return QString(); // without a marker only the clean-up after a crash is lost
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(temporary.toUtf8()) < 0)
        return QString();
    return path;
}

/// The writer's marker: created before the temporary, removed after the rename.
class CMarker {
public:
    CMarker(const QString& temporary, const QString& token) : m_path(WriteMarker(temporary, token)) {}
    ~CMarker()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

private:
    QString m_path;
};

QString NewToken()
{
    // A token of its own for each write: a later process may get the number of one that died.
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

/// The marker of a copy made by this process (BeginCopy), found from the copy's name.
QString MarkerOfCopy(const QString& copy)
{
    static const QRegularExpression kCopyName(QStringLiteral("^\\..+\\.~(\\d+)-([0-9a-f]+)\\.tmp$"));
    const QRegularExpressionMatch m = kCopyName.match(QFileInfo(copy).fileName());
    if (!m.hasMatch() || m.captured(1).toLongLong() != qint64(::getpid()))
        return QString();
    return MarkerPath(m.captured(1).toLongLong(), m.captured(2));
}

/// Fills a new `temporary` beside `target` through `fill` (which writes to the descriptor), with
/// the mode of the file it is to replace, and puts it on disk. Empty on success; else the reason,
/// and the temporary is gone.
QString FillTemporary(const QString& temporary, const QString& target, const std::function<QString(int fd)>& fill)
{
    const QByteArray tempName = QFile::encodeName(temporary);
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrnoText();
    auto failed = [&](const QString& reason) {
        ::close(fd);
        ::unlink(tempName.constData());
        return reason;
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
        return reason;
    }
    return {};
}

/// Writes the temporary through `fill` (which writes to the descriptor) and renames it over the
/// target. Empty on success.
QString WriteThrough(const QString& path, const std::function<QString(int fd)>& fill)
{
    const QString target = ResolvedTarget(path);
    const QString token = NewToken();
    const QString temporary = CAtomicFile::TemporaryPath(target, qint64(::getpid()), token);
    const CMarker marker(temporary, token);
    if (const QString reason = FillTemporary(temporary, target, fill); !reason.isEmpty())
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    {
        QMutexLocker lock(&g_settingsMutex);
        if (g_beforeRename)
            g_beforeRename();
    }
    const QByteArray tempName = QFile::encodeName(temporary);
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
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

QString CAtomicFile::BeginCopy(const QString& source, QString* error)
{
    const QString target = ResolvedTarget(source);
    const QString token = NewToken();
    const QString copy = TemporaryPath(target, qint64(::getpid()), token);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot copy %1: %2").arg(source, reason);
        return QString();
    };
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // Entered before it exists: a copy cut off half way goes as well.
    const QString marker = WriteMarker(copy, token);
    const QByteArray copyName = QFile::encodeName(copy);
    const int fd = ::open(copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const QString reason = ErrnoText();
        QFile::remove(marker);
        return fail(reason);
    }
    struct stat old {};
    if (::fstat(in.handle(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    QString reason;
    constexpr qint64 kChunk = 1 << 16;
    while (reason.isEmpty() && !in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            reason = in.errorString();
        else if (!WriteAll(fd, chunk.constData(), chunk.size()))
            reason = ErrnoText();
    }
    if (::close(fd) != 0 && reason.isEmpty())
        reason = ErrnoText();
    if (!reason.isEmpty()) {
        ::unlink(copyName.constData());
        if (!marker.isEmpty())
            QFile::remove(marker);
        return fail(reason);
    }
    return copy;
}

QString CAtomicFile::CommitCopy(const QString& copy, const QString& target)
{
    const QString resolved = ResolvedTarget(target);
    const QByteArray copyName = QFile::encodeName(copy);
    QString reason;
    const int fd = ::open(copyName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        reason = ErrnoText();
    if (fd >= 0)
        ::close(fd);
    if (reason.isEmpty() && ::rename(copyName.constData(), QFile::encodeName(resolved).constData()) != 0)
        reason = ErrnoText();
    if (!reason.isEmpty()) {
        DiscardCopy(copy);
        return QStringLiteral("Cannot write %1: %2").arg(target, reason);
    }
    const int dir = ::open(QFile::encodeName(QFileInfo(resolved).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (const QString marker = MarkerOfCopy(copy); !marker.isEmpty())
        QFile::remove(marker);
    return {};
}

void CAtomicFile::DiscardCopy(const QString& copy)
{
    QFile::remove(copy);
    if (const QString marker = MarkerOfCopy(copy); !marker.isEmpty())
        QFile::remove(marker);
}

namespace {

constexpr const char* kJournalPrefix = "journal-";

void SyncFolderOf(const QString& path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

/// Renames every copy of a journal's lines ("copy<TAB>target") that is still there over its
/// target: the copies whose rename was done are gone. Copies not of the journal writer's naming
/// are left alone.
void CompleteJournal(const QString& journal, qint64 pid)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    static const QRegularExpression kCopyName(QStringLiteral("^\\..+\\.~(\\d+)-([0-9a-f]+)\\.tmp$"));
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            continue;
        const QString copy = QString::fromUtf8(fields[0]);
        const QString target = QString::fromUtf8(fields[1]);
        const QRegularExpressionMatch m = kCopyName.match(QFileInfo(copy).fileName());
        if (!m.hasMatch() || m.captured(1).toLongLong() != pid || !QFileInfo(copy).isAbsolute()
            || !QFileInfo(target).isAbsolute() || QFileInfo(copy).absolutePath() != QFileInfo(target).absolutePath())
            continue;
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) == 0)
            SyncFolderOf(target);
        QFile::remove(MarkerPath(pid, m.captured(2)));
    }
}

} // namespace

QStringList CAtomicFile::CommitCopies(const std::vector<std::pair<QString, QString>>& copies)
{
    QStringList failures;
    std::vector<std::pair<QString, QString>> ready; // copy, resolved target
    for (const auto& [copy, target] : copies) {
        const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        const QString reason = synced ? QString() : ErrnoText();
        if (fd >= 0)
            ::close(fd);
        if (!synced) {
            DiscardCopy(copy);
            failures << QStringLiteral("Cannot write %1: %2").arg(target, reason);
            continue;
        }
        ready.emplace_back(copy, ResolvedTarget(target));
    }
    // The journal is the commit: once it is on disk, the renames are done by this program or,
    // when it dies, by the next one that starts.
    QString journal;
    if (ready.size() > 1) {
        QByteArray text;
        for (const auto& [copy, target] : ready)
            text += copy.toUtf8() + '\t' + target.toUtf8() + '\n';
        const QString path = MarkerPath(qint64(::getpid()), NewToken());
        if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())) {
            journal = QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(kJournalPrefix)
                + QFileInfo(path).fileName();
            const QString part = journal + QStringLiteral(".part");
            QFile file(part);
            const bool written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush()
                && ::fsync(file.handle()) == 0;
            file.close();
            if (!written || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(journal).constData()) != 0) {
                QFile::remove(part);
                journal.clear(); // without a journal only the completion after a crash is lost
            } else {
                SyncFolderOf(journal);
            }
        }
    }
    for (const auto& [copy, target] : ready) {
        {
            QMutexLocker lock(&g_settingsMutex);
            if (g_beforeRename)
                g_beforeRename();
        }
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
            failures << QStringLiteral("Cannot write %1: %2").arg(target, ErrnoText());
            DiscardCopy(copy);
            continue;
        }
        SyncFolderOf(target);
        if (const QString marker = MarkerOfCopy(copy); !marker.isEmpty())
            QFile::remove(marker);
    }
    if (!journal.isEmpty())
        QFile::remove(journal);
    return failures;
}

QString CAtomicFile::WriteSet(const std::vector<std::pair<QString, QByteArray>>& files)
{
    std::vector<std::pair<QString, QString>> written; // temporary, target
    auto fail = [&](const QString& path, const QString& reason) {
        for (const auto& [temporary, target] : written)
            DiscardCopy(temporary);
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    };
    for (const auto& file : files) {
        const QString& path = file.first;
        const QByteArray& bytes = file.second;
        const QString target = ResolvedTarget(path);
        // A folder in a file's place would refuse its rename only once the others were done.
        if (QFileInfo(target).isDir())
            return fail(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
        const QString token = NewToken();
        const QString temporary = TemporaryPath(target, qint64(::getpid()), token);
        // Registered until CommitCopies puts it in place, so that nothing outlives a writer that dies.
        const QString marker = WriteMarker(temporary, token);
        const QString reason = FillTemporary(temporary, target, [&](int fd) {
            return WriteAll(fd, bytes.constData(), bytes.size()) ? QString() : ErrnoText();
        });
        if (!reason.isEmpty()) {
            if (!marker.isEmpty())
                QFile::remove(marker);
            return fail(path, reason);
        }
        written.emplace_back(temporary, target);
    }
    return CommitCopies(written).join(QLatin1Char('\n'));
}

int CAtomicFile::RemoveStaleTemporaries()
{
    const QString folder = MarkerFolder();
    if (folder.isEmpty())
        return 0;
    static const QRegularExpression kMarkerName(QStringLiteral("^(\\d+)-([0-9a-f]+)$"));
    static const QRegularExpression kJournalName(QStringLiteral("^journal-(\\d+)-([0-9a-f]+)(\\.part)?$"));
    int removed = 0;
    const QDir dir(folder);
    // First the commits a program left half done: their copies are the new files, not leftovers.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = kJournalName.match(name);
        if (!m.hasMatch() || ProcessAlive(m.captured(1).toLongLong()))
            continue;
        if (m.captured(3).isEmpty())
            CompleteJournal(dir.filePath(name), m.captured(1).toLongLong());
        QFile::remove(dir.filePath(name));
    }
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
