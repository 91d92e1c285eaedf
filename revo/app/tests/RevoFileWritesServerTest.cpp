// The model program's writers on a full or read-only disk, asked by a client of a real server:
// each raises code 4 naming the file and the system's reason, and leaves the files that were
// there as they were. The analytical model's file and its text are one change: a disk that takes
// the model file but not the text leaves the old pair. The disk is made full by a file size limit
// on the server; a folder that cannot be written is one whose parent is a plain file.
#include "RevoBusClients.h"

#include "automation/CDispatch.h"

#include "SeaFileSizeLimit.h"
#include "SeaRevoServer.h"
#include "SeaFileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace RevoBusClients;

class RevoFileWritesServerTest : public SeaRevoServer::Fixture {
protected:
    void SetUp() override
    {
        SeaRevoServer::Fixture::SetUp();
        if (HasFatalFailure())
            return;
        const QString document = m_dir.filePath(QStringLiteral("car.revo"));
        ASSERT_TRUE(SeaRevoServer::CopySampleDocument(document));
        ASSERT_TRUE(m_client.IsConnected());
        QString error;
        {
            CFileSizeSignalIgnored ignored; // a full disk fails the server's writes, not the server
            ASSERT_TRUE(m_server.Start(QStringLiteral(REVO_PROGRAM), m_client, QString(), {}, &error)) << qPrintable(error);
        }
        ASSERT_TRUE(Call(QStringLiteral("/Application"), "OpenProjectFile", {document}).toBool());
        m_doc = Call(QStringLiteral("/Application"), "ProjectFile", {}, DISPATCH_PROPERTYGET).toString();
        ASSERT_FALSE(m_doc.isEmpty());
        m_model = Call(m_doc, "ModelProject", {0}, DISPATCH_PROPERTYGET).toString();
        ASSERT_FALSE(m_model.isEmpty());
    }

    QVariant Call(const QString& path, const char* member, const QVariantList& args = {}, int flags = DISPATCH_METHOD)
    {
        return m_client.Call(m_server.Service(), path, QLatin1String(member), flags, args);
    }
    /// The text of a call that must raise code 4.
    QString Failure(const QString& path, const char* member, const QVariantList& args)
    {
        QString text;
        EXPECT_EQ(RaisedCode([&] { Call(path, member, args); }, &text), 4) << member << ": " << text.toStdString();
        return text;
    }
    /// The files of a folder, hidden ones (temporaries) included.
    static QStringList Files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    pid_t ServerPid() { return m_server.Process().Pid(); }

    Client m_client{QStringLiteral("file-writes")};
    Server m_server;
    QString m_doc;
    QString m_model;
};

TEST_F(RevoFileWritesServerTest, AnAnalyticalModelExportThatFillsTheDiskLeavesTheOldPair)
{
    // The sizes of the pair, from an export with room.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("roomy")));
    const QString roomy = m_dir.filePath(QStringLiteral("roomy/asea.ntf"));
    ASSERT_TRUE(Call(m_doc, "ExportASEAModel", {0, roomy}).toBool());
    const qint64 modelSize = QFileInfo(roomy).size();
    const qint64 textSize = QFileInfo(m_dir.filePath(QStringLiteral("roomy/asea.dat"))).size();
    // The model file goes first; a disk with room for it but not for the text is the case of a
    // half-new pair.
    ASSERT_GT(modelSize, 0);
    ASSERT_LT(modelSize, textSize) << "the model file must fit where its text does not";

    const QString folder = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString model = folder + QStringLiteral("/asea.ntf");
    const QString text = folder + QStringLiteral("/asea.dat");
    const QByteArray oldModel = "the model file exported before\r\n";
    const QByteArray oldText = "the model text exported before\r\n";
    ASSERT_TRUE(SeaFileBytes::Put(model, oldModel));
    ASSERT_TRUE(SeaFileBytes::Put(text, oldText));
    QString reason;
    {
        CServerFileSizeLimit nearlyFull(ServerPid(), rlim_t((modelSize + textSize) / 2));
        ASSERT_TRUE(nearlyFull.IsSet());
        reason = Failure(m_doc, "ExportASEAModel", {0, model});
    }
    EXPECT_TRUE(reason.startsWith(QStringLiteral("_ExportASEAModel: "))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(text)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("too large"))) << reason.toStdString();
    EXPECT_EQ(SeaFileBytes::Read(model), oldModel);
    EXPECT_EQ(SeaFileBytes::Read(text), oldText);
    EXPECT_EQ(Files(folder), (QStringList{QStringLiteral("asea.dat"), QStringLiteral("asea.ntf")}));

    // With room again both are replaced.
    ASSERT_TRUE(Call(m_doc, "ExportASEAModel", {0, model}).toBool());
    EXPECT_EQ(QFileInfo(model).size(), modelSize);
    EXPECT_TRUE(SeaFileBytes::Read(text).contains("[ASEA]"));
    EXPECT_EQ(Files(folder), (QStringList{QStringLiteral("asea.dat"), QStringLiteral("asea.ntf")}));
}

