// What a client learns when a member that reads or writes a file fails: the program's reason,
// naming the file (and, for a text, the line), and the files as they were.
#include "RevoInProcessFixture.h"
#include "SeaFileSizeLimit.h"
#include "SeaReadOnlyFolder.h"

#include "automation/COleException.h"
#include "model/CASEAModelData.h"
#include "model/CHSEAGeneralData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Turns a call that ought to fail into its error text and gives the tests raw access to file
// bytes. A test makes a file or a condition that must be refused, collects the reason through
// Failure, and then compares bytes, folder listings and child counts with those taken before.
class FileFailureReasonsTest : public RevoInProcessFixture {
protected:
    /// The error text of a call that must fail; empty (and a test failure) when it did not.
    QString Failure(const QString& path, const char* member, const QVariantList& args)
    {
        // Only a dispatch exception counts as the expected failure. An exception of an unrelated
        // type leaves this helper and fails the test by itself.
        try {
            const QVariant answer = Call(path, member, DISPATCH_METHOD, args);
            ADD_FAILURE() << member << " answered " << answer.toString().toStdString();
        } catch (const COleDispatchException& e) {
            // File failures share code 4, so the cases differ in their text alone. The check is
            // not fatal, so the text still reaches the caller when the code is wrong.
            EXPECT_EQ(e.m_wCode, 4) << member;
            return e.m_strDescription;
        }
        // Reached only after the failure has been recorded. The empty text then makes the caller's
        // startsWith and contains checks fail too, instead of passing by accident.
        return QString();
    }
    // An unreadable file and an empty one give the same empty array. A test that uses the bytes as
    // its reference therefore asserts first that they are not empty.
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Opening for writing truncates, so one path can be filled again for the next case. The QFile
    // closes on return, which puts the bytes on disk before the program opens the file.
    static bool WriteAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

// Damages one good sample in several ways at known byte offsets. The expected line and field are
// computed from the same offsets, so they follow the sample if its layout changes.
TEST_F(FileFailureReasonsTest, ARefusedInputPowerFileSaysWhyWithFileLineAndField)
{
    const QString root = qEnvironmentVariable("SEA_SOURCE_DIR", QStringLiteral(SEA_SOURCE_DIR_DEFAULT));
    const QByteArray good = ReadAll(root + QStringLiteral("/examples/sample-car-input.txt"));
    ASSERT_FALSE(good.isEmpty());
    const QByteArray value = "5.00000000e-01";
    // indexOf gives -1 when the value is absent. The assertion stops the test there, before the
    // offset is used to cut and replace.
    const int first = good.indexOf(value);
    ASSERT_GT(first, 0);
    const int valueLine = int(good.left(first).count('\n')) + 1;
    // Counts the tabs between the start of the line and the value. With the previous line end at
    // 40 and the value at 52, the piece is the 11 bytes from 41, and one tab in it means field 2.
    // On the first line lastIndexOf gives -1, and the piece starts at 0.
    const int valueField = int(good.mid(good.lastIndexOf('\n', first) + 1, first - good.lastIndexOf('\n', first) - 1).count('\t')) + 1;
    // Replaces by position, so only the first occurrence changes and the offsets before it stay
    // valid. The new text may differ in length: 1e308 has 5 characters where the value has 14.
    auto with = [&](const QByteArray& replacement) {
        QByteArray bytes = good;
        bytes.replace(first, value.size(), replacement);
        return bytes;
    };

    // The cut to "5." matters most: it still reads as a number, ten times the 0.5 that was
    // written, so checking the number alone would not notice the loss. The first case keeps "5.00"
    // of its value.
    const struct {
        const char* what;
        QByteArray bytes;
        QString says; ///< beside the file's path
    } cases[] = {
        // The file carries the program's stamp: cut, it is refused whatever its last line holds.
        {"cut inside a value line", good.left(first + 4), QStringLiteral("ends inside its last line")},
        {"without its last character", good.chopped(1), QStringLiteral("ends inside its last line")},
        {"its last value cut to 5.", good.left(good.lastIndexOf("5.00000000e-01") + 2),
         QStringLiteral("if you edited it by hand, end its last line with a line end")},
        {"negative power", with("-5.00000000e-01"), QStringLiteral("line %1, field %2").arg(valueLine).arg(valueField)},
        {"power beyond any source", with("1e308"), QStringLiteral("line %1, field %2").arg(valueLine).arg(valueField)},
    };
    // Taken once before the loop, since no refusal may add an element and the number has to hold
    // through the whole series.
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
    // The path that was refused a moment ago is now accepted, so the refusals hung on the bytes
    // and not on the name. The answer is the file name without its extension.
    ASSERT_TRUE(WriteAll(path, good));
    EXPECT_EQ(Call(m_docPath, "ImportInputPowerFile", DISPATCH_METHOD, {path, 0, false}).toString(), QStringLiteral("powers"));
}

// Tries the writing members first under a file size limit, then with a folder that is not there.
// After both, the saved document and the folder listing must be what they were.
TEST_F(FileFailureReasonsTest, AFailedSaveOrExportSaysWhyAndLeavesTheFilesAsTheyWere)
{
    const QString saved = m_dir.filePath(QStringLiteral("saved.revo"));
    // Gives the document a path in the test folder. The later Save takes no argument and writes to
    // this same file.
    ASSERT_TRUE(Call(m_docPath, "SaveAs", DISPATCH_METHOD, {saved}).toBool());
    const QByteArray before = ReadAll(saved);
    ASSERT_FALSE(before.isEmpty());
    const QString analytical = Base()->GetASEAData()->GetName();

    // A full disk: the reason is the system's, the old document and the folder stay as they were.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Declared outside the block so that the text outlives the size limit. The checks then run,
    // and read files, without it.
    QString text;
    {
        CFileSizeLimit full(1024);
        text = Failure(m_docPath, "SaveAs", {saved});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_SaveAs: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(saved)) << text.toStdString();
    // Part of the system's own message for a write past the size limit, "File too large".
    EXPECT_TRUE(text.contains(QStringLiteral("too large"))) << text.toStdString();
    EXPECT_EQ(ReadAll(saved), before);
    {
        CFileSizeLimit full(1024);
        text = Failure(m_docPath, "Save", {});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_Save: "))) << text.toStdString();
    EXPECT_EQ(ReadAll(saved), before);
    {
        // With 16 bytes allowed, even a very short text cannot be completed.
        CFileSizeLimit full(16);
        text = Failure(m_model, "ExportData", {m_dir.filePath(QStringLiteral("a.txt")), analytical});
    }
    EXPECT_TRUE(text.startsWith(QStringLiteral("_ExportData: "))) << text.toStdString();
    // Hidden files are listed as well, so a temporary file left under a dotted name would show.
    // The listing comes sorted by name, which lets two of them be compared directly.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);

    // A folder that does not exist: the document, a text and a workbook each say so.
    const QString gone = m_dir.filePath(QStringLiteral("gone"));
    // The braced list needs its three tuples to be of one type, which is why the arguments are
    // spelled out as QVariantList.
    for (const auto& [object, member, args] : {
             std::tuple{m_docPath, "SaveAs", QVariantList{gone + QStringLiteral("/a.revo")}},
             std::tuple{m_model, "ExportData", QVariantList{gone + QStringLiteral("/a.txt"), analytical}},
             std::tuple{m_model, "ExportData", QVariantList{gone + QStringLiteral("/a.xlsx"), analytical}},
         }) {
        text = Failure(object, member, args);
        EXPECT_TRUE(text.contains(args[0].toString())) << text.toStdString();
    }
    // A refused write must not create the missing folder on its way.
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

// Exports one set as text and as workbook, derives damaged files from them, and imports the whole
// ones at the end to show that only the damage was refused.
TEST_F(FileFailureReasonsTest, ARefusedDataFileOrWorkbookSaysWhy)
{
    const QString text = m_dir.filePath(QStringLiteral("p1.txt"));
    const QString book = m_dir.filePath(QStringLiteral("p1.xlsx"));
    ASSERT_TRUE(Call(m_model, "ExportData", DISPATCH_METHOD, {text, QStringLiteral("P1")}).toBool());
    ASSERT_TRUE(Call(m_model, "ExportData", DISPATCH_METHOD, {book, QStringLiteral("P1")}).toBool());
    const QString cut = m_dir.filePath(QStringLiteral("cut.txt"));
    // Three bytes reach into the last line itself even when it ends in the two bytes CR LF.
    ASSERT_TRUE(WriteAll(cut, ReadAll(text).chopped(3)));
    const QString notBook = m_dir.filePath(QStringLiteral("text.xlsx"));
    // Plain text under a workbook's extension. The expected message is the one for workbooks, so
    // the name and not the content decides how the file is read.
    ASSERT_TRUE(WriteAll(notBook, "#@ a text, not a workbook\r\n"));

    const struct {
        const char* what;
        QString file;
        const char* says;
    } cases[] = {
        {"missing text", m_dir.filePath(QStringLiteral("none.txt")), "No such file"},
        {"missing workbook", m_dir.filePath(QStringLiteral("none.xlsx")), "Failed to open the Excel file"},
        {"no workbook", notBook, "Failed to open the Excel file"},
        {"cut text", cut, "the file ends inside its last line"},
    };
    // Listed after the damaged files are written, so these belong to the expected state.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    const int children = Base()->GetChildCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = Failure(m_model, "ImportData", {c.file});
        EXPECT_TRUE(why.startsWith(QStringLiteral("_ImportData: "))) << why.toStdString();
        EXPECT_TRUE(why.contains(c.file)) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.says))) << why.toStdString();
        EXPECT_EQ(Base()->GetChildCount(), children);
    }
    // A full disk while the sheet's text is written.
    QString why;
    {
        // Importing a workbook first writes its sheet as text, so an import can also run out of
        // space.
        CFileSizeLimit full(16);
        why = Failure(m_model, "ImportData", {book});
    }
    // The reason names the workbook the client passed, not the text written in between.
    EXPECT_TRUE(why.contains(book)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("too large"))) << why.toStdString();
    EXPECT_EQ(Base()->GetChildCount(), children);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);

    // Whole, both are read, and the workbook's reading leaves no text beside it.
    EXPECT_FALSE(Path(Call(m_model, "ImportData", DISPATCH_METHOD, {text})).isEmpty());
    EXPECT_FALSE(Path(Call(m_model, "ImportData", DISPATCH_METHOD, {book})).isEmpty());
    // One new child for each of the two whole files, and none from the refused ones.
    EXPECT_EQ(Base()->GetChildCount(), children + 2);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

