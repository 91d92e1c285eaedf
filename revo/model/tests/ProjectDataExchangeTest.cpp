// A model project's exchange of single data elements with files: the tagged text form, the
// archive form, experimental SEA data, the trim database and the workbook text files. Whatever is
// wrong with a file, the import reports it and the project keeps what it had.
#include "ModelCoreTestSupport.h"
#include "SeaFileSizeLimit.h"

#include "model/CHSEAGeneralData.h"
#include "model/CHSEAModelData.h"
#include "model/CASEAModelData.h"
#include "model/IRevoWorkbookConverter.h"
#include "model/RevoStringIds.h"

#include "element/CZoClfFunc.h"
#include "element/CZoPowerFunc.h"
#include "element/CZoTextFile.h"
#include "element/CZoUnfixMatFunc.h"
#include "modeldb/CModelCavity.h"
#include "modeldb/CModelData.h"
#include "modeldb/CModelSubsystemSet.h"
#include "trim/CZoTrimDatabase.h"
#include "trim/CZoTrimMapSet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        project.reset(MakeTestProject());
        context.projects = {project.get()};
    }

    /// A CLF set over A and C (values 1e-3 x (band + 1) one way, 2e-3 the other), not attached.
    std::unique_ptr<CHSEAGeneralData> ClfSet(const QString& name, const QString& other = "C-")
    {
        auto set = std::make_unique<CHSEAGeneralData>(name, nullptr, 58, 0, 100.0, 400.0);
        set->SetKind(CHSEAGeneralData::kClfs);
        CZoClfFunc* f = set->CreateClfFunc("A-F", other);
        for (int b = 0; b < f->GetDataCount(); ++b) {
            f->DataValue(b, 0) = 1e-3 * (b + 1);
            f->DataValue(b, 1) = 2e-3;
        }
        return set;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    /// Imports and checks that a failure leaves the project as it was and says so.
    void ExpectRefused(const QString& path, bool archive, const std::string& what)
    {
        const int children = project->GetChildCount();
        context.ui.messages.clear();
        EXPECT_EQ(project->ImportDataFile(path, archive), nullptr) << what;
        EXPECT_EQ(project->GetChildCount(), children) << what;
        ASSERT_FALSE(context.ui.messages.isEmpty()) << what;
        EXPECT_TRUE(context.ui.messages.back().startsWith(QStringLiteral("Nothing was imported from [")))
            << what << ": " << context.ui.messages.back().toStdString();
    }

    CTestRevoContext context;
    std::unique_ptr<CHSEAProject> project;
    QTemporaryDir dir;
};

} // namespace

TEST(DataTypeTags, TableBothWays)
{
    const std::pair<int, const char*> tags[] = {{1, "Analytical SEA Model"}, {48, "Hybrid SEA Model"},
                                                {50, "CLFs/Total DLFs Data"}, {58, "CLFs Data"},
                                                {59, "Total DLFs Data"},      {67, "Intrinsic DLFs Data"},
                                                {60, "Input Power Data"}};
    for (const auto& [type, tag] : tags) {
        EXPECT_EQ(CHSEAProject::DataTypeTag(type), QString::fromLatin1(tag));
        std::unique_ptr<CZoData> made(CHSEAProject::MakeDataOfTag(QString::fromLatin1(tag)));
        ASSERT_TRUE(made) << tag;
        if (auto* general = DynamicDowncast<CHSEAGeneralData>(made.get())) {
            EXPECT_EQ(general->GetID(), type);
            EXPECT_EQ(general->GetKind(), CHSEAGeneralData::KindOfType(type));
            EXPECT_TRUE(general->GetName().isEmpty());
        }
    }
    EXPECT_EQ(CHSEAProject::DataTypeTag(51), QString());
    EXPECT_EQ(CHSEAProject::MakeDataOfTag("CLFs data"), nullptr);
}

