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
        CAtomicFile::SetBeforeRenameHook(nullptr);
        CAtomicFile::SetMarkerFolder(QString());
    }
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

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