// The sheet's text cannot be written beside a workbook on such media, so the import has to put it
// elsewhere.
TEST_F(FileFailureReasonsTest, AWorkbookOnReadOnlyMediaIsImported)
{
    CReadOnlyFolder media;
    if (!media.IsValid())
        GTEST_SKIP() << media.WhyNot().toStdString();
    const QString book = m_dir.filePath(QStringLiteral("p1.xlsx"));
    ASSERT_TRUE(Call(m_model, "ExportData", DISPATCH_METHOD, {book, QStringLiteral("P1")}).toBool());
    // The workbook must be in place before the folder becomes read-only, as nothing can be added
    // afterwards.
    ASSERT_TRUE(media.Put(book, QStringLiteral("p1.xlsx")));
    media.MakeReadOnly();
    const int children = Base()->GetChildCount();
    EXPECT_FALSE(Path(Call(m_model, "ImportData", DISPATCH_METHOD, {media.Path(QStringLiteral("p1.xlsx"))})).isEmpty());
    EXPECT_EQ(Base()->GetChildCount(), children + 1);
    EXPECT_EQ(media.Files(), QStringList{QStringLiteral("p1.xlsx")});
}

TEST_F(FileFailureReasonsTest, AWorkbookExportOnAFullDiskGivesTheSystemsReason)
{
    // A disk with room for the sheet's text but not for the workbook.
    const QString roomyText = m_dir.filePath(QStringLiteral("p1.txt"));
    const QString roomyBook = m_dir.filePath(QStringLiteral("roomy.xlsx"));
    ASSERT_TRUE(Call(m_model, "ExportData", DISPATCH_METHOD, {roomyText, QStringLiteral("P1")}).toBool());
    ASSERT_TRUE(Call(m_model, "ExportData", DISPATCH_METHOD, {roomyBook, QStringLiteral("P1")}).toBool());
    const qint64 textSize = QFileInfo(roomyText).size();
    const qint64 bookSize = QFileInfo(roomyBook).size();
    // Makes sure the limit below falls between the two sizes. A text of 2000 bytes needs a
    // workbook over 4000, and the limit of 2064 then lets the first through and stops the second.
    ASSERT_LT(textSize * 2, bookSize);
    const QString book = m_dir.filePath(QStringLiteral("full.xlsx"));
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    QString why;
    {
        // The 64 spare bytes let the text be finished, so the failure comes from writing the
        // workbook.
        CFileSizeLimit full(rlim_t(textSize + 64));
        why = Failure(m_model, "ExportData", {book, QStringLiteral("P1")});
    }
    EXPECT_TRUE(why.startsWith(QStringLiteral("_ExportData: "))) << why.toStdString();
    EXPECT_TRUE(why.contains(book)) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("File too large"))) << why.toStdString();
    // A workbook is a ZIP archive. The client should get the system's reason, not the wording of
    // the archive layer.
    EXPECT_FALSE(why.contains(QStringLiteral("ZIP"), Qt::CaseInsensitive)) << why.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

} // namespace