TEST_F(DataExchangeTest, TextRoundTripKeepsValuesAndHeader)
{
    auto set = ClfSet("My CLFs");
    const QString path = Path("clfs.txt");
    ASSERT_EQ(project->ExportDataFile(path, set.get(), false), 1);
    const QStringList lines = QString::fromUtf8(Read(path)).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#@\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d .+ \\[CLFs Data\\]$"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("# ") + QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(lines[2], QStringLiteral("#"));
    EXPECT_EQ(lines[3], QStringLiteral("#CLFs Data"));

    auto* back = DynamicDowncast<CHSEAGeneralData>(project->ImportDataFile(path, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetParent(), project.get());
    EXPECT_EQ(back->GetName(), context.FormatString(RevoStr::UserDataName,
                                                    {"My CLFs", QString::number(back->GetSerialNumber())}));
    EXPECT_EQ(back->GetZoStdDataList().GetString(39), lines[0].mid(2));
    const CZoClfFunc* f = back->GetClf("A-F", "C-");
    ASSERT_TRUE(f);
    const CZoClfFunc* g = set->GetClf("A-F", "C-");
    ASSERT_EQ(f->GetDataCount(), g->GetDataCount());
    for (int b = 0; b < f->GetDataCount(); ++b) {
        EXPECT_DOUBLE_EQ(f->DataValue(b, 0), g->DataValue(b, 0));
        EXPECT_DOUBLE_EQ(f->DataValue(b, 1), g->DataValue(b, 1));
    }

    // Without the three header lines the header text is "Unknown".
    const QByteArray body = Read(path);
    Write(Path("bare.txt"), body.mid(body.indexOf("#CLFs Data")));
    auto* bare = project->ImportDataFile(Path("bare.txt"), false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetZoStdDataList().GetString(39), QStringLiteral("Unknown"));

    EXPECT_EQ(project->ExportDataFile(path, nullptr, false), 0);
}

TEST_F(DataExchangeTest, MalformedTextChangesNothing)
{
    auto set = ClfSet("My CLFs");
    ASSERT_EQ(project->ExportDataFile(Path("good.txt"), set.get(), false), 1);
    const QByteArray good = Read(Path("good.txt"));
    const int valueLine = good.indexOf("\t", good.indexOf("[CLFs]") + 8);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"ends inside the header", "#@01/01/2024 10:00 Revo [CLFs Data]\r\n# x\r\n"},
        {"tag line without #", "CLFs Data\r\n[X]\r\n"},
        {"empty first line", "\r\n#CLFs Data\r\n"},
        {"unknown tag", "#Nonsense Data\r\n[X]\r\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\r\n100\r\n400\r\nA-F\r\n\r\n"},
        {"tag only", "#CLFs Data\r\n"},
        {"bad band table", "#CLFs Data\r\n[X]\r\nNO_SUCH_DOMAIN\r\n100\r\n400\r\nA-F\r\n\r\n"},
        {"unknown section", "#CLFs Data\r\n[X]\r\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\r\n100\r\n400\r\nA-F\r\nC-\r\n\r\n\r\n[Bogus]\r\n"},
        {"value line cut short", good.left(good.lastIndexOf('\t'))},
        {"number not a number", QByteArray(good).replace(good.lastIndexOf('\t') + 1, 3, "abc")},
        {"cut inside a header field", good.left(valueLine > 0 ? valueLine : good.size() / 2)},
    };
    for (const Case& c : cases) {
        Write(Path("bad.txt"), c.bytes);
        ExpectRefused(Path("bad.txt"), false, c.what);
    }
    ExpectRefused(Path("does-not-exist.txt"), false, "missing file");
}

TEST_F(DataExchangeTest, ImportedSubsystemsMustBeInTheModel)
{
    // A general set: the replacement dialog is asked once per missing name.
    auto stranger = ClfSet("Stranger", "Z-");
    ASSERT_EQ(project->ExportDataFile(Path("z.txt"), stranger.get(), false), 1);
    ExpectRefused(Path("z.txt"), false, "replacement cancelled");
    EXPECT_EQ(context.ui.asked, QStringList{"Z"});

    context.ui.replacement = "D";
    auto* renamed = DynamicDowncast<CHSEAGeneralData>(project->ImportDataFile(Path("z.txt"), false));
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(renamed->GetClf("A-F", "D-"));
    EXPECT_FALSE(renamed->GetClf("A-F", "Z-"));

    // An SEA data set fails at the first missing name with its message.
    CHSEAModelData hybrid(project->GetASEADataBase(), nullptr);
    hybrid.GetSubsystemTable().SetAt(1, "Y-F");
    if (CZoMatFunc* M = hybrid.GetEtaMatrix())
        (void)M;
    const QString path = Path("hybrid.txt");
    ASSERT_EQ(project->ExportDataFile(path, &hybrid, false), 1);
    context.ui.asked.clear();
    ExpectRefused(path, false, "hybrid data naming Y");
    EXPECT_TRUE(context.ui.asked.isEmpty());
    EXPECT_TRUE(context.ui.messages.contains(context.FormatString(RevoStr::MsgUnknownSubsystem, {"Y"})));
}

