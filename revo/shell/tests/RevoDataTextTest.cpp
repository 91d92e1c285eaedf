/*
 * Checks the text files written for a hybrid model and for a cavity function, the import of the
 * latter, and the guard that refuses to export locked models. The text tests write into a
 * temporary folder and pass a fixed time, so the stamp can be compared as literal text. Expected
 * bodies come from the objects' own Export into a memory buffer, which pins the framing around the
 * data and leaves its number format open. For the import, source and target share one shape but
 * hold different values, so a single cell tells whether the target was replaced or left alone. The
 * guard test counts the messages shown through a headless user interaction.
 */
#include "shell/CModelExportGuard.h"
#include "shell/CRevoDataText.h"

#include "model/CHSEAModelData.h"
#include "model/CHSEAProject.h"
#include "model/CModelProtection.h"
#include "model/IRevoProjectContext.h"
#include "model/IRevoUserInteraction.h"

#include "element/CZoTextFile.h"
#include "element/CZoVecFunc.h"
#include "gfx/COctaveManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The stamp puts the month first and drops the seconds: 7 March, 09:05:59 is expected as
// "03/07/2024 09:05", cut and not rounded up to 09:06.
const QDateTime kNow(QDate(2024, 3, 7), QTime(9, 5, 59));

// A file that cannot be opened gives the same empty array as an empty file, so a missing export
// shows up as a failed comparison with the expected text.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file closes when the function returns, so the bytes are on disk before the caller opens the
// path. A failed ASSERT leaves only this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(RevoDataTextTest, HybridModelTextIsHeaderTitleDataAndSourceLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("model.txt"));
    CHSEAModelData hybrid;
    hybrid.SetName(QStringLiteral("Hybrid SEA Model #1"));
    hybrid.SetFreqInfo(COctaveManager::kOctave, 125.0, 250.0);
    hybrid.GetSubsystemTable().Add(QStringLiteral("Roof-F"));
    CZoSubsystemTable inputs;
    inputs.Add(QStringLiteral("Front"));
    inputs.Add(QStringLiteral("Engine Room"));

    QString error;
    ASSERT_TRUE(CRevoDataText::WriteHSEAModel(hybrid, inputs, path, QStringLiteral("Revo 410B7890"), kNow, &error))
        << error.toStdString();

    QBuffer middle;
    middle.open(QIODevice::WriteOnly);
    CZoTextFile text(&middle);
    ASSERT_TRUE(hybrid.Export(text));
    // The lines around the data end in CR LF on every platform, and one more line end is expected
    // between the model data and the source section. The source lines keep the order in which the
    // inputs were added.
    const QByteArray expected = "#@03/07/2024 09:05 Revo 410B7890 [HSEA]\r\n# " + path.toUtf8() + "\r\n#\r\n"
        "#Hybrid SEA Model\r\n" + middle.data() + "\r\n#Source Subsystems\r\n[Src]\tFront\r\n[Src]\tEngine Room\r\n";
    EXPECT_EQ(ReadAll(path), expected);

    // A file that cannot be made is reported with its path.
    const QString bad = dir.filePath(QStringLiteral("missing/model.txt"));
    // The folder "missing" is not there, so the open itself fails before any text is written.
    EXPECT_FALSE(CRevoDataText::WriteHSEAModel(hybrid, inputs, bad, QString(), kNow, &error));
    EXPECT_TRUE(error.contains(bad));
}

// Two bands by two subsystems. Value (b, s) is v + b + 10 * s, so v = 7 gives 7 and 17 in the
// first band, 8 and 18 in the second. The four differ, so swapped indices would show.
std::unique_ptr<CZoVecFunc> MakeFunc(double v)
{
    CZoSubsystemTable t;
    t.Add(QStringLiteral("Cabin"));
    t.Add(QStringLiteral("Trunk"));
    auto f = std::make_unique<CZoVecFunc>(QStringLiteral("Init Cav IDlf"), t, 2);
    f->DataIndex(0) = 125.0;
    f->DataIndex(1) = 250.0;
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < 2; ++s)
            f->DataValue(b, s) = v + b + 10 * s;
    return f;
}

// The data block alone, without stamp or title, so that a test can put its own first lines before
// it.
QByteArray FunctionBlock(const CZoVecFunc& f)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CZoTextFile text(&buffer);
    f.Export(text);
    return buffer.data();
}

