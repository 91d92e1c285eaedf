// The model project: its stored form (current and older schemas, damaged files), history,
// lookups and project-wide operations.
#include "ModelCoreTestSupport.h"

#include "model/CCVPoint.h"
#include "model/CHSEAGeneralData.h"
#include "model/CHSEAResultData.h"
#include "model/CModelProtection.h"
#include "model/CProjectHistory.h"
#include "model/RevoStringIds.h"

#include "trim/CZoTrimDatabase.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Saving and loading in these tests pass this same kind string, so a file written here is read
// back under the kind it was stored with.
const QString kKind = QStringLiteral("Revo.ModelProjectTest");

// Saves the project to path and reads it straight back with an allow list that names the project
// class alone. A failed save is recorded without stopping the test, and the load is still tried.
// The load error is copied out only when the caller passes a pointer, and the caller owns the
// result. Callers must check for null before using it.
std::unique_ptr<CHSEAProject> SaveAndLoad(const CHSEAProject& project, const QString& path, QString* error = nullptr)
{
    const QString saveError = SaveArchiveFile(path, kKind, project);
    EXPECT_TRUE(saveError.isEmpty()) << saveError.toStdString();
    QString loadError;
    CObject* obj = LoadArchiveFile(path, kKind, CClassAllowList{RUNTIME_CLASS(CHSEAProject)}, &loadError);
    if (error)
        *error = loadError;
    // The static_cast only gives DynamicDowncast a CMElement pointer to start from. The check on
    // the real class is the DynamicDowncast, which yields null for an object that is not a
    // project.
    return std::unique_ptr<CHSEAProject>(DynamicDowncast<CHSEAProject>(static_cast<CMElement*>(obj)));
}

/// Writes the stored form of an older schema under the project's class name.
class CLegacyProject : public CHSEAProject {
public:
    explicit CLegacyProject(int schema) : CHSEAProject(QStringLiteral("Old")), m_schema(schema) {}
    // Reports the project's own runtime class, so the archive records that class name and the load
    // builds a plain CHSEAProject. Without this override the file would not pass for a project
    // that an older program wrote.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CHSEAProject); }
    // Writes only and has no load branch, because the reading side under test is CHSEAProject's
    // own. Fields are not tagged, so their order and the schema conditions must match what that
    // reader expects for m_schema. Schema 6 stops after the creation count, while schema 9 adds a
    // point set and the version text.
    void Serialize(CArchive& ar) override
    {
        // The archive tells objects apart by address: every object written lives until the
        // end, so no two of them can share a stack slot and be stored as one.
        CCVPoint point(QStringLiteral("C"));
        CModelProtection lock;
        CPanelProtection panel;
        CTrimPartsProtection trim;
        CProjectHistory history(QStringLiteral("Revo"));

        CMElement::Serialize(ar);
        // The schema number comes after the base element's part, and the reader chooses its
        // conversions by it.
        ar.WriteSchema(uint16_t(m_schema));
        ar << int32_t(CZoData::GetCreationCount());
        // One point set named C with a single point, written as a count followed by the object.
        // This is the 1 in the pointSets column of the case table below.
        if (m_schema >= 7) {
            point.GetPoints().Add(QStringLiteral("0 0 0"));
            ar.WriteCount(1);
            ar.WriteObject(&point);
        }
        if (m_schema >= 8)
            ar << QStringLiteral("1.2.3 build(4)");
        // This integer exists in schema 12 alone, hence the equality test. The reader has to
        // consume it there, or it would take these bytes for the start of the history object that
        // follows.
        if (m_schema == 12)
            ar << int32_t(0x7EADBEEF);
        // Schema 13 stores one protection object, where 14 and later store a panel and a trim part
        // protection. The test expects lock 5 from here to turn up in the panel protection and
        // none in the trim part protection.
        if (m_schema == 13) {
            lock.SetLock(5, QStringLiteral("pw"));
            ar.WriteObject(&lock);
        }
        if (m_schema >= 14) {
            panel.SetLock(1, QStringLiteral("a"));
            trim.SetLock(2, QStringLiteral("b"));
            ar.WriteObject(&panel);
            ar.WriteObject(&trim);
        }
        // The history is the last item, so a reader that miscounts an earlier field fails or
        // misreads here. The path set is deliberately foreign, as loading must replace it with the
        // real file path.
        if (m_schema >= 10) {
            history.SetPathName(QStringLiteral("/elsewhere/old.revo"));
            history.SetAppVersion(QStringLiteral("0.9"));
            ar.WriteObject(&history);
        }
    }

private:
    int m_schema;
};

} // namespace

