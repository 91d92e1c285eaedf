// A folder on read-only media for tests of readers: files put there first, then nothing may be
// written in it. Where the test may mount (as root, whom no folder mode stops), a small tmpfs is
// mounted on it in a mount namespace of the test's thread alone and made read-only; elsewhere the
// folder loses its write permission.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class CReadOnlyFolder {
public:
    CReadOnlyFolder()
    {
        if (::geteuid() != 0)
            return;
        // Root without the right to mount (a chroot, an unprivileged container): nothing would
        // keep root out of the folder.
        if (::unshare(CLONE_NEWNS) != 0) {
            Refuse("unshare(CLONE_NEWNS)");
            return;
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            Refuse("making / private");
            return;
        }
        m_mounted = ::mount("tmpfs", Encoded().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") == 0;
        if (!m_mounted)
            Refuse("mounting a tmpfs");
    }
    ~CReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(Encoded().constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    CReadOnlyFolder(const CReadOnlyFolder&) = delete;
    CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;

    /// False when no folder could be made read-only for this process.
    bool IsValid() const { return m_dir.isValid() && !m_unusable; }
    /// Why not, for a test that skips where no read-only media can be had.
    QString WhyNot() const
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder could be made");
        return m_why;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    /// Copies a file in, before MakeReadOnly.
    bool Put(const QString& source, const QString& name) const { return QFile::copy(source, Path(name)); }
    /// From now on nothing may be written in the folder.
    void MakeReadOnly()
    {
        const bool done = m_mounted ? ::mount("none", Encoded().constData(), nullptr,
                                              MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0
                                    : QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (!done)
            ADD_FAILURE() << "the folder could not be made read-only";
    }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private:
    QByteArray Encoded() const { return QFile::encodeName(m_dir.path()); }
    void Refuse(const char* step)
    {
        const int error = errno;
        m_unusable = true;
        m_why = QStringLiteral("no read-only folder can be made here: this process runs as root, whom only a "
                               "read-only mount keeps out, and %1 was refused (%2), as in a chroot or a container")
                    .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_unusable = false;
    QString m_why;
};
