/*
 * Checks the shared helper functions: splitting and joining texts, band and panel calculations,
 * keyed data on elements, archive forms, folders and files, and lookups of systems across models.
 * The plain helpers are tested with tables of inputs and expected results. Helpers that depend on
 * the current document use the SharedFolders fixture, which opens a fake document in a temporary
 * folder and records the messages shown to the user. The last test relies on the opposite state,
 * with no document open.
 */
#include "ElementTestFixtures.h"

#include "archive/CAtomicFile.h"
#include "core/CHarloSystem.h"
#include "core/CHarloSystemGroup.h"
#include "core/CRevoProject.h"
#include "core/HarloIds.h"
#include "core/HarloSharedFunctions.h"
#include "framework/CVerRes.h"
#include "gfx/COctaveManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

TEST(SharedTexts, FieldsCountNonEmptyRunsButIndexCountsEmptyFields)
{
    // The count skips empty fields but the index does not: "a,,b" has a count of 2 while "b" sits
    // at index 2. A loop from 0 up to the count would therefore miss it. An index beyond the text
    // gives an empty field.
    struct Case {
        const char* text;
        int index;
        const char* field;
        int count;
    } cases[] = {
        {"a,,b", 2, "b", 2},
        {"a,,b", 1, "", 2},
        {"a,,b", 0, "a", 2},
        {",x,", 1, "x", 1},
        {"", 0, "", 0},
        {"a,b", 5, "", 2},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(GetField(text, QLatin1Char(','), c.index), QString::fromLatin1(c.field)) << c.text << " " << c.index;
        EXPECT_EQ(CountFields(text, QLatin1Char(',')), c.count) << c.text;
    }
}

TEST(SharedTexts, BracketAndAngleNames)
{
    // The tag must open at the first character and ends at the first closing bracket, so "[A]b]c"
    // gives "A" and "b]c". An empty tag is still a success, so only the return value tells "[]x"
    // from a text without a tag.
    struct Case {
        const char* text;
        bool ok;
        const char* tag;
        const char* rest;
    } brackets[] = {
        {"[]x", true, "", "x"},
        {"[T]", true, "T", ""},
        {"[A]b]c", true, "A", "b]c"},
        {"x[T]", false, "", ""},
        {"[open", false, "", ""},
    };
    for (const Case& c : brackets) {
        QString tag, rest;
        EXPECT_EQ(SplitBracketName(QString::fromLatin1(c.text), tag, rest), c.ok) << c.text;
        // The outputs are compared on success only; the empty strings in the failing rows promise
        // nothing about them.
        if (c.ok) {
            EXPECT_EQ(tag, QString::fromLatin1(c.tag)) << c.text;
            EXPECT_EQ(rest, QString::fromLatin1(c.rest)) << c.text;
        }
    }

    QString stripped = QStringLiteral("[L6]Door panel");
    StripBracketTag(stripped);
    EXPECT_EQ(stripped, QStringLiteral("Door panel"));
    // A bracket later in the text is part of the name and stays.
    QString untouched = QStringLiteral("Door [x]");
    StripBracketTag(untouched);
    EXPECT_EQ(untouched, QStringLiteral("Door [x]"));

    QString name, inner;
    EXPECT_TRUE(SplitAngleName(QStringLiteral("Roof<Cabin>"), name, inner));
    EXPECT_EQ(name, QStringLiteral("Roof"));
    EXPECT_EQ(inner, QStringLiteral("Cabin"));
    EXPECT_FALSE(SplitAngleName(QStringLiteral("Roof<Cabin"), name, inner));
    EXPECT_FALSE(SplitAngleName(QStringLiteral("Roof>"), name, inner));
    // This check only wants both characters, in whatever order, so a true result does not mean
    // that SplitAngleName will succeed.
    EXPECT_TRUE(HasAngleBrackets(QStringLiteral("a>b<")));
    EXPECT_FALSE(HasAngleBrackets(QStringLiteral("a<b")));
    // The comparison is case-sensitive: "-cabin" does not mark a cavity name.
    EXPECT_TRUE(IsCavityName(QStringLiteral("Front-Cabin")));
    EXPECT_FALSE(IsCavityName(QStringLiteral("Front-cabin")));
}