// Fills a project with a trim database, a point set, a version, a lock and connection info, stores
// it, and compares the loaded copy piece by piece with the source. The source stays alive
// throughout because the expected matrices, serial number and trim data are read from it.
TEST(ModelProjectArchive, ProjectWithDataSetAndTrimDatabaseLoadsBackEqual)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project(MakeTestProject(QStringLiteral("Base Model")));
    CASEAModelData* data = project->GetASEAData();
    ASSERT_NE(data, nullptr);
    CZoTrimDatabase* db = data->GetOrCreateTrimDatabase(data->GetModelData());
    ASSERT_NE(db, nullptr);
    // The settings made from here to the lock are the ones compared after the load, so a field
    // dropped from the stored form shows up as a mismatch.
    db->SetMaxFieldAngle(66.0);
    project->GetOrAddCVPoint(QStringLiteral("C"))->GetPoints().Add(QStringLiteral("0.1 0.2 0.3"));
    project->SetCalculationVersion(QStringLiteral("4.0.0 build(7)"));
    project->GetPanelProtection()->SetLock(3, QStringLiteral("secret"));
    // Has to run before the save, since the connection between B and A is checked on the loaded
    // data set without updating it again.
    ASSERT_TRUE(data->UpdateConnectionInfo());

    const QString path = dir.filePath(QStringLiteral("m.revo"));
    QString error;
    std::unique_ptr<CHSEAProject> loaded = SaveAndLoad(*project, path, &error);
    ASSERT_NE(loaded, nullptr) << error.toStdString();

    EXPECT_EQ(loaded->GetName(), QStringLiteral("Base Model"));
    EXPECT_EQ(loaded->GetSubsystemTable(), project->GetSubsystemTable());
    EXPECT_EQ(loaded->GetCalculationVersion(), QStringLiteral("4.0.0 build(7)"));
    ASSERT_EQ(loaded->GetCVPointCount(), 1);
    EXPECT_TRUE(*loaded->GetCVPoint(0) == *project->GetCVPoint(0));
    EXPECT_TRUE(loaded->GetPanelProtection()->CheckPassword(3, QStringLiteral("secret")));
    EXPECT_FALSE(loaded->GetPanelProtection()->CheckPassword(3, QStringLiteral("wrong")));
    // The protection's link to its project must name the new object. A link still leading to the
    // source project would dangle once that one is deleted.
    EXPECT_EQ(loaded->GetPanelProtection()->GetProject(), loaded.get());
    // Needs both a recorded lock and a trim database; the older schemas tested below have locks
    // but no database and report false.
    EXPECT_TRUE(loaded->IsProtected());
    // The path comes from the file just read, not from anything set on the source project.
    EXPECT_EQ(loaded->GetProjectHistory()->GetPathName(), path);

    CASEAModelData* read = loaded->GetASEAData();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSerialNumber(), data->GetSerialNumber());
    EXPECT_TRUE(*read->GetEtaMatrix() == *data->GetEtaMatrix());
    EXPECT_TRUE(*read->GetModalDensity() == *data->GetModalDensity());
    EXPECT_TRUE(*read->GetWaveNumber() == *data->GetWaveNumber());
    ASSERT_NE(read->GetTrimDatabase(), nullptr);
    EXPECT_TRUE(*read->GetTrimDatabase() == *db);
    ASSERT_NE(read->GetModelData(), nullptr);
    EXPECT_TRUE(read->GetModelData()->IsEqualContent(*data->GetModelData()));
    // Expects one flag for each frequency, each equal to 1.
    EXPECT_EQ(read->GetBandFlags(), std::vector<int32_t>(size_t(read->GetFreqCount()), 1));
    // Connection bytes survive the load.
    EXPECT_EQ(read->IsConnected(QStringLiteral("B"), QStringLiteral("A"), 2), 1);

    // A data set made after the load takes a serial number no stored one has.
    CSEAModelData later;
    EXPECT_GT(later.GetSerialNumber(), read->GetSerialNumber());
}

