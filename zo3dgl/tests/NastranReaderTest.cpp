// The Nastran bulk-data reader and writer through the CAD container: what a small file of every
// card gives, the large-field and free-field forms, files refused with their line, Cancel, the
// display rotations, picks snapped to CAD vertices, and models written and read back equal.
#include "zo3dgl/CNastranRoot.h"
#include "zo3dgl/CZo3DCAD.h"
#include "zo3dgl/CZo3DMath.h"
#include "zo3dgl/CZo3DShape.h"
#include "zo3dgl/ICadProgress.h"
#include "zo3dgl/NastranFields.h"

#include "opvex/csCamera.h"

#include "CadFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <set>
#include <span>

namespace {

/// Writes a file of the text into a folder of the test's own.
class Files {
public:
    QString Write(const QString& name, const std::string& text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

/// A small-field card of the fields, each right-aligned in 8 columns.
std::string Card(std::initializer_list<const char*> fields)
{
    std::string out;
    bool first = true;
    for (const char* f : fields) {
        const std::string s(f);
        out += first ? s + std::string(8 - std::min<size_t>(8, s.size()), ' ') : CadFixtures::Field8(s);
        first = false;
    }
    return out + "\n";
}

/// A large-field field: right-aligned in 16 columns.
std::string F16(const std::string& s)
{
    return std::string(16 - std::min<size_t>(16, s.size()), ' ') + s;
}

/// Elements before their grids, a grid given twice, GRID*, CTRIA6, a PSHELL whose thickness
/// field is blank-padded and its MAT1; cards of other kinds and comments in between.
const std::string kSmallModel = std::string() +
    "$ a small model\n"
    "SOL 101\n"
    "BEGIN BULK\n"
    "CQUAD4        10       5       1       2       3       4\n"
    "CTRIA3        11       2       1       2       3\n"
    "CQUAD4        12       5       2       3       4       1\n"
    "CTRIA6        13       7       1       2       3       5       6       7\n"
    "GRID           1              0.      0.      0.\n"
    "GRID           2             10.      0.      0.\n"
    "GRID           3             10.     10.      0.\n"
    "GRID           4              0.     10.      0.\n"
    "GRID           4              0.     20.      0.\n" // the later card wins
    "GRID*                  5                              5.              0.\n"
    "*                    0.\n"
    "GRID           6             10.      5.      0.\n"
    "GRID           7              5.      5.      0.\n"
    "CBAR          20       1       1       2\n"
    + Card({"PSHELL", "5", "1", "1.5", "1", "0"}) + Card({"MAT1", "1", "2.1+5", "", "0.3", "7.85-9"}) + "ENDDATA\n";

/// The outline of an entity's element i.
std::vector<csVec3f> Outline(const CNastranEntity* entity, int i)
{
    const std::span<const csVec3f> points = entity->GetOutline(i);
    return std::vector<csVec3f>(points.begin(), points.end());
}

/// A progress that presses Cancel at a chosen check.
struct FakeProgress : ICadProgress {
    static inline int checks = 0;
    static inline int cancelAt = -1;
    static inline int closed = 0;
    ~FakeProgress() override { ++closed; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetText(const QString&) override {}
    int CheckCancel() override { return ++checks == cancelAt; }
};

} // namespace

TEST(NastranReaderTest, SmallModelGivesItsMapsGroupsAndLabels)
{
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    CZo3DCADRoot* r = cad->Import(files.Write("model.bdf", kSmallModel), CZo3DCAD::NASTRAN, ZO_UNIT_MILLIMETER, 1.0f, 1);
    ASSERT_TRUE(r);
    auto* root = static_cast<CNastranRoot*>(r);
    EXPECT_EQ(root->GetName(), QStringLiteral("model.bdf"));
    EXPECT_EQ(root->GetID(), ZoId::Make(0, ZoId::kNastranRoot));
    EXPECT_EQ(root->GetGridMap().GetCount(), 7);
    EXPECT_EQ(root->GetGridMap().Find(4)->y, 20.0f);
    EXPECT_EQ(root->GetGridMap().Find(5)->x, 5.0f);

    TAG_BULKTH th;
    ASSERT_TRUE(root->LookupTh(5, th));
    EXPECT_EQ(th.thickness, QStringLiteral("     1.5"));
    EXPECT_EQ(th.mid1, 1);
    TAG_BULKMAT mat;
    ASSERT_TRUE(root->LookupMat(1, mat));
    EXPECT_EQ(mat.E, QStringLiteral("   2.1+5"));
    EXPECT_EQ(mat.RHO, QStringLiteral("  7.85-9"));

    // Groups by property in the order met, coloured from the table.
    ASSERT_EQ(root->GetGroupCount(), 3);
    const DWORD pids[] = {5, 2, 7};
    for (int i = 0; i < 3; ++i) {
        auto* group = static_cast<CNastranGroup*>(root->GetGroup(i));
        EXPECT_EQ(group->GetEntity()->GetPID(), pids[i]);
        csVec3f colour;
        group->GetColor(colour);
        EXPECT_EQ(colour, CNastranRoot::kPidColours[i]);
        EXPECT_FLOAT_EQ(group->GetEntity()->getScale()[0], 0.001f);
    }
    auto* pid5 = static_cast<CNastranGroup*>(root->GetGroup(0));
    EXPECT_EQ(pid5->GetName(), QStringLiteral("PID 5      1.5(mm)    2.1+5(N/mm^2)      0.3   7.85-9(ton/mm^3)"));
    EXPECT_EQ(pid5->GetEntity()->GetShape()->getName(),
              QStringLiteral("model.bdf PID 5      1.5(mm)    2.1+5(N/mm^2)      0.3   7.85-9(ton/mm^3) (NASTRAN)"));
    ASSERT_EQ(pid5->GetEntity()->GetElementCount(), 2);
    // Element 10 was read before its grids: its outline is closed through them all the same.
    const std::vector<csVec3f> quad = Outline(pid5->GetEntity(), 0);
    ASSERT_EQ(quad.size(), 5u);
    EXPECT_EQ(quad[2], csVec3f(10, 10, 0));
    EXPECT_EQ(quad[3], csVec3f(0, 20, 0));
    EXPECT_EQ(quad[4], quad[0]);
    // CTRIA6 in card order G1 .. G6 then back to G1.
    auto* pid7 = static_cast<CNastranGroup*>(root->GetGroup(2));
    const std::vector<csVec3f> tria6 = Outline(pid7->GetEntity(), 0);
    ASSERT_EQ(tria6.size(), 7u);
    EXPECT_EQ(tria6[3], csVec3f(5, 0, 0));
    EXPECT_EQ(tria6[5], csVec3f(5, 5, 0));
    EXPECT_EQ(pid7->GetName(), QStringLiteral("PID 7")); // no PSHELL: no label
    // The CBAR of the bulk data is passed over and counted; "SOL 101" before BEGIN BULK is no card.
    const CNastranReadSummary& summary = root->GetReadSummary();
    EXPECT_EQ(summary.skippedCards, (std::vector<std::pair<QString, int>>{{QStringLiteral("CBAR"), 1}}));
    EXPECT_EQ(summary.grids, 7);
    EXPECT_EQ(summary.elements, 4);
    EXPECT_EQ(summary.elementsNotDrawn, 0);

    // Without grouping: one black group of every element, with the last element's property.
    csRef<CZo3DCAD> single = new CZo3DCAD;
    auto* one = static_cast<CNastranRoot*>(single->Import(files.Path("model.bdf"), CZo3DCAD::NASTRAN, ZO_UNIT_MILLIMETER, 1.0f, 0));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->GetGroupCount(), 1);
    auto* all = static_cast<CNastranGroup*>(one->GetGroup(0));
    EXPECT_TRUE(all->GetName().startsWith(QStringLiteral("Nastran Geometry")));
    EXPECT_EQ(all->GetEntity()->GetElementCount(), 4);
    EXPECT_EQ(all->GetEntity()->GetPID(), 7u);
}

TEST(NastranReaderTest, LargeAndFreeFieldCardsRead)
{
    // Large-field values that fill their 16 columns, a coordinate system given (ignored like the
    // small field's), an id that fills its field; free-field cards with blanks and shorthand.
    const std::string text =
        "GRID*   " + F16("12345678") + F16("7") + "-1234.5678901234" + "9.87654321098765" + "*G1\n"
        "*G1     -0.0000123456789\n"
        "GRID,2,,1.5+3,-2.5-2,3.\n"
        "GRID, 3 , , 0., 1.0D1, .5\n"
        "CQUAD4,1,9,12345678,2,3,2\n"
        "PSHELL,9,4,2.5,4\n"
        "MAT1,4,7.0+4,,0.33,2.7-9\n";
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("free.nas", text), CZo3DCAD::NASTRAN, 0, 1.0f, 1));
    ASSERT_TRUE(root);
    const TAG_BULKGRID* big = root->GetGridMap().Find(12345678);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->x, float(-1234.5678901234));
    EXPECT_EQ(big->y, float(9.87654321098765));
    EXPECT_EQ(big->z, float(-0.0000123456789));
    const TAG_BULKGRID* g2 = root->GetGridMap().Find(2);
    ASSERT_TRUE(g2);
    EXPECT_EQ(g2->x, 1500.0f);
    EXPECT_EQ(g2->y, -0.025f);
    EXPECT_EQ(root->GetGridMap().Find(3)->y, 10.0f);
    EXPECT_EQ(root->GetGridMap().Find(3)->z, 0.5f);
    ASSERT_EQ(root->GetGroupCount(), 1);
    auto* group = static_cast<CNastranGroup*>(root->GetGroup(0));
    EXPECT_EQ(Outline(group->GetEntity(), 0).size(), 5u);
    TAG_BULKTH th;
    ASSERT_TRUE(root->LookupTh(9, th));
    EXPECT_EQ(th.thickness, QStringLiteral("2.5"));
    EXPECT_EQ(th.mid1, 4);
    TAG_BULKMAT mat;
    ASSERT_TRUE(root->LookupMat(4, mat));
    EXPECT_EQ(mat.NU, QStringLiteral("0.33"));
    EXPECT_EQ(group->GetName(), QStringLiteral("PID 9 2.5(mm) 7.0+4(N/mm^2) 0.33 2.7-9(ton/mm^3)"));
}