TEST_F(DataExchangeTest, ArchiveImportNamesAndAllowList)
{
    auto set = ClfSet("X");
    ASSERT_EQ(project->ExportDataFile(Path("x.arc"), set.get(), true), 1);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        CMElement* e = project->ImportDataFile(Path("x.arc"), true);
        ASSERT_TRUE(e);
        names << e->GetName();
        EXPECT_EQ(DynamicDowncast<CZoData>(e)->GetMergeOrder(), 0);
        EXPECT_EQ(e->GetParent(), project.get());
    }
    EXPECT_EQ(names, (QStringList{"X", "X~1", "X~2"}));
    auto* copy = DynamicDowncast<CHSEAGeneralData>(project->FindOneChild("X~1"));
    ASSERT_TRUE(copy && copy->GetClf("A-F", "C-"));
    EXPECT_DOUBLE_EQ(copy->GetClf("A-F", "C-")->DataValue(2, 0), 3e-3);

    // A name that ends in "~1" loses that ending before numbering starts again.
    auto tilde = ClfSet("X~1");
    ASSERT_EQ(project->ExportDataFile(Path("x1.arc"), tilde.get(), true), 1);
    EXPECT_EQ(project->ImportDataFile(Path("x1.arc"), true)->GetName(), QStringLiteral("X~3"));
    EXPECT_EQ(project->MakeUniqueName("Fresh"), QStringLiteral("Fresh"));

    // Only data sets may come out of a data archive.
    CZoTrimDatabase db;
    ASSERT_TRUE(SaveArchiveFile(Path("trim.arc"), CHSEAProject::kDataArchiveKind, db).isEmpty());
    ExpectRefused(Path("trim.arc"), true, "foreign class");
    CMElement plain("plain");
    ASSERT_TRUE(SaveArchiveFile(Path("plain.arc"), CHSEAProject::kDataArchiveKind, plain).isEmpty());
    ExpectRefused(Path("plain.arc"), true, "plain element");

    // Every truncation of a good archive is refused.
    const QByteArray good = Read(Path("x.arc"));
    for (int cut = 0; cut < good.size(); cut += 7) {
        Write(Path("cut.arc"), good.left(cut));
        ExpectRefused(Path("cut.arc"), true, "archive cut at " + std::to_string(cut));
    }
    Write(Path("text.arc"), Read(Path("x.arc")).replace(0, 4, "JUNK"));
    ExpectRefused(Path("text.arc"), true, "bad magic");
}


TEST_F(DataExchangeTest, ExperimentalDataIsReadWholeOrNotAtAll)
{
    auto* hybrid = new CHSEAModelData(project->GetASEADataBase(), project.get());
    const int hybridChildren = hybrid->GetChildCount();

    struct Case {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"marker with trailing blanks", ExperimentalFile(*project, "#Experimental SEA Data  ")},
        {"other marker", ExperimentalFile(*project, "#Experimental Data")},
        {"last matrix missing", ExperimentalFile(*project, "#Experimental SEA Data", 2)},
        {"cut in the middle", ExperimentalFile(*project, "#Experimental SEA Data").left(400)},
    };
    for (const Case& c : bad) {
        Write(Path("exp.txt"), c.bytes);
        EXPECT_FALSE(project->ImportExperimentalSEAData(Path("exp.txt"), false, 0)) << c.what;
        EXPECT_EQ(hybrid->GetChildCount(), hybridChildren) << c.what;
        EXPECT_FALSE(hybrid->FindExpTDlfs()) << c.what;
        EXPECT_TRUE(hybrid->GetZoStdDataList().GetString(39).isEmpty()) << c.what;
    }

    Write(Path("exp.txt"), ExperimentalFile(*project, "#Experimental SEA Data"));
    ASSERT_TRUE(project->ImportExperimentalSEAData(Path("exp.txt"), false, 0));
    CZoVecFunc* tdlfs = hybrid->FindExpTDlfs();
    ASSERT_TRUE(tdlfs);
    EXPECT_DOUBLE_EQ(tdlfs->DataValue(0, 2), 0.03);
    EXPECT_EQ(hybrid->GetZoStdDataList().GetString(39), QStringLiteral("01/02/2024 10:00 Revo [Exp]"));
    EXPECT_EQ(project->GetASEAData()->GetZoStdDataList().GetString(39), QStringLiteral("01/02/2024 10:00 Revo [Exp]"));
    const std::tuple<const char*, int, int> kinds[] = {
        {"Exp ERs", 57, hybrid->GetFreqCount()}, {"Exp ER Flags", 63, 1}, {"Exp Coherence", 85, hybrid->GetFreqCount()}};
    for (const auto& [name, type, points] : kinds) {
        auto* m = DynamicDowncast<CZoUnfixMatFunc>(hybrid->FindOneChild(name));
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(m->GetID(), type);
        EXPECT_EQ(m->GetDataCount(), points);
        EXPECT_EQ(m->DataIndex(0), hybrid->GetFreq(0));
    }
    EXPECT_DOUBLE_EQ(DynamicDowncast<CZoUnfixMatFunc>(hybrid->FindOneChild("Exp ER Flags"))->DataValue(0, 1, 2), 1.5);

    // A second import replaces the three matrices rather than adding more.
    const int after = hybrid->GetChildCount();
    ASSERT_TRUE(project->ImportExperimentalSEAData(Path("exp.txt"), false, 0));
    EXPECT_EQ(hybrid->GetChildCount(), after);
}

