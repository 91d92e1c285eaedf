// The slide report's file: a saved presentation is a complete Office Open XML package (every
// part well-formed, typed and reached by its relationships), its slides hold the titles, texts,
// tables and pictures given, and LibreOffice opens it and a workbook where it is installed.
#include "workbook/CPptxWriter.h"
#include "workbook/CPresentation.h"
#include "workbook/CWorkbook.h"

#include "SeaPptxTables.h"

#include "SeaFullDisk.h"
#include "SeaLibreOffice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <string>

namespace {

// Three slides that between them cover the cases the tests look at: a title alone with characters
// XML must escape, text lines above a ragged table, and a table beside a picture. Each reference
// from AddSlide is filled before the next AddSlide call. Sample() builds the same content on every
// call, so a test may call it again to compare with what was written.
CPresentation Sample()
{
    CPresentation p;
    p.AddSlide(QStringLiteral("L6 results <Dash & Floor>"));
    CSlide& text = p.AddSlide(QStringLiteral("Parts"));
    // The empty middle line is deliberate: it has to keep a paragraph of its own in the file,
    // which the paragraph count in the package test relies on.
    text.lines = {QStringLiteral("Dash insulator"), QString(), QStringLiteral("Floor carpet: 1.2 kg/m²")};
    // The last row has one cell where the others have two, to exercise the filling up of short
    // rows.
    text.table = {{QStringLiteral("Freq.[Hz]"), QStringLiteral("IL [dB]")}, {QStringLiteral("100"), QStringLiteral("12.5")},
                  {QStringLiteral("125")}};
    CSlide& picture = p.AddSlide(QStringLiteral("Thickness"));
    picture.table = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    picture.picture = CSlidePicture{QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="),
                                    640, 480};
    return p;
}

/// The parent folder of a part name, to resolve relative targets.
std::string Folder(const std::string& part)
{
    // "ppt/slides/slide1.xml" gives "ppt/slides/" with the slash kept, so a target can be appended
    // directly; a name without a slash gives the empty string, the package root.
    const size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Joins a relative target to its owner's folder. "../media/image3.png" from "ppt/slides/" drops
// one "../" and one folder and gives "ppt/media/image3.png". The folder must be empty or end in a
// slash, and be at least as deep as the number of leading "../".
std::string Resolve(const std::string& folder, std::string target)
{
    std::string base = folder;
    while (target.rfind("../", 0) == 0) {
        target.erase(0, 3);
        base.pop_back();
        // After the trailing slash is popped, this cuts back to the slash before it. For "ppt/" no
        // slash is left: rfind gives npos, npos + 1 wraps to 0, and the whole string is erased,
        // which is the root.
        base.erase(base.rfind('/') + 1);
    }
    return base + target;
}

} // namespace

TEST(PresentationFile, SavedPackageIsCompleteAndHoldsTheSlides)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pptx"));
    QString error;
    ASSERT_TRUE(CPptxWriter::Write(Sample(), path, &error)) << error.toStdString();
    const std::map<std::string, std::string> parts = SeaPptx::ReadZipParts(path);
    ASSERT_FALSE(parts.empty());