// Writes one file per table row with CLegacyProject, loads it through the current reader and
// checks what each conversion leaves behind.
TEST(ModelProjectArchive, OlderSchemasLoadWithTheirConversions)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    struct Case {
        int schema;
        int pointSets;
        const char* version;
        int panelLock;      ///< lock number expected in the panel protection, 0 none
        int trimLock;
        bool storedHistory; ///< the stored history (app version "0.9") is kept
    };
    // Each row sits at a step in the stored form: 6 has neither point sets nor version, 9 has both
    // but no history, 10 adds the history, 12 the extra integer, 13 the single lock and 14 the two
    // separate locks.
    const Case cases[] = {
        {6, 0, "", 0, 0, false},
        {9, 1, "1.2.3 build(4)", 0, 0, false},
        {10, 1, "1.2.3 build(4)", 0, 0, true},
        {12, 1, "1.2.3 build(4)", 0, 0, true},
        {13, 1, "1.2.3 build(4)", 5, 0, true},
        {14, 1, "1.2.3 build(4)", 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        const QString path = dir.filePath(QStringLiteral("old%1.revo").arg(c.schema));
        CLegacyProject legacy(c.schema);
        QString error;
        std::unique_ptr<CHSEAProject> loaded = SaveAndLoad(legacy, path, &error);
        ASSERT_NE(loaded, nullptr) << error.toStdString();
        EXPECT_EQ(loaded->GetCVPointCount(), c.pointSets);
        EXPECT_EQ(loaded->GetCalculationVersion(), QString::fromLatin1(c.version));
        // Covers rows with and without a lock in one line. For schema 13 it asks HasLock(5) and
        // expects true; for schema 6 it asks HasLock(0) and expects false, since 0 is not a lock
        // number.
        EXPECT_EQ(loaded->GetPanelProtection()->HasLock(c.panelLock), c.panelLock != 0);
        EXPECT_EQ(loaded->GetTrimPartsProtection()->HasLock(c.trimLock), c.trimLock != 0);
        // The locks are kept, but guard nothing while the project has no trim database.
        EXPECT_FALSE(loaded->IsProtected());
        CProjectHistory* history = loaded->GetProjectHistory();
        ASSERT_NE(history, nullptr);
        // Schema 10 is the special row: it stores a history with version 0.9, yet the second
        // condition makes the expectation false, so that version must not come through. For 12, 13
        // and 14 both conditions hold and 0.9 is expected.
        EXPECT_EQ(history->GetAppVersion() == QStringLiteral("0.9"), c.storedHistory && c.schema >= 11);
        // Every history ends up pointing at the file it was loaded from.
        EXPECT_EQ(history->GetPathName(), path);
        // Applies to schemas 6, 9 and 10, where the modified date is expected to be the time stamp
        // of the file itself.
        if (!c.storedHistory || c.schema == 10)
            EXPECT_EQ(history->GetModifiedDate(), QFileInfo(path).lastModified().toSecsSinceEpoch());
    }
}

