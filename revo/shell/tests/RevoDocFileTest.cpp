// The model document's file: what a save stamps, a round trip of the project of model projects,
// the old layouts and items a reader still accepts, and damaged files that must leave the open
// document untouched.
#include "RevoDocTestSupport.h"

#include "shell/RevoShellStringIds.h"

#include "model/CHSEAOptions.h"
#include "model/CLockPassword.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"

#include "archive/CArchive.h"
#include "element/CZoData.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <gtest/gtest.h>

#include <limits>

using namespace revo_doc_test;

namespace {

// Each test gets its own environment and host. The documents are locals of the tests and so are
// destroyed before either. Documents given m_host share its recorded messages, which pile up until
// a test clears them.
class RevoDocFileTest : public ::testing::Test {
protected:
    /// A document of three model projects, two input subsystems and a set option.
    void FillDocument(CRevoDoc& doc)
    {
        CRevoProject& project = doc.GetProject();
        // The order of appending gives the copy indices 0, 1 and 2, which the round trip relies on
        // after it removes the middle project.
        project.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
        project.AppendModelProject(MakeModelProject(QStringLiteral("Model #1")));
        project.AppendModelProject(MakeModelProject(QStringLiteral("Copy of Model #1")));
        project.GetInputSubsystems().Add(QStringLiteral("Engine-F"));
        project.GetInputSubsystems().Add(QStringLiteral("Road-F"));
        project.GetOptions().m_clfConstraint = 1;
        project.GetOptions().SetSymmetricCopy(1);
    }

    /// A file of layout 1 (no keyed data) or 2 with the given keyed items.
    QString WriteRawDocument(const QString& name, uint16_t schema, const CZoStdDataList* keyed,
                             const QString& kind = CRevoDoc::kDocumentKind)
    {
        CRevoProject project;
        project.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
        QByteArray buffer;
        CArchive ar(CArchive::store, &buffer);
        // The parts are written by hand in the order the reader expects: header with the kind,
        // schema number, project, then the keyed items. This allows a schema number that a normal
        // save would not choose. The caller must match the two arguments: schema 1 with a null
        // list, schema 2 with a list.
        ar.WriteHeader(kind);
        ar.WriteSchema(schema);
        project.Serialize(ar);
        // With a null list the file ends right after the project. The cast is needed because
        // Serialize is not const, though the archive is only storing here.
        if (keyed)
            const_cast<CZoStdDataList*>(keyed)->Serialize(ar);
        const QString path = m_env.Path(name);
        EXPECT_TRUE(WriteBytes(path, buffer));
        return path;
    }

    DocTestEnvironment m_env;
    TestHost m_host;
};

} // namespace

TEST_F(RevoDocFileTest, ANewDocumentSavedAtOnceHoldsTheProgramStampAndBuildMode0)
{
    CRevoDoc doc(&m_host);
    const QString path = m_env.Path(QStringLiteral("new.revo"));
    ASSERT_TRUE(doc.DoSave(path));
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_FALSE(doc.IsModified());

    CRevoProject project;
    CZoStdDataList keyed;
    QString error;
    // Reads the file without a document or host, so the checks see the stored items themselves and
    // not what an open makes of them.
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(path, project, keyed, &error)) << error.toStdString();
    EXPECT_EQ(keyed.GetString(CRevoDoc::kItemAppName), QStringLiteral("Revo"));
    EXPECT_EQ(keyed.GetString(CRevoDoc::kItemAppFileName), CModuleInfo().GetFileName());
    EXPECT_GT(keyed.GetLong(CRevoDoc::kItemAppFileTime), 0);
    EXPECT_EQ(keyed.GetString(CRevoDoc::kItemAppFileVersion), QStringLiteral("2.10.3 build(15)"));
    EXPECT_EQ(keyed.GetString(CRevoDoc::kItemAppProductVersion), QStringLiteral("2.10.3"));
    // Find gives a negative index for a missing key. The item has to be present, because a file
    // without it opens with build mode 1 and not 0.
    ASSERT_GE(keyed.Find(CRevoDoc::kItemHybridBuildMode), 0);
    EXPECT_EQ(keyed.GetInt(CRevoDoc::kItemHybridBuildMode, -1), 0);
    EXPECT_EQ(project.GetModelProjectCount(), 0);

    // A second save rewrites the stamp in place: one item per key.
    DocTestEnvironment::SetProgramBuild(16);
    ASSERT_TRUE(doc.DoSave(path));
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(path, project, keyed, &error));
    EXPECT_EQ(keyed.GetString(CRevoDoc::kItemAppFileVersion), QStringLiteral("2.10.3 build(16)"));
    // Five stamp items and the build mode make six. The list still held the first read's items, so
    // the count also shows that a second read into it adds no duplicates.
    EXPECT_EQ(keyed.GetCount(), 6);
}

