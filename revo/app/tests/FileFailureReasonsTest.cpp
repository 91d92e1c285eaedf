// What a client learns when a member that reads or writes a file fails: the program's reason,
// naming the file (and, for a text, the line), and the files as they were.
#include "RevoInProcessFixture.h"
#include "SeaFileSizeLimit.h"

#include "automation/COleException.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <tuple>

namespace {

class FileFailureReasonsTest : public RevoInProcessFixture {
protected:
    /// The error text of a call that must fail; empty (and a test failure) when it did not.
    QString Failure(const QString& path, const char* member, const QVariantList& args)
    {
        try {
            const QVariant answer = Call(path, member, DISPATCH_METHOD, args);
            ADD_FAILURE() << member << " answered " << answer.toString().toStdString();
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, 4) << member;
            return e.m_strDescription;
        }
        return QString();
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool WriteAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

TEST_F(FileFailureReasonsTest, ARefusedInputPowerFileSaysWhyWithFileLineAndField)
{
    const QString root = qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT));
    const QByteArray good = ReadAll(root + QStringLiteral("/examples/sample-car-input.txt"));
    ASSERT_FALSE(good.isEmpty());
    const QByteArray value = "5.00000000e-01";
    const int first = good.indexOf(value);
    ASSERT_GT(first, 0);
    const int valueLine = int(good.left(first).count('\n')) + 1;
    const int valueField = int(good.mid(good.lastIndexOf('\n', first) + 1, first - good.lastIndexOf('\n', first) - 1).count('\t')) + 1;
    auto with = [&](const QByteArray& replacement) {
        QByteArray bytes = good;
        bytes.replace(first, value.size(), replacement);
        return bytes;
    };

    const struct {
        const char* what;
        QByteArray bytes;
        QString says; ///< beside the file's path
    } cases[] = {
        {"cut inside a value line", good.left(first + 4), QStringLiteral("line %1").arg(valueLine)},
        {"negative power", with("-5.00000000e-01"), QStringLiteral("line %1, field %2").arg(valueLine).arg(valueField)},
        {"power beyond any source", with("1e308"), QStringLiteral("line %1, field %2").arg(valueLine).arg(valueField)},
    };
    const int children = Base()->GetChildCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = m_dir.filePath(QStringLiteral("powers.txt"));
        ASSERT_TRUE(WriteAll(path, c.bytes));
        const QString text = Failure(m_docPath, "ImportInputPowerFile", {path, 0, false});
        EXPECT_TRUE(text.startsWith(QStringLiteral("_ImportInputPowerFile: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.says)) << text.toStdString();
        EXPECT_EQ(Base()->GetChildCount(), children);
    }
    // The whole file is taken, and its powers stand as written.
    const QString path = m_dir.filePath(QStringLiteral("powers.txt"));
    ASSERT_TRUE(WriteAll(path, good));
    EXPECT_EQ(Call(m_docPath, "ImportInputPowerFile", DISPATCH_METHOD, {path, 0, false}).toString(), QStringLiteral("powers"));
}

TEST_F(FileFailureReasonsTest, AFailedSaveOrExportSaysWhyAndLeavesTheFilesAsTheyWere)
{
    const QString saved = m_dir.filePath(QStringLiteral("saved.revo"));
    ASSERT_TRUE(Call(m_docPath, "SaveAs", DISPATCH_METHOD, {saved}).toBool());
    const QByteArray before = ReadAll(saved);
    ASSERT_FALSE(before.isEmpty());
    const QString analytical = Base()->GetASEAData()->GetName();

    // A full disk: the reason is the system's, the old document and the folder stay as they were.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    QString text;
    {
        CFileSizeLimit full(1024);
        text = Failure(m_docPath, "SaveAs", {saved});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_SaveAs: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(saved)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("too large"))) << text.toStdString();
    EXPECT_EQ(ReadAll(saved), before);
    {
        CFileSizeLimit full(1024);
        text = Failure(m_docPath, "Save", {});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_Save: "))) << text.toStdString();
    EXPECT_EQ(ReadAll(saved), before);
    {
        CFileSizeLimit full(16);
        text = Failure(m_model, "ExportData", {m_dir.filePath(QStringLiteral("a.txt")), analytical});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_ExportData: "))) << text.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);

    // A folder that does not exist: the document, a text and a workbook each say so.
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    for (const auto& [object, member, args] : {
             std::tuple{m_docPath, "SaveAs", QVariantList{gone + QStringLiteral("/a.revo")}},
             std::tuple{m_model, "ExportData", QVariantList{gone + QStringLiteral("/a.txt"), analytical}},
             std::tuple{m_model, "ExportData", QVariantList{gone + QStringLiteral("/a.xlsx"), analytical}},
         }) {
        text = Failure(object, member, args);
        EXPECT_TRUE(text.contains(args[0].toString())) << text.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

} // namespace
