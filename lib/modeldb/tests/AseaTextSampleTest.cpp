// The analytical SEA model text committed beside the sample: its tables follow the model.

#include "TestSupport.h"

#include "modeldb/CModelSubsystemSet.h"
#include "modeldb/ModelTypes.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace {

// Accepts a field only when the whole of it is one finite number: "12.5" passes, while "12.5Hz"
// fails because parsing stops before its end. The isfinite test is needed because from_chars also
// reads "inf" and "nan".
bool IsNumber(const QByteArray& s, double* out = nullptr)
{
    double v = 0.0;
    const auto r = std::from_chars(s.constData(), s.constData() + s.size(), v);
    // The value is handed out even when the test fails, and is 0 if nothing could be parsed, so
    // callers must check the result before using it.
    if (out)
        *out = v;
    return !s.isEmpty() && r.ec == std::errc() && r.ptr == s.constData() + s.size() && std::isfinite(v);
}

} // namespace

TEST(AseaTextSample, TablesMatchTheModel)
{
    CModelData model;
    ASSERT_TRUE(model.ReadModelInfo(SamplePath("ntf"))) << model.GetLastError().toStdString();
    const QByteArray text = ReadAll(SamplePath("dat"));
    ASSERT_FALSE(text.isEmpty());
    // Each "\r\n" contains one "\n", so the counts are equal only if no line ends in a bare "\n".
    EXPECT_EQ(text.count("\n"), text.count("\r\n"));
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);

    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("#@") && lines[0].endsWith("[ASEA]"));

    const QStringList shells = CModelSubsystemSet::Names(model.GetSubsystemSet()->GetShellsList());
    const QStringList cavities = CModelSubsystemSet::Names(model.GetSubsystemSet()->GetSubsystemsList(ModelSubsystemKind::Cavity));
    // The expected row order, which also ranks the subsystems for the coupling pairs. Shells P1
    // and P2 with cavity C1 give "P1-F", "P2-F", "C1-" at indexes 0, 1 and 2.
    QStringList table;
    for (const QString& s : shells)
        table << s + QStringLiteral("-F");
    for (const QString& c : cavities)
        table << c + QStringLiteral("-");
    const int bands = model.GetFreqCount();

    // Names are collected in file order while the lines are read, then compared as whole lists
    // after the loop.
    QStringList headers, shellRows, cavityRows, modal, wave, dlf;
    // Pairs of indexes into the table. They compare by first and then second index, as in (0,2) <
    // (0,3) < (1,2), so a strictly rising list has no duplicates.
    QList<QPair<int, int>> clfPairs;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split('\t');
        // A table header has a name right after the '#'. Lines starting "#@" or "# " are left out
        // here and match none of the row tags below.
        if (line.startsWith('#') && line.size() > 1 && line[1] != '@' && line[1] != ' ') {
            headers << QString::fromUtf8(f[0].mid(1));
            if (f[0] != "#Shell" && f[0] != "#Cavity") {
                // Band headers: one "<f>Hz" per band after the subsystem columns.
                int n = 0;
                for (const QByteArray& x : f)
                    n += x.endsWith("Hz");
                EXPECT_EQ(n, bands) << line.toStdString();
            }
            continue;
        }
        if (line.startsWith("<Shell>")) {
            // The field count must be a fatal check, since the lines after it index into the
            // fields.
            ASSERT_EQ(f.size(), 10) << line.toStdString();
            shellRows << QString::fromUtf8(f[1]);
            for (int i : {3, 4, 5, 6})
                EXPECT_TRUE(IsNumber(f[i])) << line.toStdString();
            EXPECT_EQ(f[7], "None");
        } else if (line.startsWith("<Cavity>")) {
            ASSERT_EQ(f.size(), 6) << line.toStdString();
            cavityRows << QString::fromUtf8(f[1]);
            double v = 0;
            EXPECT_TRUE(IsNumber(f[4], &v) && v > 0.0) << line.toStdString();
        } else if (line.startsWith("<Modal Density>") || line.startsWith("<Wave Number>") || line.startsWith("<Intrinsic DLF>")) {
            // Tag, subsystem name and an empty column come before the bands, so 3 bands make 6
            // fields with the values in f[3] to f[5].
            ASSERT_EQ(f.size(), 3 + bands) << line.toStdString();
            EXPECT_TRUE(f[2].isEmpty());
            for (int b = 0; b < bands; ++b) {
                double v = -1;
                EXPECT_TRUE(IsNumber(f[3 + b], &v) && v > 0.0) << line.toStdString();
            }
            (line.startsWith("<Modal") ? modal : line.startsWith("<Wave") ? wave : dlf) << QString::fromUtf8(f[1]);
        } else if (line.startsWith("<CLF>")) {
            ASSERT_EQ(f.size(), 3 + bands) << line.toStdString();
            // An unknown name gives index -1. Requiring a >= 0 and b > a therefore proves both
            // names known and the pair stored with the earlier subsystem first.
            const int a = int(table.indexOf(QString::fromUtf8(f[1]))), b = int(table.indexOf(QString::fromUtf8(f[2])));
            EXPECT_GE(a, 0) << line.toStdString();
            EXPECT_GT(b, a) << line.toStdString();
            clfPairs << qMakePair(a, b);
            for (int k = 0; k < bands; ++k) {
                double v = -1;
                // Unlike the band values above, a coupling factor may be 0, but it must stay below
                // 1.
                EXPECT_TRUE(IsNumber(f[3 + k], &v) && v >= 0.0 && v < 1.0) << line.toStdString();
            }
        }
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Shell"), QStringLiteral("Cavity"), QStringLiteral("Modal Density"),
                                    QStringLiteral("Wave Number"), QStringLiteral("Intrinsic DLF"), QStringLiteral("CLF")}));
    // List equality covers order and length too, so a missing, repeated or swapped row fails.
    EXPECT_EQ(shellRows, shells);
    EXPECT_EQ(cavityRows, cavities);
    EXPECT_EQ(modal, table);
    EXPECT_EQ(wave, table);
    EXPECT_EQ(dlf, table);
    // Pairs once each, in table order of the first and then the second subsystem.
    for (int i = 1; i < clfPairs.size(); ++i)
        EXPECT_LT(clfPairs[i - 1], clfPairs[i]);
    // Every panel couples to both of its cavities.
    for (const QString& s : shells) {
        QString c1, c2;
        ASSERT_TRUE(model.FindConnectedCavities(s, c1, c2));
        const int p = int(table.indexOf(s + QStringLiteral("-F")));
        // The panel comes first in the pair because all shells precede the cavities in the table;
        // with the names above, P2 and C1 must appear as (1,2).
        EXPECT_TRUE(clfPairs.contains(qMakePair(p, int(table.indexOf(c1 + QStringLiteral("-")))))) << s.toStdString();
        EXPECT_TRUE(clfPairs.contains(qMakePair(p, int(table.indexOf(c2 + QStringLiteral("-")))))) << s.toStdString();
    }
}