TEST_F(DataExchangeTest, TrimDatabaseRoundTripAndDamagedFile)
{
    CASEAModelData* data = project->GetASEAData();
    CZoTrimDatabase* db = data->GetOrCreateTrimDatabase(data->GetModelData());
    ASSERT_TRUE(db);
    ASSERT_GT(db->GetTrimSetCount(), 0);
    ASSERT_TRUE(project->ExportTrimDatabaseFile(Path("trim.db")));
    CZoTrimDatabase saved;
    saved = *db;
    db->DeleteChild(db->GetTrimSet(0));
    ASSERT_TRUE(project->ImportTrimDatabaseFile(Path("trim.db")));
    ASSERT_EQ(data->GetTrimDatabase()->GetTrimSetCount(), saved.GetTrimSetCount());
    for (int i = 0; i < saved.GetTrimSetCount(); ++i) {
        EXPECT_EQ(data->GetTrimDatabase()->GetTrimSet(i)->GetName(), saved.GetTrimSet(i)->GetName());
        EXPECT_EQ(data->GetTrimDatabase()->GetTrimSet(i)->GetArea(), saved.GetTrimSet(i)->GetArea());
    }

    // A damaged file is refused with its reason and the database stays.
    const QByteArray good = Read(Path("trim.db"));
    for (int cut : {0, 10, int(good.size()) / 2, int(good.size()) - 1}) {
        Write(Path("cut.db"), good.left(cut));
        db->DeleteChild(db->GetTrimSet(0));
        const int sets = data->GetTrimDatabase()->GetTrimSetCount();
        context.ui.messages.clear();
        EXPECT_FALSE(project->ImportTrimDatabaseFile(Path("cut.db"))) << cut;
        EXPECT_EQ(data->GetTrimDatabase()->GetTrimSetCount(), sets);
        EXPECT_EQ(context.ui.messages.size(), 1);
        ASSERT_TRUE(project->ImportTrimDatabaseFile(Path("trim.db")));
    }
    // A data archive is no trim database.
    auto set = ClfSet("X");
    ASSERT_EQ(project->ExportDataFile(Path("x.arc"), set.get(), true), 1);
    EXPECT_FALSE(project->ImportTrimDatabaseFile(Path("x.arc")));
}

// The model database file holds the geometry model alone. Read back, its model replaces the
// project's and the analytical data follow it; a file that is damaged, of another kind, or whose
// model has other subsystems or bands changes nothing and says why.
TEST_F(DataExchangeTest, ModelDatabaseRoundTripAndRefusedFiles)
{
    CModelData* model = project->GetModelData();
    CModelSubsystemSet* set = model->GetSubsystemSet();
    set->GetCavity("C")->SetVolume(15.0);
    ASSERT_TRUE(project->ExportModelDatabase(Path("model.rvd")));
    CModelData exported;
    exported.CopyFrom(*model);
    set->GetCavity("C")->SetVolume(10.0);

    // Files the import must refuse, each made from the project's own model.
    set->AddCavity(new CModelCavity(QStringLiteral("E")));
    ASSERT_TRUE(project->ExportModelDatabase(Path("more.rvd")));
    set->DeleteChild(set->GetCavity("E"));
    model->SetFreqInfo(1, 125.0, 500.0);
    ASSERT_TRUE(project->ExportModelDatabase(Path("bands.rvd")));
    model->SetFreqInfo(0, 100.0, 400.0);
    Write(Path("cut.rvd"), Read(Path("model.rvd")).left(40));
    auto clfs = ClfSet("X");
    ASSERT_EQ(project->ExportDataFile(Path("data.arc"), clfs.get(), true), 1);

    CModelData before;
    before.CopyFrom(*model);
    const struct {
        const char* file;
        const char* why;
    } refused[] = {
        {"missing.rvd", "missing.rvd"}, {"cut.rvd", ""},          {"data.arc", ""},
        {"more.rvd", "E"},              {"bands.rvd", "bands"},
    };
    for (const auto& r : refused) {
        QString error;
        EXPECT_FALSE(project->ImportModelDatabase(Path(r.file), &error)) << r.file;
        EXPECT_FALSE(error.isEmpty()) << r.file;
        EXPECT_TRUE(error.contains(QString::fromLatin1(r.why))) << r.file << ": " << error.toStdString();
        EXPECT_TRUE(project->GetModelData()->IsEqualContent(before)) << r.file;
    }

    QString error;
    ASSERT_TRUE(project->ImportModelDatabase(Path("model.rvd"), &error)) << error.toStdString();
    EXPECT_EQ(project->GetModelData(), model) << "the model is replaced in place";
    EXPECT_TRUE(model->IsEqualContent(exported));
    EXPECT_EQ(model->GetSubsystemSet()->GetCavity("C")->GetVolume(), 15.0);
    // The cavity's modal density follows its new volume (it grows with the volume).
    CASEAModelData* data = project->GetASEAData();
    EXPECT_NEAR(data->ExtractModalDensity("C-", 0) / data->ExtractModalDensity("D-", 0), 15.0 / 20.0, 1e-9);

    // Without a model there is nothing to write or replace.
    CHSEAProject empty("Empty");
    EXPECT_FALSE(empty.ExportModelDatabase(Path("none.rvd"), &error));
    EXPECT_FALSE(empty.ImportModelDatabase(Path("model.rvd"), &error));
}