TEST(NastranReaderTest, BadFilesAreRefusedWithTheirLineAndChangeNothing)
{
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"GRID           1              0.      0.      0.\nGRID           2             abc      0.      0.\n", 2, "not a number"},
        {"GRID           0              0.      0.      0.\n", 1, "grid id"},
        {"GRID          -3              0.      0.      0.\n", 1, "grid id"},
        {"GRID           1         1.0+999      0.      0.\n", 1, "1.0+999"},
        {"$\nGRID*                  1                              0.              0.\n", 2, "continuation"},
        {"GRID*                  1                              0.              0.\nGRID           2\n", 2, "continuation"},
        {"CQUAD4         1       1       1       2       x       4\n", 1, "grid point"},
        {"CTRIA3       1.5       1       1       2       3\n", 1, "element id"},
        {"PSHELL         1       1    thin       1\n", 1, "thickness"},
        {"MAT1           1   steel\n", 1, "Young"},
        {"GRID,1,,0.,zero,0.\n", 1, "not a number"},
        // 64 characters with a sign after each point: each sign reads as an exponent's.
        {"$\nGRID,1,,1" + [] { std::string s; for (int i = 0; i < 31; ++i) s += "-."; return s; }() + "-,0.,0.\n", 2,
         "not a number"},
        {"GRID,1,,1.5+-3,0.,0.\n", 1, "not a number"},
        {"GRID,1,,1.5E3-2,0.,0.\n", 1, "not a number"},
        {"GRID,+-1,,0.,0.,0.\n", 1, "grid id"},
        // Values no material or shell can have, named with their field.
        {"PSHELL         1       1   2.1+9       1\n", 1, "the thickness 2.1+9 is not a physical value"},
        {"PSHELL         1       1      0.       1\n", 1, "the thickness 0. is not a physical value"},
        {"$\nPSHELL         1       1    -1.5       1\n", 2, "the thickness -1.5 is not a physical value"},
        {"MAT1           1  2.1+5             0.3 -7.85-9\n", 1, "the density -7.85-9 is not a physical value"},
        {"MAT1           1  2.1+5            -1.0  7.85-9\n", 1, "Poisson's ratio -1.0 is not a physical value"},
        {"MAT1           1  2.1+5             0.6  7.85-9\n", 1, "Poisson's ratio 0.6 is not a physical value"},
        {"MAT1           1  1.+99             0.3  7.85-9\n", 1, "Young's modulus 1.+99 is not a physical value"},
        {"MAT1           1 -2.1+5             0.3  7.85-9\n", 1, "Young's modulus -2.1+5 is not a physical value"},
        {"MAT1,1,2.1+5,,0.3,-1.\n", 1, "the density -1. is not a physical value"},
        {"BEGIN BULK\nGRID           1              0.      0.      0.\n", 2, "has no ENDDATA"},
    };
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    ASSERT_TRUE(cad->Import(files.Write("good.bdf", CadFixtures::MakePlate(1, 1)), CZo3DCAD::NASTRAN, 2, 1.0f, 1));
    int n = 0;
    for (const Case& c : cases) {
        const QString path = files.Write(QStringLiteral("bad%1.bdf").arg(++n), c.text);
        try {
            cad->Import(path, CZo3DCAD::NASTRAN, 2, 1.0f, 1);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CZoFileException& e) {
            EXPECT_EQ(e.GetLine(), c.line) << c.text;
            EXPECT_EQ(e.GetPath(), path);
            EXPECT_TRUE(e.GetMessageA().contains(QLatin1String(c.says))) << e.GetMessageA().toStdString();
            EXPECT_TRUE(e.GetMessageA().contains(path));
        }
        EXPECT_EQ(cad->GetCADCount(), 1) << c.text;
    }
    try {
        cad->Import(files.Path("missing.bdf"), CZo3DCAD::NASTRAN, 2, 1.0f, 1);
        ADD_FAILURE() << "a missing file was read";
    } catch (const CZoFileException& e) {
        EXPECT_EQ(e.GetLine(), 0);
    }
    EXPECT_EQ(cad->GetCADCount(), 1);
}