// Loads broken copies of a good file and then an intact file with a forbidden child. A refused
// load must return null and also give an error text.
TEST(ModelProjectArchive, DamagedFilesFailCleanly)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    const QString path = dir.filePath(QStringLiteral("good.revo"));
    ASSERT_TRUE(SaveArchiveFile(path, kKind, *project).isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    // Truncations everywhere in the file, and a flipped byte in the middle of it.
    std::vector<QByteArray> damaged;
    // Fifteen cuts at sixteenths of the file: a file of 1600 bytes gives lengths 100, 200 and so
    // on up to 1500. Neither the empty nor the complete file is among them.
    for (int i = 1; i < 16; ++i)
        damaged.push_back(bytes.left(bytes.size() * i / 16));
    // Writing to this copy leaves bytes unchanged. The XOR with 0xFF inverts each bit, so the
    // middle byte is certain to differ. The flipped copy must be added last, because the loop
    // below exempts the last entry from its checks.
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0xFF);
    damaged.push_back(flipped);
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        const QString bad = dir.filePath(QStringLiteral("bad%1.revo").arg(i));
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged[i]);
        out.close();
        QString error;
        // The owning pointer matters for the flipped file, which may load and would otherwise
        // leave a project behind.
        std::unique_ptr<CObject> obj(LoadArchiveFile(bad, kKind, CClassAllowList{RUNTIME_CLASS(CHSEAProject)}, &error));
        if (i + 1 < damaged.size()) { // a flipped byte may land in a value and still read
            EXPECT_EQ(obj, nullptr);
            EXPECT_FALSE(error.isEmpty());
        }
    }

    // A model project holds data sets only: a plain element as its child is refused.
    CHSEAProject planted(QStringLiteral("X"));
    // The parent argument makes the element a child of planted, so the pointer is not kept here.
    new CMElement(QStringLiteral("intruder"), &planted, 70);
    const QString plantedPath = dir.filePath(QStringLiteral("planted.revo"));
    // Storing such a project succeeds; the refusal is expected on loading.
    ASSERT_TRUE(SaveArchiveFile(plantedPath, kKind, planted).isEmpty());
    QString error;
    std::unique_ptr<CObject> obj(LoadArchiveFile(plantedPath, kKind, CClassAllowList{RUNTIME_CLASS(CHSEAProject)}, &error));
    EXPECT_EQ(obj, nullptr);
    EXPECT_FALSE(error.isEmpty());
}

// Follows the history through a save under a new name, a save under the same name elsewhere, and a
// reset.
TEST(ModelProjectHistory, ANewFileNameAddsAHistoryLevel)
{
    CTestRevoContext context;
    QTemporaryDir dir;
    std::unique_ptr<CHSEAProject> project(MakeTestProject(QStringLiteral("M1")));
    // The document is first.revo and the save below goes to second.revo. The differing file name
    // is what adds a level.
    context.documentPath = dir.filePath(QStringLiteral("first.revo"));

    project->UpdateHistoryOnSave(dir.filePath(QStringLiteral("second.revo")));
    CProjectHistory* newest = project->GetProjectHistory();
    ASSERT_EQ(newest->GetChildCount(), 1); // the old history is kept below the new one
    EXPECT_NE(DynamicDowncast<CProjectHistory>(newest->GetChild(0)), nullptr);
    EXPECT_EQ(newest->GetPathName(), dir.filePath(QStringLiteral("second.revo")));
    EXPECT_EQ(newest->GetRevoModelName(), QStringLiteral("M1"));
    EXPECT_EQ(newest->GetAppVersion(), context.GetFileVersion());

    // Same file name in another folder: only path and date change.
    context.documentPath = dir.filePath(QStringLiteral("second.revo"));
    // The object must be the same one as before, not an equal replacement, so the pointer is
    // compared as well as the child count.
    project->UpdateHistoryOnSave(QStringLiteral("/other/folder/second.revo"));
    EXPECT_EQ(project->GetProjectHistory(), newest);
    EXPECT_EQ(newest->GetChildCount(), 1);
    EXPECT_EQ(newest->GetPathName(), QStringLiteral("/other/folder/second.revo"));

    project->SetCopyIndex(7);
    EXPECT_EQ(project->GetCopyIndex(), 7);
    // A reset drops the older levels and also sets the copy index back to -1, though a history
    // object still exists afterwards.
    project->ResetProjectHistory();
    EXPECT_EQ(project->GetCopyIndex(), -1);
    EXPECT_EQ(project->GetProjectHistory()->GetChildCount(), 0);
}