TEST_F(DataExchangeTest, WorkbookExportWritesNumberedTextFilesAndLeavesNoneBehind)
{
    struct Converter : IRevoWorkbookConverter {
        bool Text2Excel(const QStringList& files, const QString& book, QString*) override
        {
            written = files;
            for (const QString& f : files) {
                texts << QFileInfo(f).fileName();
                QFile text(f);
                if (text.open(QIODevice::ReadOnly))
                    headers << QString::fromUtf8(text.readAll()).split(QLatin1Char('\n')).value(1).trimmed();
            }
            if (!ok)
                return false;
            QFile out(book);
            return !writes || (out.open(QIODevice::WriteOnly) && out.write("book") == 4);
        }
        bool Excel2Text(const QString&, int sheet, CModelData*, const QString& folder, QStringList& files,
                        QString*) override
        {
            asked = sheet;
            textFolder = folder;
            files = produce;
            return ok;
        }
        QStringList written;
        QStringList texts;
        QStringList headers; ///< each text's second line, which names its file
        QStringList produce;
        int asked = 0;
        QString textFolder;
        bool ok = true;
        bool writes = true;
    } converter;
    SetRevoWorkbookConverter(&converter);
    auto first = ClfSet("First");
    CMElement notData("folder");
    auto third = ClfSet("Third");
    CMElementList list;
    list.Add(first.get());
    list.Add(&notData);
    list.Add(third.get());
    QString error;
    EXPECT_EQ(project->ExportDataToWorkbook(Path("book.xlsx"), list, &error), 1) << error.toStdString();
    // One text per data set, numbered by its place, gone once the workbook is written.
    EXPECT_EQ(converter.texts, (QStringList{"book_1.txt", "book_3.txt"}));
    for (const QString& f : converter.written)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    // Their headers name files beside the workbook, not the passing folder.
    EXPECT_EQ(converter.headers, (QStringList{QStringLiteral("# ") + QFileInfo(Path("book_1.txt")).absoluteFilePath(),
                                              QStringLiteral("# ") + QFileInfo(Path("book_3.txt")).absoluteFilePath()}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"book.xlsx"});

    // A workbook import reads the first text file the converter made, from sheet 1.
    ASSERT_EQ(project->ExportDataFile(Path("sheet3.txt"), third.get(), false), 1);
    ASSERT_EQ(project->ExportDataFile(Path("sheet1.txt"), first.get(), false), 1);
    converter.produce = {Path("sheet3.txt"), Path("sheet1.txt")};
    CMElement* back = project->ImportDataFile(Path("book.XLSX"), true);
    ASSERT_TRUE(back);
    EXPECT_EQ(converter.asked, 1);
    EXPECT_TRUE(back->GetName().startsWith("Third"));
    // The sheet's text goes to a folder of its own, not beside the workbook, gone after the call.
    EXPECT_FALSE(converter.textFolder.isEmpty());
    EXPECT_NE(QFileInfo(converter.textFolder).absoluteFilePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(converter.textFolder));

    // Every failure answers 0 with its reason and leaves no text behind: a folder that does not
    // exist, a converter that stops or writes nothing.
    const struct {
        const char* what;
        QString path;
        bool ok;
        bool writes;
        const char* reason;
    } failures[] = {
        {"missing folder", Path("gone/book.xlsx"), true, true, "does not exist"},
        {"converter stopped", Path("one.xlsx"), false, true, "could not be written"},
        {"no workbook made", Path("two.xlsx"), true, false, "could not be written"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        converter.ok = f.ok;
        converter.writes = f.writes;
        converter.written.clear();
        error.clear();
        EXPECT_EQ(project->ExportDataFile(f.path, first.get(), false, &error), 0);
        EXPECT_TRUE(error.contains(f.path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(f.reason))) << error.toStdString();
        for (const QString& t : converter.written)
            EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path("gone")));
    // A data set without a sheet form (the analytical data) is refused naming it, before any
    // text is made: not with a step of the conversion.
    converter.ok = true;
    converter.writes = true;
    converter.written.clear();
    CASEAModelData analytical(nullptr);
    analytical.SetName(QStringLiteral("ASEA Data"));
    error.clear();
    EXPECT_EQ(project->ExportDataFile(Path("analytical.xlsx"), &analytical, false, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("\"ASEA Data\" has no sheet form"))) << error.toStdString();
    EXPECT_TRUE(converter.written.isEmpty());
    EXPECT_FALSE(QFile::exists(Path("analytical.xlsx")));
    converter.ok = false;
    ExpectRefused(Path("book.xlsx"), false, "converter stopped");
    SetRevoWorkbookConverter(nullptr);
    ExpectRefused(Path("book.xlsx"), false, "no converter");
    EXPECT_EQ(project->ExportDataFile(Path("three.xlsx"), first.get(), false, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("no workbook converter"))) << error.toStdString();

    // A disk that takes no more: the system's reason, and no file, text or workbook.
    SetRevoWorkbookConverter(&converter);
    converter.ok = true;
    for (const char* name : {"full.txt", "full.xlsx"}) {
        SCOPED_TRACE(name);
        converter.written.clear();
        error.clear();
        int written = 1;
        {
            CFileSizeLimit full(16);
            written = project->ExportDataFile(Path(name), first.get(), false, &error);
        }
        EXPECT_EQ(written, 0);
        EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(Path(name)));
        EXPECT_TRUE(converter.written.isEmpty());
    }
    SetRevoWorkbookConverter(nullptr);
}