TEST(NastranReaderTest, EveryTruncationReadsOrFailsCleanly)
{
    const std::string text = kSmallModel + CadFixtures::MakePlate(2, 1);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        if (cut != text.size() && text[cut] != '\n' && cut % 7 != 0)
            continue; // every line end, and a cut inside lines every 7 characters
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("cut.bdf"), 2, 1.0f, 1);
        try {
            EXPECT_EQ(root->ReadBuffer(QByteArray(text.data(), qsizetype(cut)), QStringLiteral("cut.bdf")), 1);
        } catch (const CZoFileException& e) {
            EXPECT_GT(e.GetLine(), 0);
        }
    }
}

TEST(NastranReaderTest, ACutBulkSectionIsRefusedAndCardsAloneReadAsTheyStand)
{
    // With BEGIN BULK every cut before the end of ENDDATA is refused as not complete. A file of
    // cards alone (the writer's own, an include file) has no end mark: a cut reads as the cards
    // it holds, or is refused at its last line when a field of it was cut into no number.
    csRef<CNastranRoot> plate = new CNastranRoot(QStringLiteral("plate.bdf"), 2, 1.0f, 1);
    ASSERT_EQ(plate->ReadBuffer(QByteArray::fromStdString(CadFixtures::MakePlate(2, 1)), QStringLiteral("plate.bdf")), 1);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    CZoArray pids;
    ASSERT_TRUE(plate->Export(written, pids, 0, 0, 0) && CNastranRoot::PutPID(written, plate->GetPropertyMap())
                && CNastranRoot::PutMat(written, plate->GetMaterialMap()));
    std::string endDataOnly = CadFixtures::MakePlate(3, 1);
    endDataOnly.erase(endDataOnly.find("BEGIN BULK\n"), 11);
    const struct {
        const char* label;
        std::string text;
        bool bulkSection;
    } cases[] = {
        {"bulk section", kSmallModel, true},
        {"cards only", written.data().toStdString(), false},
        {"ENDDATA without BEGIN BULK", endDataOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.text.back(), '\n');
        const size_t first = c.bulkSection ? c.text.find("BEGIN BULK") + 11 : 1;
        for (size_t cut = first; cut <= c.text.size(); ++cut) {
            const std::string text = c.text.substr(0, cut);
            const int lines = int(std::count(text.begin(), text.end(), '\n')) + (text.back() == '\n' ? 0 : 1);
            const bool whole = cut >= c.text.size() - 1; // ENDDATA without its line end is whole
            csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("cut.bdf"), 2, 1.0f, 1);
            try {
                root->ReadBuffer(QByteArray::fromStdString(text), QStringLiteral("cut.bdf"));
                EXPECT_TRUE(!c.bulkSection || whole) << "accepted a cut after " << cut << " bytes";
            } catch (const CZoFileException& e) {
                EXPECT_FALSE(whole) << e.GetMessageA().toStdString();
                if (c.bulkSection) {
                    EXPECT_TRUE(e.GetMessageA().contains(QLatin1String("not complete"))) << e.GetMessageA().toStdString();
                } else {
                    EXPECT_EQ(e.GetLine(), lines) << cut << ": " << e.GetMessageA().toStdString();
                    EXPECT_FALSE(e.GetMessageA().contains(QLatin1String("not complete"))) << e.GetMessageA().toStdString();
                }
            }
        }
    }
}

