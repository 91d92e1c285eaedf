#include "archive/CAtomicFile.h"

#include "archive/CArchive.h"
#include "archive/CArchiveStream.h"

#include "SeaFileSizeLimit.h"
#include "SeaFileBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A process id that is certainly not running: a child that has ended and been reaped.
pid_t DeadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

/// How the writer of hand-made entries stands: running (its owner file locked), ended (the file
/// left unlocked) or gone with its owner file.
enum class Writer { Running, Ended, Gone };
/// An entry as its writer left it: whole, cut off while written (no stamp line), or a whole
/// record of another name under this one's.
enum class Stamping { Whole, CutOff, OtherName };

/// The entries of one writer in a markers folder, made by hand as CAtomicFile documents them:
/// "owner-<pid>-<token>" locked while the writer runs; markers "<pid>-<token>-<token2>" and journals
/// "journal-<pid>-<token>-<token2>", each its lines then "end " and the SHA-256 of its name and lines.
class CHandMadeWriter {
public:
    CHandMadeWriter(const QString& folder, qint64 pid, Writer writer)
        : m_folder(folder), m_owner(QStringLiteral("%1-%2").arg(pid).arg(++s_owners, 0, 16))
    {
        if (writer == Writer::Gone)
            return;
        const QString path = m_folder + QStringLiteral("/owner-") + m_owner;
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_files << QFileInfo(path).fileName();
        if (writer == Writer::Running)
            ::flock(m_fd, LOCK_EX);
        else
            End();
    }
    ~CHandMadeWriter() { End(); }
    CHandMadeWriter(const CHandMadeWriter&) = delete;
    CHandMadeWriter& operator=(const CHandMadeWriter&) = delete;

    bool AddEntry(const QString& token, const QByteArray& lines, Stamping stamp, bool journal = false, bool part = false)
    {
        const QString name = QStringLiteral("%1%2-%3").arg(journal ? QStringLiteral("journal-") : QString(), m_owner, token);
        const QString stamped = stamp == Stamping::OtherName ? name + QStringLiteral("0") : name;
        QByteArray text = lines + "end "
            + QCryptographicHash::hash(stamped.toUtf8() + '\n' + lines, QCryptographicHash::Sha256).toHex() + '\n';
        if (stamp == Stamping::CutOff)
            text.truncate(lines.size() / 2);
        const QString fileName = name + (part ? QStringLiteral(".part") : QString());
        m_files << fileName;
        m_files.sort();
        return SeaFileBytes::Put(m_folder + QLatin1Char('/') + fileName, text);
    }
    /// The writer dies: its lock goes.
    void End()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QStringList Files() const { return m_files; }

private:
    static inline int s_owners = 0;
    QString m_folder;
    QString m_owner;
    int m_fd = -1;
    QStringList m_files;
};

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_markers.isValid());
        CAtomicFile::SetMarkerFolder(m_markers.path());
    }
    void TearDown() override
    {
        CAtomicFile::SetBeforeRenameHook(nullptr);
        CAtomicFile::SetMarkerFolder(QString());
    }
    QStringList Leftovers() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    /// The markers of temporaries (beside them, the writer's owner file).
    QStringList Markers() const
    {
        QStringList markers = QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden);
        markers.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("owner-")); });
        return markers;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_markers;
};

TEST_F(AtomicFileTest, WriteAndCopyReplaceTheTargetWholeAndLeaveNothingElse)
{
    const QString target = m_dir.filePath(QStringLiteral("doc.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(target, "old"));
    ::chmod(QFile::encodeName(target).constData(), 0640);

    // At the moment before the rename the old file is still whole, and a temporary of our
    // naming holds the new bytes.
    int calls = 0;
    QByteArray before = "old";
    int files = 2; // the target and the temporary
    CAtomicFile::SetBeforeRenameHook([&] {
        ++calls;
        EXPECT_EQ(SeaFileBytes::Read(target), before);
        EXPECT_EQ(Leftovers().size(), files);
        EXPECT_EQ(Markers().size(), 1);
    });
    ASSERT_EQ(CAtomicFile::Write(target, "new content"), QString());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SeaFileBytes::Read(target), QByteArray("new content"));
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files).isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file's mode is kept";

    const QString source = m_dir.filePath(QStringLiteral("source.txt"));
    ASSERT_TRUE(SeaFileBytes::Put(source, "copied"));
    before = "new content";
    files = 3;
    ASSERT_EQ(CAtomicFile::Copy(source, target), QString());
    EXPECT_EQ(SeaFileBytes::Read(target), QByteArray("copied"));
    EXPECT_EQ(calls, 2);

    // Failures leave the target as it was: a missing source, a folder that does not exist.
    CAtomicFile::SetBeforeRenameHook(nullptr);
    EXPECT_NE(CAtomicFile::Copy(m_dir.filePath(QStringLiteral("none")), target), QString());
    EXPECT_NE(CAtomicFile::Write(m_dir.filePath(QStringLiteral("no/such/x")), "x"), QString());
    EXPECT_EQ(SeaFileBytes::Read(target), QByteArray("copied"));
    EXPECT_EQ(Leftovers().size(), 2);
}

