// The design program as a server process: a client creates "Harlo2.Application", which starts
// `harlo --automation` as its child without any window, and reads a project through its
// document object over the session bus (CTest runs the tests under dbus-run-session).
#include "automation/CDispParams.h"
#include "automation/CDispatch.h"
#include "automation/COleException.h"
#include "core/CHarloDoc.h"
#include "core/tests/HarloDocTestFixtures.h"
#include "settings/CSettingsStore.h"

#include "SeaFileSizeLimit.h"
#include "SeaFileBytes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Serves twice: as the class name handed to CreateDispatch and as the key under which SetUp stores
// the path of the program to start. Both uses must agree or no server is found.
const QString kHarloClass = QStringLiteral("Harlo2.Application");

// Polls /proc for up to 300 rounds of 100 ms, about 30 seconds, until the process has no stat file
// or is a zombie. A zombie counts as gone because it has already ended and its entry only stays
// until its parent collects the exit status.
bool ProcessGone(long pid)
{
    for (int i = 0; i < 300; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        // The state letter follows the process name, which stands in parentheses and may hold
        // parentheses itself, so the last one is searched. In "812 (a) b) Z 1" the letter two
        // places after the last parenthesis is Z. Text without one gives -1 and simply leads to
        // another round.
        const qsizetype close = text.lastIndexOf(')');
        if (close > 0 && text.size() > close + 2 && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Gives each test a temporary folder that holds both its settings and its project files, with the
// built program registered there under the class name.
class HarloServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run the tests under dbus-run-session";
        // The root has to be set before the next line writes, so that the registration lands in
        // the temporary folder and not in the settings of the user running the tests.
        CSettingsStore::SetRootPath(m_dir.path());
        CSettingsStore(CDispatch::kProgramsKey).WriteString(kHarloClass, QStringLiteral(HARLO_PROGRAM));
        CDispatch::SetStartTimeout(60000);
    }
    // The root path is static and outlives the fixture, so it is reset before m_dir deletes the
    // folder it points to.
    void TearDown() override { CSettingsStore::SetRootPath(QString()); }

    // Writes the populated fixture project to car.hlo and returns its path. An empty message from
    // WriteProjectFile means success. The check is an EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    QString WriteProject()
    {
        const QString path = m_dir.filePath(QStringLiteral("car.hlo"));
        EXPECT_EQ(CHarloDoc::WriteProjectFile(path, *MakePopulatedProject()), QString());
        return path;
    }
    QTemporaryDir m_dir;
};

// Walks one server through its life: start, a failed open, a good open, an argument error, a
// damaged file, and the end. The order matters, since the damaged file must meet a project that is
// already open.
TEST_F(HarloServerTest, AClientOpensAProjectAndReadsItWithoutAnyWindow)
{
    CDispatch app;
    QString error;
    ASSERT_TRUE(app.CreateDispatch(kHarloClass, &error)) << qPrintable(error);
    // Read while the connection exists, because the released application can no longer be asked
    // for it when the end of the process is checked.
    const long pid = app.CallLong(QStringLiteral("GetProcessID"));
    EXPECT_GT(pid, 0);
    EXPECT_FALSE(app.GetBool(QStringLiteral("IsVisible")));
    EXPECT_EQ(app.CallLong(QStringLiteral("GetHwnd")), 0);
    EXPECT_TRUE(app.GetString(QStringLiteral("Version")).contains(QStringLiteral(" build(")));

    CDispParams missing(1);
    missing.SetString(0, m_dir.filePath(QStringLiteral("missing.hlo")));
    // A missing file is answered with false and leaves no document object, unlike the damaged file
    // below, which raises an error.
    EXPECT_FALSE(app.CallBool(QStringLiteral("OpenProjectFile"), &missing));
    EXPECT_TRUE(app.GetDispatch(QStringLiteral("ProjectFile")).GetIDispatch() == nullptr);

    CDispParams open(1);
    open.SetString(0, WriteProject());
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);
    // The expected counts and names below are those of MakePopulatedProject, so a change to that
    // fixture has to be followed here.
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelDataCount")), 2);
    CDispParams one = CDispParams::Longs({1});
    EXPECT_EQ(doc.CallString(QStringLiteral("ModelDataName"), &one), QStringLiteral("Default"));
    EXPECT_EQ(doc.GetLong(QStringLiteral("FreqCount")), 11);
    CDispParams kind = CDispParams::Longs({2});
    EXPECT_EQ(doc.CallLong(QStringLiteral("EnabledSystemCount"), &kind), 1);

    // An argument error comes back with its code and the argument's position.
    CDispParams bad = CDispParams::Longs({0, 3});
    try {
        doc.CallString(QStringLiteral("EnabledSystemName"), &bad);
        // Reached only if the call returns normally; without this line a call that raises nothing
        // would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 2);
        EXPECT_EQ(e.m_strDescription, QStringLiteral("The argument of the 1 joint is unjust."));
    }

    // A damaged file is refused with the reader's reason, and the open project stays open.
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.hlo"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    // QFile buffers its writes, so the file is closed before the server, another process, reads
    // it.
    file.close();
    CDispParams broken(1);
    broken.SetString(0, damaged);
    try {
        app.CallBool(QStringLiteral("OpenProjectFile"), &broken);
        ADD_FAILURE() << "the damaged file was opened";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.m_wCode, 4);
        EXPECT_TRUE(e.m_strDescription.contains(damaged)) << qPrintable(e.m_strDescription);
    }
    // Asked through the document object obtained before the failed open, which shows that this
    // object still answers for the same project.
    EXPECT_EQ(doc.GetLong(QStringLiteral("ModelDataCount")), 2);

    // Letting the application go ends the server.
    doc.ReleaseDispatch();
    app.ReleaseDispatch();
    EXPECT_TRUE(ProcessGone(pid));
}