TEST(NastranReaderTest, AFileWithTheWritersStampMustBeWholeAndOthersReadAsWritten)
{
    // The box as the writer writes it: the stamp first, CR LF line ends, a MAT1 card, ENDDATA last.
    Files files;
    csRef<CNastranRoot> box = new CNastranRoot(QStringLiteral("box.bdf"), 2, 1.0f, 1);
    ASSERT_EQ(box->ReadBuffer(QByteArray::fromStdString(CadFixtures::MakeBox()), QStringLiteral("box.bdf")), 1);
    ASSERT_TRUE(box->Export(files.Path("written.bdf"), "box"));
    QFile f(files.Path("written.bdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string written = f.readAll().toStdString();
    ASSERT_EQ(written.substr(0, CNastranRoot::kStamp.size() + 2), std::string(CNastranRoot::kStamp) + "\r\n");
    ASSERT_TRUE(written.ends_with("\r\nENDDATA\r\n"));
    const std::string cards = written.substr(0, written.size() - 9); // without ENDDATA
    const size_t mat = cards.rfind('\n', cards.size() - 2) + 1;      // the MAT1 line's first byte
    ASSERT_EQ(cards.compare(mat, 4, "MAT1"), 0);
    const int lastLine = int(std::count(written.begin(), written.end(), '\n'));
    auto lfOnly = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    };
    auto linesOf = [](const std::string& text) {
        return int(std::count(text.begin(), text.end(), '\n')) + (text.ends_with('\n') ? 0 : 1);
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string byHand = written.substr(written.find('\n') + 1); // the same cards without the stamp
    const std::string byHandCards = cards.substr(cards.find('\n') + 1);

    // The line of the refusal and its message; 0 when the file was read.
    auto read = [&](const std::string& text, QString* refusal) {
        static int n = 0;
        const QString path = files.Write(QStringLiteral("case%1.bdf").arg(++n), text);
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("case.bdf"), 2, 1.0f, 1);
        try {
            root->Read(path);
        } catch (const CZoFileException& e) {
            *refusal = e.GetMessageA();
            EXPECT_EQ(e.GetPath(), path);
            return e.GetLine();
        }
        return 0;
    };
    enum Verdict { Read, CutInsideALine, CutAtALineEnd };
    const struct {
        const char* label;
        std::string text;
        Verdict verdict;
    } cases[] = {
        {"as written", written, Read},
        {"LF line ends", lfOnly(written), Read},
        {"after a byte order mark", bom + written, Read},
        {"after blank lines", "\r\n  \r\n\n" + written, Read},
        {"without the last line end", written.substr(0, written.size() - 2), CutInsideALine},
        {"cut between CR and LF", written.substr(0, written.size() - 1), CutInsideALine},
        {"LF line ends, without the last line end", lfOnly(written).substr(0, lfOnly(written).size() - 1), CutInsideALine},
        {"cut inside ENDDATA", written.substr(0, written.size() - 5), CutInsideALine},
        {"cut inside the density", cards.substr(0, cards.size() - 5), CutInsideALine},
        {"cut at the line end before ENDDATA", cards, CutAtALineEnd},
        {"LF line ends, cut before ENDDATA", lfOnly(cards), CutAtALineEnd},
        {"after a byte order mark, cut inside the density", bom + cards.substr(0, cards.size() - 5), CutInsideALine},
        {"after a byte order mark, cut before ENDDATA", bom + cards, CutAtALineEnd},
        {"after blank lines, cut inside the density", "\n \t\r\n" + cards.substr(0, cards.size() - 5), CutInsideALine},
        {"after a byte order mark and blank lines, cut before ENDDATA", bom + "\r\n\r\n" + cards, CutAtALineEnd},
        {"by hand: no stamp, no last line end", byHand.substr(0, byHand.size() - 2), Read},
        {"by hand: no stamp, no ENDDATA", byHandCards, Read},
        {"by hand: no stamp, cut inside the density", byHandCards.substr(0, byHandCards.size() - 5), Read},
        {"by hand: LF, no last line end", lfOnly(byHand).substr(0, lfOnly(byHand).size() - 1), Read},
        {"by hand: the stamp below a comment", "$ edited\n" + cards.substr(0, cards.size() - 5), Read},
        {"by hand: a byte order mark, the stamp below a comment", bom + "$ edited\n" + cards, Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QString refusal;
        const int line = read(c.text, &refusal);
        if (c.verdict == Read) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_EQ(line, linesOf(c.text)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String("the file is cut"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.verdict == CutInsideALine ? "add a line end" : "add the line ENDDATA")))
            << refusal.toStdString();
    }
    // Every cut of the writer's file after its stamp is refused as cut, at a line end or inside a
    // line; the same cards without the stamp are read as they stand (the density of "7.85-9" cut
    // to "7." is 7).
    for (size_t cut = CNastranRoot::kStamp.size() + 2; cut < written.size(); ++cut) {
        QString refusal;
        const std::string text = written.substr(0, cut);
        EXPECT_EQ(read(text, &refusal), linesOf(text)) << cut;
        EXPECT_TRUE(refusal.contains(QLatin1String("the file is cut"))) << cut << ": " << refusal.toStdString();
    }
    EXPECT_LT(linesOf(cards), lastLine);
    csRef<CNastranRoot> cut = new CNastranRoot(QStringLiteral("cut.bdf"), 2, 1.0f, 1);
    const std::string shortened = byHandCards.substr(0, byHandCards.size() - 6);
    ASSERT_TRUE(shortened.ends_with("7.")) << shortened;
    ASSERT_EQ(cut->ReadBuffer(QByteArray::fromStdString(shortened), QStringLiteral("cut.bdf")), 1);
    TAG_BULKMAT mat1;
    ASSERT_TRUE(cut->LookupMat(1, mat1));
    EXPECT_EQ(mat1.RHO.trimmed(), QStringLiteral("7."));
}

TEST(NastranReaderTest, NothingAfterEnddataIsBulkData)
{
    // The box as the writer wrote it (stamped) and the small model (no stamp,
    // a bulk section): cards after their ENDDATA add nothing and replace nothing, whatever they
    // are; the same cards before it are read.
    Files files;
    csRef<CNastranRoot> box = new CNastranRoot(QStringLiteral("box.bdf"), 2, 1.0f, 1);
    ASSERT_EQ(box->ReadBuffer(QByteArray::fromStdString(CadFixtures::MakeBox()), QStringLiteral("box.bdf")), 1);
    ASSERT_TRUE(box->Export(files.Path("written.bdf"), "box"));
    QFile f(files.Path("written.bdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string written = f.readAll().toStdString();
    ASSERT_TRUE(written.starts_with(CNastranRoot::kStamp));
    ASSERT_TRUE(written.ends_with("ENDDATA\r\n"));
    const std::string writtenCards = written.substr(0, written.size() - 9);
    // A new grid, material and shell, and a grid and material of ids the file has already.
    const std::string extra = "GRID        9999            100.    200.    900.\n"
                              "GRID           1            -50.    -50.    -50.\n"
                              + Card({"MAT1", "99", "1.0+5", "", "0.3", "1.0-9"}) + Card({"MAT1", "1", "9.0+5", "", "0.2", "9.0-9"})
                              + Card({"CQUAD4", "9999", "1", "1", "2", "4", "3"});
    const std::string smallCards = kSmallModel.substr(0, kSmallModel.size() - 8);
    ASSERT_TRUE(smallCards.ends_with("7.85-9\n"));
    enum Verdict { Unchanged, WithExtra };
    const struct {
        const char* label;
        std::string base; // the file the case adds to
        std::string text;
        Verdict verdict;
    } cases[] = {
        {"stamped, cards after ENDDATA", written, written + extra, Unchanged},
        {"stamped, cards after ENDDATA, the last without its line end", written,
         written + extra.substr(0, extra.size() - 1), Unchanged},
        {"stamped, a card no reader takes after ENDDATA", written, written + "GRID           x\n", Unchanged},
        {"stamped, cards after an indented enddata", written, writtenCards + "  enddata\r\n" + extra, Unchanged},
        {"stamped, the same cards before ENDDATA", written, writtenCards + extra + "ENDDATA\r\n", WithExtra},
        {"no stamp, cards after ENDDATA", kSmallModel, kSmallModel + extra, Unchanged},
        {"no stamp, a second bulk section after ENDDATA", kSmallModel, kSmallModel + "BEGIN BULK\n" + extra, Unchanged},
        {"no stamp, the same cards before ENDDATA", kSmallModel, smallCards + extra + "ENDDATA\n", WithExtra},
    };
    const auto read = [](const std::string& text) {
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("case.bdf"), 2, 1.0f, 1);
        try {
            EXPECT_EQ(root->ReadBuffer(QByteArray::fromStdString(text), QStringLiteral("case.bdf")), 1);
        } catch (const CZoFileException& e) {
            ADD_FAILURE() << e.GetMessageA().toStdString();
        }
        return root;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const csRef<CNastranRoot> base = read(c.base);
        const csRef<CNastranRoot> root = read(c.text);
        const int added = c.verdict == WithExtra ? 1 : 0;
        EXPECT_EQ(root->GetReadSummary().grids, base->GetReadSummary().grids + added);
        EXPECT_EQ(root->GetReadSummary().elements, base->GetReadSummary().elements + added);
        EXPECT_EQ(root->GetReadSummary().materials, base->GetReadSummary().materials + added);
        TAG_BULKGRID grid1, baseGrid1;
        ASSERT_TRUE(root->GetGridMap().Lookup(1, grid1));
        ASSERT_TRUE(base->GetGridMap().Lookup(1, baseGrid1));
        EXPECT_EQ(grid1.x, c.verdict == WithExtra ? -50.0f : baseGrid1.x);
        TAG_BULKMAT mat1;
        ASSERT_TRUE(root->LookupMat(1, mat1));
        EXPECT_EQ(mat1.RHO.trimmed(), QString::fromLatin1(c.verdict == WithExtra ? "9.0-9" : "7.85-9"));
    }
}

TEST(NastranReaderTest, AByteOrderMarkIsNoPartOfTheFirstCard)
{
    // An editor's byte order mark before a file of cards alone: its first card is read as any.
    const std::string plate = CadFixtures::MakePlate(2, 1);
    const std::string cards = plate.substr(plate.find("GRID"));
    for (const std::string& text : {cards, "\xEF\xBB\xBF" + cards}) {
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("bom.bdf"), 2, 1.0f, 1);
        ASSERT_EQ(root->ReadBuffer(QByteArray::fromStdString(text), QStringLiteral("bom.bdf")), 1);
        EXPECT_EQ(root->GetReadSummary().grids, 6);
        EXPECT_EQ(root->GetReadSummary().elements, 2);
        EXPECT_TRUE(root->GetReadSummary().skippedCards.empty());
    }
}

TEST(NastranReaderTest, CardsItDoesNotReadAndGridsOfOtherFilesAreReportedNotRefused)
{
    // A file of cards without ENDDATA, as a person or another program writes one: a bar and a
    // solid with grid points only they use, a mass, a spare grid point, a triangle naming a grid
    // point of an include file, that include, and no line end after the last card.
    const std::string text = std::string() + "$ cards of a body\n"
        + "GRID           1              0.      0.      0.\n"
        + "GRID           2             10.      0.      0.\n"
        + "GRID           3             10.     10.      0.\n"
        + "GRID           4              0.     10.      0.\n"
        + "GRID          50              5.      5.     50.\n" // only the bar and the solid use it
        + "GRID          60             99.     99.     99.\n" // no card uses it
        + "CQUAD4         1       1       1       2       3       4\n"
        + "CTRIA3         2       1       3       4     900\n" // 900 is in the include file
        + "CBAR           3       1       4      50\n"
        + "CHEXA          4       1       1       2       3       4      50      50+\n"
        + "+             50      50\n"
        + "CONM2          5      60        10.5\n"
        + "CBAR           6       1       1      50\n"
        + "INCLUDE 'body-more.bdf'\n"
        + "PSHELL         1       1     1.5       1\n"
        + "MAT1           1  2.1+5             0.3  7.85-9";
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("body.bdf", text), CZo3DCAD::NASTRAN, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetGridMap().GetCount(), 6);
    ASSERT_EQ(root->GetGroupCount(), 1);
    const CNastranEntity* entity = static_cast<CNastranGroup*>(root->GetGroup(0))->GetEntity();
    ASSERT_EQ(entity->GetElementCount(), 2);
    EXPECT_EQ(Outline(entity, 0).size(), 5u);
    EXPECT_TRUE(Outline(entity, 1).empty()); // drawn as nothing, kept with its grid ids
    EXPECT_EQ(entity->GetElement(1)->GetNodes()[2], 900u);
    TAG_BULKMAT mat;
    ASSERT_TRUE(root->LookupMat(1, mat)); // the last card, without its line end
    EXPECT_EQ(mat.RHO.trimmed(), QStringLiteral("7.85-9"));

    const CNastranReadSummary& s = root->GetReadSummary();
    EXPECT_EQ(s.skippedCards, (std::vector<std::pair<QString, int>>{{QStringLiteral("CBAR"), 2},
                                                                    {QStringLiteral("CHEXA"), 1},
                                                                    {QStringLiteral("CONM2"), 1},
                                                                    {QStringLiteral("INCLUDE"), 1}}));
    EXPECT_EQ(s.grids, 6);
    EXPECT_EQ(s.elements, 2);
    EXPECT_EQ(s.elementsNotDrawn, 1);
    EXPECT_EQ(s.firstNotDrawn, 2u);
    EXPECT_EQ(s.firstNotDrawnLine, 9);
    EXPECT_EQ(s.firstMissingGrid, 900u);
}

