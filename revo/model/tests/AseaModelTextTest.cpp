// The model text layout: which lines are rows, how rows split into values, where the text of a
// model file is looked for, and how cut or malformed files are refused with their line.
#include "model/CASEAModelText.h"

#include "AseaTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <utility>

using asea_test::WriteFile;

// The search goes through the tags in a fixed order and looks anywhere in the line, so position
// does not decide: with both <CLF> and <Shell> present the answer is kShell although <CLF> stands
// first. A leading # wins over any tag behind it.
TEST(AseaModelText, ClassifiesLinesByTheFirstTagTheyHold)
{
    // kind is a plain int so that the table can hold -1, the answer for a line that is no row,
    // beside the enumerators.
    struct Case {
        const char* line;
        int kind;
    } cases[] = {
        {"<Shell>\tHood\tx\t1\t0\t2\t3", CASEAModelText::kShell},
        {"<Cavity>\tCabin\tAir\t1\t2", CASEAModelText::kCavity},
        {"<Modal Density>\tHood-F\t\t1", CASEAModelText::kModalDensity},
        {"<Modal Density (n)>\tHood-F\t\t1", CASEAModelText::kModalDensity}, // the reader's tag is shorter
        {"<Wave Number>\tHood-F\t\t1", CASEAModelText::kWaveNumber},
        {"<Intrinsic DLF>\tHood-F\t\t1", CASEAModelText::kIntrinsicDlf},
        {"<CLF>\tA-F\tB-F\t1", CASEAModelText::kClf},
        {"x\t<CLF>\t<Shell>", CASEAModelText::kShell}, // anywhere in the line, in tag order
        {"#CLF\tSubsystem1\tSubsystem2\t100Hz", -1},
        {"#<Shell>", -1}, // header lines are never rows
        {"", -1},
        {"Shell\tHood", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CASEAModelText::ClassifyLine(c.line), c.kind) << c.line;
}

// A row is accepted only when it has enough fields for its kind and its numbers are finite and
// written with a decimal point. An empty number field is not an error but reads as 0.
TEST(AseaModelText, ParsesRowsAndRefusesMalformedOnes)
{
    using Row = CASEAModelText::Row;
    struct Case {
        const char* name;
        QString line;
        CASEAModelText::RowKind kind;
        bool ok;
        // What the row keeps, which is not every number in it. Counting fields from 1, the shell
        // row gives fields 4, 6 and 7, {1.5, 5, 4.05}, and the 0.001 in field 5 is left out.
        std::vector<double> values;
        const char* why; // part of the refusal text
    } cases[] = {
        {"shell", "<Shell>\tHood\tSteel\t1.5\t0.001\t5\t4.05\tNone\tNone\t", CASEAModelText::kShell, true, {1.5, 5, 4.05}, ""},
        {"shell without treatments", "<Shell>\tHood\tSteel\t1.5\t0.001\t5\t4.05", CASEAModelText::kShell, true, {1.5, 5, 4.05}, ""},
        {"empty number reads 0", "<Shell>\tHood\tSteel\t\t0.001\t5\t4", CASEAModelText::kShell, true, {0, 5, 4}, ""},
        {"cavity", "<Cavity>\tCabin\tAir\t7.5\t1.35\t", CASEAModelText::kCavity, true, {7.5, 1.35}, ""},
        {"spectrum with extra values", "<Modal Density>\tA-F\t\t1\t2e-3\t+3\t4", CASEAModelText::kModalDensity, true, {1, 2e-3, 3}, ""},
        {"clf", "<CLF>\tA-F\tB-F\t0\t3e-3\t0", CASEAModelText::kClf, true, {0, 3e-3, 0}, ""},
        {"clf cut short", "<CLF>\tA-F\tB-F\t1\t2", CASEAModelText::kClf, false, {}, "cut short"},
        {"shell cut short", "<Shell>\tHood\tSteel\t1.5\t0.001\t5", CASEAModelText::kShell, false, {}, "cut short"},
        {"not a number", "<Wave Number>\tA-F\t\t1\t2x\t3", CASEAModelText::kWaveNumber, false, {}, "not a number"},
        {"comma decimal", "<Cavity>\tCabin\tAir\t7,5\t1", CASEAModelText::kCavity, false, {}, "not a number"},
        {"infinite", "<Intrinsic DLF>\tA-F\t\t1\tinf\t3", CASEAModelText::kIntrinsicDlf, false, {}, "not a number"},
        {"overlong field", "<Cavity>\t" + QString(300, 'c') + "\tAir\t1\t1", CASEAModelText::kCavity, false, {}, "longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that values left from the previous case cannot make this one
        // pass.
        Row row;
        QString why;
        // The 3 is the band count and governs the spectrum and CLF rows: a fourth value is ignored
        // and a row with two is cut short. Shell and cavity rows have their own fixed number of
        // values and are not measured against it.
        EXPECT_EQ(CASEAModelText::ParseRow(c.line, c.kind, 3, row, why), c.ok) << why.toStdString();
        if (c.ok)
            EXPECT_EQ(row.values, c.values);
        else
            EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
    Row clf;
    QString why;
    // One band is asked for, so a single value completes the row. The names must come out with
    // their -F or bare - ending, since that is how subsystems are told apart.
    ASSERT_TRUE(CASEAModelText::ParseRow("<CLF>\tA-F\tB-\t1", CASEAModelText::kClf, 1, clf, why));
    EXPECT_EQ(clf.name1, "A-F");
    EXPECT_EQ(clf.name2, "B-");
}

// Only a dot in the file name itself counts as the start of an extension. "/models.ntf/car" has
// none, so .dat is appended and the folder keeps its .ntf.
TEST(AseaModelText, TextPathChangesOnlyTheExtensionAndFallsBackToTxt)
{
    EXPECT_EQ(CASEAModelText::MakeTextPath("/a/car.ntf"), "/a/car.dat");
    EXPECT_EQ(CASEAModelText::MakeTextPath("/a/car.xml"), "/a/car.dat");
    EXPECT_EQ(CASEAModelText::MakeTextPath("/models.ntf/car.ntf"), "/models.ntf/car.dat");
    EXPECT_EQ(CASEAModelText::MakeTextPath("/models.ntf/car"), "/models.ntf/car.dat");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString model = dir.filePath("car.ntf");
    EXPECT_EQ(CASEAModelText::FindTextPath(model), dir.filePath("car.dat")); // neither: the .dat is named
    // The files are created one at a time on purpose: the .txt alone is found first, and once the
    // .dat exists as well it takes precedence.
    ASSERT_TRUE(WriteFile(dir.filePath("car.txt"), "x"));
    EXPECT_EQ(CASEAModelText::FindTextPath(model), dir.filePath("car.txt"));
    ASSERT_TRUE(WriteFile(dir.filePath("car.dat"), "x"));
    EXPECT_EQ(CASEAModelText::FindTextPath(model), dir.filePath("car.dat"));
}

TEST(AseaModelText, ReadRefusesCutAndMalformedFilesNamingTheLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Six lines: the stamp, two # lines, a blank one, the table header and one row. The line
    // numbers expected in the messages below are counted from this text.
    const QByteArray head = "#@x [ASEA]\r\n#\r\n#\r\n\r\n#Modal Density\tSubsystem\t\t100Hz\t200Hz\r\n"
                            "<Modal Density>\tA-F\t\t1\t2\r\n";
    const QByteArray clfTable = "\r\n#CLF\tSubsystem1\tSubsystem2\t100Hz\t200Hz\r\n";
    const QByteArray unstamped = head.mid(head.indexOf("\r\n#\r\n#\r\n") + 8);
    struct Case {
        const char* name;
        QByteArray text;
        bool ok;
        const char* where; // part of the message
    } cases[] = {
        {"complete, LF line ends", QByteArray(head + clfTable + "<CLF>\tA-F\tB-F\t1\t2\n").replace("\r\n", "\n"), true, ""},
        {"complete, no couplings", head + clfTable, true, ""},
        {"ends before the CLF table", head, false, "before its CLF table"},
        // A last line without its line end is a line in a text written by hand: whole, it reads;
        // short of values, it is refused. The program's stamp says the text was written whole.
        {"hand-written, last row without line end", unstamped + clfTable + "<CLF>\tA-F\tB-F\t1\t2", true, ""},
        {"hand-written, last row cut inside its values", unstamped + clfTable + "<CLF>\tA-F\tB-F\t1", false,
         "line 6: the CLF row has 4 fields"},
        {"stamped, last row without line end", head + clfTable + "<CLF>\tA-F\tB-F\t1\t2", false,
         "the file ends inside its last line"},
        {"stamped, last value cut", head + clfTable + "<CLF>\tA-F\tB-F\t1\t2.5e-0", false,
         "the file ends inside its last line"},
        {"malformed row", head + "<Modal Density>\tB-F\t\t1\tx\r\n" + clfTable, false, "line 7: field 5"},
        {"missing file", QByteArray(), false, "missing.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the position of the case in the table. The loop at the end opens
        // 0.dat and 3.dat again, so a case inserted before them shifts those numbers.
        QString path = dir.filePath(QStringLiteral("%1.dat").arg(&c - cases));
        // A null byte array marks the case whose file is never written; the path then names a file
        // that does not exist.
        if (c.text.isNull())
            path = dir.filePath("missing.dat");
        else
            ASSERT_TRUE(WriteFile(path, c.text));
        CASEAModelText text;
        EXPECT_EQ(text.Read(path, 2), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(text.GetError().contains(QLatin1String(c.where))) << text.GetError().toStdString();
            EXPECT_TRUE(text.GetError().contains(path)) << text.GetError().toStdString();
            // A file that cannot be opened must be distinguishable from one that was read and
            // refused for its content.
            EXPECT_EQ(text.IsFileError(), c.text.isNull());
        }
    }
    // Reads two accepted files again to check the line stored with a row. Blank and header lines
    // yield no row but still count, so the second row carries 9 with the stamp and 6 without it.
    for (const auto& [name, clfLine] : {std::pair{"0.dat", 9}, std::pair{"3.dat", 6}}) {
        SCOPED_TRACE(name);
        CASEAModelText text;
        ASSERT_TRUE(text.Read(dir.filePath(QLatin1String(name)), 2));
        ASSERT_EQ(text.GetRows().size(), 2u);
        EXPECT_EQ(text.GetRows()[1].kind, CASEAModelText::kClf);
        EXPECT_EQ(text.GetRows()[1].line, clfLine);
        EXPECT_EQ(text.GetRows()[1].values, (std::vector<double>{1, 2}));
    }
}