TEST_F(AtomicFileTest, AStreamedArchiveIsTheBufferedOneAndAFailureAfterManyChunksKeepsTheOldFile)
{
    // Several chunks of small values and one block larger than a chunk, with a string between.
    std::vector<double> block(300000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.25 * double(i);
    auto fill = [&](CArchive& ar) {
        ar.WriteHeader(QStringLiteral("Test.Stream"));
        for (int32_t i = 0; i < 400000; ++i)
            ar << i;
        ar << QStringLiteral("between");
        ar.WriteDoubles(block);
        ar.WriteCount(3);
        ar.WriteBytes(block.data(), 3 * sizeof(double));
    };
    QByteArray buffered;
    {
        CArchive ar(CArchive::store, &buffered);
        fill(ar);
    }
    const QString target = m_dir.filePath(QStringLiteral("doc.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(target, "old"));
    ASSERT_EQ(CAtomicFile::WriteStream(target, [&](QIODevice& device) {
                  CArchiveStream stream(&device);
                  CArchive ar(CArchive::store, &stream.Buffer());
                  fill(ar);
                  stream.Finish();
                  return QString();
              }),
              QString());
    EXPECT_EQ(SeaFileBytes::Read(target), buffered);
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});

    // A writer that fails after megabytes reached the temporary: the old file stays whole and
    // no temporary is left.
    for (const bool throws : {false, true}) {
        qint64 written = 0;
        const QString reason = CAtomicFile::WriteStream(target, [&](QIODevice& device) -> QString {
            try {
                CArchiveStream stream(&device);
                CArchive ar(CArchive::store, &stream.Buffer());
                fill(ar);
                stream.Finish();
                written = device.size();
                if (!throws)
                    return QStringLiteral("stopped by the writer");
                ar << std::numeric_limits<double>::quiet_NaN(); // refused by the archive
                stream.Finish();
            } catch (const CArchiveException& e) {
                return QString::fromStdString(e.what());
            }
            return QString();
        });
        EXPECT_TRUE(reason.contains(throws ? QStringLiteral("not a finite number") : QStringLiteral("stopped by the writer")))
            << reason.toStdString();
        EXPECT_GT(written, qint64(2) << 20);
        EXPECT_EQ(SeaFileBytes::Read(target), buffered);
        EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    }

    // A device that refuses writes ends the archive with the device's reason.
    QFile closed;
    CArchiveStream stream(&closed);
    CArchive ar(CArchive::store, &stream.Buffer());
    EXPECT_THROW(
        {
            fill(ar);
            stream.Finish();
        },
        CArchiveException);
    // An archive in memory is no stream's: it grows as before.
    QByteArray memory;
    CArchive inMemory(CArchive::store, &memory);
    fill(inMemory);
    EXPECT_EQ(memory, buffered);
}

TEST_F(AtomicFileTest, AWriterThatDiesBeforeTheRenameLeavesNothingAfterTheNextStart)
{
    const QString target = m_dir.filePath(QStringLiteral("doc.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(target, "saved before"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CAtomicFile::SetBeforeRenameHook([] { ::_exit(3); }); // the crash
        CAtomicFile::Write(target, QByteArray(100000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    ASSERT_EQ(Leftovers().size(), 2) << "the full temporary copy is left by the crash";
    EXPECT_EQ(SeaFileBytes::Read(target), QByteArray("saved before"));

    // The next start removes it; the document stays.
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(), 1);
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    EXPECT_EQ(SeaFileBytes::Read(target), QByteArray("saved before"));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AtomicFileTest, CleanUpRemovesOnlyTemporariesOfOurNamingWhoseWriterHasEnded)
{
    // A writer has ended when its owner file is no longer locked, or is gone; its process number
    // tells nothing (it may be a new process's by now).
    const qint64 dead = DeadPid();
    const qint64 running = ::getpid();
    struct Case {
        const char* what;
        Writer writer;
        qint64 pid;
        QString fileName; ///< the file the marker names
        Stamping stamp;
        bool removed;
    } cases[] = {
        {"ours, writer ended", Writer::Ended, dead, QStringLiteral(".a.revo.~%1-1f.tmp").arg(dead), Stamping::Whole, true},
        {"ours, writer ended, its number another's now", Writer::Ended, running,
         QStringLiteral(".b.revo.~%1-2f.tmp").arg(running), Stamping::Whole, true},
        {"ours, writer ended, its owner file gone", Writer::Gone, dead, QStringLiteral(".c.revo.~%1-3f.tmp").arg(dead),
         Stamping::Whole, true},
        {"ours, writer running", Writer::Running, running, QStringLiteral(".d.revo.~%1-4f.tmp").arg(running),
         Stamping::Whole, false},
        {"a user's file", Writer::Ended, dead, QStringLiteral("e.revo"), Stamping::Whole, false},
        {"another writer's name", Writer::Ended, dead, QStringLiteral(".f.revo.~%1-6f.tmp").arg(dead + 1),
         Stamping::Whole, false},
        {"a marker cut off while written", Writer::Ended, dead, QStringLiteral(".g.revo.~%1-7f.tmp").arg(dead),
         Stamping::CutOff, false},
        {"a marker under another's name", Writer::Ended, dead, QStringLiteral(".h.revo.~%1-8f.tmp").arg(dead),
         Stamping::OtherName, false},
    };
    std::vector<std::unique_ptr<CHandMadeWriter>> writers;
    int token = 0;
    for (const Case& c : cases) {
        const QString file = m_dir.filePath(c.fileName);
        ASSERT_TRUE(SeaFileBytes::Put(file, "x"));
        // The marker's token is the one the file's name carries for our naming.
        writers.push_back(std::make_unique<CHandMadeWriter>(m_markers.path(), c.pid, c.writer));
        ASSERT_TRUE(writers.back()->AddEntry(QStringLiteral("%1f").arg(++token), file.toUtf8() + '\n', c.stamp));
    }
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(), 3);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(c.fileName)), !c.removed) << c.what;
    // The entries and owner files of ended writers go; the running one's stay.
    EXPECT_EQ(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden), writers[3]->Files());
}