TEST(SharedTexts, JoinEditDistanceAndVersion)
{
    // The separator appears only between two non-empty parts, so joining in a loop from an empty
    // string leaves none at the start.
    EXPECT_EQ(JoinWithSeparator(QString(), QString(), QLatin1Char(';')), QString());
    EXPECT_EQ(JoinWithSeparator(QStringLiteral("a"), QString(), QLatin1Char(';')), QStringLiteral("a"));
    EXPECT_EQ(JoinWithSeparator(QString(), QStringLiteral("b"), QLatin1Char(';')), QStringLiteral("b"));
    EXPECT_EQ(JoinWithSeparator(QStringLiteral("a"), QStringLiteral("b"), QLatin1Char(';')), QStringLiteral("a;b"));

    struct Case {
        const char* a;
        const char* b;
        int distance;
    } distances[] = {
        {"", "", 0}, {"abc", "", 3}, {"", "ab", 2}, {"kitten", "sitting", 3}, {"flaw", "lawn", 2}, {"Door", "door", 1},
    };
    for (const Case& c : distances)
        EXPECT_EQ(GetEditDistance(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.distance) << c.a << "/" << c.b;
    // Counted by bytes: one non-ASCII character of two bytes against an ASCII one.
    EXPECT_EQ(GetEditDistance(QString::fromUtf8("\xC3\xA9"), QStringLiteral("e")), 2);

    int major = -1, minor = -1, release = -1, build = -1;
    ParseVersionString(QStringLiteral("2.21.14 build(15860)"), major, minor, release, build);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 21);
    EXPECT_EQ(release, 14);
    EXPECT_EQ(build, 15860);
    // The variables still hold 14 and 15860 from the first parse, so the zeros below show that
    // missing parts are reset and not left over.
    ParseVersionString(QStringLiteral("3.1"), major, minor, release, build);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(release, 0);
    EXPECT_EQ(build, 0);
}

TEST(SharedTexts, SeatNames)
{
    EXPECT_EQ(LoadSeatName(0), QStringLiteral("All Seats"));
    EXPECT_EQ(LoadSeatName(4), QStringLiteral("Passenger's Seat"));
    // Only 0 to 4 have been given names up to here; numbers just outside fall back to "N/A".
    EXPECT_EQ(LoadSeatName(5), QStringLiteral("N/A"));
    EXPECT_EQ(LoadSeatName(-1), QStringLiteral("N/A"));
    CRevoProject link;
    // Seat -1 carries its own text, which GetSeatName returns in place of "N/A". Once a numbered
    // seat is set, the fixed name is used again.
    link.SetSeat(-1, QStringLiteral("Third row"));
    EXPECT_EQ(GetSeatName(link), QStringLiteral("Third row"));
    link.SetSeat(3);
    EXPECT_EQ(GetSeatName(link), QStringLiteral("Driver's Seat"));
}

