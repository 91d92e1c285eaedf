// The work copies of a calculation put in place with the project file: a program killed between
// the renames leaves files that the next start completes, never a new project with an old model
// document whose new data went with the removed copy.
#include "etl/CEtlWorkDocuments.h"

#include "archive/CAtomicFile.h"
#include "SeaFileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class EtlWorkDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_markers.isValid());
        CAtomicFile::SetMarkerFolder(m_markers.path());
        m_project = m_dir.filePath(QStringLiteral("car.hlo"));
        m_document = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaFileBytes::Put(m_project, "old project"));
        ASSERT_TRUE(SeaFileBytes::Put(m_document, "old document"));
    }
    void TearDown() override
    {
        CAtomicFile::SetStepHook(nullptr);
        CAtomicFile::SetMarkerFolder(QString());
    }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    /// Every file beside the project and in the markers folder, with its bytes.
    std::map<QString, QByteArray> Snapshot() const
    {
        std::map<QString, QByteArray> files;
        for (const QDir& folder : {QDir(m_dir.path()), QDir(m_markers.path())}) {
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
                files[folder.filePath(name)] = SeaFileBytes::Read(folder.filePath(name));
        }
        return files;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_markers;
    QString m_project;
    QString m_document;
};

TEST_F(EtlWorkDocumentsTest, AProgramKilledBetweenTheRenamesOfItsCommitIsCompletedByTheNextStart)
{
    // Renames: 1 the project's own save into its copy, 2 the project, 3 the model document.
    for (int dieAt : {2, 3}) {
        SCOPED_TRACE(dieAt);
        ASSERT_TRUE(SeaFileBytes::Put(m_project, "old project"));
        ASSERT_TRUE(SeaFileBytes::Put(m_document, "old document"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CEtlWorkDocuments documents;
            const QString copy = documents.Acquire(m_document, nullptr);
            if (copy.isEmpty() || !SeaFileBytes::Put(copy, "new document"))
                ::_exit(1);
            documents.MarkCommitted(m_document);
            int renames = 0;
            CAtomicFile::SetBeforeRenameHook([&] {
                if (++renames == dieAt)
                    ::_exit(3); // killed
            });
            documents.CommitWithProject(m_project, [](const QString& path) {
                return CAtomicFile::Write(path, "new project");
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;

        CAtomicFile::RemoveStaleTemporaries(); // the next start
        EXPECT_EQ(SeaFileBytes::Read(m_project), QByteArray("new project"));
        EXPECT_EQ(SeaFileBytes::Read(m_document), QByteArray("new document"));
        EXPECT_EQ(Files(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
        EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The design program's commit killed at each of its steps, alone or while another program of the
// user starts and cleans the shared markers folder: a start before, during or after the kill,
// one that runs while the commit waits alive, one killed itself while completing the commit.
// The next start finds the old pair or the new one, byte for byte, and nothing else.
TEST_F(EtlWorkDocumentsTest, AKillAtAnyStepOfTheCommitLeavesTheOldPairOrTheNewOneWhateverStartsMeanwhile)
{
    using Step = CAtomicFile::Step;
    const QByteArray oldProject(4001, 'p'), newProject(3999, 'P'), oldDocument(6000, 'd'), newDocument(9000, 'D');
    // The steps in order, each with the pair a kill there leaves: the old one until the journal
    // is in place, the new one from then on.
    struct At {
        Step step;
        int occurrence;
        bool decided;
        const char* what;
    } steps[] = {
        {Step::BeforeRename, 1, false, "the project written into its copy"},
        {Step::CopiesOnDisk, 1, false, "both copies on disk"},
        {Step::JournalHalfWritten, 1, false, "the journal half written"},
        {Step::JournalWritten, 1, false, "the journal whole under its working name"},
        {Step::JournalInPlace, 1, true, "the journal in place"},
        {Step::BeforeRename, 2, true, "before the project's rename"},
        {Step::Renamed, 1, true, "the project renamed"},
        {Step::Unregistered, 1, true, "the project's marker removed"},
        {Step::BeforeRename, 3, true, "before the document's rename"},
        {Step::Renamed, 2, true, "the document renamed"},
        {Step::Unregistered, 2, true, "the document's marker removed"},
        {Step::JournalRemoved, 1, true, "the journal removed"},
    };
    enum class Meanwhile {
        Nothing,         ///< killed at the step; then the next start
        StartWhileAlive, ///< a start runs while the commit waits at the step, then it is killed
        StartThenGoOn,   ///< a start runs while the commit waits at the step, then it goes on
        DiesDuringStart, ///< killed while a start runs, once the start has looked at its entries
        StartKilled,     ///< killed at the step; the start after it is killed at its first rename
    };
    const std::pair<Meanwhile, const char*> modes[] = {
        {Meanwhile::Nothing, "nothing meanwhile"},
        {Meanwhile::StartWhileAlive, "a start while it waits, then killed"},
        {Meanwhile::StartThenGoOn, "a start while it waits, then on to the end"},
        {Meanwhile::DiesDuringStart, "killed during a start"},
        {Meanwhile::StartKilled, "the completing start killed"},
    };
    int startsKilled = 0;
    for (const At& at : steps) {
        for (const auto& [mode, modeName] : modes) {
            SCOPED_TRACE(std::string(at.what) + ", " + modeName);
            ASSERT_TRUE(SeaFileBytes::Put(m_project, oldProject) && SeaFileBytes::Put(m_document, oldDocument));
            const bool waits = mode != Meanwhile::Nothing && mode != Meanwhile::StartKilled;
            int reached[2], goOn[2];
            ASSERT_EQ(::pipe(reached), 0);
            ASSERT_EQ(::pipe(goOn), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(reached[0]);
                ::close(goOn[1]);
                CEtlWorkDocuments documents;
                const QString copy = documents.Acquire(m_document, nullptr);
                if (copy.isEmpty() || !SeaFileBytes::Put(copy, newDocument))
                    ::_exit(1);
                documents.MarkCommitted(m_document);
                int seen = 0;
                CAtomicFile::SetStepHook([&](Step step) {
                    if (step != at.step || ++seen != at.occurrence)
                        return;
                    if (!waits)
                        ::raise(SIGKILL);
                    // Says it is there and waits, to be killed or told to go on.
                    char c = 0;
                    if (::write(reached[1], "r", 1) != 1 || ::read(goOn[0], &c, 1) != 1)
                        ::_exit(4);
                });
                const QStringList failures = documents.CommitWithProject(
                    m_project, [&](const QString& path) { return CAtomicFile::Write(path, newProject); });
                ::_exit(failures.isEmpty() ? 0 : 2);
            }
            ::close(reached[1]);
            ::close(goOn[0]);
            int status = 0;
            bool reaped = false;
            auto reap = [&] {
                reaped = reaped || ::waitpid(child, &status, 0) == child;
            };
            char c = 0;
            if (waits && ::read(reached[0], &c, 1) == 1) {
                const std::map<QString, QByteArray> before = Snapshot();
                if (mode == Meanwhile::DiesDuringStart) {
                    CAtomicFile::SetStepHook([&](Step step) {
                        if (step == Step::OwnerJudged && !reaped && ::kill(child, SIGKILL) == 0)
                            reap();
                    });
                }
                CAtomicFile::RemoveStaleTemporaries(); // another program starts
                CAtomicFile::SetStepHook(nullptr);
                EXPECT_TRUE(Snapshot() == before) << "a start acted on a commit whose writer was running when it looked";
                if (mode == Meanwhile::StartThenGoOn)
                    EXPECT_EQ(::write(goOn[1], "g", 1), 1);
                else if (!reaped)
                    ::kill(child, SIGKILL); // also when the start found nothing of it left to look at
            } else {
                EXPECT_FALSE(waits) << "the commit never reached the step";
            }
            reap();
            ::close(reached[0]);
            ::close(goOn[1]);
            if (mode == Meanwhile::StartThenGoOn)
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            else
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            if (mode == Meanwhile::StartKilled) {
                const pid_t start = ::fork();
                ASSERT_GE(start, 0);
                if (start == 0) {
                    CAtomicFile::SetStepHook([](Step step) {
                        if (step == Step::Renamed)
                            ::raise(SIGKILL);
                    });
                    CAtomicFile::RemoveStaleTemporaries();
                    ::_exit(0);
                }
                int startStatus = 0;
                ::waitpid(start, &startStatus, 0);
                startsKilled += WIFSIGNALED(startStatus) ? 1 : 0;
            }

            CAtomicFile::RemoveStaleTemporaries(); // the next start
            const bool isNew = at.decided || mode == Meanwhile::StartThenGoOn;
            EXPECT_EQ(SeaFileBytes::Read(m_project), isNew ? newProject : oldProject);
            EXPECT_EQ(SeaFileBytes::Read(m_document), isNew ? newDocument : oldDocument);
            EXPECT_EQ(Files(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
            EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
                << QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        }
    }
    EXPECT_EQ(startsKilled, 5) << "a start completes every kill after the journal and before the last rename";
}

TEST_F(EtlWorkDocumentsTest, AProjectThatCannotBeWrittenLeavesEveryFileAsItWas)
{
    CEtlWorkDocuments documents;
    const QString copy = documents.Acquire(m_document, nullptr);
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(SeaFileBytes::Put(copy, "new document"));
    documents.MarkCommitted(m_document);
    const QStringList failures =
        documents.CommitWithProject(m_project, [](const QString&) { return QStringLiteral("disk full"); });
    EXPECT_EQ(failures, QStringList{QStringLiteral("disk full")});
    EXPECT_EQ(SeaFileBytes::Read(m_project), QByteArray("old project"));
    EXPECT_EQ(SeaFileBytes::Read(m_document), QByteArray("old document"));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo")}));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Whole: both new, a copy not marked committed removed.
    CEtlWorkDocuments again;
    ASSERT_TRUE(SeaFileBytes::Put(again.Acquire(m_document, nullptr), "new document"));
    again.MarkCommitted(m_document);
    const QString other = m_dir.filePath(QStringLiteral("other.revo"));
    ASSERT_TRUE(SeaFileBytes::Put(other, "other"));
    ASSERT_TRUE(SeaFileBytes::Put(again.Acquire(other, nullptr), "not committed"));
    EXPECT_TRUE(again.CommitWithProject(m_project, [](const QString& path) {
                         return CAtomicFile::Write(path, "new project");
                     }).isEmpty());
    EXPECT_EQ(SeaFileBytes::Read(m_project), QByteArray("new project"));
    EXPECT_EQ(SeaFileBytes::Read(m_document), QByteArray("new document"));
    EXPECT_EQ(SeaFileBytes::Read(other), QByteArray("other"));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("car.hlo"), QStringLiteral("car.revo"), QStringLiteral("other.revo")}));
    EXPECT_TRUE(QDir(m_markers.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