TEST_F(AtomicFileTest, AWorkCopyReplacesItsDocumentOnlyWhenCommittedAndACopyOfADeadProgramGoesAtTheNextStart)
{
    const QString doc = m_dir.filePath(QStringLiteral("doc.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(doc, "the user's document"));
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);

    // Discarded: the document as it was, nothing beside it, no marker.
    QString error;
    QString copy = CAtomicFile::BeginCopy(doc, &error);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(doc).absolutePath());
    EXPECT_EQ(SeaFileBytes::Read(copy), QByteArray("the user's document"));
    ASSERT_TRUE(SeaFileBytes::Put(copy, "changed by the calculation"));
    EXPECT_EQ(Markers().size(), 1);
    CAtomicFile::DiscardCopy(copy);
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("the user's document"));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files).isEmpty());

    // Committed: the copy's bytes in the document's place, its mode kept.
    copy = CAtomicFile::BeginCopy(doc, &error);
    ASSERT_TRUE(SeaFileBytes::Put(copy, "changed by the calculation"));
    EXPECT_EQ(CAtomicFile::CommitCopy(copy, doc), QString());
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("changed by the calculation"));
    EXPECT_TRUE(QFileInfo(doc).permissions().testFlag(QFile::ReadGroup));
    EXPECT_FALSE(QFileInfo(doc).permissions().testFlag(QFile::ReadOther));
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files).isEmpty());

    // A missing document gives no copy and says why.
    EXPECT_TRUE(CAtomicFile::BeginCopy(m_dir.filePath(QStringLiteral("missing.revo")), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("missing.revo"))) << error.toStdString();

    // A program killed while its copy is out leaves it; the next start removes it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QString c = CAtomicFile::BeginCopy(doc, nullptr);
        ::_exit(c.isEmpty() ? 1 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    ASSERT_EQ(Leftovers().size(), 2);
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(), 1);
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("doc.revo")});
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("changed by the calculation"));
}