// GetWaveType returns a type number and, with true as second argument, appends a mark to the name
// passed in. GetFreqInfo and GetASEAData are tried on a filled and on an empty project.
TEST(ModelProjectLookups, WaveTypesAndMarks)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CModelData* model = project->GetModelData();
    ASSERT_NE(model, nullptr);
    // Shell B and cavity D get types of their own so that the lookup shows the type set on the
    // subsystem; A keeps type 1.
    model->GetShell(QStringLiteral("B"))->SetSubsystemType(4);
    model->GetCavity(QStringLiteral("D"))->SetSubsystemType(5);
    struct Case {
        const char* name;
        int kind;
        const char* after;
    };
    // The name is changed in place only when it is found: A becomes A-F and D becomes D-. An
    // unknown name gives -1 and stays as it was. A-F also counts as unknown, so a name that
    // already has its mark does not gain a second one.
    for (const Case& c : {Case{"A", 1, "A-F"}, Case{"B", 4, "B-F"}, Case{"C", 6, "C-"}, Case{"D", 5, "D-"},
                          Case{"Nowhere", -1, "Nowhere"}, Case{"A-F", -1, "A-F"}}) {
        SCOPED_TRACE(c.name);
        QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(project->GetWaveType(name, true), c.kind);
        EXPECT_EQ(name, QString::fromLatin1(c.after));
    }
    int domain = 0;
    double start = 0;
    double end = 0;
    EXPECT_TRUE(project->GetFreqInfo(domain, start, end));
    EXPECT_EQ(domain, 0);
    EXPECT_EQ(start, 100.0);
    EXPECT_EQ(end, 400.0);

    CHSEAProject empty(QStringLiteral("E"));
    QString name = QStringLiteral("A");
    EXPECT_EQ(empty.GetWaveType(name, true), -1);
    EXPECT_FALSE(empty.GetFreqInfo(domain, start, end));
    // The failed call overwrites the 0 left by the successful one with -1.
    EXPECT_EQ(domain, -1);
    EXPECT_EQ(empty.GetASEAData(false), nullptr);
    EXPECT_TRUE(context.ui.messages.isEmpty());
    // The argument decides whether a missing data set is reported. The call with false above left
    // the message list empty, and this one adds exactly one message.
    EXPECT_EQ(empty.GetASEAData(true), nullptr);
    EXPECT_EQ(context.ui.messages.size(), 1);
}

// Looks up data by serial number and name, then checks how merge orders shape the merge list and
// which lists ApplyUserData turns down.
TEST(ModelProjectLookups, SerialNumbersUserDataAndMergeOrder)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CSEAModelData* data = project->GetASEADataBase();
    EXPECT_EQ(project->FindModelDataBySerial(data->GetSerialNumber()), data);
    EXPECT_EQ(project->FindModelDataBySerial(-5, false), nullptr);
    EXPECT_TRUE(context.ui.messages.isEmpty());
    EXPECT_EQ(project->FindModelDataBySerial(-5, true), nullptr);
    ASSERT_EQ(context.ui.messages.size(), 1);
    EXPECT_TRUE(context.ui.messages[0].contains(QLatin1String("-5")));

    // Created without a parent and then handed to the project by AddChild, so the test does not
    // delete it.
    auto* clfs = new CHSEAGeneralData(QStringLiteral("[ADDITIONAL] extra"), nullptr, ElementType::UserClfData);
    clfs->SetKind(CHSEAGeneralData::kClfs);
    project->AddChild(clfs);
    auto* dlfs = new CHSEAGeneralData(QStringLiteral("dlfs"), nullptr, ElementType::UserTdlfData);
    dlfs->SetKind(CHSEAGeneralData::kTotalDlfs);
    project->AddChild(dlfs);
    EXPECT_EQ(project->FindGeneralData(dlfs->GetName()), dlfs);
    EXPECT_EQ(project->FindAdditionalClfData(), clfs);

    // Without a positively ordered SEA data set the list holds the user data only, by position.
    clfs->SetMergeOrder(2);
    dlfs->SetMergeOrder(1);
    std::unique_ptr<CMElementList> list = project->GetMergeList();
    ASSERT_EQ(list->GetSize(), 2);
    EXPECT_EQ(list->GetAt(0), dlfs);
    EXPECT_EQ(list->GetAt(1), clfs);
    // The data set now shares order 1 with dlfs and is still expected at the head, ahead of the
    // user data. The list grows from two entries to three.
    data->SetMergeOrder(1);
    list = project->GetMergeList();
    ASSERT_EQ(list->GetSize(), 3);
    EXPECT_EQ(list->GetAt(0), data);

    // A list of the data set alone, or one headed by user data, is refused without a message.
    const int messages = int(context.ui.messages.size());
    CMElementList alone;
    alone.Add(data);
    EXPECT_FALSE(project->ApplyUserData(&alone));
    CMElementList headed;
    headed.Add(dlfs);
    headed.Add(clfs);
    EXPECT_FALSE(project->ApplyUserData(&headed));
    EXPECT_EQ(context.ui.messages.size(), messages);
}