    // Every XML part parses; every part but the defaults' kinds has its content type.
    pugi::xml_document types;
    // at() throws when the part is missing, and GoogleTest reports that as a failure of this test.
    ASSERT_TRUE(types.load_string(parts.at("[Content_Types].xml").c_str()));
    for (const auto& [name, bytes] : parts) {
        SCOPED_TRACE(name);
        const std::string ext = name.substr(name.rfind('.') + 1);
        if (ext == "xml" || ext == "rels") {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_string(bytes.c_str())) << bytes;
        }
        // Only .xml parts are looked up by name, and content types name a part with a leading
        // slash, as in "/ppt/presentation.xml". The types part itself has no entry.
        if (ext == "xml" && name != "[Content_Types].xml")
            EXPECT_TRUE(types.first_child().find_child_by_attribute("Override", "PartName", ("/" + name).c_str())) << name;
    }
    // Every relationship reaches a part of the package.
    for (const auto& [name, bytes] : parts) {
        // The length is tested first because size() - 5 would wrap for a shorter name and make
        // substr throw.
        if (name.size() < 5 || name.substr(name.size() - 5) != ".rels")
            continue;
        pugi::xml_document rels;
        rels.load_string(bytes.c_str());
        // Targets are relative to the folder that holds "_rels/", not to "_rels/" itself:
        // "ppt/slides/_rels/slide1.xml.rels" gives "ppt/slides/", and the package's own
        // "_rels/.rels" gives the root.
        const std::string owner = Folder(name.substr(0, name.find("_rels/")));
        for (pugi::xml_node r : rels.first_child().children("Relationship"))
            EXPECT_TRUE(parts.count(Resolve(owner, r.attribute("Target").value()))) << name << " -> " << r.attribute("Target").value();
    }

    pugi::xml_document presentation;
    presentation.load_string(parts.at("ppt/presentation.xml").c_str());
    EXPECT_EQ(presentation.select_nodes("//p:sldId").size(), 3u);
    pugi::xml_document first;
    first.load_string(parts.at("ppt/slides/slide1.xml").c_str());
    // The parser undoes the escaping, so the title must compare equal to the plain text that was
    // given.
    EXPECT_STREQ(first.select_node("//a:t").node().text().get(), "L6 results <Dash & Floor>");
    pugi::xml_document second;
    second.load_string(parts.at("ppt/slides/slide2.xml").c_str());
    const auto texts = second.select_nodes("//p:sp//a:p");
    // One title paragraph and three lines, the empty one included, which puts the floor carpet
    // line at index 3. Table cells also hold a:p paragraphs, but not inside a p:sp shape, so they
    // are not counted.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_STREQ(texts[3].node().child("a:r").child("a:t").text().get(), "Floor carpet: 1.2 kg/m²");
    // A short row is filled up to the grid.
    const auto rows = second.select_nodes("//a:tr");
    // Three rows were given and the widest has two cells, hence two grid columns; the row with
    // only "125" must get a second cell.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(second.select_nodes("//a:gridCol").size(), 2u);
    for (const auto& row : rows)
        EXPECT_EQ(std::distance(row.node().children("a:tc").begin(), row.node().children("a:tc").end()), 2);
    // The picture's number is that of its slide, so the third slide has image3.png and the second,
    // which has no picture, leaves no image2.png. The bytes must be stored unchanged.
    EXPECT_EQ(parts.at("ppt/media/image3.png"), Sample().GetSlides()[2].picture->png.toStdString());
    EXPECT_FALSE(parts.count("ppt/media/image2.png"));
}