TEST(NastranReaderTest, ImportRefusesTheSameNameAndUnknownKindsAndCancelLeavesNothing)
{
    Files files;
    QTemporaryDir other;
    const QString first = files.Write("plate.bdf", CadFixtures::MakePlate(2, 2));
    QFile::copy(first, other.filePath("plate.bdf"));
    QFile::copy(first, other.filePath("Plate.bdf"));
    QStringList messages;
    auto old = ZoSetMessageHandler([&](const QString& m) { messages << m; });
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    ASSERT_TRUE(cad->Import(first, CZo3DCAD::NASTRAN, 2, 1.0f, 1));
    EXPECT_FALSE(cad->Import(other.filePath("plate.bdf"), CZo3DCAD::NASTRAN, 2, 1.0f, 1));
    EXPECT_EQ(messages, QStringList{QStringLiteral("The CAD file [plate.bdf] already imported.")});
    EXPECT_TRUE(cad->Import(other.filePath("Plate.bdf"), CZo3DCAD::NASTRAN, 2, 1.0f, 1)); // letter case counts
    EXPECT_FALSE(cad->Import(files.Write("x.bdf", "GRID"), 2, 2, 1.0f, 1));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(cad->GetCADCount(), 2);
    ZoSetMessageHandler(old);

    // Cancel at the third line of the first pass: the cancel exception, no root, no progress.
    auto oldFactory = SetCadProgressFactory([] { return new FakeProgress; });
    FakeProgress::checks = 0;
    FakeProgress::cancelAt = 3;
    FakeProgress::closed = 0;
    try {
        cad->Import(files.Write("cancel.bdf", CadFixtures::MakePlate(3, 3)), CZo3DCAD::NASTRAN, 2, 1.0f, 1);
        ADD_FAILURE() << "not cancelled";
    } catch (const CZoException& e) {
        EXPECT_EQ(e.GetCause(), CZoException::userCancelled);
    }
    EXPECT_EQ(cad->GetCADCount(), 2);
    EXPECT_EQ(GetCadProgressDlg(), nullptr);
    EXPECT_EQ(FakeProgress::closed, 1);
    // A progress closed under the reader stops it the same way.
    FakeProgress::checks = 0;
    FakeProgress::cancelAt = -1;
    csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("closed.bdf"), 2, 1.0f, 1);
    SetCadProgressFactory([] {
        struct Closing : FakeProgress {
            int CheckCancel() override
            {
                if (++checks == 2)
                    CloseCadProgressDlg();
                return 0;
            }
        };
        return new Closing;
    });
    EXPECT_THROW(root->ReadBuffer(QByteArray(CadFixtures::MakePlate(2, 2).c_str()), QStringLiteral("closed.bdf")), CZoException);
    SetCadProgressFactory(oldFactory);
}

TEST(NastranReaderTest, RotationsAndFlipsShowTheFileCoordinatesAnew)
{
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("p.bdf", CadFixtures::MakePlate(2, 1)), 1, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    const CNastranEntity* e = static_cast<CNastranGroup*>(root->GetGroup(0))->GetEntity();
    // The third point of each element: grid (10, 10) of the first, (20, 10) of the second, which
    // lies after the first's outline in the group's points.
    struct Step {
        std::function<void()> apply;
        csVec3f first, second;
    };
    const Step steps[] = {
        {[&] { cad->Rotation(0); }, {-10, 10, 0}, {-10, 20, 0}},
        {[&] { cad->Rotation(0); }, {-10, 10, 0}, {-10, 20, 0}}, // absolute: twice is once
        {[&] { cad->Flip(1); }, {10, -10, 0}, {20, -10, 0}},     // flips the file's points, not the rotated ones
        {[&] { cad->Rotation(1); }, {10, -10, 0}, {10, -20, 0}},
        {[&] { cad->Flip(0); }, {-10, 10, 0}, {-20, 10, 0}},
        {[&] { cad->Reset(); }, {10, 10, 0}, {20, 10, 0}},
    };
    for (const Step& s : steps) {
        s.apply();
        EXPECT_EQ(Outline(e, 0)[2], s.first);
        EXPECT_EQ(Outline(e, 1)[2], s.second);
        EXPECT_EQ(Outline(e, 1)[4], Outline(e, 1)[0]) << "still closed";
    }
}