namespace {

/// The data-set part of a data text over `names` subsystems (third-octave bands 100 to 400 Hz).
QByteArray DataSetText(const char* tag, int names)
{
    QByteArray text = QByteArray("#") + tag + "\r\n[Big]\r\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\r\n100\r\n400\r\n";
    for (int i = 0; i < names; ++i)
        text += "S" + QByteArray::number(i) + "-F\r\n";
    return text + "\r\n";
}

} // namespace

TEST_F(DataExchangeTest, NameListsThatNoMemoryHoldsAreRefusedBeforeAnythingIsMade)
{
    // 7,000 names over 7 bands: more values than a real model has, from 70 kB of text.
    const int names = 7000;
    struct Case {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"matrix data text", DataSetText("CLFs/Total DLFs Data", names) + "\r\n[CLFs/Total DLFs]\r\n"},
        {"hybrid data text", DataSetText("Hybrid SEA Model", names)},
        {"analytical data text", DataSetText("Analytical SEA Model", names)},
    };
    for (const Case& c : cases) {
        Write(Path("big.txt"), c.text);
        ExpectRefused(Path("big.txt"), false, c.what);
        EXPECT_TRUE(context.ui.messages.back().contains(QStringLiteral("more than a real model has")))
            << c.what << ": " << context.ui.messages.back().toStdString();
    }

    auto* hybrid = new CHSEAModelData(project->GetASEADataBase(), project.get());
    const int hybridChildren = hybrid->GetChildCount();
    // 46,341 names: a matrix over them has more entries per band than an int counts.
    Write(Path("big.txt"), "#@01/02/2024 10:00 Revo [Exp]\r\n# big.txt\r\n#\r\n" + DataSetText("Experimental SEA Data", 46341));
    context.ui.messages.clear();
    EXPECT_FALSE(project->ImportExperimentalSEAData(Path("big.txt"), false, 0));
    ASSERT_FALSE(context.ui.messages.isEmpty());
    EXPECT_TRUE(context.ui.messages.back().contains(QStringLiteral("experimental matrix of 46341 subsystems")))
        << context.ui.messages.back().toStdString();
    EXPECT_EQ(hybrid->GetChildCount(), hybridChildren);
}

TEST_F(DataExchangeTest, RefusedFilesLeaveTheDataSetNumberingAlone)
{
    // An archive whose data set carries a high serial number, refused at its last byte.
    const int count = CZoData::GetCreationCount();
    CZoData::SetCreationCount(count + 50000);
    auto high = ClfSet("High");
    CZoData::SetCreationCount(count);
    ASSERT_EQ(project->ExportDataFile(Path("high.arc"), high.get(), true), 1);
    const QByteArray archive = Read(Path("high.arc"));
    Write(Path("cut.arc"), archive.chopped(1));
    ExpectRefused(Path("cut.arc"), true, "archive cut by one byte");
    EXPECT_EQ(CZoData::GetCreationCount(), count);

    // A text refused after its data set was made.
    Write(Path("bad.txt"), "#CLFs Data\r\n[X]\r\nTHIRD_OCTAVE_FREQUENCY_DOMAIN\r\n100\r\n400\r\nA-F\r\n\r\n\r\n[Bogus]\r\n");
    ExpectRefused(Path("bad.txt"), false, "unknown section");
    EXPECT_EQ(CZoData::GetCreationCount(), count);

    // Accepted files count as before.
    Write(Path("whole.arc"), archive);
    ASSERT_TRUE(project->ImportDataFile(Path("whole.arc"), true));
    EXPECT_GE(CZoData::GetCreationCount(), count + 50001);
}

TEST_F(DataExchangeTest, NonFiniteValuesInDataArchivesAreRefused)
{
    auto set = ClfSet("X");
    const double sentinel = 0.0123456789;
    set->GetClf("A-F", "C-")->DataValue(1, 0) = sentinel;
    ASSERT_EQ(project->ExportDataFile(Path("x.arc"), set.get(), true), 1);
    const QByteArray good = Read(Path("x.arc"));
    const QByteArray mark(reinterpret_cast<const char*>(&sentinel), sizeof sentinel);
    ASSERT_EQ(good.count(mark), 1);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        QByteArray bytes = good;
        bytes.replace(bytes.indexOf(mark), int(sizeof bad), QByteArray(reinterpret_cast<const char*>(&bad), sizeof bad));
        Write(Path("nan.arc"), bytes);
        ExpectRefused(Path("nan.arc"), true, "a value that is not finite");
        EXPECT_TRUE(context.ui.messages.back().contains(QStringLiteral("not a finite number")))
            << context.ui.messages.back().toStdString();
    }
    // Such a value cannot be exported either: the export fails and writes nothing.
    set->GetClf("A-F", "C-")->DataValue(1, 0) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(project->ExportDataFile(Path("never.arc"), set.get(), true), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("never.arc")));
}

