/*
 * Checks how a program's own version is compared with a version line fetched from a server, first
 * directly and then through CheckLatestVersion with a replaced downloader. A result of 1 means a
 * newer version, 0 means none, and -1 means no usable answer. The downloader and the registered
 * version block are set globally, so the second test takes both back before it ends.
 */
#include "core/HarloLatestVersion.h"

#include "framework/CVerRes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(HarloLatestVersion, LatestVersionComparison)
{
    struct Case {
        const char* own;
        bool downloaded;
        const char* line;
        int result;
    } cases[] = {
        {"2103B15", true, "2103B15", 0},  // equal: this version is the last one
        {"2103B15", true, "2104B16", 1},
        {"2103B15", true, "17", 1},       // a line without "B" is a whole number
        {"2103B15", true, "2103B14", 0},
        {"2103B15", true, "", -1},
        {"2103B15", false, "2104B16", -1},
        {"", true, "2104B1", 1},          // no version block compares as build 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareWithLatestVersion(QString::fromLatin1(c.own), c.downloaded, QString::fromLatin1(c.line)),
                  c.result)
            << c.own << " " << c.line;
    }
    EXPECT_EQ(MakeVersionQuery(QStringLiteral("software/Harlo2.txt"), 7, QStringLiteral("AUTO")),
              QStringLiteral("software/Harlo2.txt?7&AUTO"));
}

TEST(HarloLatestVersion, CheckLatestVersionUsesTheDownloaderAndTheFileVersion)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("harlo"));
    CVerRes::RegisterModule(program, ProgramVersionBlock::Make(2, 1, 0, 20));
    QString asked;
    SetVersionDownloader([&](const QString& host, const QString& path, const QString& mode, QString& line) {
        asked = host + u'|' + path + u'|' + mode;
        // Build 21 is above build 20 of the version block registered for this program path, so the
        // check gives 1.
        line = QStringLiteral("210B21");
        return true;
    });
    EXPECT_EQ(CheckLatestVersion(QStringLiteral("example.org"), QStringLiteral("software/Harlo2.txt"),
                                 QStringLiteral("MENU"), program),
              1);
    EXPECT_EQ(asked, QStringLiteral("example.org|software/Harlo2.txt|MENU"));
    // The lambda refers to a local of this test, so it has to be removed before that local goes.
    // Without a downloader the check gives -1.
    SetVersionDownloader(nullptr);
    EXPECT_EQ(CheckLatestVersion(QStringLiteral("h"), QStringLiteral("p"), QStringLiteral("AUTO"), program), -1);
    CVerRes::UnregisterModule(program);
}
