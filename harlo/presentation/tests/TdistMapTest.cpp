// The thickness-distribution file and the map document: the reader's good and bad lines, a file
// cut after every line, the cells of the selected part (":" restarts a sum), the colour range,
// and an import that fails or skips a slot.
#include "SummaryFixture.h"

#include "presentation/CTdistFile.h"
#include "presentation/CTdistMapDoc.h"

#include "element/CZoStringList.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QByteArray kGood = "GRIDSIZE\t10\n"
                         "SUBSYSTEM\n"
                         "POINT\t-3.7\t0\n"
                         "POINT\t100\t0\n"
                         "POINT\t100\t50\n"
                         "THICKNESS\n"
                         "POINT\t0\t0\n"
                         "K1\tDash Insulator\tFelt\t3\t+\n"
                         "K1\tDash Insulator\tFelt\t2\t+\n"
                         "K2\tCarpet\tPile\t9\t+\n"
                         "POINT\t10\t0\n"
                         "K1\tDash Insulator\tFelt\t3\t+\n"
                         "K1\tDash Insulator\tFelt\t2\t:\n"
                         "THICKNESS\n"
                         "POINT\t20\t0\n"
                         "K1\tDash Insulator\tFoam\t7.2\t+\n"
                         "POINT\t30\t0\n"
                         "K1\tDash Insulator\tFelt\tthick\t+\n";

bool Parse(const QByteArray& text, CTdistFile& file, QString* error = nullptr)
{
    QString e;
    const bool ok = file.Parse(text, QStringLiteral("part.txt"), e);
    if (error)
        *error = e;
    return ok;
}

