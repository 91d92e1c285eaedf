// Writes a file so that readers only ever see the old or the new content: the bytes go to a
// temporary beside the target, named after the writing process, which replaces the target in
// one rename once it is complete and on disk. A writer that dies before the rename leaves its
// temporary behind; a marker in the user's cache folder names every temporary being written, and
// the next program that starts removes those whose writer is gone. Every program of the user
// shares that folder, so whether a writer is gone is told by a lock the system drops when it
// dies (never by its process number, which a later process may get).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QIODevice;

class CAtomicFile {
public:
    /// Writes `bytes` to `path`, keeping the mode of a file it replaces. Empty on success, else
    /// the reason; the old file is untouched on failure.
    static QString Write(const QString& path, const QByteArray& bytes);
    /// Writes to `path` the same way through `write`, which gets the temporary as a device and
    /// returns empty when it wrote everything, else the reason: the content is streamed, never
    /// held whole in memory.
    static QString WriteStream(const QString& path, const std::function<QString(QIODevice& device)>& write);
    /// Copies `source` to `target` the same way.
    static QString Copy(const QString& source, const QString& target);
    /// Writes several files that belong together (a model file and its text) as one change:
    /// each (path, bytes) goes to a registered temporary beside it, and only when every one is
    /// complete and on disk are they put in place by CommitCopies. A file that cannot be written
    /// (a full disk) leaves every target as it was; a program that dies between the renames has
    /// them completed by the next start. Empty on success, else the reason, naming the file.
    static QString WriteSet(const std::vector<std::pair<QString, QByteArray>>& files);

    /// A work copy of `source` beside it, of the temporaries' naming and registered like them,
    /// so that the copy of a program that dies goes at the next start. Another program may
    /// change it at will; CommitCopy puts it in the place of `source`, DiscardCopy removes it.
    /// The copy's path; empty with the reason in `error` when it cannot be made.
    static QString BeginCopy(const QString& source, QString* error);
    /// An empty temporary beside `target`, of the temporaries' naming and registered like them,
    /// with the mode of a file it is to replace: for a writer that wants a file name (a library
    /// writing a zip). CommitCopy puts it in place once the writer is done, DiscardCopy removes
    /// it. Its path; empty with the system's reason in `error` when it cannot be made.
    static QString BeginNew(const QString& target, QString* error);
    /// Puts a copy of BeginCopy or BeginNew in the place of `target` in one rename. Empty on success, else
    /// the reason (the copy is then removed and `target` untouched).
    static QString CommitCopy(const QString& copy, const QString& target);
    /// Removes a copy of BeginCopy and its registration.
    static void DiscardCopy(const QString& copy);
    /// Puts several copies of BeginCopy (copy, target) in the places of their targets as one
    /// change: a journal naming every rename goes to the markers first, whole and on disk, and
    /// when this program dies after that the next start completes the renames; dying before it,
    /// the next start removes the copies (RemoveStaleTemporaries). A copy that cannot be put on
    /// disk leaves every target as it was. One line per target that could not be replaced; empty
    /// on success.
    static QStringList CommitCopies(const std::vector<std::pair<QString, QString>>& copies);

    /// What a program does at its start: completes the commits of CommitCopies that a program
    /// which has ended left with a whole journal, then removes the temporaries that writers which
    /// have ended left behind, with their markers; the number removed. The entries of a writer
    /// still running, and a journal cut off while written, are never acted on. Only files of our
    /// own naming are ever renamed or removed.
    static int RemoveStaleTemporaries();

    /// Enters a lock file ("<folder>/.<name>.lock") this process is about to hold by an flock,
    /// so that when it dies holding it the next start removes it, unless another program holds
    /// it by then. The entry, for UnregisterLockFile once the file is removed (empty when none
    /// could be made: only the clean-up after a crash is then lost).
    static QString RegisterLockFile(const QString& path);
    static void UnregisterLockFile(const QString& entry);

    /// "<folder>/.<name>.~<pid>-<token>.tmp" beside `path`; the token is the write's own.
    static QString TemporaryPath(const QString& path, qint64 pid, const QString& token);
    /// True when `fileName` is a temporary of our naming written by `pid` with `token`.
    static bool IsTemporaryName(const QString& fileName, qint64 pid, const QString& token);

    /// The folder of the markers (under the user's cache folder unless set).
    static QString MarkerFolder();
    static void SetMarkerFolder(const QString& folder);
    /// The points of a save and of a start-up's clean-up at which tests stop the process. A commit
    /// of several copies passes CopiesOnDisk, JournalHalfWritten, JournalWritten, JournalInPlace,
    /// then BeforeRename, Renamed and Unregistered for each copy, and JournalRemoved.
    enum class Step {
        BeforeRename,       ///< a temporary is complete and on disk, before its rename
        CopiesOnDisk,       ///< every copy of a commit is on disk; no journal yet
        JournalHalfWritten, ///< half the journal is written, under its working name
        JournalWritten,     ///< the journal is whole and on disk, under its working name
        JournalInPlace,     ///< the journal is under its name: the commit is decided
        Renamed,            ///< a copy is in its target's place (by its writer or by a start-up)
        Unregistered,       ///< that copy's marker is gone
        JournalRemoved,     ///< the commit is done
        OwnerJudged,        ///< a start-up told whether the writer of some entries has ended
    };
    static void SetStepHook(std::function<void(Step)> hook);
    /// SetStepHook for BeforeRename alone.
    static void SetBeforeRenameHook(std::function<void()> hook);
};
