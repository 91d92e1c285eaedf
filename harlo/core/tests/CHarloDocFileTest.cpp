// The design project file: round trip of a populated project, damaged files, and the
// conversions of older schemas from files a test writer makes.
#include "HarloDocTestFixtures.h"

#include "ElementTestFixtures.h"

#include "core/CHarloFunc.h"
#include "core/COldProjectLoader.h"
#include "core/HarloSharedFunctions.h"
#include "core/HarloProgramVersion.h"

#include "SeaTestPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// ASSERT macros need a function returning void, so a failed open is recorded with EXPECT and the
// caller gets an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A failed ASSERT leaves only this helper; the calling test goes on. Truncating matters because
// the tests write shorter contents over the same path, and an old tail would otherwise complete a
// cut file.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A null parent gives null, so the result of one lookup can be passed straight to the next.
CZoFunc* Func(const CMElement* parent, const QString& name)
{
    return parent ? FindFuncByName(name, parent) : nullptr;
}

} // namespace

TEST(HarloProjectFile, TheProgramsVersionIsStoredWithTheProjectAndTheSample)
{
    // What the program, calc-etls and the sample maker do at start.
    int argc = 1;
    // QCoreApplication keeps referring to argc and argv while it lives, so both are locals
    // declared before it, and the name is a writable array rather than a literal.
    char name[] = "harlo";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    RegisterHarloProgramVersion();
    const QString running = CHarloDoc::GetProgramVersionText();
    EXPECT_TRUE(running.contains(QLatin1String(" build("))) << running.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("car.hlo"));
    // WriteProjectFile returns the error text, so an empty string is success. The same convention
    // holds wherever the tests write a file.
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *MakePopulatedProject()).isEmpty());
    QString error, version;
    int schema = 0;
    ASSERT_TRUE(CHarloDoc::ReadProjectFile(path, &error, &schema, &version)) << error.toStdString();
    EXPECT_EQ(version, running);

    // The shipped sample was made by the same program version.
    version.clear();
    ASSERT_TRUE(CHarloDoc::ReadProjectFile(SeaSourceDir() + QStringLiteral("/examples/sample-car.hlo"), &error, &schema,
                                           &version))
        << error.toStdString();
    EXPECT_FALSE(version.isEmpty());
}

TEST(HarloProjectFile, PopulatedProjectReadsBackEqual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("car.hlo"));
    auto project = MakePopulatedProject();
    // The serialized form is taken before saving and serves as the reference. Comparing bytes
    // covers the whole element tree without naming its fields.
    const QByteArray before = ProjectBytes(*project);
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *project).isEmpty());

    QString error, version;
    int schema = 0;
    auto read = CHarloDoc::ReadProjectFile(path, &error, &schema, &version);
    ASSERT_TRUE(read) << error.toStdString();
    // 4 is the schema the writer produces now. The tests for older and newer files count from it,
    // so they have to move along when it is raised.
    EXPECT_EQ(schema, 4);
    EXPECT_EQ(ProjectBytes(*read), before);

    // Spot checks that the values were stored, not only kept consistently.
    ASSERT_EQ(read->GetModelCount(), 2);
    CHarloModelData* model = read->GetModel(1);
    EXPECT_EQ(model->GetName(), QStringLiteral("Default"));
    EXPECT_EQ(model->GetComment(), QStringLiteral("comment of default"));
    EXPECT_EQ(model->GetFreqCount(), 11);
    // List 2 holds the cavities and list 1, read in the next line, the plates.
    EXPECT_EQ(model->GetSubsystemList(2).GetAt(1)->strName, QStringLiteral("Engine"));
    EXPECT_DOUBLE_EQ(model->GetSubsystemList(1).GetAt(0)->dMassOrVolume, 25.0);
    EXPECT_EQ(model->GetCavityFaceList().GetAt(0)->nFlag, 1);
    EXPECT_EQ(model->GetNameList(4)->GetAt(1), QStringLiteral("Engine"));
    EXPECT_DOUBLE_EQ(read->GetErrorLimit(), 1.5);
    EXPECT_EQ(GetProgressLevel(read.get()), 80);
    const CRevoProject* link = model->GetLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetProjectFile(), QStringLiteral("/data/revo/default.revo"));
    EXPECT_EQ(link->GetInputPowerDataName(0), QStringLiteral("front-data"));
    CHarloSystem* ac = model->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Dash SYSTEM"));
    ASSERT_TRUE(ac);
    EXPECT_TRUE(ac->IsEnabled());
    EXPECT_EQ(ac->GetLevelMatrix()[0][1], 3);
    CZoFunc* etl = Func(ac, QStringLiteral("SYSTEM ETL - Cabin/Engine"));
    ASSERT_TRUE(etl);
    EXPECT_DOUBLE_EQ(etl->DataValue(3), 46.0);
    ASSERT_TRUE(ac->GetPartsGroup());
    CTakPart* part = ac->GetPartsGroup()->FindPart(QStringLiteral("101"));
    ASSERT_TRUE(part);
    auto* material = DynamicDowncast<CTakPartMaterial>(part->GetChild(0));
    ASSERT_TRUE(material);
    EXPECT_DOUBLE_EQ(material->GetProperty(6), 2.4);
    EXPECT_TRUE(model->GetSystemGroup(kHarloKindStructural)->FindSystem(QStringLiteral("Floor ST")));
    auto* apCase = DynamicDowncast<CCaseApData>(model->FindOneChild(HarloType::OutputApCase));
    ASSERT_TRUE(apCase);
    EXPECT_EQ(apCase->GetSubsystemTable().GetAt(0), QStringLiteral("Roof"));
}