// Recalculates two results of one data set, first silently with -1 and then with 0, and reads the
// status calls recorded by the test context.
TEST(ModelProjectOperations, RecalcResultsShowsStatusOnlyOutsideSilentMode)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project(MakeTestProject());
    CSEAModelData* data = project->GetASEADataBase();
    auto* solved = new CHSEAResultData(data, QStringLiteral("R1"), project.get(), nullptr);
    auto* kept = new CHSEAResultData(data, QStringLiteral("R2"), project.get(), nullptr);
    // A flag of 0 takes R2 out of the recalculation. It still counts as a result of the data set,
    // which is why two are found below.
    kept->SetRecalcFlag(0);
    // Puts a work function into the cache. The later check uses FindWorkFunc, which can return
    // null, to see that the recalculation dropped it.
    data->GetWorkFunc(QStringLiteral("A-F"));
    CMElementList results;
    EXPECT_EQ(project->FindResultDataOf(data, results), 2);

    project->RecalcResults(data, -1);
    EXPECT_TRUE(context.ui.statusTexts.isEmpty());
    EXPECT_EQ(context.ui.begun, 0);
    EXPECT_EQ(data->FindWorkFunc(QStringLiteral("A-F")), nullptr); // the cache is dropped

    project->RecalcResults(data, 0);
    // R1 is recalculated and announced by name, while R2 yields only the skip text. The progress
    // range covers both results, 0 to 2.
    EXPECT_EQ(context.ui.statusTexts, (QStringList{QStringLiteral("Recalc [R1]..."), QStringLiteral("Skip...")}));
    ASSERT_EQ(context.ui.ranges.size(), 1u);
    EXPECT_EQ(context.ui.ranges[0], std::make_pair(0, 2));
    EXPECT_EQ(context.ui.begun, 1);
    EXPECT_EQ(context.ui.ended, 1);
    // A single step is counted although the range covers two results.
    EXPECT_EQ(context.ui.steps, 1);
    (void)solved;
}

// Copies into a project that already has content, to show what is replaced and what stays the
// target's own.
TEST(ModelProjectOperations, CopyTakesHistoryAndLocksButNotPointSets)
{
    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> source(MakeTestProject(QStringLiteral("Src")));
    source->SetCalculationVersion(QStringLiteral("v"));
    source->GetTrimPartsProtection()->SetLock(9, QStringLiteral("x"));
    source->SetCopyIndex(3);
    CHSEAProject copy(QStringLiteral("Copy"));
    // Gives the target a point set of its own, so the count of 0 after the copy means that
    // CopyFrom removed it.
    copy.GetOrAddCVPoint(QStringLiteral("C"));
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.GetCVPointCount(), 0);
    EXPECT_EQ(copy.GetCalculationVersion(), QStringLiteral("v"));
    EXPECT_TRUE(copy.GetTrimPartsProtection()->CheckPassword(9, QStringLiteral("x")));
    EXPECT_EQ(copy.GetCopyIndex(), 3);
    // The top history level carries the target's name, not Src, and one level lies below it.
    EXPECT_EQ(copy.GetProjectHistory()->GetRevoModelName(), QStringLiteral("Copy"));
    EXPECT_EQ(copy.GetProjectHistory()->GetChildCount(), 1);
}
