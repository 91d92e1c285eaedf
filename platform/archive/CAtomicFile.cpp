#include "archive/CAtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex g_settingsMutex;
QString g_markerFolder;
std::function<void(CAtomicFile::Step)> g_stepHook;

void Reach(CAtomicFile::Step step)
{
    std::function<void(CAtomicFile::Step)> hook;
    {
        QMutexLocker lock(&g_settingsMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(step);
}

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

void SyncFolderOf(const QString& path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

/// Where a write to `path` really goes: a link is followed, so that the link stays a link.
QString ResolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

QString NewToken()
{
    // A token of its own for each write: a later process may get the number of one that died.
    return QString::number(QRandomGenerator::system()->generate64(), 16);
}

// The markers folder holds, for each process with entries in it, a locked owner file
// "owner-<pid>-<token>", and its entries: a marker "<pid>-<token>-<token2>" naming one temporary
// being written, and a journal "journal-<pid>-<token>-<token2>" naming the renames of a commit.
// The entries are records: their lines, then a stamp line, so that one cut off while written is
// known as such.
constexpr const char* kOwnerPrefix = "owner-";
constexpr const char* kJournalPrefix = "journal-";
constexpr const char* kLockPrefix = "lock-"; // names a lock file its owner holds
constexpr const char* kPartSuffix = ".part"; // a record while it is written
constexpr qint64 kMaxRecord = 1 << 20;

QByteArray Stamp(const QString& name, const QByteArray& lines)
{
    // The record's name is in it: a record renamed or copied to another's name is not whole.
    return "end " + QCryptographicHash::hash(name.toUtf8() + '\n' + lines, QCryptographicHash::Sha256).toHex() + '\n';
}

/// Writes a record (`lines` and the stamp) under its working name and renames it to `path`
/// once complete; a journal is put on disk first. False when it could not be written (nothing
/// is left then).
bool WriteRecord(const QString& path, const QByteArray& lines, bool journal)
{
    const QByteArray text = lines + Stamp(QFileInfo(path).fileName(), lines);
    const QByteArray part = QFile::encodeName(path + QLatin1String(kPartSuffix));
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A journal goes in two writes, between which tests stop its writer.
    const qint64 half = journal ? text.size() / 2 : text.size();
    bool written = WriteAll(fd, text.constData(), half);
    if (written && journal) {
        Reach(CAtomicFile::Step::JournalHalfWritten);
        written = WriteAll(fd, text.constData() + half, text.size() - half) && ::fsync(fd) == 0;
    }
    written = ::close(fd) == 0 && written;
    if (written && journal)
        Reach(CAtomicFile::Step::JournalWritten);
    if (!written || ::rename(part.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    if (journal)
        SyncFolderOf(path);
    return true;
}

/// The lines of the record at `path`; nothing when it is missing or not whole.
std::optional<QByteArray> ReadRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(kMaxRecord + 1);
    if (text.size() > kMaxRecord || !text.endsWith('\n'))
        return std::nullopt;
    const qsizetype stampAt = text.lastIndexOf('\n', text.size() - 2) + 1;
    const QByteArray lines = text.left(stampAt);
    if (text.mid(stampAt) != Stamp(QFileInfo(path).fileName(), lines))
        return std::nullopt;
    return lines;
}

QString OwnerPath(const QString& folder, const QString& owner)
{
    return QStringLiteral("%1/%2%3").arg(folder, QLatin1String(kOwnerPrefix), owner);
}

/// What this process has entered in the markers folders. In each folder it holds an owner file,
/// locked for as long as it has entries there: the system drops the lock when the process dies,
/// however it dies, and that is how a start-up tells that the entries' writer is gone.
struct COwner {
    QString id;      ///< "<pid>-<token>"
    int fd = -1;     ///< the locked owner file
    int entries = 0; ///< markers and journals
};
struct CMarkerEntry {
    QString folder;
    QString path;
};
struct CEntries {
    qint64 pid = 0;
    std::map<QString, COwner> owners;         ///< by folder
    std::map<QString, CMarkerEntry> markers; ///< by the temporary they name
    std::map<QString, CMarkerEntry> locks;   ///< of lock files, by their own path
};
QMutex g_entriesMutex;
CEntries g_entries;

/// This process's entries; under g_entriesMutex.
CEntries& Entries()
{
    if (g_entries.pid != qint64(::getpid())) {
        // Forked: the parent's entries stay the parent's, and so does its lock (closing our
        // descriptor of its owner file does not drop it).
        for (const auto& [folder, owner] : g_entries.owners)
            ::close(owner.fd);
        g_entries = CEntries{};
        g_entries.pid = qint64(::getpid());
    }
    return g_entries;
}

/// This process's owner id in `folder`, with one more entry counted; empty when no owner file
/// can be made there (the entry is then not made). Under g_entriesMutex.
QString AcquireOwner(const QString& folder)
{
    CEntries& entries = Entries();
    COwner& owner = entries.owners[folder];
    if (owner.entries == 0) {
        QString id;
        int fd = -1;
        // The owner file appears under its name already locked: it is made and locked under its
        // working name, then renamed. A start-up thus never takes the lock of a running owner,
        // and nothing here waits on another program. A start-up that removed a working file of
        // a dead owner under our hands (the same name cannot come twice) costs one more try.
        for (int attempt = 0; fd < 0 && attempt < 3 && QDir().mkpath(folder); ++attempt) {
            id = QStringLiteral("%1-%2").arg(qint64(::getpid())).arg(NewToken());
            const QByteArray path = QFile::encodeName(OwnerPath(folder, id));
            const QByteArray part = path + kPartSuffix;
            fd = ::open(part.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(part.constData(), path.constData()) != 0)) {
                ::unlink(part.constData());
                ::close(fd);
                fd = -1;
            }
        }
        if (fd < 0) {
            entries.owners.erase(folder);
            return QString();
        }
        owner.id = id;
        owner.fd = fd;
    }
    ++owner.entries;
    return owner.id;
}

/// Counts one entry of `folder` less; the owner file goes with the last. Under g_entriesMutex.
void ReleaseOwner(const QString& folder)
{
    CEntries& entries = Entries();
    const auto it = entries.owners.find(folder);
    if (it == entries.owners.end() || --it->second.entries > 0)
        return;
    // Removed before it is unlocked: a start-up that opened it meanwhile finds no entry left.
    ::unlink(QFile::encodeName(OwnerPath(folder, it->second.id)).constData());
    ::close(it->second.fd);
    entries.owners.erase(it);
}

/// An entry of this process in the markers folder: a record named "[prefix]<owner>-<token>" with
/// `lines`. Its path and folder; empty when none could be written (without it only what happens
/// after a crash is lost).
std::pair<QString, QString> AddEntry(const QString& prefix, const QString& token, const QByteArray& lines, bool journal)
{
    const QString folder = CAtomicFile::MarkerFolder();
    if (folder.isEmpty())
        return {};
    QString owner;
    {
        QMutexLocker lock(&g_entriesMutex);
        owner = AcquireOwner(folder);
    }
    if (owner.isEmpty())
        return {};
    const QString path = QStringLiteral("%1/%2%3-%4").arg(folder, prefix, owner, token);
    if (WriteRecord(path, lines, journal))
        return {path, folder};
    QMutexLocker lock(&g_entriesMutex);
    ReleaseOwner(folder);
    return {};
}

/// Removes an entry of AddEntry.
void RemoveEntry(const QString& path, const QString& folder)
{
    QMutexLocker lock(&g_entriesMutex);
    QFile::remove(path);
    ReleaseOwner(folder);
}

/// Enters `temporary`, written with `token`, in the markers: done before it exists, so that one
/// cut off half way goes as well.
void Register(const QString& temporary, const QString& token)
{
    const auto [path, folder] = AddEntry(QString(), token, temporary.toUtf8() + '\n', false);
    if (path.isEmpty())
        return;
    QMutexLocker lock(&g_entriesMutex);
    Entries().markers[temporary] = CMarkerEntry{folder, path};
}

/// Removes the marker of `temporary`, which is gone or in its target's place. A file this process
/// did not register is left alone.
void Unregister(const QString& temporary)
{
    CMarkerEntry entry;
    {
        QMutexLocker lock(&g_entriesMutex);
        auto& markers = Entries().markers;
        const auto it = markers.find(temporary);
        if (it == markers.end())
            return;
        entry = it->second;
        markers.erase(it);
    }
    RemoveEntry(entry.path, entry.folder);
}

/// The writer's marker: made before the temporary, removed after the rename.
class CMarker {
public:
    CMarker(const QString& temporary, const QString& token) : m_temporary(temporary) { Register(temporary, token); }
    ~CMarker() { Unregister(m_temporary); }

private:
    QString m_temporary;
};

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
    Reach(CAtomicFile::Step::BeforeRename);
    const QByteArray tempName = QFile::encodeName(temporary);
    if (::rename(tempName.constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = ErrnoText();
        ::unlink(tempName.constData());
        return QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    // The rename itself is on disk only once the folder is.
    SyncFolderOf(target);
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

void CAtomicFile::SetStepHook(std::function<void(Step)> hook)
{
    QMutexLocker lock(&g_settingsMutex);
    g_stepHook = std::move(hook);
}

void CAtomicFile::SetBeforeRenameHook(std::function<void()> hook)
{
    if (!hook) {
        SetStepHook(nullptr);
        return;
    }
    SetStepHook([hook = std::move(hook)](Step step) {
        if (step == Step::BeforeRename)
            hook();
    });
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
    Register(copy, token);
    const QByteArray copyName = QFile::encodeName(copy);
    const int fd = ::open(copyName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const QString reason = ErrnoText();
        Unregister(copy);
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
        DiscardCopy(copy);
        return fail(reason);
    }
    return copy;
}

QString CAtomicFile::BeginNew(const QString& target, QString* error)
{
    const QString resolved = ResolvedTarget(target);
    const QString token = NewToken();
    const QString temporary = TemporaryPath(resolved, qint64(::getpid()), token);
    Register(temporary, token);
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const QString reason = ErrnoText();
        Unregister(temporary);
        if (error)
            *error = reason;
        return QString();
    }
    struct stat old {};
    if (::stat(QFile::encodeName(resolved).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    ::close(fd);
    return temporary;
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
    SyncFolderOf(resolved);
    Unregister(copy);
    return {};
}

void CAtomicFile::DiscardCopy(const QString& copy)
{
    QFile::remove(copy);
    Unregister(copy);
}

namespace {

/// Renames every copy of a journal's lines ("copy<TAB>target") that is still there over its
/// target: the copies whose rename was done are gone. Copies not of the journal writer's naming
/// are left alone.
void CompleteJournal(const QByteArray& lines, qint64 pid)
{
    static const QRegularExpression kCopyName(QStringLiteral("^\\..+\\.~(\\d+)-([0-9a-f]+)\\.tmp$"));
    for (const QByteArray& line : lines.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 2)
            continue;
        const QString copy = QString::fromUtf8(fields[0]);
        const QString target = QString::fromUtf8(fields[1]);
        const QRegularExpressionMatch m = kCopyName.match(QFileInfo(copy).fileName());
        if (!m.hasMatch() || m.captured(1).toLongLong() != pid || !QFileInfo(copy).isAbsolute()
            || !QFileInfo(target).isAbsolute() || QFileInfo(copy).absolutePath() != QFileInfo(target).absolutePath())
            continue;
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) == 0) {
            SyncFolderOf(target);
            Reach(CAtomicFile::Step::Renamed);
        }
    }
}

/// The entries in the markers folder of one owner that has ended.
struct COwnerFiles {
    qint64 pid = 0;
    std::vector<QString> journals; ///< names, the working ones too
    std::vector<QString> markers;
    std::vector<QString> locks;
};

/// Completes the commits of an owner that has ended whose journals are whole, then removes its
/// temporaries and entries; the number of temporaries removed.
int CleanUpAfter(const QDir& folder, const COwnerFiles& files)
{
    // First the commits it decided: their copies are the new files, not leftovers. A journal cut
    // off while written decided nothing, and its copies go with the rest.
    for (const QString& name : files.journals) {
        if (!name.endsWith(QLatin1String(kPartSuffix))) {
            if (const std::optional<QByteArray> lines = ReadRecord(folder.filePath(name)))
                CompleteJournal(*lines, files.pid);
        }
        QFile::remove(folder.filePath(name));
    }
    // Lock files the owner held: removed unless another program holds one now (taken under our
    // own lock, so that a program that opened it meanwhile finds it gone and makes another).
    static const QRegularExpression kLockFileName(QStringLiteral("^\\..+\\.lock$"));
    for (const QString& name : files.locks) {
        const std::optional<QByteArray> lines = ReadRecord(folder.filePath(name));
        if (lines && lines->endsWith('\n') && lines->count('\n') == 1) {
            const QString lockFile = QString::fromUtf8(lines->chopped(1));
            if (QFileInfo(lockFile).isAbsolute() && kLockFileName.match(QFileInfo(lockFile).fileName()).hasMatch()) {
                const QByteArray encoded = QFile::encodeName(lockFile);
                const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
                if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                    ::unlink(encoded.constData());
                if (fd >= 0)
                    ::close(fd);
            }
        }
        QFile::remove(folder.filePath(name));
    }
    static const QRegularExpression kMarkerName(QStringLiteral("^\\d+-[0-9a-f]+-([0-9a-f]+)$"));
    int removed = 0;
    for (const QString& name : files.markers) {
        const QRegularExpressionMatch m = kMarkerName.match(name);
        const std::optional<QByteArray> lines = m.hasMatch() ? ReadRecord(folder.filePath(name)) : std::nullopt;
        if (lines && lines->endsWith('\n') && lines->count('\n') == 1) {
            const QString temporary = QString::fromUtf8(lines->chopped(1));
            // Only a file of our own naming, by that writer, is ever removed.
            if (QFileInfo(temporary).isAbsolute()
                && CAtomicFile::IsTemporaryName(QFileInfo(temporary).fileName(), files.pid, m.captured(1))
                && QFile::remove(temporary))
                ++removed;
        }
        QFile::remove(folder.filePath(name));
    }
    return removed;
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
        if (!synced)
            failures << QStringLiteral("Cannot write %1: %2").arg(target, reason);
        ready.emplace_back(copy, ResolvedTarget(target));
    }
    if (!failures.isEmpty()) {
        // The files belong together: none changes when one cannot.
        for (const auto& [copy, target] : copies)
            DiscardCopy(copy);
        return failures;
    }
    Reach(Step::CopiesOnDisk);
    // The journal is the commit: once it is whole and on disk, the renames are done by this
    // program or, when it dies, by the next one that starts; before, that one removes the copies.
    std::pair<QString, QString> journal; // path, folder
    if (ready.size() > 1) {
        QByteArray lines;
        for (const auto& [copy, target] : ready)
            lines += copy.toUtf8() + '\t' + target.toUtf8() + '\n';
        // Without a journal only the completion after a crash is lost.
        journal = AddEntry(QLatin1String(kJournalPrefix), NewToken(), lines, true);
        if (!journal.first.isEmpty())
            Reach(Step::JournalInPlace);
    }
    for (const auto& [copy, target] : ready) {
        Reach(Step::BeforeRename);
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) != 0) {
            failures << QStringLiteral("Cannot write %1: %2").arg(target, ErrnoText());
            DiscardCopy(copy);
            continue;
        }
        SyncFolderOf(target);
        Reach(Step::Renamed);
        Unregister(copy);
        Reach(Step::Unregistered);
    }
    if (!journal.first.isEmpty()) {
        RemoveEntry(journal.first, journal.second);
        Reach(Step::JournalRemoved);
    }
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
        Register(temporary, token);
        const QString reason = FillTemporary(temporary, target, [&](int fd) {
            return WriteAll(fd, bytes.constData(), bytes.size()) ? QString() : ErrnoText();
        });
        if (!reason.isEmpty()) {
            Unregister(temporary);
            return fail(path, reason);
        }
        written.emplace_back(temporary, target);
    }
    return CommitCopies(written).join(QLatin1Char('\n'));
}

