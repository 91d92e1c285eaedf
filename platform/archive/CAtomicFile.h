// Writes a file so that readers only ever see the old or the new content: the bytes go to a
// temporary beside the target, named after the writing process, which replaces the target in
// one rename once it is complete and on disk. A writer that dies before the rename leaves its
// temporary behind; a marker in the user's cache folder names every temporary being written, and
// the next program that starts removes those whose writer is gone.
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
    /// Puts a copy of BeginCopy in the place of `target` in one rename. Empty on success, else
    /// the reason (the copy is then removed and `target` untouched).
    static QString CommitCopy(const QString& copy, const QString& target);
    /// Removes a copy of BeginCopy and its registration.
    static void DiscardCopy(const QString& copy);
    /// Puts several copies of BeginCopy (copy, target) in the places of their targets as one
    /// change: a journal naming every rename goes to the markers first, and when this program
    /// dies before the last rename the next start completes them (RemoveStaleTemporaries). One
    /// line per target that could not be replaced; empty on success.
    static QStringList CommitCopies(const std::vector<std::pair<QString, QString>>& copies);

    /// Completes the commits of CommitCopies that a program which has ended left half done, then
    /// removes the temporaries that writers which have ended left behind, with their markers;
    /// the number removed. Only files of our own naming are ever renamed or removed.
    static int RemoveStaleTemporaries();

    /// "<folder>/.<name>.~<pid>-<token>.tmp" beside `path`; the token is the write's own.
    static QString TemporaryPath(const QString& path, qint64 pid, const QString& token);
    /// True when `fileName` is a temporary of our naming written by `pid` with `token`.
    static bool IsTemporaryName(const QString& fileName, qint64 pid, const QString& token);

    /// The folder of the markers (under the user's cache folder unless set).
    static QString MarkerFolder();
    static void SetMarkerFolder(const QString& folder);
    /// Called after the temporary is complete and before the rename, and before each rename of
    /// CommitCopies (tests make a writer die there).
    static void SetBeforeRenameHook(std::function<void()> hook);
};
