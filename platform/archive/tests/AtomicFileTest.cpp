#include "archive/CAtomicFile.h"

#include "archive/CArchive.h"
#include "archive/CArchiveStream.h"

#include "SeaFileSizeLimit.h"
#include "SeaFileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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
        EXPECT_EQ(QDir(m_markers.path()).entryList(QDir::Files).size(), 1);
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

TEST_F(AtomicFileTest, CleanUpRemovesOnlyTemporariesOfOurNamingWhoseWriterIsGone)
{
    const qint64 dead = DeadPid();
    const qint64 alive = ::getpid();
    struct Case {
        const char* what;
        qint64 writer;
        QString fileName;   ///< the file the marker names
        bool removed;
    } cases[] = {
        {"ours, writer gone", dead, QStringLiteral(".a.revo.~%1-1f.tmp").arg(dead), true},
        {"ours, writer running", alive, QStringLiteral(".b.revo.~%1-2f.tmp").arg(alive), false},
        {"a user's file", dead, QStringLiteral("c.revo"), false},
        {"another writer's name", dead, QStringLiteral(".d.revo.~%1-3f.tmp").arg(dead + 1), false},
    };
    int token = 0;
    for (const Case& c : cases) {
        const QString file = m_dir.filePath(c.fileName);
        ASSERT_TRUE(SeaFileBytes::Put(file, "x"));
        // The marker's token is the one the file's name carries for our naming.
        const QString t = QStringLiteral("%1f").arg(++token);
        ASSERT_TRUE(SeaFileBytes::Put(QStringLiteral("%1/%2-%3").arg(m_markers.path()).arg(c.writer).arg(t), file.toUtf8()));
    }
    EXPECT_EQ(CAtomicFile::RemoveStaleTemporaries(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(c.fileName)), !c.removed) << c.what;
    // Markers of ended writers go; that of the running one stays.
    EXPECT_EQ(QDir(m_markers.path()).entryList(QDir::Files).size(), 1);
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
    EXPECT_EQ(QDir(m_markers.path()).entryList(QDir::Files).size(), 1);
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
    ASSERT_TRUE(SeaFileBytes::Put(QStringLiteral("%1/journal-%2-8f").arg(m_markers.path()).arg(dead),
                    (users + QLatin1Char('\t') + project + QLatin1Char('\n') + foreign + QLatin1Char('\t') + doc
                     + QLatin1Char('\n'))
                        .toUtf8()));
    CAtomicFile::RemoveStaleTemporaries();
    EXPECT_EQ(SeaFileBytes::Read(users), QByteArray("a user's file"));
    EXPECT_EQ(SeaFileBytes::Read(project), QByteArray("new project"));
    EXPECT_EQ(SeaFileBytes::Read(doc), QByteArray("new document"));
    EXPECT_TRUE(QFileInfo::exists(foreign));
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
