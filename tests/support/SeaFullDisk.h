// A folder on a full disk for tests of writers. Where the test may mount (as root), a small tmpfs
// is mounted on it in a mount namespace of the test's thread alone, so nothing outside sees it and
// it goes with the process; Fill() then takes its last free byte, and a write fails with "No space
// left on device". Elsewhere no file of this process may grow past 2 KiB while the folder is
// filled (CFileSizeLimit), and a write fails with "File too large": the same path through the
// writer. Files put there before Fill() are the "old" files a failed write must leave alone.
#pragma once

#include "SeaFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

class CFullDiskFolder {
public:
    CFullDiskFolder()
    {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
            return;
        // Private first, so the mount below never reaches the system's own table.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray path = QFile::encodeName(m_dir.path());
        m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~CFullDiskFolder()
    {
        m_limit.reset();
        if (m_mounted) {
            QFile::remove(FillerPath());
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        }
    }
    CFullDiskFolder(const CFullDiskFolder&) = delete;
    CFullDiskFolder& operator=(const CFullDiskFolder&) = delete;

    bool IsValid() const { return m_dir.isValid(); }
    /// Whether the folder is a tmpfs of its own: only then do the programs this process starts
    /// write elsewhere as usual once it is filled (the size limit would hold them too).
    bool IsTmpfs() const { return m_mounted; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    /// How the disk is full, for failure messages.
    std::string How() const { return m_mounted ? "a full 64 KiB tmpfs" : "a file size limit of 2 KiB"; }

    /// From now on nothing more fits: the tmpfs is filled to its last byte, or no file may grow
    /// past 2 KiB (room for the small notes a writer keeps elsewhere, not for a document). Fails
    /// the test when the disk could not be filled.
    void Fill()
    {
        if (!m_mounted) {
            m_limit = std::make_unique<CFileSizeLimit>(2048);
            return;
        }
        QFile filler(FillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            ADD_FAILURE() << "cannot make the filler: " << filler.errorString().toStdString();
            return;
        }
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    /// The folder's files other than the filler, sorted.
    QStringList Files() const
    {
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(QStringLiteral(".filler"));
        return files;
    }

private:
    QString FillerPath() const { return m_dir.filePath(QStringLiteral(".filler")); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::unique_ptr<CFileSizeLimit> m_limit;
};