TEST(SharedNumbers, NearestBandTiesGoUpAndOutsideHasNone)
{
    const COctaveManager bands(COctaveManager::kThirdOctave, 100.0, 200.0); // 100, 125, 160, 200
    ASSERT_EQ(bands.GetFreqCount(), 4);
    struct Case {
        double f;
        // 112.5 lies midway between 100 and 125 and goes to index 1, and 142.5, midway between 125
        // and 160, to index 2. Frequencies outside the table give -1, unlike the project's
        // SetFreqLimits, which takes the end band.
        int band;
    } cases[] = {{100.0, 0}, {112.4, 0}, {112.5, 1}, {142.5, 2}, {200.0, 3}, {99.9, -1}, {200.1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestBand(c.f, &bands), c.band) << c.f;
    EXPECT_EQ(FindNearestBand(150.0, nullptr), -1);
    // A single band is not enough: even its exact centre gives -1.
    const COctaveManager one(COctaveManager::kThirdOctave, 100.0, 100.0);
    EXPECT_EQ(FindNearestBand(100.0, &one), -1);
}

TEST(SharedNumbers, PanelResponseGoldenValues)
{
    struct Case {
        double a, b, c, d, e, expected;
    } cases[] = {
        {1000, 0.5, 7.85, 10.0, 0.8, 1.3223375111047484e-05},
        {100, 1.2, 2.7, 150.0, 0.3, 0.00032153367203477504},
        {4000, 0.25, 15.0, 2.5, 1.5, 2.8445679119031684e-06},
    };
    // The tolerance is relative, because the expected values lie between about 1e-6 and 1e-4 and a
    // fixed one could hide a wrong result.
    for (const Case& c : cases)
        EXPECT_NEAR(CalcPanelResponse(c.a, c.b, c.c, c.d, c.e), c.expected, std::abs(c.expected) * 1e-12) << c.a;
    // A zero frequency has no response rather than an infinite one.
    EXPECT_EQ(CalcPanelResponse(0, 0.5, 7.85, 10.0, 0.8), 0.0);
}

TEST(SharedNumbers, BelowAllAndAllNull)
{
    // An empty list counts as true in both helpers, so callers that need at least one entry must
    // check the size themselves. The comparison is strict: 2 is not below 2.
    EXPECT_TRUE(IsBelowAll(5.0, CZoArray<double>{}));
    EXPECT_TRUE(IsBelowAll(1.0, CZoArray<double>{2.0, 3.0}));
    EXPECT_FALSE(IsBelowAll(2.0, CZoArray<double>{2.0, 3.0}));
    int x = 0;
    EXPECT_TRUE(IsAllNull(CZoArray<int*>{}));
    EXPECT_TRUE(IsAllNull(CZoArray<int*>{nullptr, nullptr}));
    EXPECT_FALSE(IsAllNull(CZoArray<int*>{nullptr, &x}));
}

TEST(SharedKeyedData, AbsentReadsDefaultWriteAppendsRemoveKeepsOthers)
{
    CMElement e;
    EXPECT_EQ(GetStdIntData(&e, 7, 42), 42);
    EXPECT_EQ(GetStdDoubleData(&e, 8, 1.5), 1.5);
    EXPECT_TRUE(GetStdStringData(&e, 9).isNull());
    // The setters take value, element, key, whereas the getters take element, key, default. Value
    // and key are both integers here, so swapping them would still compile.
    SetStdIntData(3, &e, 7);
    SetStdStringData(QStringLiteral("x"), &e, 9);
    SetStdDoubleData(2.5, &e, 8);
    // Three entries after three writes also show that the earlier reads of absent keys added
    // nothing.
    ASSERT_EQ(e.GetZoStdDataList().GetCount(), 3);
    EXPECT_EQ(e.GetZoStdDataList().GetAt(2)->GetKey(), 8); // created at the end
    // Writing an existing key replaces its value in place, so the count stays at 3.
    SetStdIntData(4, &e, 7);
    EXPECT_EQ(e.GetZoStdDataList().GetCount(), 3);
    EXPECT_EQ(GetStdIntData(&e, 7, 0), 4);
    RemoveStdData(&e, 9);
    // Removing an absent key is ignored; only key 9 has gone.
    RemoveStdData(&e, 99);
    EXPECT_EQ(e.GetZoStdDataList().GetCount(), 2);
    EXPECT_EQ(GetStdDoubleData(&e, 8, 0.0), 2.5);
    // A null element reads like an element without the key.
    EXPECT_EQ(GetStdIntData(nullptr, 7, -5), -5);
}

TEST(SharedArchiveForms, RecordListsRoundTripAndHostileCountsFail)
{
    CZoArray<int> ints{3, -1, 7};
    TagEtlPartsList etl;
    auto* r = new TAG_ETLPARTS;
    r->strText1 = QStringLiteral("P1");
    r->strText2 = QStringLiteral("Dash");
    r->arrays[3].Add(9);
    etl.Add(r);
    TagCavityFaceList faces;
    // The last value, the flag, is 1 on purpose, so that its loss in this archive form can be seen
    // after loading.
    faces.Add(new TAG_CAVITYFACE{4, 0, 1, 1});

    QByteArray buffer;
    {
        CArchive out(CArchive::store, &buffer);
        SerializeIntArray(out, ints);
        SerializeEtlPartsList(out, etl);
        SerializeSystemCavityFaces(out, faces);
    }
    // The targets are filled beforehand to show that loading replaces the contents: neither 99 nor
    // the two empty records may survive.
    CZoArray<int> ints2{99};
    TagEtlPartsList etl2;
    etl2.Add(new TAG_ETLPARTS);
    etl2.Add(new TAG_ETLPARTS);
    TagCavityFaceList faces2;
    CArchive in(CArchive::load, &buffer);
    // The three lists share one buffer, so they must be read in the order in which they were
    // written.
    SerializeIntArray(in, ints2);
    SerializeEtlPartsList(in, etl2);
    SerializeSystemCavityFaces(in, faces2);
    EXPECT_EQ(ints2, ints);
    ASSERT_EQ(etl2.GetSize(), 1);
    EXPECT_EQ(etl2[0]->strText2, QStringLiteral("Dash"));
    EXPECT_EQ(etl2[0]->arrays[3], CZoArray<int>{9});
    ASSERT_EQ(faces2.GetSize(), 1);
    EXPECT_EQ(faces2[0]->nFaceIndex, 4);
    EXPECT_EQ(faces2[0]->nCavity2, 1);
    EXPECT_EQ(faces2[0]->nFlag, 0); // the SYSTEM form stores three ints only

    struct Hostile {
        // A negative count, the largest 32-bit count and a plausible 1000 must all be refused.
        // Only one integer follows the count, so even 1000 asks for more than the data holds.
        int32_t count;
    } hostile[] = {{-1}, {0x7fffffff}, {1000}};
    for (const Hostile& h : hostile) {
        QByteArray bad;
        {
            CArchive out(CArchive::store, &bad);
            out << h.count << int32_t(1);
        }
        CArchive badIn(CArchive::load, &bad);
        CZoArray<int> kept{5};
        EXPECT_THROW(SerializeIntArray(badIn, kept), CArchiveException) << h.count;
        EXPECT_EQ(kept, CZoArray<int>{5}); // nothing half-read replaces the old values
    }

    QByteArray matrix;
    {
        CArchive out(CArchive::store, &matrix);
        // The product 4,900,000,000 would wrap to 605,032,704, which is still positive, so looking
        // for a negative size would not catch it.
        out << int32_t(70000) << int32_t(0); // 70000^2 overflows 32 bits
    }
    CArchive matrixIn(CArchive::load, &matrix);
    LevelMatrix m;
    EXPECT_THROW(SerializeLevelMatrix(matrixIn, m), CArchiveException);
}

// Gives each test its own folder, project and open document. Members are destroyed in reverse
// order, so the document goes before the project it points to, and the folder goes last.
class SharedFolders : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CHarloProject project{true};
    std::unique_ptr<FakeDocument> doc;
    RecordingUi ui;
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a folder
        // that could not be created. The document is built afterwards because it needs the path.
        ASSERT_TRUE(dir.isValid());
        doc = std::make_unique<FakeDocument>(&project, dir.path() + QStringLiteral("/car.hlo"));
    }
};

