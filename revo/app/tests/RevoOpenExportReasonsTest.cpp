// OpenProjectFile and ExportASEAModel tell a client why they failed, naming the file, and take a
// path with "." or ".." parts as the path it stands for; the reopens answer as the open does.
#include "RevoInProcessFixture.h"

#include "automation/COleException.h"
#include "model/CHSEAModelData.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class RevoOpenExportReasonsTest : public RevoInProcessFixture {
protected:
    /// The error text of a call that must raise code 4; empty (and a test failure) when it did not.
    QString ReasonOf(const QString& path, const char* member, const QVariantList& args)
    {
        try {
            const QVariant answer = Call(path, member, DISPATCH_METHOD, args);
            ADD_FAILURE() << member << " answered " << answer.toString().toStdString() << " without a reason";
        } catch (const COleDispatchException& e) {
            EXPECT_EQ(e.m_wCode, 4) << member;
            return e.m_strDescription;
        }
        return QString();
    }
};

TEST_F(RevoOpenExportReasonsTest, FailuresSayWhyAndNamedPartsAreResolvedFirst)
{
    // A file that is no document: the reason names it, the open document stays.
    const QString junk = m_dir.filePath(QStringLiteral("junk.revo"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    const QString before = Call(m_docPath, "FilePathName", DISPATCH_PROPERTYGET).toString();
    QString text = ReasonOf(m_appPath, "OpenProjectFile", {junk});
    EXPECT_TRUE(text.startsWith(QStringLiteral("_OpenProjectFile: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(junk)) << text.toStdString();
    EXPECT_EQ(Call(m_docPath, "FilePathName", DISPATCH_PROPERTYGET).toString(), before);

    // An export into a folder that does not exist says so, naming the file; nothing is written.
    const QString gone = m_dir.filePath(QStringLiteral("gone/model.ntf"));
    text = ReasonOf(m_docPath, "ExportASEAModel", {0, gone});
    EXPECT_TRUE(text.startsWith(QStringLiteral("_ExportASEAModel: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(m_dir.filePath(QStringLiteral("gone")))) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("gone"))));

    // "." and ".." parts stand for what they name, whether or not the folders they pass exist.
    const QString exported = m_dir.filePath(QStringLiteral("model.ntf"));
    EXPECT_TRUE(Call(m_docPath, "ExportASEAModel", DISPATCH_METHOD, {0, m_dir.filePath(QStringLiteral("none/./../model.ntf"))}).toBool());
    EXPECT_TRUE(QFileInfo(exported).isFile());
    // A path that names a folder once resolved is no file to write.
    EXPECT_FALSE(Call(m_docPath, "ExportASEAModel", DISPATCH_METHOD, {0, m_dir.filePath(QStringLiteral("model.ntf/.."))}).toBool());
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    EXPECT_TRUE(Call(m_appPath, "OpenProjectFile", DISPATCH_METHOD, {m_dir.filePath(QStringLiteral("none/../car.revo"))}).toBool());
    EXPECT_EQ(Call(m_docPath, "FilePathName", DISPATCH_PROPERTYGET).toString(), document);
}

TEST_F(RevoOpenExportReasonsTest, OpenProjectDocumentOpensAsOpenProjectFileAndGivesTheDocument)
{
    const QString junk = m_dir.filePath(QStringLiteral("junk.revo"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    // The same reason for a file that is no document, and nothing for a path that names no file.
    EXPECT_EQ(ReasonOf(m_appPath, "OpenProjectDocument", {junk}), ReasonOf(m_appPath, "OpenProjectFile", {junk}));
    EXPECT_FALSE(Call(m_appPath, "OpenProjectFile", DISPATCH_METHOD, {m_dir.filePath(QStringLiteral("none.revo"))}).toBool());
    EXPECT_FALSE(Call(m_appPath, "OpenProjectDocument", DISPATCH_METHOD, {m_dir.filePath(QStringLiteral("none.revo"))}).isValid());

    // A document: opened, and its object is the one ProjectFile gives.
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    Call(m_appPath, "CloseProjectFile", DISPATCH_METHOD);
    const QString opened = Path(Call(m_appPath, "OpenProjectDocument", DISPATCH_METHOD, {document}));
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened, Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET)));
    EXPECT_EQ(Call(opened, "FilePathName", DISPATCH_PROPERTYGET).toString(), document);
}

TEST_F(RevoOpenExportReasonsTest, ReopenProjectDocumentClosesAndOpensAsTheTwoCallsButOnlyForAFileItRead)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    const QString junk = m_dir.filePath(QStringLiteral("junk.revo"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    // An unsaved copy goes with the close: the document comes back as its file holds it.
    const int count = Call(m_docPath, "ModelProjectCount", DISPATCH_PROPERTYGET).toInt();
    ASSERT_FALSE(Path(Call(m_docPath, "CopyModelProject", DISPATCH_METHOD, {0, QStringLiteral("Copy"), false})).isEmpty());
    const QString reopened = Path(Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {document}));
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_EQ(reopened, Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET)));
    EXPECT_EQ(Call(reopened, "FilePathName", DISPATCH_PROPERTYGET).toString(), document);
    EXPECT_EQ(Call(reopened, "ModelProjectCount", DISPATCH_PROPERTYGET).toInt(), count);

    // A path that fails answers as OpenProjectDocument answers it, and the open document stays.
    const struct {
        const char* what;
        QString path;
        bool raises;
    } cases[] = {
        {"no file", m_dir.filePath(QStringLiteral("none.revo")), false},
        {"no document", junk, true},
        {"empty path", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString expected;
        if (c.raises)
            expected = ReasonOf(m_appPath, "OpenProjectDocument", {c.path});
        else
            EXPECT_FALSE(Call(m_appPath, "OpenProjectDocument", DISPATCH_METHOD, {c.path}).isValid());

        if (c.raises)
            EXPECT_EQ(ReasonOf(m_appPath, "ReopenProjectDocument", {c.path}), expected);
        else
            EXPECT_FALSE(Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {c.path}).isValid());
        EXPECT_EQ(Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET)), reopened);
        EXPECT_EQ(Call(reopened, "FilePathName", DISPATCH_PROPERTYGET).toString(), document);
    }
}

TEST_F(RevoOpenExportReasonsTest, ReopenModelProjectGivesTheDocumentItsModelProjectAndTheOutline)
{
    const QString document = m_dir.filePath(QStringLiteral("car.revo"));
    const QString junk = m_dir.filePath(QStringLiteral("junk.revo"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a document");
    }
    // Hybrid data saved with the document, which the sample's models come without.
    new CHSEAModelData(Base()->GetASEADataBase(), Base());
    ASSERT_TRUE(Call(m_docPath, "Save", DISPATCH_METHOD).toBool());
    // What the single calls answer after the reopen.
    const QString single = Path(Call(m_appPath, "ReopenProjectDocument", DISPATCH_METHOD, {document}));
    ASSERT_FALSE(single.isEmpty());
    const QString model = Path(Call(single, "ModelProject", DISPATCH_PROPERTYGET, {0}));
    ASSERT_FALSE(model.isEmpty());
    const QStringList outline = Call(model, "GetTrimOutline", DISPATCH_METHOD).toStringList();
    ASSERT_GT(outline.size(), 10);

    const QVariantList parts = Call(m_appPath, "ReopenModelProject", DISPATCH_METHOD, {document, 0}).toList();
    ASSERT_EQ(parts.size(), 4);
    const QString reopened = Path(parts[0]);
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_EQ(reopened, Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET)));
    EXPECT_EQ(Path(parts[1]), Path(Call(reopened, "ModelProject", DISPATCH_PROPERTYGET, {0})));
    EXPECT_EQ(parts[2].toStringList(), outline);
    ASSERT_FALSE(Path(parts[3]).isEmpty());
    EXPECT_EQ(Path(parts[3]), Path(Call(Path(parts[1]), "HSEAData", DISPATCH_PROPERTYGET)));

    // No such model project: the document alone.
    for (const int index : {-1, 1}) {
        SCOPED_TRACE(index);
        const QVariantList alone = Call(m_appPath, "ReopenModelProject", DISPATCH_METHOD, {document, index}).toList();
        ASSERT_EQ(alone.size(), 4);
        EXPECT_FALSE(Path(alone[0]).isEmpty());
        EXPECT_TRUE(Path(alone[1]).isEmpty());
        EXPECT_FALSE(alone[2].isValid());
        EXPECT_TRUE(Path(alone[3]).isEmpty());
    }
    // No document: nothing, or the reason ReopenProjectDocument gives; the open document stays.
    const QString open = Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET));
    ASSERT_FALSE(open.isEmpty());
    const QVariantList none =
        Call(m_appPath, "ReopenModelProject", DISPATCH_METHOD, {m_dir.filePath(QStringLiteral("none.revo")), 0}).toList();
    ASSERT_EQ(none.size(), 4);
    EXPECT_TRUE(Path(none[0]).isEmpty());
    EXPECT_TRUE(Path(none[1]).isEmpty());
    const QString expected = ReasonOf(m_appPath, "ReopenProjectDocument", {junk});
    EXPECT_EQ(ReasonOf(m_appPath, "ReopenModelProject", {junk, 0}), expected);
    EXPECT_EQ(Path(Call(m_appPath, "ProjectFile", DISPATCH_PROPERTYGET)), open);
}

} // namespace
