#include "archive/CProjectLock.h"

#include "archive/CAtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// What the file of a held lock says of its holder; a holder that has not written it yet is
/// "another program".
QString ReadHolder(int fd)
{
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    const QString holder = n > 0 ? QString::fromUtf8(text, n).trimmed() : QString();
    return holder.isEmpty() ? QStringLiteral("another program") : holder;
}

QString ThisProgram()
{
    QString name = QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    if (name.isEmpty()) {
        QFile comm(QStringLiteral("/proc/self/comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    return QStringLiteral("%1 (process id %2)").arg(name.isEmpty() ? QStringLiteral("a program") : name).arg(::getpid());
}

/// Whether the descriptor is still the file under `path` (a holder letting go removes it first).
bool IsFileAt(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

} // namespace

QString CProjectLock::LockPath(const QString& project)
{
    const QFileInfo info(project);
    return QStringLiteral("%1/.%2.lock").arg(info.absolutePath(), info.fileName());
}

QString CProjectLock::HeldText(const QString& project, const QString& holder)
{
    return QStringLiteral("%1 is being calculated or saved by %2: it is not written by this program until that one "
                          "ends.")
        .arg(QDir::toNativeSeparators(project), holder);
}

bool CProjectLock::TryHold(const QString& project, QString* holder)
{
    const QString absolute = QFileInfo(project).absoluteFilePath();
    if (m_fd >= 0 && absolute == m_project)
        return true;
    Release();
    const QString path = LockPath(absolute);
    const QByteArray name = QFile::encodeName(path);
    // A holder that lets go removes its file before it unlocks it: a lock taken on a removed
    // file is no hold, and the file is opened again.
    // Entered before the file is made: one left by a holder that dies goes at the next start.
    const QString entry = CAtomicFile::RegisterLockFile(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A folder that takes no file takes no project either.
            CAtomicFile::UnregisterLockFile(entry);
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (holder)
                *holder = error == EWOULDBLOCK ? ReadHolder(fd) : QStringLiteral("another program");
            ::close(fd);
            CAtomicFile::UnregisterLockFile(entry);
            return error != EWOULDBLOCK; // true: a file system without locks
        }
        if (!IsFileAt(fd, name)) {
            ::close(fd);
            continue;
        }
        const QByteArray text = ThisProgram().toUtf8() + '\n';
        // Held also when this fails: only the holder's name is then missing for others.
        if (::ftruncate(fd, 0) == 0)
            (void)::pwrite(fd, text.constData(), size_t(text.size()), 0);
        m_fd = fd;
        m_path = path;
        m_entry = entry;
        m_project = absolute;
        return true;
    }
    CAtomicFile::UnregisterLockFile(entry);
    if (holder)
        *holder = QStringLiteral("another program");
    return false;
}

CProjectLock& CProjectLock::operator=(CProjectLock&& other) noexcept
{
    if (this != &other) {
        Release();
        std::swap(m_project, other.m_project);
        std::swap(m_path, other.m_path);
        std::swap(m_entry, other.m_entry);
        std::swap(m_fd, other.m_fd);
    }
    return *this;
}

void CProjectLock::Release()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    CAtomicFile::UnregisterLockFile(m_entry);
    m_fd = -1;
    m_path.clear();
    m_entry.clear();
    m_project.clear();
}