TEST(NastranReaderTest, PicksOnCadLinesSnapToTheNearestVertex)
{
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("p.bdf", CadFixtures::MakePlate(1, 1)), 1, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    CNastranEntity* entity = static_cast<CNastranGroup*>(root->GetGroup(0))->GetEntity();
    csHit hit;
    hit.shape = entity->GetShape();
    hit.geometry = entity->GetOutlines();
    hit.xform = csMatrix4f::scale(csVec3f(0.001f, 0.001f, 0.001f)); // the entity's millimetres
    hit.seg.pos = csVec3f(0.0098f, 0.0101f, 1.0f);
    hit.seg.dir = csVec3f(0, 0, -2);
    csVec3f point;
    ASSERT_TRUE(CZo3DCAD::HitTest(hit, point));
    EXPECT_TRUE(point.almostEqual(csVec3f(0.01f, 0.01f, 0), 1e-7f));

    // Two elements in one line set: the snap stays on the element whose segment was hit, even
    // where a point of the other lies nearer the ray.
    auto* two = static_cast<CNastranRoot*>(cad->Import(files.Write("two.bdf", CadFixtures::MakePlate(2, 1)), 1, 2, 1.0f, 1));
    ASSERT_TRUE(two);
    CNastranEntity* both = static_cast<CNastranGroup*>(two->GetGroup(0))->GetEntity();
    ASSERT_EQ(both->GetElementCount(), 2);
    const struct {
        int coordIndex;
        csVec3f expected;
    } picks[] = {
        {0, {0.01f, 0, 0}},  // first element's first segment: its corner nearest the ray
        {6, {0.02f, 0, 0}},  // second element: the corner the ray passes through
        {-1, {0.02f, 0, 0}}, // segment not known: the nearest point of all
    };
    for (const auto& p : picks) {
        csHit h = hit;
        h.shape = both->GetShape();
        h.geometry = both->GetOutlines();
        h.seg.pos = csVec3f(0.02f, 0, 1.0f);
        h.coordIndex = p.coordIndex;
        ASSERT_TRUE(CZo3DCAD::HitTest(h, point)) << p.coordIndex;
        EXPECT_TRUE(point.almostEqual(p.expected, 1e-7f)) << p.coordIndex << ": " << point[0] << " " << point[1];
    }
    // A line strip of no CAD entity, or a CAD shape with other geometry, is not snapped.
    csRef<CZo3DShape> plain = new CZo3DShape;
    hit.shape = plain;
    EXPECT_FALSE(CZo3DCAD::HitTest(hit, point));
    hit.shape = entity->GetShape();
    csRef<csSphere> sphere = new csSphere;
    hit.geometry = sphere;
    EXPECT_FALSE(CZo3DCAD::HitTest(hit, point));
}

TEST(NastranReaderTest, AngleOnACircleIsClampedAndCoversTheTurn)
{
    constexpr double pi = std::numbers::pi;
    struct Case {
        opVec3 p;
        double r;
        double t;
    };
    const Case cases[] = {
        {{2, 0, 0}, 2, 0.0},        {{0, 2, 0}, 2, pi / 2},         {{-2, 0, 0}, 2, pi},
        {{0, -2, 0}, 2, 3 * pi / 2}, {{0, 0, 0}, 2, 3 * pi / 2},     {{2.0000001, 0, 0}, 2, 0.0},
        {{-2.0000001, 1e-9, 0}, 2, pi}, {{1, -1, 0}, std::sqrt(2.0), 7 * pi / 4},
    };
    for (const Case& c : cases) {
        const double t = CZo3DCADEntity::GetT(c.p, c.r);
        EXPECT_FALSE(std::isnan(t));
        EXPECT_NEAR(t, c.t, 1e-6) << c.p[0] << "," << c.p[1];
    }
}

TEST(NastranWriterTest, WrittenModelReadsBackEqual)
{
    // Coordinates that fit 8 columns and ones that do not (written large-field), properties and
    // materials with short texts, and an element of a grid that was never read.
    std::string text = CadFixtures::MakePlate(3, 2);
    text.erase(text.find("ENDDATA")); // the cards below are bulk data: before ENDDATA
    text += "GRID*   " + F16("100") + F16("0") + F16("1234567.") + F16("-0.000012345678") + "\n*       " + F16("3.14159265") + "\n";
    text += Card({"GRID", "101", "", "0.1", "-1.+12", "7."});
    text += "CTRIA3       50       8     100     101       1\n";
    text += "CTRIA3       51       8     100     101     999\n";
    text += "PSHELL         8       2    .002\n";
    text += "MAT1,2,210000.0,,0.3,0.0000000078\n";
    text += "ENDDATA\n";
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("in.bdf", text), 1, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    const QString out = files.Path("out.bdf");
    ASSERT_TRUE(root->Export(out, "written by a test\nsecond line"));
    EXPECT_EQ(root->GetSkippedCount(), 1); // element 51 names grid 999, which has no card

    csRef<CZo3DCAD> back = new CZo3DCAD;
    auto* again = static_cast<CNastranRoot*>(back->Import(out, 1, 2, 1.0f, 1));
    ASSERT_TRUE(again);
    // Grid ids are renumbered; the points of each element are compared instead, in order.
    ASSERT_EQ(again->GetGroupCount(), root->GetGroupCount());
    for (int g = 0; g < root->GetGroupCount(); ++g) {
        CNastranEntity* a = static_cast<CNastranGroup*>(root->GetGroup(g))->GetEntity();
        CNastranEntity* b = static_cast<CNastranGroup*>(again->GetGroup(g))->GetEntity();
        EXPECT_EQ(a->GetPID(), b->GetPID());
        int j = 0;
        for (int i = 0; i < a->GetElementCount(); ++i) {
            if (a->GetElement(i)->GetElementID() == 51)
                continue;
            ASSERT_LT(j, b->GetElementCount());
            EXPECT_EQ(b->GetElement(j)->GetElementID(), a->GetElement(i)->GetElementID());
            EXPECT_EQ(Outline(b, j), Outline(a, i));
            ++j;
        }
        EXPECT_EQ(j, b->GetElementCount());
    }
    // A point shared by two groups is written once for each; every point written is one read.
    again->GetGridMap().ForEach([&](DWORD, const TAG_BULKGRID& g) {
        bool found = false;
        root->GetGridMap().ForEach([&](DWORD, const TAG_BULKGRID& o) { found = found || (o.x == g.x && o.y == g.y && o.z == g.z); });
        EXPECT_TRUE(found) << g.x << " " << g.y << " " << g.z;
    });
    auto sameTexts = [](const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); };
    root->GetPropertyMap().ForEach([&](DWORD pid, const TAG_BULKTH& th) {
        TAG_BULKTH t2;
        ASSERT_TRUE(again->LookupTh(pid, t2));
        EXPECT_TRUE(sameTexts(th.thickness, t2.thickness)) << th.thickness.toStdString();
        EXPECT_EQ(th.mid1, t2.mid1);
        EXPECT_EQ(th.mid2, t2.mid2);
        EXPECT_EQ(th.bendingRatio, t2.bendingRatio);
    });
    root->GetMaterialMap().ForEach([&](DWORD mid, const TAG_BULKMAT& m) {
        TAG_BULKMAT m2;
        ASSERT_TRUE(again->LookupMat(mid, m2));
        for (auto [x, y] : {std::pair{m.E, m2.E}, {m.NU, m2.NU}, {m.RHO, m2.RHO}}) {
            double a = 0, b = 0;
            ASSERT_TRUE(NastranField::ParseReal(x.toStdString(), a));
            ASSERT_TRUE(NastranField::ParseReal(y.toStdString(), b));
            EXPECT_EQ(float(a), float(b)) << x.toStdString() << " / " << y.toStdString();
        }
    });

    // The stamp, the header's lines as comments, then "$" alone; every card line fits 80 columns.
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines[0], QByteArray(CNastranRoot::kStamp.data(), qsizetype(CNastranRoot::kStamp.size())) + '\r');
    EXPECT_EQ(lines[1], QByteArray("$written by a test\r"));
    EXPECT_EQ(lines[2], QByteArray("$second line\r"));
    EXPECT_EQ(lines[3], QByteArray("$\r"));
    bool large = false;
    for (const QByteArray& l : lines) {
        EXPECT_LE(l.size(), 81);
        large = large || l.startsWith("GRID*");
    }
    EXPECT_TRUE(large);
}