TEST_F(RevoDocFileTest, RoundTripKeepsModelProjectsCopyIndicesOptionsAndInputs)
{
    const QString path = m_env.Path(QStringLiteral("three.revo"));
    {
        CRevoDoc doc(&m_host);
        FillDocument(doc);
        doc.SetHybridBuildMode(3);
        doc.GetProject().RemoveModelProjectAt(1); // copy indices 0 and 2 stay, number 3 next
        ASSERT_TRUE(doc.DoSave(path));
    }
    // A fresh host, so that its list of tabs holds only what this open adds.
    TestHost host;
    CRevoDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    const CRevoProject& project = doc.GetProject();
    ASSERT_EQ(project.GetModelProjectCount(), 2);
    EXPECT_EQ(project.GetModelProject(0)->GetName(), QStringLiteral("Base Model"));
    // Index 1 is now the third project appended. Position and copy index are separate: the
    // position closed up after the removal, the copy index stayed 2, and the next number is 3 and
    // not the freed 1.
    EXPECT_EQ(project.GetModelProject(1)->GetName(), QStringLiteral("Copy of Model #1"));
    EXPECT_EQ(project.GetModelProject(0)->GetCopyIndex(), 0);
    EXPECT_EQ(project.GetModelProject(1)->GetCopyIndex(), 2);
    EXPECT_EQ(project.GetNextModelNumber(), 3);
    EXPECT_EQ(project.GetInputSubsystems().GetCount(), 2);
    EXPECT_TRUE(project.IsInputSubsystem(QStringLiteral("Road-F")));
    // Subsystem names are matched with their case.
    EXPECT_FALSE(project.IsInputSubsystem(QStringLiteral("road-F")));
    EXPECT_EQ(project.GetOptions().m_clfConstraint, 1);
    EXPECT_EQ(project.GetOptions().m_symmetricCopy, 1);
    EXPECT_EQ(doc.GetHybridBuildMode(), 3);
    ASSERT_NE(project.GetModelProject(1)->GetASEAData(), nullptr);
    EXPECT_EQ(project.GetModelProject(1)->GetASEAData()->GetFreqCount(), 6);
    // Every model project got its tab; the document opened as the program's context.
    EXPECT_EQ(host.tabs, QStringList({QStringLiteral("Base Model"), QStringLiteral("Copy of Model #1")}));
    // The open alone makes the document the program's context; the test registers nothing itself.
    EXPECT_EQ(&RevoContext(), &doc);
    EXPECT_EQ(RevoContext().GetModelProject(1), project.GetModelProject(1));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(RevoDocFileTest, EveryTruncationAndWrongFileFailsCleanlyAndKeepsTheOpenDocument)
{
    const QString good = m_env.Path(QStringLiteral("good.revo"));
    {
        CRevoDoc doc(&m_host);
        FillDocument(doc);
        ASSERT_TRUE(doc.DoSave(good));
    }
    const QByteArray bytes = ReadBytes(good);
    ASSERT_GT(bytes.size(), 200);

    // This document has content, a path and an unsaved change, so that a refused open has
    // something to spoil in each of the three.
    CRevoDoc open(&m_host);
    open.GetProject().AppendModelProject(MakeModelProject(QStringLiteral("Kept")));
    open.SetPathName(QStringLiteral("/somewhere/kept.revo"));
    open.SetModifiedFlag();
    // Kept as a pointer to compare addresses: an equal project rebuilt after a failed open would
    // not pass.
    CHSEAProject* kept = open.GetProject().GetModelProject(0);

    const QString damaged = m_env.Path(QStringLiteral("damaged.revo"));
    // Writes the content over the same damaged file and expects the whole contract of a refusal:
    // false returned, exactly one message equal to the last error and naming the file, and the
    // same project, path and modified flag as before. The messages are cleared first because the
    // host collects them over many calls.
    auto expectRefused = [&](const QByteArray& content, const std::string& what) {
        ASSERT_TRUE(WriteBytes(damaged, content));
        m_host.ui.messages.clear();
        EXPECT_FALSE(open.OnOpenDocument(damaged)) << what;
        EXPECT_TRUE(open.GetLastError().contains(damaged)) << what << ": " << open.GetLastError().toStdString();
        ASSERT_EQ(m_host.ui.messages.size(), 1) << what;
        EXPECT_EQ(m_host.ui.messages[0], open.GetLastError()) << what;
        ASSERT_EQ(open.GetProject().GetModelProjectCount(), 1) << what;
        EXPECT_EQ(open.GetProject().GetModelProject(0), kept) << what;
        EXPECT_EQ(open.GetPathName(), QStringLiteral("/somewhere/kept.revo")) << what;
        EXPECT_TRUE(open.IsModified()) << what;
    };
    // Cuts from an empty file up to 99 percent; a file of 1000 bytes is cut to 370 at 37. The
    // product is formed in 64 bits, so a large file cannot overflow it before the division.
    for (int percent = 0; percent < 100; ++percent) {
        const int size = int(qint64(bytes.size()) * percent / 100);
        expectRefused(bytes.left(size), "truncated at " + std::to_string(percent) + "%");
    }
    // The percentages stop at 99, so the loss of only the last byte needs its own case.
    expectRefused(bytes.left(bytes.size() - 1), "one byte short");
    // The reader must also insist that the data ends where the file does. The length is given
    // because a zero byte would otherwise end the literal at once.
    expectRefused(bytes + QByteArray("\0", 1), "one byte too many");

    QByteArray otherKind = bytes;
    const int at = otherKind.indexOf("Revo.Document");
    ASSERT_GE(at, 0);
    // Replaces the five bytes "Revo." by five others. The stored length of the kind stays right,
    // so the refusal comes from the kind and not from a broken layout.
    otherKind.replace(at, 5, "Harlo");
    expectRefused(otherKind, "another document kind");
    expectRefused(QByteArray("#@ a text file\n", 15), "a text file");

    m_host.ui.messages.clear();
    EXPECT_FALSE(open.OnOpenDocument(m_env.Path(QStringLiteral("missing.revo"))));
    EXPECT_EQ(m_host.ui.messages.size(), 1);
    EXPECT_EQ(open.GetProject().GetModelProject(0), kept);

    // The intact file still opens afterwards.
    EXPECT_TRUE(open.OnOpenDocument(good)) << open.GetLastError().toStdString();
    // Three and not four: a successful open replaces the content instead of adding to it, so the
    // kept pointer must not be used from here on.
    EXPECT_EQ(open.GetProject().GetModelProjectCount(), 3);
}

TEST_F(RevoDocFileTest, OlderLayoutsAndItemsReadAsTheyMeant)
{
    // Layout 1 ended after the input subsystems: no keyed data, so the build mode reads 1.
    {
        const QString path = WriteRawDocument(QStringLiteral("old.revo"), 1, nullptr);
        CRevoDoc doc(&m_host);
        ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
        EXPECT_EQ(doc.GetKeyedData().GetCount(), 0);
        // A document without the item falls back to 1, while a new document is saved with 0.
        EXPECT_EQ(doc.GetHybridBuildMode(), 1);
        EXPECT_EQ(doc.GetProject().GetModelProjectCount(), 1);
    }
    // Item 357 without 356 is the build mode.
    {
        CZoStdDataList keyed;
        // Zero differs from the fallback of 1, so reading 0 below proves that the item was used.
        keyed.SetInt(CRevoDoc::kItemHybridBuildMode, 0);
        keyed.SetString(CRevoDoc::kItemAppFileVersion, QStringLiteral("4.0.0 build(9000)"));
        const QString path = WriteRawDocument(QStringLiteral("mode.revo"), 2, &keyed);
        CRevoDoc doc(&m_host);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        EXPECT_EQ(doc.GetHybridBuildMode(), 0);
        const CPanelProtection* panels = doc.GetProject().GetModelProject(0)->GetPanelProtection();
        ASSERT_NE(panels, nullptr);
        // Without item 356, item 357 must not be taken for a password, so no panel lock may
        // appear.
        EXPECT_FALSE(panels->IsLocked());
    }
}

TEST_F(RevoDocFileTest, AnOldPanelLockBecomesALockOnEveryUnlockedTrimSet)
{
    // Build the file by hand: a model project whose trim database has a locked and a free set.
    CRevoProject project;
    CHSEAProject* p = project.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
    // Giving the ASEA data as parent is enough to attach the database; the ASSERT_EQ below
    // confirms it before the file is written.
    auto* db = new CZoTrimDatabase(QStringLiteral("Trim Database"), p->GetASEAData());
    db->AddTrimSet(new CZoTrimMapSet(QStringLiteral("Roof")));
    db->AddTrimSet(new CZoTrimMapSet(QStringLiteral("Floor")));
    // Set 0 stays free and set 1 gets lock 4, so the file holds one set the conversion must lock
    // and one it must leave alone.
    db->GetTrimSet(1)->SetLockNum(4);
    p->GetPanelProtection()->SetLock(4, QStringLiteral("older"));
    ASSERT_EQ(p->GetASEAData()->GetTrimDatabase(), db);

    CZoStdDataList keyed;
    keyed.SetInt(CRevoDoc::kItemOldPanelLock, 1);
    // The same key holds a number as build mode but a text as password when item 356 is present.
    // Its meaning therefore depends on 356, which has to be looked at first.
    keyed.SetString(CRevoDoc::kItemHybridBuildMode, QStringLiteral("s3cret"));
    keyed.SetString(CRevoDoc::kItemAppFileVersion, QStringLiteral("4.0.0 build(9000)"));
    const QString path = m_env.Path(QStringLiteral("lock.revo"));
    // The function returns the error text, so an empty result means success.
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(path, project, keyed).isEmpty());

    CRevoDoc doc(&m_host);
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.GetLastError().toStdString();
    // Both items are used up by the open. Left in the list, they would be converted again after
    // the next save, or the password would be read as a build mode.
    EXPECT_LT(doc.GetKeyedData().Find(CRevoDoc::kItemOldPanelLock), 0);
    EXPECT_LT(doc.GetKeyedData().Find(CRevoDoc::kItemHybridBuildMode), 0);
    EXPECT_EQ(doc.GetHybridBuildMode(), 1);

    CHSEAProject* loaded = doc.GetProject().GetModelProject(0);
    const CZoTrimDatabase* loadedDb = loaded->GetASEAData()->GetTrimDatabase();
    ASSERT_NE(loadedDb, nullptr);
    EXPECT_EQ(loadedDb->GetTrimSet(0)->GetLockNum(), 5); // the next number after 4
    EXPECT_EQ(loadedDb->GetTrimSet(1)->GetLockNum(), 4); // already locked: kept
    // The new lock 5 takes its password from the file's item and not from lock 4, whose "older"
    // must not open it.
    EXPECT_TRUE(loaded->GetPanelProtection()->CheckPassword(5, QStringLiteral("s3cret")));
    EXPECT_FALSE(loaded->GetPanelProtection()->CheckPassword(5, QStringLiteral("older")));
    EXPECT_TRUE(loaded->IsProtected());

    // A later save writes item 357 only when the build mode is set again.
    ASSERT_TRUE(doc.DoSave(path));
    CRevoProject reread;
    CZoStdDataList rekeyed;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(path, reread, rekeyed, nullptr));
    // The fallback of 1 is not written back as if someone had chosen it.
    EXPECT_LT(rekeyed.Find(CRevoDoc::kItemHybridBuildMode), 0);
}