TEST_F(DataExchangeTest, CutInputPowerFilesAreRefusedNamingTheLine)
{
    auto set = std::make_unique<CHSEAGeneralData>(QStringLiteral("Inputs"), nullptr, 60, 0, 100.0, 400.0);
    set->SetKind(CHSEAGeneralData::kInputPowers);
    for (const char* name : {"A-F", "C-"}) {
        CZoPowerFunc* f = set->CreateInputPowerFunc(QString::fromLatin1(name), CHSEAGeneralData::kInputPower);
        ASSERT_TRUE(f);
        f->SetAllValues(0.25);
    }
    ASSERT_EQ(project->ExportDataFile(Path("power.txt"), set.get(), false), 1);
    const QByteArray good = Read(Path("power.txt"));
    ASSERT_TRUE(good.endsWith("2.50000000e-01\r\n"));
    // The section title, then per input the function's header line and its value line.
    const int section = good.indexOf("[Input powers]\r\n");
    ASSERT_GT(section, 0);
    const int secondPower = good.indexOf("\r\n[", section + 16) + 2;
    ASSERT_GT(secondPower, section + 16);

    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"last line short of a value", good.left(good.lastIndexOf('\t'))},
        // Whole lines, but the second input has no power.
        {"cut before the second power", good.left(secondPower)},
        {"cut after the section title", good.left(good.indexOf("[Input powers]") + int(strlen("[Input powers]\r\n")))},
        {"cut inside the band table", good.left(good.indexOf("400") + 2)},
    };
    for (const Case& c : cases) {
        Write(Path("cut.txt"), c.bytes);
        ExpectRefused(Path("cut.txt"), false, c.what);
        EXPECT_TRUE(context.ui.messages.back().contains(QStringLiteral("line "))) << c.what << ": "
                                                                                  << context.ui.messages.back().toStdString();
    }
    auto* whole = DynamicDowncast<CHSEAGeneralData>(project->ImportDataFile(Path("power.txt"), false));
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->FindInputPowerFunc(QStringLiteral("C-")));
    EXPECT_DOUBLE_EQ(whole->FindInputPowerFunc(QStringLiteral("C-"))->DataValue(0), 0.25);
    // With either line end it reads as written.
    Write(Path("lf.txt"), QByteArray(good).replace("\r\n", "\n"));
    auto* lf = DynamicDowncast<CHSEAGeneralData>(project->ImportDataFile(Path("lf.txt"), false));
    ASSERT_TRUE(lf);
    ASSERT_TRUE(lf->FindInputPowerFunc(QStringLiteral("C-")));
    EXPECT_DOUBLE_EQ(lf->FindInputPowerFunc(QStringLiteral("C-"))->DataValue(6), 0.25);
}

TEST_F(DataExchangeTest, DataTextsTheProgramWroteAreReadOnlyWhole)
{
    // The program's texts carry its stamp: cut anywhere in their last two lines (a value cut to
    // "2.50000000" or "2." would read as another number) they are refused, naming the file and
    // how to mend a hand edit; also after a byte order mark an editor put first, which the
    // reader passes over.
    auto powers = std::make_unique<CHSEAGeneralData>(QStringLiteral("Inputs"), nullptr, 60, 0, 100.0, 400.0);
    powers->SetKind(CHSEAGeneralData::kInputPowers);
    for (const char* name : {"A-F", "C-"})
        powers->CreateInputPowerFunc(QString::fromLatin1(name), CHSEAGeneralData::kInputPower)->SetAllValues(0.25);
    auto clfs = ClfSet("Clfs");
    for (const QByteArray& lead : {QByteArray(), QByteArray("\xEF\xBB\xBF")})
    for (CHSEAGeneralData* set : {powers.get(), clfs.get()}) {
        SCOPED_TRACE(set->GetName().toStdString() + (lead.isEmpty() ? "" : ", after a byte order mark"));
        ASSERT_EQ(project->ExportDataFile(Path("written.txt"), set, false), 1);
        const QByteArray good = lead + Read(Path("written.txt"));
        Write(Path("whole.txt"), good);
        ASSERT_TRUE(good.mid(lead.size()).startsWith("#@"));
        ASSERT_TRUE(good.endsWith("\r\n"));
        const int lastTwo = good.lastIndexOf('\n', good.lastIndexOf('\n', good.size() - 3) - 1) + 1;
        for (int size = lastTwo + 1; size < good.size(); ++size) {
            if (good.at(size - 1) == '\n')
                continue; // cut after a whole line: the layout tells, not the stamp
            Write(Path("cut.txt"), good.left(size));
            ExpectRefused(Path("cut.txt"), false, "cut to " + std::to_string(size) + " bytes");
            const QString shown = context.ui.messages.back();
            EXPECT_TRUE(shown.contains(Path("cut.txt") + QStringLiteral(": the file ends inside its last line.")))
                << shown.toStdString();
        }
        Write(Path("cut.txt"), good.chopped(2));
        ExpectRefused(Path("cut.txt"), false, "without the last line end");
        EXPECT_TRUE(context.ui.messages.back().contains(
            QStringLiteral("the file ends inside its last line. The program wrote this file, so it was cut short; if "
                           "you edited it by hand, end its last line with a line end and read it again.")))
            << context.ui.messages.back().toStdString();
        EXPECT_TRUE(project->ImportDataFile(Path("whole.txt"), false));
    }
}