TEST(RevoDataTextTest, InitCavityIDlfTextRoundTripsAndChecksItsHeader)
{
    QTemporaryDir dir;
    const auto source = MakeFunc(0.5);
    const QString exported = dir.filePath(QStringLiteral("idlf.txt"));
    QString error;
    ASSERT_TRUE(CRevoDataText::ExportInitCavityIDlf(*source, exported, QStringLiteral("Revo 1"), kNow, &error));
    EXPECT_TRUE(ReadAll(exported).startsWith("#@03/07/2024 09:05 Revo 1 [Init Cav IDlf Data]\r\n# "));

    // The block holds 7-based values while each target starts from 0.5: cell (1, 1) is 18 after an
    // import and still 11.5 after a refusal.
    const QByteArray block = FunctionBlock(*MakeFunc(7.0));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // A text that starts with a stamp line must carry the right title as its fourth line; without
    // a stamp, a single comment line of whatever wording will do. Losing one byte of the final
    // line end is accepted, but losing three bytes cuts into the last value and must be refused,
    // since a shortened number could still parse.
    const Case cases[] = {
        {"header", "#@01/01/2024 00:00 Revo 1 [Init Cav IDlf Data]\n# x\n#\n#Init Cav IDlf Data\n" + block, true},
        {"header, cut inside the last line",
         "#@01/01/2024 00:00 Revo 1 [Init Cav IDlf Data]\n# x\n#\n#Init Cav IDlf Data\n" + block.chopped(3), false},
        // Blank lines and a byte order mark before the stamp are no part of the text.
        {"two blank lines before the header",
         "\r\n\r\n#@01/01/2024 00:00 Revo 1 [Init Cav IDlf Data]\n# x\n#\n#Init Cav IDlf Data\n" + block, true},
        {"a byte order mark and a blank line before the header",
         "\xEF\xBB\xBF\r\n#@01/01/2024 00:00 Revo 1 [Init Cav IDlf Data]\n# x\n#\n#Init Cav IDlf Data\n" + block, true},
        {"a line of spaces before the header, cut inside the last line",
         " \t  \r\n#@01/01/2024 00:00 Revo 1 [Init Cav IDlf Data]\n# x\n#\n#Init Cav IDlf Data\n" + block.chopped(3),
         false},
        {"title line only", "#Init Cav IDlf Data\n" + block, true},
        {"title line only, the last line without its line end", "#Init Cav IDlf Data\n" + block.chopped(1), true},
        {"any comment line", "# some notes\r\n" + block, true},
        {"wrong fourth line", "#@01/01/2024 00:00 Revo 1 [HSEA]\n# x\n#\n#Hybrid SEA Model\n" + block, false},
        {"short header", "#@01/01/2024\n# x\n", false},
        {"no comment first", "Init Cav IDlf Data\n" + block, false},
        {"empty", "", false},
        {"damaged block", "#Init Cav IDlf Data\n[Init Cav IDlf]\tgarbage\n", false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        WriteFile(path, c.bytes);
        const auto target = MakeFunc(0.5);
        error.clear();
        const bool ok = CRevoDataText::ImportInitCavityIDlf(*target, path, &error);
        EXPECT_EQ(ok, c.accepted) << c.name << ": " << error.toStdString();
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(target->DataValue(1, 1), 7.0 + 1 + 10) << c.name;
        } else {
            EXPECT_TRUE(error.contains(path)) << c.name; // reported, naming the file
            EXPECT_DOUBLE_EQ(target->DataValue(1, 1), 0.5 + 1 + 10) << c.name; // unchanged
        }
    }

    // The exported file reads back into an empty function of the same shape.
    const auto back = MakeFunc(0.0);
    // The target starts from 0.0 and the export from 0.5, so equal data can only have come from
    // the file.
    ASSERT_TRUE(CRevoDataText::ImportInitCavityIDlf(*back, exported, &error)) << error.toStdString();
    EXPECT_TRUE(back->HasSameData(*source));
    EXPECT_FALSE(CRevoDataText::ImportInitCavityIDlf(*back, dir.filePath(QStringLiteral("absent.txt")), &error));
}

class CCountingUi : public CHeadlessUserInteraction {
public:
    int messages = 0;
    int ShowMessage(const QString&, unsigned) override
    {
        ++messages;
        return kIdOk;
    }
};

class CTestContext : public IRevoProjectContext {
public:
    CCountingUi ui;
    CHSEAProject* GetModelProject(int) const override { return nullptr; }
    int IndexOfModelProject(const CHSEAProject*) const override { return -1; }
    CHSEAOptions* GetActiveOptions() const override { return nullptr; }
    bool IsInputSubsystem(const QString&) const override { return false; }
    QString GetDocumentPath() const override { return {}; }
    // The interface hands out a changeable reference from a const method, hence the cast; the
    // test's context object is not const itself, so counting through it is well defined.
    IRevoUserInteraction& UserInteraction() const override { return const_cast<CCountingUi&>(ui); }
};

TEST(RevoDataTextTest, ExportGuardRefusesLockedModels)
{
    CTestContext ctx;
    CRevoContextScope scope(&ctx);
    CHSEAProject free(QStringLiteral("Free"));
    EXPECT_TRUE(CModelExportGuard::IsExportAllowed(&free));
    EXPECT_TRUE(CModelExportGuard::CheckExport(&free, ctx));
    EXPECT_EQ(ctx.ui.messages, 0);

    CHSEAProject panels(QStringLiteral("Panels locked"));
    panels.GetPanelProtection()->SetLock(1, QStringLiteral("pw"));
    CHSEAProject parts(QStringLiteral("Parts locked"));
    parts.GetTrimPartsProtection()->SetLock(2, QStringLiteral("pw"));
    // One lock of either kind, on panels or on trim parts, is enough to refuse the export.
    for (CHSEAProject* p : {&panels, &parts}) {
        EXPECT_FALSE(CModelExportGuard::IsExportAllowed(p)) << p->GetName().toStdString();
        EXPECT_FALSE(CModelExportGuard::CheckExport(p, ctx));
    }
    // Two refused models give two messages although both methods ran on each: CheckExport tells
    // the user, IsExportAllowed only answers.
    EXPECT_EQ(ctx.ui.messages, 2);
    EXPECT_FALSE(CModelExportGuard::IsExportAllowed(nullptr));
}

} // namespace