TEST_F(RevoDocFileTest, PlateMassDialogAfterAnInteractiveOpenOfOldModelsOnly)
{
    struct Case {
        int build;
        bool interactive;
        bool expectDialog;
    } cases[] = {{10629, true, true}, {10630, true, false}, {10629, false, false}};
    for (const Case& c : cases) {
        DocTestEnvironment::SetProgramBuild(c.build); // the history records the saving program
        const QString path = m_env.Path(QStringLiteral("plate%1.revo").arg(c.build));
        {
            CRevoDoc doc(&m_host);
            doc.GetProject().AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
            ASSERT_TRUE(doc.DoSave(path));
        }
        // The opening program has the same build in each case, so only the build recorded in the
        // file can make the difference.
        DocTestEnvironment::SetProgramBuild(20000);
        TestHost host;
        host.interactive = c.interactive;
        CRevoDoc doc(&host);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        // The host may have recorded other checks as well, so the dialog is searched for and no
        // position is assumed.
        const bool shown = std::find(host.openChecks.begin(), host.openChecks.end(),
                                     int(ERevoOpenCheckDialog::PlateLossFactorMass)) != host.openChecks.end();
        EXPECT_EQ(shown, c.expectDialog) << c.build << " interactive " << c.interactive;
    }
}

namespace {

/// Replaces every stored password record of `project`'s locks in `bytes` by a text of the old,
/// typed form of the same length (so the file's lengths stay right); the typed texts, by lock.
QStringList MakeLocksLegacy(QByteArray& bytes, const CModelProtection& locks)
{
    // The locks must be those that were written to the file, since their records are searched for
    // byte by byte.
    QStringList typed;
    for (int i = 0; i < locks.GetLockCount(); ++i) {
        const QByteArray record = locks.GetPasswordRecord(i).toUtf8();
        // The lock's index padded on the left with 'p' to the record's length: index 7 in a record
        // of 20 becomes nineteen 'p' and a 7. Each lock thus gets a different password. The record
        // must not be shorter than the number, or the lengths in the file would no longer fit.
        const QByteArray plain = QByteArray::number(i).rightJustified(record.size(), 'p');
        const int at = bytes.indexOf(record);
        EXPECT_GE(at, 0);
        bytes.replace(at, record.size(), plain);
        typed << QString::fromLatin1(plain);
    }
    return typed;
}

} // namespace