TEST(TdistFileTest, ReadsTheLinesThePostProcessorWrites)
{
    struct Case {
        const char* text;
        bool ok;
        float grid;
        size_t outlines, points;
    } cases[] = {
        {"GRIDSIZE\t5\nTHICKNESS\n", true, 5.0f, 0, 0},
        {"GRIDSIZE\t2.5 mm\r\nTHICKNESS\r\n", true, 2.5f, 0, 0},
        {"GRIDSIZE\t5\nSUBSYSTEM\nPOINT\t12.5 -3\nTHICKNESS\n", true, 5.0f, 1, 0},
        {"GRIDSIZE\t5\nSUBSYSTEM\nPOINT\t1\t1\nOTHER\nPOINT\t0\t0\n", true, 5.0f, 1, 1},
        {"GRIDSIZE\t5\nTHICKNESS", true, 5.0f, 0, 0}, // a last line without its line end is a line
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\t1\t+", true, 5.0f, 0, 1},
        {"GRIDSIZE\t5\nSUBSYSTEM\nPOINT\t1\t1\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nTHICKNESS\nPOINT\t1\t0\n", true, 5.0f, 0, 2},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\t\t1\t:\n", true, 5.0f, 0, 1},
        {"SUBSYSTEM\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"GRIDSIZE\tzero\nTHICKNESS\n", false, 0, 0, 0},
        {"GRIDSIZE\t-1\nTHICKNESS\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nSUBSYSTEM\nPOINT\t12.5\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nPOINT\t1\t2\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nK\tP\tM\t1\t+\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\t1\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\t1\t+\tX\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\n\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\tnan\t0\n", false, 0, 0, 0},
        {"GRIDSIZE\t5\nTHICKNESS\nPOINT\t1e999\t0\n", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CTdistFile file;
        QString error;
        EXPECT_EQ(Parse(c.text, file, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("part.txt:"))) << error.toStdString();
            EXPECT_TRUE(error.contains(CTdistFile::kImportError));
            continue;
        }
        EXPECT_EQ(file.gridSize, c.grid) << c.text;
        EXPECT_EQ(file.outlines.size(), c.outlines) << c.text;
        EXPECT_EQ(file.points.size(), c.points) << c.text;
    }
    // Two tabs between fields: five fields by count, but read by position one is empty.
    CTdistFile doubled;
    ASSERT_TRUE(Parse("GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\t\t1\t:\n", doubled));
    const TDPART& layer = doubled.points[0].layers[0];
    EXPECT_TRUE(layer.thickness.isEmpty());
    EXPECT_EQ(layer.mode, QStringLiteral("1"));
}

TEST(TdistFileTest, AFileCutShortFailsWithItsLine)
{
    const QList<QByteArray> lines = kGood.split('\n');
    const int thickness = int(lines.indexOf("THICKNESS"));
    CTdistFile whole;
    ASSERT_TRUE(Parse(kGood, whole));
    for (int n = 0; n < lines.size(); ++n) {
        // Cut after n lines and in the middle of line n.
        for (bool mid : {false, true}) {
            QByteArray cut;
            for (int i = 0; i < n; ++i)
                cut += lines[i] + '\n';
            if (mid)
                cut += lines[n].left(lines[n].size() / 2);
            CTdistFile file = whole;
            QString error;
            const bool ok = file.Parse(cut, QStringLiteral("cut.txt"), error);
            // Cut before the thickness section the file is refused; cut after it, it is a
            // shorter file of the same form.
            if (!mid && n <= thickness)
                EXPECT_FALSE(ok) << n;
            if (!mid && n > thickness)
                EXPECT_TRUE(ok) << n << error.toStdString();
            if (!ok) {
                // The line named is one the cut file has, and nothing was taken.
                const int line = error.section(QLatin1Char(':'), 1, 1).toInt();
                EXPECT_GE(line, 1) << error.toStdString();
                EXPECT_LE(line, std::max(1, n + 1)) << error.toStdString();
                EXPECT_EQ(file.points.size(), whole.points.size());
            }
            // A last line without its line end reads as the same line with one.
            if (!cut.isEmpty() && !cut.endsWith('\n')) {
                CTdistFile ended;
                QString endedError;
                EXPECT_EQ(ended.Parse(cut + '\n', QStringLiteral("cut.txt"), endedError), ok) << n << " mid";
                EXPECT_EQ(endedError, error);
                if (ok) {
                    EXPECT_EQ(ended.outlines.size(), file.outlines.size());
                    ASSERT_EQ(ended.points.size(), file.points.size());
                    for (size_t p = 0; p < file.points.size(); ++p)
                        EXPECT_EQ(ended.points[p].layers.size(), file.points[p].layers.size());
                }
            }
        }
    }
    // A file that cannot be opened names itself.
    CTdistFile missing;
    QString error;
    EXPECT_FALSE(missing.Read(QStringLiteral("/nonexistent/part.txt"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("/nonexistent/part.txt")));
}

class TdistMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SummaryFixture::Build(m_doc.project, {QStringLiteral("Dash")});
        for (int m = 0; m < m_doc.project.GetModelCount(); ++m) {
            CZoStringList* parts = m_doc.project.GetNameList(2, m);
            parts->Add(QStringLiteral("Carpet"));
            parts->Add(QStringLiteral("Dash Insulator"));
        }
    }
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }

    QTemporaryDir m_dir;
    SummaryTestDocument m_doc;
    CTdistMapDoc m_map;
};