TEST_F(AtomicFileTest, ACommitOfSeveralCopiesKilledBetweenItsRenamesIsCompletedByTheNextStart)
{
    // A project and its model document change together: a program killed before any rename or
    // between them leaves a journal, and the next start puts every new file in place.
    const QString project = m_dir.filePath(QStringLiteral("car.hlo"));
    const QString doc = m_dir.filePath(QStringLiteral("car.revo"));
    for (int dieAt : {1, 2, 0}) {
        SCOPED_TRACE(dieAt);
        ASSERT_TRUE(SeaFileBytes::Put(project, "old project"));
        ASSERT_TRUE(SeaFileBytes::Put(doc, "old document"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const QString a = CAtomicFile::BeginCopy(project, nullptr);
            const QString b = CAtomicFile::BeginCopy(doc, nullptr);
            if (a.isEmpty() || b.isEmpty() || !SeaFileBytes::Put(a, "new project") || !SeaFileBytes::Put(b, "new document"))
                ::_exit(1);
            int renames = 0;
            CAtomicFile::SetBeforeRenameHook([&] {
                if (++renames == dieAt)
                    ::_exit(3); // the kill
            });
            ::_exit(CAtomicFile::CommitCopies({{a, project}, {b, doc}}).isEmpty() ? 0 : 2);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        ASSERT_EQ(WEXITSTATUS(status), dieAt ? 3 : 0);
        if (dieAt == 2) {
            EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("new project"));
            EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("old document")) << "torn until the next start";
        }
        CAtomicFile::RemoveStaleTemporaries();
        EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("new project"));
        EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("new document"));
        EXPECT_EQ(Leftovers(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
        EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    }

    // A journal of a program that is gone renames only copies of its own naming beside their
    // targets: a line naming a user's file or another folder changes nothing.
    const qint64 dead = DeadPid();
    const QString users = m_dir.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(SeaFileBytes::Put(users, "a user's file"));
    QTemporaryDir elsewhere;
    const QString foreign = QStringLiteral("%1/.x.~%2-9f.tmp").arg(elsewhere.path()).arg(dead);
    ASSERT_TRUE(SeaFileBytes::Put(foreign, "x"));
    CHandMadeWriter writer(m_markers.path(), dead, Writer::Ended);
    ASSERT_TRUE(writer.AddEntry(QStringLiteral("8f"),
                                (users + QLatin1Char('\t') + project + QLatin1Char('\n') + foreign + QLatin1Char('\t')
                                 + doc + QLatin1Char('\n'))
                                    .toUtf8(),
                                Stamping::Whole, true));
    CAtomicFile::RemoveStaleTemporaries();
    EXPECT_EQ(SeaFileBytes::Read(users), QByteArray("a user's file"));
    EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("new project"));
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("new document"));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(AtomicFileTest, AStartCompletesOnlyAWholeJournalOfAWriterThatHasEnded)
{
    // A project and its model document, with copies and a journal as their writer leaves them:
    // the next start finds both files old or both new, and nothing else beside them.
    const QString project = m_dir.filePath(QStringLiteral("car.hlo"));
    const QString doc = m_dir.filePath(QStringLiteral("car.revo"));
    const QByteArray oldProject(3001, 'p'), newProject(2999, 'P'), oldDoc(5000, 'd'), newDoc(7000, 'D');
    const qint64 dead = DeadPid();
    struct Case {
        const char* what;
        Writer writer;
        Stamping stamp;
        bool part; ///< the journal under its working name
        bool completed;
    } cases[] = {
        {"whole, writer ended", Writer::Ended, Stamping::Whole, false, true},
        {"whole, owner file gone", Writer::Gone, Stamping::Whole, false, true},
        {"under its working name", Writer::Ended, Stamping::Whole, true, false},
        {"cut off while written", Writer::Ended, Stamping::CutOff, false, false},
        {"another journal's, renamed", Writer::Ended, Stamping::OtherName, false, false},
        {"whole, writer running", Writer::Running, Stamping::Whole, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SeaFileBytes::Put(project, oldProject) && SeaFileBytes::Put(doc, oldDoc));
        // The copies as the writer made them, each with its marker, then the journal.
        CHandMadeWriter writer(m_markers.path(), dead, c.writer);
        const QString projectCopy = CAtomicFile::TemporaryPath(project, dead, QStringLiteral("1a"));
        const QString docCopy = CAtomicFile::TemporaryPath(doc, dead, QStringLiteral("2a"));
        ASSERT_TRUE(SeaFileBytes::Put(projectCopy, newProject) && SeaFileBytes::Put(docCopy, newDoc));
        ASSERT_TRUE(writer.AddEntry(QStringLiteral("1a"), projectCopy.toUtf8() + '\n', Stamping::Whole));
        ASSERT_TRUE(writer.AddEntry(QStringLiteral("2a"), docCopy.toUtf8() + '\n', Stamping::Whole));
        const QByteArray journal = (projectCopy + QLatin1Char('\t') + project + QLatin1Char('\n') + docCopy
                                    + QLatin1Char('\t') + doc + QLatin1Char('\n'))
                                       .toUtf8();
        ASSERT_TRUE(writer.AddEntry(QStringLiteral("3a"), journal, c.stamp, true, c.part));
        const QStringList entries = QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden);

        CAtomicFile::RemoveStaleTemporaries();
        if (c.writer == Writer::Running) {
            // Nothing of a running writer is touched; once it has ended, its commit is completed.
            EXPECT_EQ(SeaFileBytes::Read(project), oldProject);
            EXPECT_EQ(SeaFileBytes::Read(doc), oldDoc);
            EXPECT_EQ(SeaFileBytes::Read(projectCopy), newProject);
            EXPECT_EQ(SeaFileBytes::Read(docCopy), newDoc);
            EXPECT_EQ(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden), entries);
            writer.End();
            CAtomicFile::RemoveStaleTemporaries();
        }
        const bool completed = c.completed || c.writer == Writer::Running;
        EXPECT_EQ(SeaFileBytes::Read(project), completed ? newProject : oldProject);
        EXPECT_EQ(SeaFileBytes::Read(doc), completed ? newDoc : oldDoc);
        EXPECT_EQ(Leftovers(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
        EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(AtomicFileTest, ACopyThatCannotBePutOnDiskLeavesEveryFileOfItsCommitAsItWas)
{
    const QString project = m_dir.filePath(QStringLiteral("car.hlo"));
    const QString doc = m_dir.filePath(QStringLiteral("car.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(project, "old project") && SeaFileBytes::Put(doc, "old document"));
    const QString a = CAtomicFile::BeginCopy(project, nullptr);
    const QString b = CAtomicFile::BeginCopy(doc, nullptr);
    ASSERT_TRUE(SeaFileBytes::Put(a, "new project"));
    ASSERT_TRUE(QFile::remove(b)); // the document's copy is gone before the commit
    const QStringList failures = CAtomicFile::CommitCopies({{a, project}, {b, doc}});
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(doc)) << failures[0].toStdString();
    EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("old project"));
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("old document"));
    EXPECT_EQ(Leftovers(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(AtomicFileTest, ASetOfFilesIsReplacedWholeOrNotAtAll)
{
    // A model file and its text: the text is the larger, so a nearly full disk takes the model
    // file and refuses the text.
    const QString model = m_dir.filePath(QStringLiteral("car.ntf"));
    const QString text = m_dir.filePath(QStringLiteral("car.dat"));
    const QByteArray newModel(1000, 'm');
    const QByteArray newText(8000, 't');
    ASSERT_TRUE(SeaFileBytes::Put(model, "old model"));
    ASSERT_TRUE(SeaFileBytes::Put(text, "old text"));
    ::chmod(QFile::encodeName(text).constData(), 0640);
    const QStringList pair{QStringLiteral("car.dat"), QStringLiteral("car.ntf")};
    auto markers = [&] { return QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden); };

    QString reason;
    {
        CFileSizeLimit nearlyFull(4000);
        reason = CAtomicFile::WriteSet({{model, newModel}, {text, newText}});
    }
    EXPECT_TRUE(reason.contains(text)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("too large"))) << reason.toStdString();
    EXPECT_EQ(SeaFileBytes::Read(model), QByteArray("old model"));
    EXPECT_EQ(SeaFileBytes::Read(text), QByteArray("old text"));
    EXPECT_EQ(Leftovers(), pair);
    EXPECT_TRUE(markers().isEmpty()) << markers().join(QLatin1Char(' ')).toStdString();

    // A folder in the text's place would refuse only the last rename: refused before any.
    const QString folder = m_dir.filePath(QStringLiteral("folder.dat"));
    ASSERT_TRUE(QDir().mkdir(folder));
    reason = CAtomicFile::WriteSet({{model, newModel}, {folder, newText}});
    EXPECT_TRUE(reason.contains(folder)) << reason.toStdString();
    EXPECT_EQ(SeaFileBytes::Read(model), QByteArray("old model"));
    ASSERT_TRUE(QDir().rmdir(folder));

    // Written: both new, the replaced file's mode kept, nothing else left.
    ASSERT_EQ(CAtomicFile::WriteSet({{model, newModel}, {text, newText}}), QString());
    EXPECT_EQ(SeaFileBytes::Read(model), newModel);
    EXPECT_EQ(SeaFileBytes::Read(text), newText);
    EXPECT_EQ(QFileInfo(text).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::ReadGroup);
    EXPECT_EQ(Leftovers(), pair);
    EXPECT_TRUE(markers().isEmpty());

    // A writer killed between the renames: the next start puts the rest in place.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int renames = 0;
        CAtomicFile::SetBeforeRenameHook([&] {
            if (++renames == 2)
                ::_exit(3);
        });
        CAtomicFile::WriteSet({{model, "third model"}, {text, "third text"}});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(SeaFileBytes::Read(model), QByteArray("third model"));
    EXPECT_EQ(SeaFileBytes::Read(text), newText) << "torn until the next start";
    CAtomicFile::RemoveStaleTemporaries();
    EXPECT_EQ(SeaFileBytes::Read(text), QByteArray("third text"));
    EXPECT_EQ(Leftovers(), pair);
    EXPECT_TRUE(markers().isEmpty());
}

} // namespace

namespace {

/// Forks a child that runs `body` and exits with its status; the child stops itself (SIGSTOP)
/// when its save or start-up reaches `stopAt`. Returns once the child has stopped there or ended.
pid_t ForkStoppingAt(CAtomicFile::Step stopAt, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CAtomicFile::SetStepHook([stopAt](CAtomicFile::Step step) {
            if (step == stopAt)
                ::raise(SIGSTOP);
        });
        ::_exit(body());
    }
    // Bounded: a child that waits on a lock never gets there.
    for (int i = 0; i < 30 * 20; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG | WUNTRACED) == child) {
            EXPECT_TRUE(WIFSTOPPED(status)) << "the child ended before its step: " << status;
            return child;
        }
        ::usleep(50000);
    }
    ADD_FAILURE() << "the child did not reach its step within 30 s: it waits on another program";
    return child;
}