TEST_F(RevoDocFileTest, OldPasswordsOpenAtOnceAndAreHashedAtTheSaveOncePerPassword)
{
    // The iteration count is shared by the whole process, so it is kept here and put back at the
    // end. Two iterations keep the hundreds of hashes in this test quick.
    const int iterations = CLockPassword::GetNewRecordIterations();
    CLockPassword::SetNewRecordIterations(2);
    // A real document with hundreds of locked parts, each lock with a password of the old form.
    constexpr int kLocks = 300;
    CRevoProject written;
    CHSEAProject* p = written.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
    // Lock numbers run from 1 to 300, while the At methods and the typed list below use indices
    // from 0 to 299.
    for (int i = 1; i <= kLocks; ++i)
        p->GetTrimPartsProtection()->SetLock(i, QStringLiteral("pw"));
    const QString path = m_env.Path(QStringLiteral("legacy.revo"));
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(path, written, CZoStdDataList()).isEmpty());
    QByteArray bytes = ReadBytes(path);
    const QStringList typed = MakeLocksLegacy(bytes, *p->GetTrimPartsProtection());
    ASSERT_TRUE(WriteBytes(path, bytes));

    // The open hashes nothing, and the typed passwords open their locks.
    long long derivations = CLockPassword::GetDerivationCount();
    CRevoProject project;
    CZoStdDataList keyed;
    QString error;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(path, project, keyed, &error)) << error.toStdString();
    // An unchanged counter shows that the open took the old passwords as they stood; hashing them
    // here would make a user wait for each lock.
    EXPECT_EQ(CLockPassword::GetDerivationCount(), derivations);
    const CModelProtection* parts = project.GetModelProject(0)->GetTrimPartsProtection();
    ASSERT_EQ(parts->GetLockCount(), kLocks);
    EXPECT_EQ(project.CountLegacyPasswords(), kLocks);
    // First, middle and last lock. The wrong password is the next lock's, wrapping from 299 to 0,
    // so a check that accepted the password of another lock would fail.
    for (int i : {0, 150, kLocks - 1}) {
        EXPECT_TRUE(parts->CheckPasswordAt(i, typed[i])) << i;
        EXPECT_FALSE(parts->CheckPasswordAt(i, typed[(i + 1) % kLocks])) << i;
    }

    // The save hashes each distinct password once and writes no typed password.
    const QString saved = m_env.Path(QStringLiteral("saved.revo"));
    // Taken again after the password checks, so that the difference counts only the save.
    derivations = CLockPassword::GetDerivationCount();
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(saved, project, keyed).isEmpty());
    // The 300 passwords differ, so nothing can be shared and each costs one hash.
    EXPECT_EQ(CLockPassword::GetDerivationCount() - derivations, kLocks);
    const QByteArray savedBytes = ReadBytes(saved);
    for (int i : {0, 150, kLocks - 1})
        EXPECT_LT(savedBytes.indexOf(typed[i].toLatin1()), 0) << i;
    CRevoProject reread;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(saved, reread, keyed, &error)) << error.toStdString();
    // The hashed form is what the file now holds, yet the typed texts must still open their locks.
    EXPECT_EQ(reread.CountLegacyPasswords(), 0);
    for (int i : {0, 150, kLocks - 1})
        EXPECT_TRUE(reread.GetModelProject(0)->GetTrimPartsProtection()->CheckPasswordAt(i, typed[i])) << i;

    // One typed password on every lock costs one hash, however many locks hold it.
    QByteArray same = bytes;
    // Each typed text is replaced by as many 'q', so the lengths in the file stay right and the
    // 300 locks end up with one and the same old password.
    for (const QString& t : typed)
        same.replace(t.toLatin1(), QByteArray(t.size(), 'q'));
    ASSERT_TRUE(WriteBytes(path, same));
    CRevoProject shared;
    ASSERT_TRUE(CRevoDoc::ReadDocumentFile(path, shared, keyed, &error)) << error.toStdString();
    derivations = CLockPassword::GetDerivationCount();
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(saved, shared, keyed).isEmpty());
    // One for 300 locks: the save has to reuse the result of a password it has already hashed.
    EXPECT_EQ(CLockPassword::GetDerivationCount() - derivations, 1);

    // A file refused after its locks (data after its end) costs no hashing either.
    ASSERT_TRUE(WriteBytes(path, bytes + QByteArray("x")));
    derivations = CLockPassword::GetDerivationCount();
    CRevoProject refused;
    EXPECT_FALSE(CRevoDoc::ReadDocumentFile(path, refused, keyed, &error));
    // The extra byte is found only after the locks were read, so this would catch hashing done
    // while reading.
    EXPECT_EQ(CLockPassword::GetDerivationCount(), derivations);
    CLockPassword::SetNewRecordIterations(iterations);
}