TEST(HarloProjectFile, TruncatedFilesFailCleanlyAndKeepTheOpenProject)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.hlo"));
    const QString bad = dir.filePath(QStringLiteral("bad.hlo"));
    FakeHost host;
    RecordingUi ui;
    CHarloDoc doc(&host);
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(good, *MakePopulatedProject()).isEmpty());
    // A good project has to be open first, because the point is what remains of it after each
    // failed open.
    ASSERT_TRUE(doc.OnOpenDocument(good));
    CHarloProject* open = doc.GetProject();
    const QByteArray openBytes = ProjectBytes(*open);
    const QByteArray file = ReadAll(good);
    // With more than 1000 bytes each percent step removes at least 10 bytes, so the hundred cuts
    // all differ.
    ASSERT_GT(file.size(), 1000);
    // Starts at 0 percent, an empty file, and ends at 99, so the complete file is never tried.
    for (int percent = 0; percent < 100; ++percent) {
        WriteAll(bad, file.left(file.size() * percent / 100));
        ui.messages.clear();
        EXPECT_FALSE(doc.OnOpenDocument(bad)) << percent;
        // Exactly one message per failure, neither silence nor a second one from an outer level.
        // It is an ASSERT because the next line indexes the list.
        ASSERT_EQ(ui.messages.size(), 1) << percent;
        EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("bad.hlo"))) << ui.messages[0].toStdString();
        // The same object, not merely an equal one: a failed open may not replace the project, and
        // the path must still name the good file.
        EXPECT_EQ(doc.GetProject(), open);
        EXPECT_EQ(doc.GetPathName(), good);
    }
    // Compared once after all hundred failures, which also catches damage that builds up over
    // several attempts.
    EXPECT_EQ(ProjectBytes(*doc.GetProject()), openBytes);
}