TEST_F(SharedFolders, PathsAndWorkFolders)
{
    EXPECT_EQ(GetProjectFolder(), dir.path());
    // Only the last extension is dropped, and both slashes and backslashes separate folders.
    EXPECT_EQ(GetPathTitle(QStringLiteral("/a/b/model.v2.revo")), QStringLiteral("model.v2"));
    EXPECT_EQ(GetPathTitle(QStringLiteral("C:\\x\\noext")), QStringLiteral("noext"));
    EXPECT_EQ(InsertFileSuffix(QStringLiteral("/a/b/m.revo"), QStringLiteral("2")), QStringLiteral("/a/b/m(2).revo"));
    EXPECT_EQ(InsertFileSuffix(QStringLiteral("m"), QStringLiteral("x")), QStringLiteral("m(x)"));

    // Asking for a work folder also creates it, as the next check shows. The kind selects the
    // subfolder, and 0 gives "Work" itself.
    EXPECT_EQ(GetWorkFolder(1), dir.path() + QStringLiteral("/Work/Structure"));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/Work/Structure")).exists());
    EXPECT_EQ(GetWorkFolder(2), dir.path() + QStringLiteral("/Work/Acoustic"));
    EXPECT_EQ(GetWorkFolder(0), dir.path() + QStringLiteral("/Work"));
    // Only the file name of the given path is kept. With 0 it goes into the project folder; with 1
    // it goes into the work folder of the kind in the last argument.
    EXPECT_EQ(MakeProjectFilePath(QStringLiteral("/elsewhere/p.revo"), 0, 1), dir.path() + QStringLiteral("/p.revo"));
    EXPECT_EQ(MakeProjectFilePath(QStringLiteral("/elsewhere/p.revo"), 1, 2),
              dir.path() + QStringLiteral("/Work/Acoustic/p.revo"));
    EXPECT_TRUE(ui.messages.isEmpty());

    CHarloModelData* model = project.GetModel(1);
    EXPECT_TRUE(GetQuillProjectPath(model).isEmpty());
    // The stored folder "/x" is ignored in favour of the current project folder, so the path still
    // fits after the project has moved.
    model->SetQuillProjectFile(QStringLiteral("/x/q.qpj"));
    EXPECT_EQ(GetQuillProjectPath(model), dir.path() + QStringLiteral("/q.qpj"));
    EXPECT_TRUE(GetQuillProjectPath(nullptr).isEmpty());
}