TEST(PresentationFile, EveryTableFitsItsSlide)
{
    // Band tables as the report writes them: header rows, then one row per band with empty
    // cells where a model has no value; short, long, and too long for one slide at a readable
    // size, with and without text above it.
    const auto bandTable = [](int bands) {
        // Four header rows come before the bands, and none of their first cells starts with a
        // small "b". The checks below tell band rows from header rows by that letter alone, so a
        // new header must not start with it.
        std::vector<QStringList> rows = {{QStringLiteral("Dash")}, {QStringLiteral("Felt")},
                                         {QStringLiteral("IL[dB]"), {}, {}, {}, {}, QStringLiteral("Alpha")}};
        rows.push_back(QStringList{QStringLiteral("Freq.[Hz]"), QStringLiteral("Base"), QStringLiteral("Mod"),
                                   QStringLiteral("Diff."), {}, {}, QStringLiteral("Freq.[Hz]"),
                                   QStringLiteral("Base"), QStringLiteral("Mod"), QStringLiteral("Diff.")});
        for (int b = 0; b < bands; ++b)
            rows.push_back(QStringList{QStringLiteral("b%1").arg(b), QString::number(10 + b), QString(), QString(), {},
                                       {}, QStringLiteral("b%1").arg(b), QStringLiteral("0.5"), QString(), QString()});
        return rows;
    };
    CPresentation p;
    // Each size is added twice, without and with text lines, under titles that differ, since the
    // rows found later are collected by title. That makes eight slides before any table is split.
    for (int bands : {5, 20, 31, 90}) {
        p.AddSlide(QStringLiteral("IL/Alpha %1").arg(bands)).table = bandTable(bands);
        CSlide& withText = p.AddSlide(QStringLiteral("Text %1").arg(bands));
        withText.lines = {QStringLiteral("SYSTEM: Dash"), QStringLiteral("Model 1: Base")};
        withText.table = bandTable(bands);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tables.pptx"));
    ASSERT_TRUE(CPptxWriter::Write(p, path, nullptr));
    const SeaPptx::Deck deck = SeaPptx::ReadDeck(path);
    // The bounds below are measured against this height, so the test stops here if none was read.
    ASSERT_GT(deck.height, 0);
    std::map<std::string, std::vector<std::string>> bandsShown;
    for (const SeaPptx::Table& t : deck.tables) {
        EXPECT_LE(t.top + t.height, deck.height) << "slide " << t.slide << " \"" << t.title << "\" runs "
                                                 << (t.top + t.height - deck.height) << " EMU off its slide";
        // Cuts whatever follows " (" in a title, so that the pieces of a table carried over
        // several slides are collected under the title of the slide they came from. A title
        // without " (" stays whole, because substr then runs to the end.
        const std::string name = t.title.substr(0, t.title.find(" ("));
        for (const auto& row : t.rows)
            if (!row.empty() && row[0].rfind('b', 0) == 0)
                bandsShown[name].push_back(row[0]);
    }
    // Every band row is on a slide, once and in order.
    for (const CSlide& s : p.GetSlides()) {
        // The expected list is taken from the slides given to the writer. Comparing whole vectors
        // catches a band that is lost, repeated or out of order, and a title that was never found
        // gives an empty list, which fails too.
        std::vector<std::string> expected;
        for (const QStringList& row : s.table)
            if (row[0].startsWith(QLatin1Char('b')))
                expected.push_back(row[0].toStdString());
        EXPECT_EQ(bandsShown[s.title.toStdString()], expected) << s.title.toStdString();
    }
    EXPECT_GT(deck.slides, int(p.GetSlides().size())) << "the longest tables go on over further slides";
}

TEST(PresentationFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pptx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();
    CPresentation bad;
    // These bytes are no PNG, so the write has to fail because of its content while the
    // destination itself is writable.
    bad.AddSlide(QStringLiteral("x")).picture = CSlidePicture{QByteArray("not a picture"), 1, 1};
    QString error;
    EXPECT_FALSE(CPptxWriter::Write(bad, path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("no PNG"))) << error.toStdString();
    // Here the presentation is good but the parent folder does not exist; the message has to name
    // the destination.
    EXPECT_FALSE(CPptxWriter::Write(Sample(), dir.filePath(QStringLiteral("gone/report.pptx")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("gone/report.pptx"))) << error.toStdString();
    // Opening again goes by name, so this reads whatever file now stands at the path, not the one
    // written at the start.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old report"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pptx")});
}

// A report written onto a full disk: the reason names the file, the old report stays as it was,
// and no temporary is left beside it.
TEST(PresentationFile, AFullDiskFailsTheWriteAndKeepsTheOldReport)
{
    CFullDiskFolder disk;
    ASSERT_TRUE(disk.IsValid());
    const QString path = disk.Path(QStringLiteral("report.pptx"));
    {
        // The block closes the file before the disk is filled; otherwise the buffered bytes might
        // not reach the disk at all.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    disk.Fill();
    QString error;
    EXPECT_FALSE(CPptxWriter::Write(Sample(), path, &error)) << "on " << disk.How();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old report"));
    EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("report.pptx")});
}

// Which LibreOffice can open the report: Calc alone (no Impress) cannot, and the test that opens
// it skips there instead of failing.
TEST(PresentationFile, LibreOfficeWithoutImpressIsToldApart)
{
    struct Case {
        const char* name;
        QStringList files;   ///< made in the installation, the program folder's parent
        const char* link;    ///< a link to program/soffice used as the program, or none
        bool impress;
    };
    // The cases differ in which registration files exist and where: in share/registry or in the
    // hidden share/.registry. Other modules' files, such as calc.xcd and draw.xcd, must not count
    // as Impress.
    const Case cases[] = {
        {"as LibreOffice installs it",
         {"program/soffice", "share/registry/impress.xcd", "share/registry/calc.xcd"},
         nullptr,
         true},
        {"Debian, through /usr/bin", {"program/soffice", "share/.registry/impress.xcd"}, "bin/soffice", true},
        {"Debian with Calc only", {"program/soffice", "share/.registry/calc.xcd", "share/.registry/draw.xcd"},
         "bin/soffice", false},
        {"no registrations", {"program/soffice"}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Every file gets the same script text and the owner's execute bit, which only soffice
        // needs; for the registrations the name is what differs between the cases.
        for (const QString& name : c.files) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(name).path()));
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
        }
        QString program = dir.filePath(QStringLiteral("program/soffice"));
        if (c.link) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
            ASSERT_TRUE(QFile::link(program, dir.filePath(QLatin1String(c.link))));
            program = dir.filePath(QLatin1String(c.link));
        }
        const SeaLibreOffice office = FindLibreOfficeImpress(program);
        // The program is reported as it was passed in, so a link stays the link and is not
        // replaced by its target. This holds without Impress too: the program is found, and only
        // the reason says why it cannot be used.
        EXPECT_EQ(office.program, program);
        EXPECT_EQ(office.whyNot.isEmpty(), c.impress) << office.whyNot.toStdString();
        if (!c.impress)
            EXPECT_TRUE(office.whyNot.contains(QStringLiteral("no Impress"))) << office.whyNot.toStdString();
    }
    // A path with nothing behind it gives another result than a missing Impress: no program at all
    // and a different reason.
    const SeaLibreOffice none = FindLibreOfficeImpress(QStringLiteral("/no/such/folder/soffice"));
    EXPECT_TRUE(none.program.isEmpty());
    EXPECT_TRUE(none.whyNot.contains(QStringLiteral("not installed"))) << none.whyNot.toStdString();
}