TEST(HarloProjectFile, CorruptedBytesNeverCrashTheReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.hlo"));
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *MakePopulatedProject()).isEmpty());
    const QByteArray file = ReadAll(path);
    const QString bad = dir.filePath(QStringLiteral("x.hlo"));
    // Overwriting a byte with 0xFF makes counts and lengths huge; each read either fails with
    // a message or yields some project, and never reads beyond the data.
    int failures = 0;
    // Damages one byte at a time, always on a fresh copy of the good file, so the effects of
    // different positions do not mix.
    for (qsizetype i = 0; i < file.size(); i += 5) {
        QByteArray damaged = file;
        damaged[i] = char(0xFF);
        WriteAll(bad, damaged);
        QString error;
        // Success is not treated as an error: a changed byte within a text or a number may still
        // give a readable project. Only a failure has to come with a message.
        auto project = CHarloDoc::ReadProjectFile(bad, &error);
        if (!project) {
            ++failures;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Guards the loop itself: if no position made the reader fail, the damage would not have
    // reached any count or length.
    EXPECT_GT(failures, 0);
    QString error;
    EXPECT_FALSE(CHarloDoc::ReadProjectFile(dir.filePath(QStringLiteral("missing.hlo")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.hlo")));
}

TEST(HarloProjectFile, NumbersThatAreNotFiniteAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.hlo"));
    auto project = MakePopulatedProject();
    const double sentinel = 4321.98765;
    // Stores a number with an unusual bit pattern under a key of its own, so that its eight bytes
    // can be found again in the file.
    project->GetZoStdDataList().SetDouble(990, sentinel);
    ASSERT_TRUE(CHarloDoc::WriteProjectFile(path, *project).isEmpty());
    const QByteArray good = ReadAll(path);
    const QByteArray mark(reinterpret_cast<const char*>(&sentinel), sizeof sentinel);
    // The pattern must occur exactly once; otherwise the replacement below could hit another
    // field, or nothing at all.
    ASSERT_EQ(good.count(mark), 1);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        QByteArray bytes = good;
        // Eight bytes are exchanged for eight, so all later fields keep their place and the
        // refusal can only come from the number itself.
        bytes.replace(bytes.indexOf(mark), int(sizeof bad), QByteArray(reinterpret_cast<const char*>(&bad), sizeof bad));
        WriteAll(path, bytes);
        QString error;
        EXPECT_FALSE(CHarloDoc::ReadProjectFile(path, &error)) << bad;
        EXPECT_TRUE(error.contains(QStringLiteral("not a finite number"))) << error.toStdString();
    }
    // Nor is such a number ever written: the save fails and the old file stays.
    WriteAll(path, good);
    project->GetZoStdDataList().SetDouble(990, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(CHarloDoc::WriteProjectFile(path, *project).isEmpty());
    // The old file has to be unchanged byte for byte, so a save may not touch the target before
    // the whole project has been written without error.
    EXPECT_EQ(ReadAll(path), good);
}

TEST(HarloProjectFile, RefusesOtherDocumentsAndNewerSchemas)
{
    QTemporaryDir dir;
    struct Case {
        const char* kind;
        uint8_t schema;
    } cases[] = {{"Revo.Document", 4}, {"Harlo.Document", 5}};
    for (const Case& c : cases) {
        QByteArray bytes;
        CArchive ar(CArchive::store, &bytes);
        ar.WriteHeader(QString::fromLatin1(c.kind));
        // The file begins with the kind text, the schema byte and the program version, followed by
        // the project object. The tests that imitate older files keep to this order.
        ar << c.schema << QString();
        CHarloProject project(true);
        ar.WriteObject(&project);
        const QString path = dir.filePath(QStringLiteral("o.hlo"));
        WriteAll(path, bytes);
        QString error;
        EXPECT_FALSE(CHarloDoc::ReadProjectFile(path, &error)) << c.kind;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(HarloProjectFile, DocumentSchemaThreeRaisesTheLevelAndRestoresTheTarget)
{
    QTemporaryDir dir;
    auto project = MakePopulatedProject();
    // The populated project already stands at level 80, so it is lowered first; otherwise the
    // raise on opening would not show.
    SetProgressLevel(project.get(), 30);
    // -1 means no target model, the state that opening has to repair.
    project->SetTargetModel(-1);
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar.WriteHeader(CHarloDoc::kDocumentKind);
    ar << uint8_t(3) << QStringLiteral("1.2.3 build(4)");
    ar.WriteObject(project.get());
    const QString path = dir.filePath(QStringLiteral("old.hlo"));
    WriteAll(path, bytes);

    FakeHost host;
    CHarloDoc doc(&host);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(GetProgressLevel(doc.GetProject()), 80);
    EXPECT_EQ(doc.GetFileVersion(), QStringLiteral("1.2.3 build(4)"));
    // No target stored: the link's "Cabin" is found in model 1's cavities.
    EXPECT_EQ(doc.GetProject()->GetTargetModel(), 0);
    // Restoring the target goes through the host as well, so the rest of the program hears of it
    // and not only the stored index changes.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("SetTarget 0")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("NotifyMainWindow")));
}

// --- the first file format -----------------------------------------------------------------

namespace {

/// Writes a project object in the first format, under the class name the reader expects.
class OldProjectWriter : public CObject {
public:
    static CObject* Never() { return new OldProjectWriter; }
    const CRuntimeClass* GetRuntimeClass() const override
    {
        // The archive records the class name of an object, and the reader picks the class to
        // create by it. This name is what leads the old data into the real project class.
        static const CRuntimeClass cls{"CHarloProject", RUNTIME_CLASS(CObject), &OldProjectWriter::Never};
        return &cls;
    }

    void Serialize(CArchive& ar) override
    {
        // The order of the first format is the schema byte, two texts, an int array, the octave
        // settings, the sides A and B, the name lists from schema 2 on, and last the element tree.
        // The fields carry no tags, so any change of order shifts everything after it.
        ar << uint8_t(schema) << QStringLiteral("old a") << QStringLiteral("old b");
        CZoArray<int> ints{1, 2, 3};
        SerializeIntArray(ar, ints);
        // The octave settings are the band type, the lower and upper limit, the number of bands
        // and then that many centre frequencies.
        ar << int32_t(COctaveManager::kOctave) << 250.0 << 2000.0 << int32_t(4) << 250.0 << 500.0 << 1000.0 << 2000.0;
        // Side A later supplies the lists of both Default and Target, side B those of CC; the tag
        // in the names shows which side a model was given.
        WriteSide(ar, QStringLiteral("A"));
        WriteSide(ar, QStringLiteral("B"));
        if (schema >= 2) {
            // The count is of pairs, not of single lists. In a pair the first list has the common
            // names and the second the CC names, matched by position.
            ar << int32_t(nameLists.size());
            for (const auto& [a, b] : nameLists) {
                WriteList(ar, a);
                WriteList(ar, b);
            }
        }
        // Writes the fields and children of the root without an object header, because in the
        // first format they belong to the project object itself.
        root.CMElement::Serialize(ar);
    }

    static void WriteList(CArchive& ar, const QStringList& l)
    {
        ar << int32_t(l.size());
        for (const QString& s : l)
            ar << s;
    }
    static void WriteSide(CArchive& ar, const QString& tag)
    {
        TagSubsystemList plates, cavities;
        plates.Add(MakeSubsystem(tag + QStringLiteral("-Roof"), 1, 0, 1.0, 2.0));
        cavities.Add(MakeSubsystem(QStringLiteral("Cabin"), 0, 1, 3.0, 4.0));
        cavities.Add(MakeSubsystem(tag + QStringLiteral("-Trunk"), 0, 2, 3.0, 4.0));
        TagCavityFaceList faces;
        faces.Add(new TAG_CAVITYFACE{0, 0, 1, 1});
        TagPartsGroupList groups;
        auto* g = new TAG_PARTSGROUP;
        g->strName = tag + QStringLiteral("-group");
        groups.Add(g);
        SerializeSubsystemList(ar, plates);
        SerializeSubsystemList(ar, cavities);
        // The flag is left out of each face here, and the converted models are checked to hold
        // nFlag 0.
        SerializeCavityFaces(ar, faces, false);
        SerializePartsGroupList(ar, groups);
    }

    int schema = 2;
    std::vector<std::pair<QStringList, QStringList>> nameLists;
    CMElement root{QStringLiteral("Harlo Project"), nullptr, 0};
};

/// An old per-model function: one column per model (Default, Target, CC), value = base + column.
CHarloFunc* OldFunc(const QString& name, int type, CMElement* parent, double base)
{
    auto* f = new CHarloFunc;
    f->SetName(name);
    f->SetID(type);
    CZoSubsystemTable columns;
    for (const char* c : {"Default", "Target", "CC"})
        columns.Add(QString::fromLatin1(c));
    // The table and the data count come before the values because they set the size of what the
    // loop below fills.
    f->SetSubsystemTable(columns);
    f->SetDataCount(4);
    for (int k = 0; k < 4; ++k) {
        // Gives 250, 500, 1000 and 2000 Hz, the same centres as in the octave settings the writer
        // stores.
        f->DataIndex(k) = 250.0 * (1 << k);
        // With base 10 the columns hold 10 for Default, 11 for Target and 12 for CC, so a
        // converted value tells which column it was taken from.
        for (int col = 0; col < 3; ++col)
            f->DataValue(k, col) = base + col;
    }
    parent->AddChild(f);
    return f;
}

CHarloSystem* OldSystem(const QString& name, CMElement* group)
{
    auto* s = new CHarloSystem(name, HarloType::AcousticSystem, group);
    s->SetEnabled(1);
    // The bases lie 10 apart, which makes each value identify its function as well as its column:
    // 41 can only be the target absorption of the Target column.
    OldFunc(QStringLiteral("SYSTEM ETL"), COldProjectLoader::kOldSystemEtlType, s, 10.0);
    OldFunc(QStringLiteral("SYSTEM ETL (F)"), COldProjectLoader::kOldFlankingEtlType, s, 20.0);
    OldFunc(QStringLiteral("ins"), COldProjectLoader::kOldInsulationType, s, 30.0);
    OldFunc(QStringLiteral("abs t"), COldProjectLoader::kOldAbsorptionTargetType, s, 40.0);
    OldFunc(QStringLiteral("abs s"), COldProjectLoader::kOldAbsorptionSourceType, s, 50.0);
    // An element attaches itself to the parent given to its constructor, so the pointer needs no
    // keeping. These two must be absent from the converted SYSTEM.
    new CMElement(QStringLiteral("dropped 94"), s, COldProjectLoader::kOldDroppedType1);
    new CMElement(QStringLiteral("dropped 95"), s, COldProjectLoader::kOldDroppedType2);
    return s;
}

/// An old project: "Roof" and "Door" in the common group, "Roof_cc" in CC's group.
void FillOldProject(OldProjectWriter& w, bool ccLinked)
{
    CMElement& root = w.root;
    auto* linkGroup = new CRevoProjectGroup(&root);
    auto* link = new CRevoProject(linkGroup);
    link->SetProjectFile(QStringLiteral("/old/car.revo"));
    link->SetSeat(1);
    link->SetMainTargetCavity(QStringLiteral("Cabin"));
    link->SetInputPowerFiles(Strings({"/old/front.txt"}));
    auto* ccLink = new CRevoProject(&root);
    // The CC link hangs directly under the root instead of in the link group, and its type number
    // is what tells it apart.
    ccLink->SetID(COldProjectLoader::kOldCCLinkType);
    ccLink->SetMainTargetCavity(QStringLiteral("Cabin"));
    // Without a project file the CC link counts as not linked, and the conversion then makes two
    // models instead of three.
    if (ccLinked) {
        ccLink->SetProjectFile(QStringLiteral("/old/cc.revo"));
        ccLink->SetInputPowerFiles(Strings({"/old/front_cc.txt"}));
    }
    auto* common = new CHarloSystemGroup(COldProjectLoader::kOldSystemGroupType, &root);
    OldSystem(QStringLiteral("Roof"), common);
    OldSystem(QStringLiteral("Door"), common);
    auto* ccGroup = new CHarloSystemGroup(COldProjectLoader::kOldCCSystemGroupType, &root);
    auto* ccRoof = new CHarloSystem(QStringLiteral("Roof_cc"), HarloType::AcousticSystem, ccGroup);
    ccRoof->SetEnabled(1);
    new CMElement(QStringLiteral("cc child"), ccRoof, 7); // replaced by the common SYSTEM's children
    auto* partsGroup = new CMElement(QStringLiteral("System Parts ETL Group #1"), &root, 0);
    auto* partsEtl = new CEtlFunc(QStringLiteral("Roof"), HarloType::EtlFunc, partsGroup, 4);
    partsEtl->DataValue(2) = 99.0;
    // Has no SYSTEM of its name to move to; the conversion must get past such an entry without
    // failing.
    new CEtlFunc(QStringLiteral("No such SYSTEM"), HarloType::EtlFunc, partsGroup, 4);
    // Named after the seat, while the converted functions are looked up under the cavity "Cabin".
    OldFunc(QStringLiteral("SPL[front]-Front Seat"), HarloType::SplFunc, &root, 60.0);
    // Settings kept at the old root have to survive; this one is read back as the project's sort
    // mode.
    SetStdIntData(5, &root, HarloKey::SortMode);
}

std::unique_ptr<CHarloProject> ReadOld(OldProjectWriter& w, QString* error = nullptr)
{
    QTemporaryDir dir;
    QByteArray bytes;
    CArchive ar(CArchive::store, &bytes);
    ar.WriteHeader(CHarloDoc::kDocumentKind);
    // This is the schema of the document, which stays 2 for both old forms; the project object
    // writes its own schema, 1 or 2, after it.
    ar << uint8_t(2) << QString();
    ar.WriteObject(&w);
    const QString path = dir.filePath(QStringLiteral("old.hlo"));
    WriteAll(path, bytes);
    QString e;
    auto p = CHarloDoc::ReadProjectFile(path, &e);
    if (error)
        *error = e;
    // The temporary folder is deleted on return, so the project must have been read completely by
    // now and cannot depend on the file.
    return p;
}

} // namespace

TEST(OldProjectFormat, SchemaTwoBuildsThreeModels)
{
    OldProjectWriter w;
    // The position of a pair decides its meaning: the first maps SYSTEM names and the second input
    // powers, so "Roof" belongs to "Roof_cc" and "front" to "front_cc".
    w.nameLists = {
        {{"Roof", "Door"}, {"Roof_cc", "Door_cc"}}, // SYSTEMs
        {{"front"}, {"front_cc"}},                   // input powers
    };
    FillOldProject(w, true);
    QString error;
    auto project = ReadOld(w, &error);
    ASSERT_TRUE(project) << error.toStdString();

    ASSERT_EQ(project->GetModelCount(), 3);
    // The models come out as Target, Default, CC, while the old columns run Default, Target, CC.
    // Model index and column index therefore differ for the first two.
    const char* names[] = {"Target", "Default", "CC"};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(project->GetModel(m)->GetName(), QString::fromLatin1(names[m]));
        EXPECT_EQ(project->GetModel(m)->GetDisplayOrder(), m + 1);
        EXPECT_EQ(project->GetModel(m)->GetFreqCount(), 4);
        EXPECT_EQ(project->GetModel(m)->GetTargetCavity(), -1);
    }
    // Compares pointers: the project uses the octave manager of the Default model itself, not an
    // equal copy.
    EXPECT_EQ(project->GetFreqBands(), project->GetModel(1)->GetOctaveManager());
    EXPECT_EQ(project->GetSortMode(), 5);
    // The old groups and links are gone; the old SPL function stays where it was.
    ASSERT_EQ(project->GetChildCount(), 2);
    EXPECT_EQ(project->GetChild(0)->GetName(), QStringLiteral("SPL[front]-Front Seat"));
    EXPECT_EQ(project->GetChild(1)->GetID(), HarloType::ModelGroup);

    CHarloModelData* target = project->GetModel(0);
    CHarloModelData* def = project->GetModel(1);
    CHarloModelData* cc = project->GetModel(2);
    EXPECT_EQ(def->GetSubsystemList(1).GetAt(0)->strName, QStringLiteral("A-Roof"));
    EXPECT_EQ(target->GetSubsystemList(2).GetAt(1)->strName, QStringLiteral("A-Trunk"));
    EXPECT_EQ(cc->GetSubsystemList(1).GetAt(0)->strName, QStringLiteral("B-Roof"));
    EXPECT_EQ(cc->GetPartsGroupList(2).GetAt(0)->strName, QStringLiteral("B-group"));
    EXPECT_EQ(def->GetCavityFaceList().GetAt(0)->nFlag, 0);
    EXPECT_EQ(cc->GetNameList(0)->GetAt(1), QStringLiteral("Door_cc"));
    EXPECT_EQ(target->GetNameList(0)->GetAt(1), QStringLiteral("Door"));

    EXPECT_EQ(def->GetLink()->GetProjectFile(), QStringLiteral("/old/car.revo"));
    // The old format had one link for Default and Target. Target gets the same folder with
    // "[Fennic]" put before the file name, so the two do not share a project file.
    EXPECT_EQ(target->GetLink()->GetProjectFile(), QStringLiteral("/old/[Fennic]car.revo"));
    EXPECT_EQ(target->GetLink()->GetName(), QStringLiteral("[Fennic]car"));
    EXPECT_EQ(cc->GetLink()->GetProjectFile(), QStringLiteral("/old/cc.revo"));

    // SPLs: each model takes its own column.
    const struct {
        CHarloModelData* model;
        double value;
    } spl[] = {{def, 60.0}, {target, 61.0}, {cc, 62.0}};
    for (const auto& s : spl) {
        // The input power in the name is mapped as well: CC looks for "SPL[front_cc]-Cabin", the
        // other two for "SPL[front]-Cabin".
        CZoFunc* f = Func(s.model, QStringLiteral("SPL[%1]-Cabin").arg(s.model == cc ? "front_cc" : "front"));
        ASSERT_TRUE(f) << s.model->GetName().toStdString();
        EXPECT_DOUBLE_EQ(f->DataValue(3), s.value);
    }

    // SYSTEMs: Default and Target get both common SYSTEMs, CC only the one that maps into its group.
    const struct {
        CHarloModelData* model;
        const char* system;
        int column;
    } systems[] = {{def, "Roof", 0}, {def, "Door", 0}, {target, "Roof", 1}, {cc, "Roof_cc", 2}};
    // The third value is the old column: 0 for Default, 1 for Target, 2 for CC. It is added to
    // each base in the checks below.
    for (const auto& s : systems) {
        CHarloSystem* system = s.model->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QString::fromLatin1(s.system));
        ASSERT_TRUE(system) << s.system;
        CZoFunc* etl = Func(system, QStringLiteral("SYSTEM ETL - Cabin"));
        CZoFunc* flank = Func(system, QStringLiteral("SYSTEM ETL (F) - Cabin"));
        ASSERT_TRUE(etl && flank) << s.system;
        EXPECT_DOUBLE_EQ(etl->DataValue(0), 10.0 + s.column);
        EXPECT_DOUBLE_EQ(flank->DataValue(0), 20.0 + s.column);
        // The three loss functions were siblings of the ETL in the old tree. They now have to be
        // its children, under numbered names.
        EXPECT_DOUBLE_EQ(Func(etl, QStringLiteral("2) Insulation"))->DataValue(1), 30.0 + s.column);
        EXPECT_DOUBLE_EQ(Func(etl, QStringLiteral("1) Absorption (Target)"))->DataValue(1), 40.0 + s.column);
        EXPECT_DOUBLE_EQ(Func(etl, QStringLiteral("3) Absorption (Source)"))->DataValue(1), 50.0 + s.column);
        for (int oldType : {94, 95, 97, 98, 101, 102, 103})
            EXPECT_FALSE(system->FindOneChild(oldType)) << s.system << " " << oldType;
    }
    // "Door_cc" is in the name list, but the CC group has no SYSTEM of that name, so only
    // "Roof_cc" is converted.
    EXPECT_EQ(cc->GetSystemGroup(kHarloKindAcoustic)->GetSystemCount(), 1);
    EXPECT_FALSE(cc->GetSystemGroup(kHarloKindAcoustic)->FindOneChild(QStringLiteral("cc child")));

    // The parts ETL of group #1 moves under Target's SYSTEM of its name.
    CHarloSystem* roof = target->GetSystemGroup(kHarloKindAcoustic)->FindSystem(QStringLiteral("Roof"));
    CZoFunc* parts = Func(roof, QStringLiteral("Parts ETL - Cabin"));
    ASSERT_TRUE(parts);
    EXPECT_DOUBLE_EQ(parts->DataValue(2), 99.0);
}

TEST(OldProjectFormat, SchemaOneWithoutLinkedCC)
{
    OldProjectWriter w;
    // In schema 1 the name lists are missing altogether, count included, so the reader may not
    // expect even a zero there.
    w.schema = 1;
    FillOldProject(w, false);
    QString error;
    auto project = ReadOld(w, &error);
    ASSERT_TRUE(project) << error.toStdString();
    ASSERT_EQ(project->GetModelCount(), 2);
    EXPECT_EQ(project->GetModel(0)->GetName(), QStringLiteral("Target"));
    EXPECT_EQ(project->GetModel(1)->GetName(), QStringLiteral("Default"));
    for (int m = 0; m < 2; ++m)
        for (int list = 0; list < 6; ++list)
            EXPECT_EQ(project->GetModel(m)->GetNameList(list)->GetCount(), 0);
    // Without name lists nothing maps: the SPLs stay unconverted, the SYSTEMs are still copied.
    EXPECT_FALSE(project->GetModel(1)->FindOneChild(HarloType::SplFunc));
    EXPECT_EQ(project->GetModel(1)->GetSystemGroup(kHarloKindAcoustic)->GetSystemCount(), 2);
}

TEST(OldProjectFormat, TooManyNameListsIsADamagedFile)
{
    OldProjectWriter w;
    // A model has six name lists, 0 to 5, so a seventh pair has no place to go and must be refused
    // before it is stored.
    for (int i = 0; i < 7; ++i)
        w.nameLists.push_back({{"a"}, {"b"}});
    FillOldProject(w, true);
    QString error;
    EXPECT_FALSE(ReadOld(w, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("name lists"))) << error.toStdString();
}

TEST(HarloProjectFile, DocumentSerializeSwapsInOnlyACompleteProject)
{
    FakeHost host;
    QByteArray bytes;
    QByteArray expected;
    {
        CHarloDoc source(&host);
        PopulateModel(*source.GetProject()->GetModel(1), QStringLiteral("d"), 1.0);
        source.GetProject()->SetTargetModel(0); // what restoring the target after reading stores
        expected = ProjectBytes(*source.GetProject());
        CArchive out(CArchive::store, &bytes);
        source.Serialize(out);
    }
    CHarloDoc doc(&host);
    CHarloProject* original = doc.GetProject();
    const QByteArray originalBytes = ProjectBytes(*original);
    // Half of the data gets the reader well into the project before it runs out, the moment at
    // which a partly filled one could be left behind.
    QByteArray half = bytes.left(bytes.size() / 2);
    CArchive broken(CArchive::load, &half);
    // Serialize passes the failure on as an exception instead of showing a message, and the
    // document must still hold its former project.
    EXPECT_THROW(doc.Serialize(broken), CArchiveException);
    EXPECT_EQ(doc.GetProject(), original);
    EXPECT_EQ(ProjectBytes(*doc.GetProject()), originalBytes);

    CArchive in(CArchive::load, &bytes);
    doc.Serialize(in);
    // The new project is complete before the old one is released, so both exist at once and cannot
    // have the same address.
    EXPECT_NE(doc.GetProject(), original);
    EXPECT_EQ(ProjectBytes(*doc.GetProject()), expected);
}