TEST(NastranWriterTest, FieldsThatDoNotFitTheirColumnsFailTheExportAndKeepTheOldFile)
{
    // The reader takes a PSHELL's material id as a real: 333333+3 is 333333000, nine digits.
    const struct {
        const char* label;
        std::string card;
    } cases[] = {
        {"material id of a PSHELL", "PSHELL         5333333+3     1.5       1\n"},
        {"second material id", "PSHELL         5       1     1.5-1.234+7\n"},
        {"bending ratio", "PSHELL         5       1     1.5       1 1.234+8\n"},
        {"id of a MAT1", "MAT1,123456789,2.1+5,,0.3,7.85-9\n"},
    };
    Files files;
    const QString out = files.Write("out.bdf", "$ the old file\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        csRef<CNastranRoot> root = new CNastranRoot(QStringLiteral("in.bdf"), 2, 1.0f, 1);
        std::string text = CadFixtures::MakePlate(1, 1);
        text.insert(text.find("ENDDATA"), c.card);
        ASSERT_EQ(root->ReadBuffer(QByteArray::fromStdString(text), QStringLiteral("in.bdf")), 1);
        EXPECT_FALSE(root->Export(out, nullptr));
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("$ the old file\n"));
    }
}

TEST(NastranWriterTest, BoxWhoseCornersThreePropertiesShareReadsBackEqual)
{
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("box.bdf", CadFixtures::MakeBox()), 1, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetGroupCount(), 3);
    const QString out = files.Path("box-out.bdf");
    ASSERT_TRUE(root->Export(out, "box"));
    csRef<CZo3DCAD> back = new CZo3DCAD;
    auto* again = static_cast<CNastranRoot*>(back->Import(out, 1, 2, 1.0f, 1));
    ASSERT_TRUE(again);

    // Each element keeps its id, its property and its corners (as points: grid ids are new).
    auto corners = [](const CNastranRoot& r, const CBulkElement& e) {
        std::vector<std::array<float, 3>> points;
        for (DWORD id : e.GetNodes()) {
            const TAG_BULKGRID* g = r.GetGridMap().Find(id);
            points.push_back(g ? std::array<float, 3>{g->x, g->y, g->z} : std::array<float, 3>{-1, -1, -1});
        }
        return points;
    };
    ASSERT_EQ(again->GetGroupCount(), 3);
    for (int g = 0; g < 3; ++g) {
        CNastranEntity* a = static_cast<CNastranGroup*>(root->GetGroup(g))->GetEntity();
        CNastranEntity* b = static_cast<CNastranGroup*>(again->GetGroup(g))->GetEntity();
        EXPECT_EQ(b->GetPID(), a->GetPID());
        ASSERT_EQ(b->GetElementCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(b->GetElement(i)->GetElementID(), a->GetElement(i)->GetElementID());
            EXPECT_EQ(corners(*again, *b->GetElement(i)), corners(*root, *a->GetElement(i)));
        }
    }
    // A corner is written once for each property that uses it: 3 x 8 grids, on the box's 8 points.
    EXPECT_EQ(again->GetGridMap().GetCount(), 24);
    std::set<std::array<float, 3>> read, written;
    root->GetGridMap().ForEach([&](DWORD, const TAG_BULKGRID& g) { read.insert({g.x, g.y, g.z}); });
    again->GetGridMap().ForEach([&](DWORD, const TAG_BULKGRID& g) { written.insert({g.x, g.y, g.z}); });
    EXPECT_EQ(written, read);
    // Properties and materials come back as they were.
    for (DWORD pid : {1u, 2u, 3u}) {
        TAG_BULKTH x, y;
        ASSERT_TRUE(root->LookupTh(pid, x));
        ASSERT_TRUE(again->LookupTh(pid, y));
        EXPECT_EQ(y.thickness.trimmed().toDouble(), x.thickness.trimmed().toDouble()) << pid;
        EXPECT_EQ(y.mid1, x.mid1);
        EXPECT_EQ(y.mid2, x.mid2);
    }
    for (DWORD mid : {1u, 2u}) {
        TAG_BULKMAT x, y;
        ASSERT_TRUE(root->LookupMat(mid, x));
        ASSERT_TRUE(again->LookupMat(mid, y));
        for (auto [p, q] : {std::pair{x.E, y.E}, {x.NU, y.NU}, {x.RHO, y.RHO}}) {
            double u = 0, v = 0;
            ASSERT_TRUE(NastranField::ParseReal(p.toStdString(), u));
            ASSERT_TRUE(NastranField::ParseReal(q.toStdString(), v));
            EXPECT_EQ(float(v), float(u)) << p.toStdString() << " / " << q.toStdString();
        }
    }
}

TEST(NastranWriterTest, NumberingExportSkipsHiddenGroupsAndSixNodeTriangles)
{
    const std::string text =
        "GRID           1              0.      0.      0.\n"
        "GRID           2              1.      0.      0.\n"
        "GRID           3              1.      1.      0.\n"
        "GRID           4              0.      1.      0.\n"
        "GRID           5             .5      .5      0.\n"
        "GRID           6             .5      0.      0.\n"
        "CTRIA3        11       3       1       2       3\n"
        "CTRIA3        12       3       1       3       4\n"
        "CTRIA6        13       3       1       2       3       6       5       4\n"
        "CQUAD4        21       4       1       2       3       4\n"
        "CTRIA3        22       4       2       3       4\n"
        "CTRIA3        23       4       3       4       1\n"
        "CQUAD4        31       6       1       2       3       4\n"
        "PSHELL         6       1      .5       1\n";
    Files files;
    csRef<CZo3DCAD> cad = new CZo3DCAD;
    auto* root = static_cast<CNastranRoot*>(cad->Import(files.Write("three.bdf", text), 1, 2, 1.0f, 1));
    ASSERT_TRUE(root);
    root->GetGroup(2)->Show(false);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CZoArray pids;
    ASSERT_TRUE(root->Export(buffer, pids, 100, 5000, 10));
    EXPECT_EQ(pids, (CZoArray{3, 4}));
    DWORD nextGrid = 0, nextElement = 0;
    root->GetNext(nextGrid, nextElement);
    EXPECT_EQ(nextElement, 5005u);
    EXPECT_EQ(nextGrid, 108u); // 4 grids per group: a shared point is written once per group
    const QString written = QString::fromLatin1(buffer.data());
    const QString expectedStart = QStringLiteral(
        "GRID         100              0.      0.      0.\r\n"
        "GRID         101              1.      0.      0.\r\n"
        "GRID         102              1.      1.      0.\r\n"
        "CTRIA3      5000      10     100     101     102\r\n"
        "GRID         103              0.      1.      0.\r\n"
        "CTRIA3      5001      10     100     102     103\r\n"
        "GRID         104              0.      0.      0.\r\n");
    EXPECT_TRUE(written.startsWith(expectedStart)) << written.toStdString();
    EXPECT_FALSE(written.contains(QLatin1String("0.5"))); // the CTRIA6's mid-side points stay out
    EXPECT_FALSE(written.contains(QLatin1String("CQUAD4      5005")));
    EXPECT_TRUE(written.contains(QLatin1String("CQUAD4      5002      11     104     105     106     107\r\n")));
}