TEST_F(RevoDocFileTest, NonFiniteNumbersAndRefusedFilesChangeNothing)
{
    // A number that is not finite cannot be saved...
    CRevoProject project;
    project.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
    CZoStdDataList keyed;
    // Item 900 serves only to carry a number through the file; the project beside it is an
    // ordinary one.
    keyed.SetDouble(900, std::numeric_limits<double>::quiet_NaN());
    const QString path = m_env.Path(QStringLiteral("nan.revo"));
    // An earlier file stands at the path, so the test can tell a refused save from one that had
    // already emptied or overwritten it.
    ASSERT_TRUE(WriteBytes(path, "the old file"));
    EXPECT_FALSE(CRevoDoc::WriteDocumentFile(path, project, keyed).isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("the old file"));

    // ...and a file that holds one (NaN or infinity where a number was) is refused.
    const double sentinel = 98765.4321;
    keyed.SetDouble(900, sentinel);
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(path, project, keyed).isEmpty());
    const QByteArray good = ReadBytes(path);
    const QByteArray mark(reinterpret_cast<const char*>(&sentinel), sizeof sentinel);
    // The value's bytes in memory are searched for in the file. Exactly one match is required:
    // none would mean that doubles are stored differently, several that the wrong number might be
    // patched.
    ASSERT_EQ(good.count(mark), 1);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        QByteArray bytes = good;
        // Eight bytes replace eight, so the layout stays intact and only the number itself can be
        // the reason for the refusal.
        bytes.replace(bytes.indexOf(mark), int(sizeof bad), QByteArray(reinterpret_cast<const char*>(&bad), sizeof bad));
        ASSERT_TRUE(WriteBytes(path, bytes));
        CRevoProject read;
        CZoStdDataList readKeyed;
        QString error;
        EXPECT_FALSE(CRevoDoc::ReadDocumentFile(path, read, readKeyed, &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("not a finite number"))) << error.toStdString();
    }

    // A file refused late leaves the numbering of data sets where it was, however high the
    // numbers it held.
    const int count = CZoData::GetCreationCount();
    // The counter is raised while the project is made and then put back, so its data sets hold
    // numbers far above the current count. With a count of 5 they lie above 100005 while the
    // counter reads 5 again.
    CZoData::SetCreationCount(count + 100000);
    CRevoProject high;
    high.AppendModelProject(MakeModelProject(QStringLiteral("Base Model")));
    CZoData::SetCreationCount(count);
    ASSERT_TRUE(CRevoDoc::WriteDocumentFile(path, high, CZoStdDataList()).isEmpty());
    // The extra byte makes the reader refuse only after it has read the data sets with their high
    // numbers, which is when the counter could already have moved.
    ASSERT_TRUE(WriteBytes(path, ReadBytes(path) + QByteArray("x")));
    CRevoProject read;
    CZoStdDataList readKeyed;
    EXPECT_FALSE(CRevoDoc::ReadDocumentFile(path, read, readKeyed, nullptr));
    EXPECT_EQ(CZoData::GetCreationCount(), count);
    // The same file whole raises it above every number it holds.
    ASSERT_TRUE(WriteBytes(path, ReadBytes(path).chopped(1)));
    EXPECT_TRUE(CRevoDoc::ReadDocumentFile(path, read, readKeyed, nullptr));
    // With the extra byte gone the open succeeds and must move the counter past the loaded
    // numbers, or data sets made later could repeat one of them.
    EXPECT_GT(CZoData::GetCreationCount(), count + 100000);
}