TEST(PresentationFile, LibreOfficeOpensTheReportAndAWorkbook)
{
    const SeaLibreOffice found = FindLibreOfficeImpress();
    if (!found.whyNot.isEmpty())
        GTEST_SKIP() << found.whyNot.toStdString();
    const QString office = found.program;
    QTemporaryDir dir;
    ASSERT_TRUE(CPptxWriter::Write(Sample(), dir.filePath(QStringLiteral("report.pptx")), nullptr));
    auto book = CWorkbook::CreateNew();
    CWorksheet& sheet = *book->GetSheet(1);
    sheet.SetText(1, 1, QStringLiteral("Freq.[Hz]"));
    sheet.SetText(1, 2, QStringLiteral("Model A"));
    // Fills rows 2 to 5 below the headings: r = 2 gives 200 and 42.5, r = 5 gives 500 and 45.5.
    for (int r = 2; r <= 5; ++r) {
        sheet.SetText(r, 1, QString::number(100 * r));
        sheet.SetText(r, 2, QString::number(40.5 + r));
    }
    sheet.Cell(1, 2).format.fill = 0xCCFFCC;
    sheet.GetCharts().push_back(CWorkbookChart{QStringLiteral("L1 ETL"), 2, 4, 1, 1, 5, 2, 5, 12});
    book->Save(dir.filePath(QStringLiteral("levels.xlsx")));
    for (const char* name : {"report", "levels"}) {
        SCOPED_TRACE(name);
        QProcess convert;
        // The profile in the temporary folder keeps the conversion apart from the user's own
        // LibreOffice settings and from an instance already running. Both conversions share it,
        // one after the other. The first letter of the name picks the extension: "report" is the
        // .pptx, "levels" the .xlsx.
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                               dir.filePath(QString::fromLatin1(name) + (name[0] == 'r' ? ".pptx" : ".xlsx")),
                               QStringLiteral("--outdir"), dir.path()});
        // Up to three minutes for each file, as starting with a new profile can be slow.
        ASSERT_TRUE(convert.waitForFinished(180000));
        EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        // An exit code of 0 alone does not show that a PDF was made; the size is 0 when the file
        // does not exist.
        EXPECT_GT(QFileInfo(dir.filePath(QString::fromLatin1(name) + ".pdf")).size(), 0);
    }
}
