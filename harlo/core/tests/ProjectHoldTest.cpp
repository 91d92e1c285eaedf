// The design program's document holds its file while it is open: a second program that opens it
// reads it but never writes it under its name (saves and calculations are refused, naming the
// holder), and Save As gives it a file of its own.
#include "HarloDocTestFixtures.h"

#include "ElementTestFixtures.h"

#include "archive/CProjectLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ProjectHold, AProjectHeldByAnotherProgramOpensReadOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("car.hlo"));
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *MakePopulatedProject()).isEmpty());
    const QByteArray before = Bytes(path);

    // Another program (a calculation) holds the project.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        CProjectLock lock;
        (void)::write(ready[1], lock.TryHold(path, nullptr) ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    const QString pid = QStringLiteral("(process id %1)").arg(other);

    FakeHost host;
    RecordingUi ui;
    CHarloDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.IsReadOnly());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(pid) && ui.messages[0].contains(QStringLiteral("read-only")))
        << ui.messages[0].toStdString();

    // Its saves and calculations under its name are refused, naming the holder, also once the
    // holder has ended: what it read may be older than what the holder left.
    doc.SetModifiedFlag();
    for (const bool otherEnded : {false, true}) {
        if (otherEnded) {
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
        }
        ui.messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains(pid)) << ui.messages[0].toStdString();
        EXPECT_EQ(doc.GetLastSaveError(), ui.messages[0]);
        EXPECT_FALSE(doc.WriteRefusal().isEmpty());
        EXPECT_EQ(Bytes(path), before);
    }

    // Save As gives it a file of its own, which it holds from then on.
    const QString copy = dir.filePath(QStringLiteral("car-2.hlo"));
    EXPECT_TRUE(doc.DoSave(copy));
    EXPECT_FALSE(doc.IsReadOnly());
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_TRUE(doc.WriteRefusal().isEmpty());
    CProjectLock probe;
    QString holder;
    EXPECT_FALSE(probe.TryHold(copy, &holder));
    EXPECT_TRUE(holder.endsWith(QStringLiteral("(process id %1)").arg(::getpid()))) << holder.toStdString();
}

TEST(ProjectHold, TheFirstDocumentToOpenAProjectIsItsOneWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("car.hlo"));
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *MakePopulatedProject()).isEmpty());
    FakeHost host;
    RecordingUi ui;
    CHarloDoc first(&host);
    ASSERT_TRUE(first.OnOpenDocument(path));
    EXPECT_TRUE(ui.messages.isEmpty());
    {
        CHarloDoc second(&host);
        ASSERT_TRUE(second.OnOpenDocument(path));
        EXPECT_TRUE(second.IsReadOnly());
        EXPECT_FALSE(second.DoFileSave());
    }
    EXPECT_TRUE(first.DoFileSave());
    // A file that cannot be read keeps the open project and its hold.
    const QString bad = dir.filePath(QStringLiteral("bad.hlo"));
    ASSERT_TRUE(QFile(bad).open(QIODevice::WriteOnly));
    EXPECT_FALSE(first.OnOpenDocument(bad));
    CProjectLock probe;
    EXPECT_FALSE(probe.TryHold(path, nullptr));
    first.OnCloseDocument();
    EXPECT_TRUE(probe.TryHold(path, nullptr));
    probe.Release();

    CHarloDoc third(&host);
    ASSERT_TRUE(third.OnOpenDocument(path));
    EXPECT_FALSE(third.IsReadOnly());
}