TEST(NastranReaderTest, RealsReadAsTheFullConversionReadsThemToTheBit)
{
    // Plain decimals take a short way; it must give the very double the full conversion gives,
    // and refuse what it refuses. Numbers as CAD writers print them, and the edges of the short
    // way (19 digits, 2^53, powers of ten up to 22 and past them).
    std::vector<std::string> texts = {"0", "-0.", "+0.0", "007.5", ".5", "5.", "-.25e1", "1e22", "1e23", "1e-22",
                                      "1e-23", "9007199254740992", "9007199254740993", "1234567890123456789",
                                      "12345678901234567890", "0.1", "0.3", "123.456e-7", "1.e0000000005",
                                      "0e99999", "1e", "e5", ".", "-", "--1", "+-1", "1.2.3", "1e5.", "1x", "inf",
                                      "1.5-3", "2.5D+2", "-7.25d-1"};
    uint64_t state = 42;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    const char* formats[] = {"%.6f", "%.17g", "%.3e", "%g", "%.10f", "%.15e"};
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::ldexp(double(next() % 1000000) / 1000.0, int(next() % 60) - 30);
        const double value = next() % 2 ? -magnitude : magnitude;
        char buf[64];
        std::snprintf(buf, sizeof buf, formats[i % std::size(formats)], value);
        texts.emplace_back(buf);
    }
    for (const std::string& text : texts) {
        // The full conversion of the same text in its standard form.
        std::string standard;
        for (size_t k = 0; k < text.size(); ++k) {
            char c = text[k] == 'D' || text[k] == 'd' ? 'e' : text[k];
            if ((c == '+' || c == '-') && k > 0 && (std::isdigit(static_cast<unsigned char>(text[k - 1])) || text[k - 1] == '.'))
                standard += 'e';
            standard += c;
        }
        const char* b = standard.data() + (standard.rfind('+', 0) == 0 ? 1 : 0);
        double full = 0.0;
        const auto r = std::from_chars(b, standard.data() + standard.size(), full);
        const bool fullAccepts = r.ec == std::errc() && r.ptr == standard.data() + standard.size() && std::isfinite(full)
            && text.rfind("+-", 0) != 0 // one sign only
            && std::any_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        double read = 0.0;
        ASSERT_EQ(NastranField::ParseReal(text, read), fullAccepts) << text;
        if (fullAccepts)
            EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(full)) << text;
    }
}

TEST(NastranWriterTest, RealsAreWrittenAsTheNearestValueTheirColumnsHold)
{
    // The nearest value a field can hold has the most significant digits that some form of it
    // fits in: plain ("-.00012"), with "E" or the exponent's sign alone ("1.5-4"), the point
    // anywhere (".12346-9"). Worked out here from the length of each form's shortest text.
    auto bestOf = [](double value, int width) {
        const int sign = value < 0 ? 1 : 0;
        for (int precision = 17; precision >= 1; --precision) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
            std::string digits;
            const char* e = std::strchr(buf, 'e');
            for (const char* p = buf; p < e; ++p)
                if (*p != '.')
                    digits += *p;
            while (digits.size() > 1 && digits.back() == '0')
                digits.pop_back();
            const int exponent = std::atoi(e + 1);
            const int n = int(digits.size());
            int shortest = exponent >= 0 ? std::max(n, exponent + 1) + 1 : -exponent - 1 + n + 1;
            for (int k = 0; k <= n; ++k) {
                const int moved = std::abs(exponent - k + 1);
                shortest = std::min(shortest, n + 2 + int(std::to_string(moved).size()));
            }
            if (sign + shortest <= width)
                return std::strtod(buf, nullptr) * (sign ? -1.0 : 1.0);
        }
        return std::nan("");
    };
    std::vector<double> values = {0.0, 4.9e-324, 2.2250738585072014e-308};
    for (int exponent : {-300, -100, -99, -40, -12, -10, -9, -6, -5, -4, -3, -2, -1, 0, 1, 2, 5, 6, 7, 8, 9, 10, 12, 99, 100, 300})
        for (double mantissa : {1.0, 1.05408973, 9.99999999, 3.14159265358979, 1.5, 9.5, 0.999999999, 7.85})
            values.push_back(mantissa * std::pow(10.0, exponent));
    for (double magnitude : values)
        for (double value : {magnitude, -magnitude})
            for (int width : {8, 16}) {
                const std::string text = NastranField::FormatReal(value, width);
                SCOPED_TRACE(testing::Message() << value << " in " << width << " columns: " << text);
                EXPECT_LE(int(text.size()), width);
                EXPECT_NE(text.find('.'), std::string::npos); // a real, not an integer
                double back = 0.0;
                ASSERT_TRUE(NastranField::ParseReal(text, back));
                EXPECT_EQ(back, value == 0.0 ? 0.0 : bestOf(value, width));
            }
    // The largest double: its digits rounded up would read as no number.
    for (int width : {8, 16}) {
        double back = 0.0;
        ASSERT_TRUE(NastranField::ParseReal(NastranField::FormatReal(-1.7976931348623157e308, width), back));
        EXPECT_NEAR(back / -1.7976931348623157e308, 1.0, width == 8 ? 0.1 : 1e-9);
    }
    // The cases seen (a PSHELL thickness is kept as its file gave it), and the plainest form
    // among equals.
    EXPECT_EQ(NastranField::FormatReal(-0.000105408973, 8), "-1.054-4");
    EXPECT_EQ(NastranField::FitText("0.000105408973", 8), "1.0541-4");
    EXPECT_EQ(NastranField::FormatReal(-0.000105408973, 16), "-1.05408973E-4");
    EXPECT_EQ(NastranField::FormatReal(-0.00125, 16), "-0.00125");
    EXPECT_EQ(NastranField::FormatReal(0.5, 8), "0.5");
    EXPECT_EQ(NastranField::FormatReal(7.0, 8), "7.");
    EXPECT_EQ(NastranField::FormatReal(1.23456789e-10, 8), ".12346-9");
    EXPECT_EQ(NastranField::FormatReal(2.1e11, 16), "2.1E+11");
}