// Tries four ways of saving under two kinds of failure, a file size limit and a path that runs
// through a plain file. Each must raise code 4 with the path and the system's reason and leave the
// project's bytes alone. A final SaveAs then has to succeed in the same server.
TEST_F(HarloServerTest, ASaveThatCannotWriteSaysWhyAndLeavesTheFile)
{
    // The project opened from a folder of its own, which later becomes a plain file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("project")));
    const QString project = m_dir.filePath(QStringLiteral("project/car.hlo"));
    ASSERT_TRUE(QFile::rename(WriteProject(), project));
    QByteArray saved;
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // These bytes are the reference for every later comparison, and their number sets the size
        // limit.
        saved = f.readAll();
    }
    const auto bytes = SeaFileBytes::Read;
    // Hidden files are listed too, so a temporary file left by a failed save shows up. Sorting by
    // name lets two listings be compared directly.
    auto files = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };

    CDispatch app;
    QString error;
    {
        // Writing past a size limit raises SIGXFSZ, which by default ends the process. An ignored
        // signal stays ignored across fork and exec, so the guard has to be in force while
        // CreateDispatch starts the server, and only then.
        CFileSizeSignalIgnored ignored; // a full disk fails the server's writes, not the server
        ASSERT_TRUE(app.CreateDispatch(kHarloClass, &error)) << qPrintable(error);
    }
    const long pid = app.CallLong(QStringLiteral("GetProcessID"));
    CDispParams open(1);
    open.SetString(0, project);
    ASSERT_TRUE(app.CallBool(QStringLiteral("OpenProjectFile"), &open));
    CDispatch doc = app.GetDispatch(QStringLiteral("ProjectFile"));
    ASSERT_NE(doc.GetIDispatch(), nullptr);

    /// The text of code 4 that a save must raise.
    auto failure = [](CDispatch& object, const char* member, const QString& path) {
        // Save is called without arguments and SaveAs with the path as its only one, so an empty
        // path decides the argument count as well.
        CDispParams args(path.isEmpty() ? 0 : 1);
        if (!path.isEmpty())
            args.SetString(0, path);
        try {
            object.CallBool(QLatin1String(member), &args);
            ADD_FAILURE() << member << " answered without an error";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, 4) << member;
            return e.m_strDescription;
        }
        return QString();
    };
    // One way of saving. The object pointers refer to the local app and doc, which therefore must
    // not be released until the last loop over the table has ended.
    struct Save {
        const char* what;
        CDispatch* object;
        const char* member;
        QString path; ///< empty: Save to the project's own file
    };
    const QString other = m_dir.filePath(QStringLiteral("project/other.hlo"));
    const std::vector<Save> saves = {
        {"the application's Save", &app, "Save", QString()},
        {"the project's Save", &doc, "Save", QString()},
        {"the application's SaveAs", &app, "SaveAs", other},
        {"the project's SaveAs", &doc, "SaveAs", other},
    };

    // A full disk: no file of the server may grow to half the project's size.
    const QStringList before = files(m_dir.filePath(QStringLiteral("project")));
    for (const Save& s : saves) {
        SCOPED_TRACE(s.what);
        QString text;
        {
            // The limit is put on the server's process, not on this one, and is lifted at the end
            // of the block, before the checks. With a project of 4000 bytes no file could grow
            // past 2000, so a complete save cannot fit.
            CServerFileSizeLimit full(pid_t(pid), rlim_t(saved.size() / 2));
            ASSERT_TRUE(full.IsSet());
            text = failure(*s.object, s.member, s.path);
        }
        EXPECT_TRUE(text.contains(s.path.isEmpty() ? project : s.path)) << qPrintable(text);
        // Part of the system's text for EFBIG, "File too large".
        EXPECT_TRUE(text.contains(QStringLiteral("too large"))) << qPrintable(text);
        EXPECT_EQ(bytes(project), saved);
        // The same listing as before means that neither other.hlo nor a partial file was left
        // behind.
        EXPECT_EQ(files(m_dir.filePath(QStringLiteral("project"))), before);
        // A failed SaveAs must not move the open document to the new path.
        EXPECT_EQ(doc.GetString(QStringLiteral("FilePathName")), project);
    }

    // A folder that cannot be written: the project's own folder is now a plain file.
    const QString moved = m_dir.filePath(QStringLiteral("moved"));
    // From here on the stored path project/car.hlo passes through a plain file, so opening
    // anything below it fails with ENOTDIR. This holds for root too, whom a folder's permission
    // bits would not stop.
    ASSERT_TRUE(QDir(m_dir.path()).rename(QStringLiteral("project"), QStringLiteral("moved")));
    {
        QFile plain(m_dir.filePath(QStringLiteral("project")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("a file, not a folder");
    }
    for (const Save& s : saves) {
        SCOPED_TRACE(s.what);
        const QString text = failure(*s.object, s.member, s.path);
        EXPECT_TRUE(text.contains(s.path.isEmpty() ? project : s.path)) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("Not a directory"))) << qPrintable(text);
    }
    EXPECT_EQ(bytes(moved + QStringLiteral("/car.hlo")), saved);

    // Where it can write, it saves.
    CDispParams copy(1);
    copy.SetString(0, m_dir.filePath(QStringLiteral("copy.hlo")));
    // Succeeding after eight failed saves shows that the server and its document survived them.
    EXPECT_TRUE(doc.CallBool(QStringLiteral("SaveAs"), &copy));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("copy.hlo"))).isFile());
    doc.ReleaseDispatch();
    app.ReleaseDispatch();
    EXPECT_TRUE(ProcessGone(pid));
}

} // namespace