TEST_F(TdistMapTest, CellsSumTheSelectedPartAndSetTheColourRange)
{
    const int models[2] = {1, 2};
    const QString paths[2] = {Write(QStringLiteral("a.txt"), kGood), QString()};
    QString error;
    ASSERT_TRUE(m_map.Import(models, paths, 1, error)) << error.toStdString();
    const CTdistSlot& slot = m_map.GetSlot(0);
    EXPECT_EQ(m_map.GetPartName(), QStringLiteral("Dash Insulator"));
    EXPECT_EQ(slot.modelName, QStringLiteral("Default"));
    // K2 (Carpet) is not shown; 3 + 2 = 5; ":" makes the second 2; 7.2; a text counts 0.
    ASSERT_EQ(slot.cells.size(), 3u);
    EXPECT_DOUBLE_EQ(slot.cells[0].thickness, 5.0);
    EXPECT_DOUBLE_EQ(slot.cells[1].thickness, 2.0);
    EXPECT_DOUBLE_EQ(slot.cells[2].thickness, 7.2);
    ASSERT_EQ(slot.parts.size(), 2u);
    EXPECT_EQ(slot.parts[0].materials.size(), 2u);
    EXPECT_EQ(slot.parts[1].shown, 0);
    EXPECT_EQ(slot.minX, -3);
    EXPECT_EQ(slot.maxX, 100);
    EXPECT_EQ(slot.maxY, 50);
    // Without a fixed range the colours run from 0 to the largest cell rounded up.
    EXPECT_EQ(m_doc.project.GetColorRangeMin(), 0);
    EXPECT_EQ(m_doc.project.GetColorRangeMax(), 8);
    // The ":" rule on its own.
    const std::vector<TDPART> layers = {{"K", "P", "M", "3", "+"}, {"K", "P", "M", "2", ":"}};
    EXPECT_DOUBLE_EQ(CTdistMapDoc::GetPartMaterialThickness(layers, QStringLiteral("K"), QStringLiteral("M")), 2.0);
    const std::vector<TDPART> first = {{"K", "P", "M", "3", ":"}, {"K", "P", "M", "2", "+"}};
    EXPECT_DOUBLE_EQ(CTdistMapDoc::GetPartMaterialThickness(first, QStringLiteral("K"), QStringLiteral("M")), 5.0);
}

TEST_F(TdistMapTest, FixedRangesAreOrderedAndNotBelowZero)
{
    struct Case {
        int a, b, low, high;
    } cases[] = {{10, 2, 2, 10}, {-5, 3, 0, 3}, {4, 4, 4, 4}};
    m_doc.project.SetFixColorRange(1);
    for (const Case& c : cases) {
        m_map.SetColorRange(c.a, c.b);
        EXPECT_EQ(m_doc.project.GetColorRangeMin(), c.low);
        EXPECT_EQ(m_doc.project.GetColorRangeMax(), c.high);
    }
    // Released, the range is the last import's (none: 0..0).
    m_doc.project.SetFixColorRange(0);
    m_map.SetColorRange(10, 2);
    EXPECT_EQ(m_doc.project.GetColorRangeMax(), 0);
}

TEST_F(TdistMapTest, ABadFileChangesNothingAndASkippedSlotIsEmptied)
{
    const int models[2] = {1, 2};
    const QString good = Write(QStringLiteral("a.txt"), kGood);
    QString paths[2] = {good, good};
    QString error;
    ASSERT_TRUE(m_map.Import(models, paths, 1, error));
    ASSERT_EQ(m_map.GetSlot(1).cells.size(), 3u);
    // Slot 1's file is damaged: both slots stay as they were.
    paths[1] = Write(QStringLiteral("b.txt"), "GRIDSIZE\t5\nTHICKNESS\nPOINT\t0\t0\nK\tP\tM\n");
    EXPECT_FALSE(m_map.Import(models, paths, 0, error));
    EXPECT_TRUE(error.startsWith(paths[1] + QStringLiteral(":4:"))) << error.toStdString();
    EXPECT_EQ(m_map.GetSlot(1).cells.size(), 3u);
    EXPECT_EQ(m_map.GetPartName(), QStringLiteral("Dash Insulator"));
    // Another part without slot 1's file: slot 1 shows nothing, not the old part.
    paths[1].clear();
    ASSERT_TRUE(m_map.Import(models, paths, 0, error));
    EXPECT_EQ(m_map.GetPartName(), QStringLiteral("Carpet"));
    EXPECT_TRUE(m_map.GetSlot(1).cells.empty());
    EXPECT_EQ(m_map.GetSlot(1).modelName, QStringLiteral("Mod"));
    ASSERT_EQ(m_map.GetSlot(0).cells.size(), 1u); // the carpet at the first point
    EXPECT_DOUBLE_EQ(m_map.GetSlot(0).cells[0].thickness, 9.0);
}

} // namespace