TEST_F(RevoFileWritesServerTest, ExportsThatCannotWriteSayWhyAndLeaveTheOldFile)
{
    // The junction adjustment needs a magnification to write.
    const QString asea = Call(m_model, "ASEAData", {}, DISPATCH_PROPERTYGET).toString();
    ASSERT_FALSE(asea.isEmpty());
    ASSERT_FALSE(Call(asea, "AddClfMagData", {QStringLiteral("Dash upper"), QStringLiteral("Cabin front")}).toString().isEmpty());
    struct Export {
        const char* member;
        QString object;
        QString file;
        std::function<QVariantList(const QString&)> args;
    };
    const std::vector<Export> exports = {
        {"ExportHSEAModel", m_doc, QStringLiteral("hybrid.txt"), [](const QString& p) { return QVariantList{0, p}; }},
        {"ExportJunctionAdjustment", m_doc, QStringLiteral("junctions.xml"),
         [](const QString& p) { return QVariantList{0, p}; }},
        {"ExportSubsystemTrimData", m_model, QStringLiteral("trims.dat"),
         [](const QString& p) { return QVariantList{p, QStringList{QStringLiteral("Roof front")}}; }},
    };
    // Each writes with room; the smallest file sets how full the disk must be.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("roomy")));
    qint64 smallest = std::numeric_limits<qint64>::max();
    for (const Export& e : exports) {
        const QString path = m_dir.filePath(QStringLiteral("roomy/") + e.file);
        ASSERT_TRUE(Call(e.object, e.member, e.args(path)).toBool()) << e.member;
        smallest = std::min(smallest, QFileInfo(path).size());
    }
    ASSERT_GT(smallest, 1);

    const QString folder = m_dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString plain = m_dir.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(SeaFileBytes::Put(plain, "a file, not a folder"));
    for (const Export& e : exports) {
        SCOPED_TRACE(e.member);
        const QString prefix = QStringLiteral("_%1: ").arg(QLatin1String(e.member));
        const QString path = folder + QLatin1Char('/') + e.file;
        ASSERT_TRUE(SeaFileBytes::Put(path, "written before\n"));
        const QStringList before = Files(folder);

        QString text;
        {
            CServerFileSizeLimit full(ServerPid(), rlim_t(smallest / 2));
            ASSERT_TRUE(full.IsSet());
            text = Failure(e.object, e.member, e.args(path));
        }
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("too large"))) << text.toStdString();
        EXPECT_EQ(SeaFileBytes::Read(path), QByteArray("written before\n"));
        EXPECT_EQ(Files(folder), before);

        // A folder that cannot be made: the reason is the system's.
        const QString nowhere = plain + QLatin1Char('/') + e.file;
        text = Failure(e.object, e.member, e.args(nowhere));
        EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
        EXPECT_TRUE(text.contains(nowhere)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Not a directory"))) << text.toStdString();
    }
    EXPECT_EQ(SeaFileBytes::Read(plain), QByteArray("a file, not a folder"));
}

TEST_F(RevoFileWritesServerTest, TheMatrixCheckRefusesARelativeReportPathBeforeItCorrects)
{
    const QString hybrid = Call(m_model, "HSEAData", {}, DISPATCH_PROPERTYGET).toString();
    ASSERT_FALSE(hybrid.isEmpty());
    // A total loss factor far below the coupling losses of the plate: a fault to correct.
    const QString dash = QStringLiteral("Dash upper-F");
    const int band = 5;
    const double total = Call(hybrid, "GetTDlf", {dash, band}).toDouble();
    ASSERT_GT(total, 0.0);
    Call(hybrid, "SetTDlf", {dash, band, total * 1e-6});

    // A relative report would land in the server's working folder: refused, nothing corrected.
    const QString relative = QStringLiteral("eta-check-%1.txt").arg(ServerPid());
    EXPECT_FALSE(Call(hybrid, "CorrectEtaMatrix2", {relative}).toBool());
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(relative)));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1/cwd/%2").arg(ServerPid()).arg(relative)));

    // The fault is still there for a report the client can find.
    const QString report = m_dir.filePath(QStringLiteral("eta-check.txt"));
    EXPECT_TRUE(Call(hybrid, "CorrectEtaMatrix2", {report}).toBool());
    EXPECT_TRUE(SeaFileBytes::Read(report).contains(dash.toUtf8() + '\t'));
}

} // namespace