TEST_F(SharedFolders, MakeSureFolderReportsOnlyFailures)
{
    EXPECT_TRUE(MakeSureFolder(dir.path(), true)); // existing, no trailing separator
    EXPECT_TRUE(MakeSureFolder(dir.path() + QStringLiteral("/n1/n2"), true));
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/n1/n2")).exists());
    EXPECT_TRUE(ui.messages.isEmpty());

    // A plain file in the place of a parent folder makes creation fail on every platform, without
    // depending on access rights.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(MakeSureFolder(dir.path() + QStringLiteral("/file/sub"), false));
    EXPECT_TRUE(ui.messages.isEmpty());
    // The second argument decides only whether the user is told; the result is false either way.
    // The expected message shows the path with a separator added at its end.
    EXPECT_FALSE(MakeSureFolder(dir.path() + QStringLiteral("/file/sub"), true));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Failed to create the directory.\n[%1/file/sub/]").arg(dir.path()));
}

TEST_F(SharedFolders, WorkFolderFailureEndsTheOperation)
{
    QFile blocker(dir.path() + QStringLiteral("/Work"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Unlike MakeSureFolder, this does not return a failure: it reports once and then throws, so
    // callers never receive a folder that is unusable for this reason.
    EXPECT_THROW(GetWorkFolder(1), CHarloUserException);
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(SharedFolders, CopyIntoProjectFolder)
{
    QTemporaryDir other;
    const QString source = other.path() + QStringLiteral("/power.txt");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("new");
    f.close();
    // The copy gets the prefix "[HLO]" in the project folder. A file of that name is put there
    // first to test overwriting.
    const QString target = dir.path() + QStringLiteral("/[HLO]power.txt");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // A file of the user's beside the target is none of the copy's business.
    const QString neighbour = target + QStringLiteral(".part");
    QFile part(neighbour);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("mine");
    part.close();
    // Until the new copy is complete and takes its place, the old target is there, whole.
    QTemporaryDir markers;
    CAtomicFile::SetMarkerFolder(markers.path());
    int checks = 0;
    // The hook is shared state and captures local variables by reference, so it must be removed
    // before this function returns.
    CAtomicFile::SetBeforeRenameHook([&] {
        ++checks;
        QFile before(target);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        EXPECT_EQ(before.readAll(), QByteArray("old"));
    });

    QString path = source;
    // The result is kept and asserted only after the hook and marker folder are reset. A failing
    // ASSERT leaves the function at once and would otherwise leave the hook behind with dangling
    // references.
    const bool copied = CopyIntoProjectFolder(path, 0);
    CAtomicFile::SetBeforeRenameHook(nullptr);
    CAtomicFile::SetMarkerFolder(QString());
    ASSERT_TRUE(copied);
    EXPECT_EQ(checks, 1);
    // The path is both input and output: on success it names the copy, and on failure, as below,
    // it keeps the source.
    EXPECT_EQ(path, target);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("new")); // overwritten
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    EXPECT_EQ(part.readAll(), QByteArray("mine"));
    part.close();

    QString missing = other.path() + QStringLiteral("/none.txt");
    EXPECT_FALSE(CopyIntoProjectFolder(missing, 0));
    EXPECT_EQ(missing, other.path() + QStringLiteral("/none.txt"));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.back().startsWith(QStringLiteral("Failed to copy a file \n\nFrom:[")));
}

TEST_F(SharedFolders, SystemLookupsByCommonName)
{
    CHarloModelData* def = project.GetModel(1);
    CHarloModelData* other = project.GetOrAddModel(QStringLiteral("B"));
    const int b = project.FindModel(QStringLiteral("B"));
    AddCavities(*def, {"Cabin"});
    AddCavities(*other, {"Cabin"});
    // Entries pair up by position: "Roof" in the default model stands for "Roof B" in the other
    // one, while "Floor" has an empty counterpart.
    def->GetNameList(0)->Add(QStringLiteral("Roof"));
    other->GetNameList(0)->Add(QStringLiteral("Roof B"));
    def->GetNameList(0)->Add(QStringLiteral("Floor"));
    other->GetNameList(0)->Add(QString());
    other->GetSystemGroup(2)->AddSystem(QStringLiteral("Roof B"), 2);
    auto* lr = other->GetSystemGroup(2)->AddSystem(QStringLiteral("Floor-LR"), 2);
    other->GetSystemGroup(1)->AddSystem(QStringLiteral("Roof B"), 1);

    // The search uses the default model's name and finds the system under the other model's name.
    // With no mapped name, "Floor" is found only when the third argument is true, and then as
    // "Floor-LR".
    EXPECT_EQ(FindModelSystem(b, QStringLiteral("Roof"), false, 2)->GetName(), QStringLiteral("Roof B"));
    EXPECT_EQ(FindModelSystem(b, QStringLiteral("Floor"), false, 2), nullptr); // unmapped
    EXPECT_EQ(FindModelSystem(b, QStringLiteral("Floor"), true, 2), lr);
    EXPECT_EQ(FindModelSystemMapped(QStringLiteral("Floor"), b, 2), lr);
    EXPECT_EQ(FindModelSystemMapped(QStringLiteral("Roof"), b, 2)->GetName(), QStringLiteral("Roof B"));
    // The structural side maps through list 5, which is empty here.
    EXPECT_EQ(FindModelSystem(b, QStringLiteral("Roof"), false, 1), nullptr);

    const int panel = AddPanel(*other, 2, QStringLiteral("P"), {0});
    // The positive case needs a panel in the mapped system and a target cavity. "Floor-LR"
    // receives no panel, so the check for "Floor" is false.
    other->GetSystemGroup(2)->FindSystem(QStringLiteral("Roof B"))->AddPanel(panel);
    other->SetTargetCavity(0);
    EXPECT_TRUE(IsModelSystemOnTarget(QStringLiteral("Roof"), b));
    EXPECT_FALSE(IsModelSystemOnTarget(QStringLiteral("Floor"), b));

    EXPECT_FALSE(HasModelProjectData(b));
    CZoStringList files;
    files.Add(QStringLiteral("/p/in.txt"));
    other->GetLink()->SetInputPowerFiles(files);
    // Input power files alone are not enough; a project file must be set as well. A model index
    // that does not exist simply gives false.
    EXPECT_FALSE(HasModelProjectData(b)); // no project file yet
    other->GetLink()->SetProjectFile(QStringLiteral("/p/m.revo"));
    EXPECT_TRUE(HasModelProjectData(b));
    EXPECT_FALSE(HasModelProjectData(99));
}

TEST(SharedLookups, WithoutDocumentEverythingIsAbsent)
{
    // Everything below depends on no document being open, so one left behind by an earlier test
    // stops this test here.
    ASSERT_EQ(GetCurrentHarloDocument(), nullptr);
    EXPECT_EQ(FindModelSystem(1, QStringLiteral("Roof"), true, 2), nullptr);
    EXPECT_EQ(FindModelSystemMapped(QStringLiteral("Roof"), 1, 2), nullptr);
    EXPECT_FALSE(IsModelSystemOnTarget(QStringLiteral("Roof"), 1));
    EXPECT_FALSE(HasModelProjectData(1));
    EXPECT_TRUE(GetProjectFolder().isEmpty());

    TagSubsystemList subsystems;
    subsystems.Add(new TAG_SUBSYSTEM{0, 0, QStringLiteral("Dash"), 3, 1.0, 2.0});
    EXPECT_EQ(FindSubsystemIndex(QStringLiteral("Dash"), subsystems), 0);
    EXPECT_EQ(FindSubsystemIndex(QStringLiteral("dash"), subsystems), -1);
    TagCavityFaceList faces;
    faces.Add(new TAG_CAVITYFACE{5, 0, 1, 0});
    // The search goes by the stored face index, not by the position in the list: 5 is found at
    // position 0, and 0 is not found at all.
    EXPECT_EQ(FindCavityFace(5, faces), faces[0]);
    EXPECT_EQ(FindCavityFace(0, faces), nullptr);
}