QString CAtomicFile::RegisterLockFile(const QString& path)
{
    const auto [entry, folder] = AddEntry(QLatin1String(kLockPrefix), NewToken(), path.toUtf8() + '\n', false);
    if (entry.isEmpty())
        return QString();
    QMutexLocker lock(&g_entriesMutex);
    Entries().locks[entry] = CMarkerEntry{folder, entry};
    return entry;
}

void CAtomicFile::UnregisterLockFile(const QString& entry)
{
    CMarkerEntry marker;
    {
        QMutexLocker lock(&g_entriesMutex);
        auto& locks = Entries().locks;
        const auto it = locks.find(entry);
        if (it == locks.end())
            return;
        marker = it->second;
        locks.erase(it);
    }
    RemoveEntry(marker.path, marker.folder);
}

int CAtomicFile::RemoveStaleTemporaries()
{
    const QString folder = MarkerFolder();
    if (folder.isEmpty())
        return 0;
    // No lock on the folder: each owner's entries are guarded by its own owner file, so that a
    // start-up never waits on another program (a stopped one included), nor a save on a start-up.
    // Two start-ups at once each clean the owners whose lock they get; an owner whose lock is
    // held, by itself or by the other start-up, is left alone.
    static const QRegularExpression kEntryName(
        QStringLiteral("^(owner-|journal-|lock-)?((\\d+)-[0-9a-f]+)(-[0-9a-f]+)?(\\.part)?$"));
    std::map<QString, COwnerFiles> owners; // by owner id
    const QDir markers(folder);
    if (!markers.exists())
        return 0;
    for (const QString& name : markers.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch m = kEntryName.match(name);
        if (!m.hasMatch())
            continue;
        const QString kind = m.captured(1);
        const bool entry = !m.captured(4).isEmpty();
        if (kind == QLatin1String(kOwnerPrefix) && !entry && !m.captured(5).isEmpty()) {
            // The working owner file of a program that died before it renamed it: it never had
            // an entry. One still locked is being made.
            const QByteArray part = QFile::encodeName(markers.filePath(name));
            const int fd = ::open(part.constData(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink(part.constData());
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        if (kind == QLatin1String(kOwnerPrefix) ? entry || !m.captured(5).isEmpty() : !entry)
            continue; // not of our naming (an entry names its owner and a token of its own)
        COwnerFiles& files = owners[m.captured(2)];
        files.pid = m.captured(3).toLongLong();
        if (kind == QLatin1String(kJournalPrefix))
            files.journals.push_back(name);
        else if (kind == QLatin1String(kLockPrefix))
            files.locks.push_back(name);
        else if (kind.isEmpty())
            files.markers.push_back(name);
    }
    int removed = 0;
    for (const auto& [owner, files] : owners) {
        // The owner has ended when its file's lock can be taken (the system dropped it), or when
        // the file is gone (it goes only after the last of its entries).
        const QByteArray ownerPath = QFile::encodeName(OwnerPath(folder, owner));
        const int fd = ::open(ownerPath.constData(), O_RDWR | O_CLOEXEC);
        const bool ended = fd >= 0 ? ::flock(fd, LOCK_EX | LOCK_NB) == 0 : errno == ENOENT;
        Reach(Step::OwnerJudged);
        if (ended) {
            removed += CleanUpAfter(markers, files);
            // Last: a clean-up cut off before this is done again by the next start.
            ::unlink(ownerPath.constData());
        }
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}
