/*
 * Checks the version texts built from a version block, the parsing of build numbers and the
 * decision whether a newer build is on offer. Version blocks are registered by file path for the
 * whole process, so a test that registers one uses a path in a temporary directory and unregisters
 * it at the end. The downloader is a shared hook too, which the last test sets and then clears.
 */
#include "core/CVerRes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CVerRes, VersionTextsOfARegisteredFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("harlo"));
    CVerRes res;
    EXPECT_FALSE(res.Load(path));
    EXPECT_TRUE(res.GetFileVersionText().isEmpty());
    EXPECT_TRUE(res.GetBuildKey().isEmpty());
    EXPECT_TRUE(res.GetFileDescription().isEmpty());

    CVerRes::RegisterModule(path, HarloVersionBlock::Make(2, 10, 3, 15, QStringLiteral("Harlo"), QStringLiteral("(c) VW")));
    // The detour through "/./" must still find the block, so paths are matched in normalised form
    // and not as raw text.
    ASSERT_TRUE(res.Load(dir.path() + QStringLiteral("/./harlo")));
    EXPECT_EQ(res.GetFileVersionText(), QStringLiteral("2.10.3 build(15)"));
    // The version numbers 2, 10 and 3 are joined without separators, followed by "B" and the build
    // number.
    EXPECT_EQ(res.GetBuildKey(), QStringLiteral("2103B15"));
    EXPECT_EQ(res.GetFileDescription(), QStringLiteral("Harlo"));
    EXPECT_EQ(res.GetLegalCopyright(), QStringLiteral("(c) VW"));
    CVerRes::UnregisterModule(path);
    // A failed load also drops the block loaded before, which IsLoaded confirms.
    EXPECT_FALSE(res.Load(path));
    EXPECT_FALSE(res.IsLoaded());
}

TEST(CVerRes, BuildNumbers)
{
    struct Case {
        // The number is taken from the digits after the first "B", so "1B2B3" gives 2. Without a
        // "B" the whole text is read as a number, and text with no digits gives 0.
        const char* key;
        int build;
    } cases[] = {{"410B7890", 7890}, {"7890", 7890}, {"2103B15 latest", 15}, {"B", 0}, {"", 0},
                 {"1B2B3", 2}, {"xyz", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetBuildNumber(QString::fromLatin1(c.key)), c.build) << c.key;
}

TEST(CVerRes, LatestVersionComparison)
{
    // The result is 1 for a higher build, 0 for an equal or lower one, and -1 when the download
    // failed or the line is empty. Only builds count: 16 against 15 gives 1.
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

TEST(CVerRes, CheckLatestVersionUsesTheDownloaderAndTheFileVersion)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("harlo"));
    CVerRes::RegisterModule(program, HarloVersionBlock::Make(2, 1, 0, 20));
    QString asked;
    SetVersionDownloader([&](const QString& host, const QString& path, const QString& mode, QString& line) {
        asked = host + u'|' + path + u'|' + mode;
        line = QStringLiteral("210B21");
        return true;
    });
    EXPECT_EQ(CheckLatestVersion(QStringLiteral("example.org"), QStringLiteral("software/Harlo2.txt"),
                                 QStringLiteral("MENU"), program),
              1);
    EXPECT_EQ(asked, QStringLiteral("example.org|software/Harlo2.txt|MENU"));
    // The hook refers to the local variable asked, so it must be removed before this test returns.
    // With no downloader set, the check reports -1.
    SetVersionDownloader(nullptr);
    EXPECT_EQ(CheckLatestVersion(QStringLiteral("h"), QStringLiteral("p"), QStringLiteral("AUTO"), program), -1);
    CVerRes::UnregisterModule(program);
}