/// The exit status of `child`, or -1 when it had to be killed after `seconds` (it hung).
int ExitWithin(pid_t child, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(50000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

} // namespace

// A program stopped (Ctrl+Z, a debugger) in its start-up's clean-up or half way through a save
// holds no lock that another program waits on: that one's start-up and saves go on, and each
// stopped program finishes its own work when it goes on.
TEST_F(AtomicFileTest, AStoppedProgramHoldsUpNeitherAnotherStartNorItsSaves)
{
    // A writer that died with a temporary, for the stopped start-up to be cleaning up after.
    const qint64 dead = DeadPid();
    const QString left = CAtomicFile::TemporaryPath(m_dir.filePath(QStringLiteral("old.revo")), dead, QStringLiteral("7e"));
    ASSERT_TRUE(SeaFileBytes::Put(left, "left by a crash"));
    CHandMadeWriter crashed(m_markers.path(), dead, Writer::Ended);
    ASSERT_TRUE(crashed.AddEntry(QStringLiteral("7e"), left.toUtf8() + '\n', Stamping::Whole));

    const pid_t cleaning = ForkStoppingAt(CAtomicFile::Step::OwnerJudged, [] {
        return CAtomicFile::RemoveStaleTemporaries() == 1 ? 0 : 1;
    });
    const QString project = m_dir.filePath(QStringLiteral("car.hlo"));
    const QString doc = m_dir.filePath(QStringLiteral("car.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(project, "old project"));
    ASSERT_TRUE(SeaFileBytes::Put(doc, "old document"));
    const pid_t saving = ForkStoppingAt(CAtomicFile::Step::JournalHalfWritten, [&] {
        const QString a = CAtomicFile::BeginCopy(project, nullptr);
        const QString b = CAtomicFile::BeginCopy(doc, nullptr);
        if (a.isEmpty() || b.isEmpty() || !SeaFileBytes::Put(a, "new project") || !SeaFileBytes::Put(b, "new document"))
            return 1;
        return CAtomicFile::CommitCopies({{a, project}, {b, doc}}).isEmpty() ? 0 : 2;
    });

    // Another program starts and saves meanwhile.
    const QString other = m_dir.filePath(QStringLiteral("other.revo"));
    const pid_t starting = ::fork();
    if (starting == 0) {
        CAtomicFile::RemoveStaleTemporaries();
        const bool saved = CAtomicFile::Write(other, "saved") .isEmpty()
            && CAtomicFile::WriteSet({{other, "saved twice"}, {other + QStringLiteral(".txt"), "text"}}).isEmpty();
        ::_exit(saved ? 0 : 1);
    }
    EXPECT_EQ(ExitWithin(starting, 30), 0) << "a start-up and saves beside two stopped programs";
    EXPECT_EQ(SeaFileBytes::Read(other), QByteArray("saved twice"));
    EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("old project")) << "the stopped save is not completed for it";
    EXPECT_TRUE(QFileInfo::exists(left)) << "nor is the stopped start-up's owner taken from it";

    for (const pid_t child : {cleaning, saving}) {
        ::kill(child, SIGCONT);
        EXPECT_EQ(ExitWithin(child, 30), 0);
    }
    EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("new project"));
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("new document"));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(), 0);
    EXPECT_EQ(Leftovers(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo"), QStringLiteral("other.revo"),
                                        QStringLiteral("other.revo.txt")}));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
}