TEST_F(DataExchangeTest, BlankLinesBeforeTheStampChangeNothingAndCutTextsStayRefused)
{
    // An input-power text and an analytical data text the program wrote, with what an editor
    // may put before the stamp: read as the file without it (the same data written again), and
    // cut in the last line, refused as cut.
    auto powers = std::make_unique<CHSEAGeneralData>(QStringLiteral("Inputs"), nullptr, 60, 0, 100.0, 400.0);
    powers->SetKind(CHSEAGeneralData::kInputPowers);
    for (const char* name : {"A-F", "C-"})
        powers->CreateInputPowerFunc(QString::fromLatin1(name), CHSEAGeneralData::kInputPower)->SetAllValues(0.25);
    // The data as written, after the tag line and the name (the stamp, the path and the name an
    // import makes unique differ).
    const auto body = [this](CMElement* data) {
        if (project->ExportDataFile(Path("again.txt"), data, false) != 1)
            return QByteArray("not written");
        const QByteArray text = Read(Path("again.txt"));
        qsizetype at = 0;
        for (int line = 0; line < 5 && at >= 0; ++line)
            at = text.indexOf('\n', at) + 1;
        return text.mid(at);
    };
    const struct {
        const char* what;
        QByteArray lead;
    } leads[] = {
        {"nothing", QByteArray()},
        {"two CR LF lines", "\r\n\r\n"},
        {"a byte order mark and a blank line", "\xEF\xBB\xBF\r\n"},
        {"a line of spaces", "   \t \r\n"},
        {"LF blank lines", "\n\n"},
    };
    for (CMElement* set : std::initializer_list<CMElement*>{powers.get(), project->GetASEAData()}) {
        ASSERT_EQ(project->ExportDataFile(Path("written.txt"), set, false), 1);
        const QByteArray good = Read(Path("written.txt"));
        const QByteArray expected = body(set);
        ASSERT_GT(expected.size(), 100) << expected.toStdString();
        for (const auto& l : leads) {
            SCOPED_TRACE(set->GetName().toStdString() + " after " + l.what);
            Write(Path("whole.txt"), l.lead + good);
            context.ui.messages.clear();
            CMElement* read = project->ImportDataFile(Path("whole.txt"), false);
            ASSERT_NE(read, nullptr) << context.ui.messages.join('\n').toStdString();
            EXPECT_EQ(body(read), expected);
            for (const int chop : {2, 5}) { // without the last line end; inside the last value
                Write(Path("cut.txt"), l.lead + good.chopped(chop));
                ExpectRefused(Path("cut.txt"), false, "cut by " + std::to_string(chop));
                EXPECT_TRUE(context.ui.messages.back().contains(QStringLiteral("the file ends inside its last line")))
                    << context.ui.messages.back().toStdString();
            }
        }
    }
}

TEST_F(DataExchangeTest, AnInputPowerTextWrittenByHandWithoutItsLastLineEndIsTaken)
{
    // The one-watt text's layout as a script writes it: without the program's stamp, LF line
    // ends, the last line without one.
    QByteArray text = "#Input Power Data\n[1W[Hand]]\n"
                      "THIRD_OCTAVE_FREQUENCY_DOMAIN\n100\n400\nA-F\nC-\n\n\n[Input powers]\n";
    for (const char* name : {"A-F", "C-"}) {
        text += QByteArray("[Input Power (W) [") + name + "]]\t3\n" + name;
        for (int b = 0; b < 7; ++b) // 100 to 400 Hz in third octaves
            text += "\t2.50000000e-01";
        text += '\n';
    }
    text.chop(1);
    Write(Path("hand.txt"), text);
    auto* read = DynamicDowncast<CHSEAGeneralData>(project->ImportDataFile(Path("hand.txt"), false));
    ASSERT_TRUE(read) << (context.ui.messages.isEmpty() ? std::string() : context.ui.messages.back().toStdString());
    EXPECT_EQ(read->GetID(), 60);
    for (const char* name : {"A-F", "C-"}) {
        SCOPED_TRACE(name);
        const CZoPowerFunc* f = read->FindInputPowerFunc(QString::fromLatin1(name));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->GetDataCount(), 7);
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(f->DataValue(b), 0.25);
    }
}