// Programs started at the same moment clean up the same folder side by side: every commit a dead
// program decided is completed once, every temporary it left goes, and nothing else is touched.
TEST_F(AtomicFileTest, StartsAtTheSameMomentCompleteEachDeadCommitOnce)
{
    constexpr int kWriters = 6;
    constexpr int kStarts = 6;
    std::vector<std::unique_ptr<CHandMadeWriter>> writers;
    for (int w = 0; w < kWriters; ++w) {
        const qint64 dead = DeadPid();
        writers.push_back(std::make_unique<CHandMadeWriter>(m_markers.path(), dead, Writer::Ended));
        QByteArray journal;
        for (const char* suffix : {".hlo", ".revo"}) {
            const QString target = m_dir.filePath(QStringLiteral("car%1%2").arg(w).arg(QLatin1String(suffix)));
            const QString copy = CAtomicFile::TemporaryPath(target, dead, QStringLiteral("c%1").arg(w));
            ASSERT_TRUE(SeaFileBytes::Put(target, "old"));
            ASSERT_TRUE(SeaFileBytes::Put(copy, "new"));
            journal += (copy + QLatin1Char('\t') + target + QLatin1Char('\n')).toUtf8();
        }
        ASSERT_TRUE(writers.back()->AddEntry(QStringLiteral("a%1").arg(w), journal, Stamping::Whole, true));
        const QString left = CAtomicFile::TemporaryPath(m_dir.filePath(QStringLiteral("x%1").arg(w)), dead, QStringLiteral("d%1").arg(w));
        ASSERT_TRUE(SeaFileBytes::Put(left, "left"));
        ASSERT_TRUE(writers.back()->AddEntry(QStringLiteral("d%1").arg(w), left.toUtf8() + '\n', Stamping::Whole));
    }
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> starts;
    for (int i = 0; i < kStarts; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            char c;
            (void)::read(gate[0], &c, 1); // all at once, when the gate closes
            ::_exit(CAtomicFile::RemoveStaleTemporaries());
        }
        starts.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int removed = 0;
    for (const pid_t child : starts) {
        const int status = ExitWithin(child, 30);
        ASSERT_GE(status, 0);
        removed += status;
    }
    EXPECT_EQ(removed, kWriters) << "each temporary is removed by one start";
    for (int w = 0; w < kWriters; ++w) {
        for (const char* suffix : {".hlo", ".revo"})
            EXPECT_EQ(SeaFileBytes::Read(m_dir.filePath(QStringLiteral("car%1%2").arg(w).arg(QLatin1String(suffix)))),
                      QByteArray("new"))
                << w << suffix;
    }
    EXPECT_EQ(Leftovers().size(), 2 * kWriters) << Leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
}
